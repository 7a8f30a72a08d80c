/*
 * Holds, as constant tables, where each language key goes and which English text it shows,
 * together with the lookups over them. kTargets maps each key to the menu entries, button
 * captions, labels, hints and text slots it fills. It is kept sorted by key, so textTargetsOf can
 * binary-search the run for one key and textTargets can hand out the whole table in the order a
 * language is applied. kWindowTexts and kFallbackSlotTexts give the text a key shows before any
 * list is applied; windowText and fallbackSlotText search them linearly. pageTitleSlot maps a page
 * index to its title slot.
 */
#include "shell/language/TextTargets.h"

#include <algorithm>
#include <array>

namespace pj {

namespace {

using K = TextTargetKind;

// One entry per target, so a key that fills several controls repeats: key 17 appears five times,
// once per OK button, and textTargetsOf(17) returns those five. A control name can also recur
// under another kind: MyImage70 takes its caption from key 15 and its hint from key 43. Entries
// from key 100 up are filled only where a language file holds a text for them, because
// LanguageTexts::apply skips empty later texts.
constexpr std::array kTargets = std::to_array<TextTarget>({
    {3, K::MenuCaption, "SubmitMyQuestion1"},
    {4, K::MenuCaption, "HelpContents1"},
    {5, K::MenuCaption, "DemoVideo1"},
    {6, K::MenuCaption, "AboutPicjester1"},
    {8, K::Slot, "WarningCaption"},
    {9, K::Slot, "EmptyHoleMessage"},
    {10, K::Slot, "NoPhotoMessage"},
    {11, K::Slot, "WebcamMessage"},
    {12, K::Slot, "OutputCaption"},
    {14, K::Slot, "MailFailureMessage"},
    {15, K::ButtonCaption, "MyImage70"},
    {16, K::ButtonCaption, "MyImage68"},
    // The OK and Cancel buttons of the Temple, Photo, Mask, Edit and Text pages.
    {17, K::ButtonCaption, "MyImage5"},
    {17, K::ButtonCaption, "MyImage14"},
    {17, K::ButtonCaption, "MyImage42"},
    {17, K::ButtonCaption, "MyImage57"},
    {17, K::ButtonCaption, "MyImage62"},
    {18, K::ButtonCaption, "MyImage6"},
    {18, K::ButtonCaption, "MyImage16"},
    {18, K::ButtonCaption, "MyImage43"},
    {18, K::ButtonCaption, "MyImage58"},
    {18, K::ButtonCaption, "MyImage63"},
    {19, K::ButtonCaption, "MyImage7"},
    {20, K::ButtonCaption, "MyImage8"},
    {20, K::ButtonCaption, "MyImage13"},
    {21, K::ButtonCaption, "MyImage10"},
    {21, K::ButtonCaption, "MyImage11"},
    {22, K::Hint, "MyImage1"},
    {23, K::Hint, "MyImage2"},
    {24, K::Hint, "MyImage3"},
    {25, K::Hint, "MyImage4"},
    {26, K::Hint, "MyImage64"},
    {27, K::Hint, "MyImage65"},
    {28, K::Hint, "MyImage66"},
    {29, K::Hint, "MyImage67"},
    {30, K::Slot, "DemoVideoText"},
    {30, K::LabelCaption, "Label8"},
    {31, K::Hint, "MyImage32"},
    {32, K::Hint, "MyImage33"},
    {33, K::Hint, "MyImage89"},
    {33, K::Hint, "MyImage90"},
    {34, K::Hint, "MyImage39"},
    {35, K::Hint, "MyImage41"},
    {36, K::Hint, "MyImage40"},
    {37, K::Slot, "MaskPageTitle"},
    {38, K::Slot, "EditPageTitle"},
    {39, K::Slot, "MainPageTitle"},
    {40, K::Slot, "TemplePageTitle"},
    {41, K::Slot, "PhotoPageTitle"},
    {42, K::Slot, "TextPageTitle"},
    {43, K::Hint, "MyImage70"},
    {44, K::Hint, "MyImage68"},
    {45, K::Hint, "MyImage7"},
    {46, K::Hint, "MyImage10"},
    {47, K::Hint, "MyImage11"},
    {48, K::Hint, "ComboBox1"},
    // Hole selectors of the Photo, Edit, Text and Mask pages.
    {49, K::Hint, "MyImage83"},
    {49, K::Hint, "MyImage80"},
    {49, K::Hint, "MyImage75"},
    {49, K::Hint, "MyImage72"},
    {50, K::Hint, "MyImage82"},
    {50, K::Hint, "MyImage79"},
    {50, K::Hint, "MyImage76"},
    {50, K::Hint, "MyImage73"},
    {51, K::Hint, "MyImage81"},
    {51, K::Hint, "MyImage78"},
    {51, K::Hint, "MyImage77"},
    {51, K::Hint, "MyImage74"},
    {52, K::Hint, "MyImage44"},
    {53, K::Hint, "MyImage49"},
    {54, K::Hint, "MyImage50"},
    {55, K::Hint, "MyImage51"},
    {56, K::Hint, "MyImage52"},
    {57, K::Hint, "MyImage34"},
    {58, K::Hint, "MyImage35"},
    {59, K::Hint, "MyImage36"},
    {60, K::Hint, "MyImage38"},
    {61, K::Hint, "MyImage37"},
    {62, K::Hint, "MyImage45"},
    {62, K::Hint, "MyImage46"},
    {62, K::Hint, "MyImage47"},
    {62, K::Hint, "MyImage48"},
    {73, K::MenuCaption, "SaveComposition1"},
    {74, K::MenuCaption, "OpenComposition1"},
    {75, K::Slot, "CompositionOpenFailed"},
    {76, K::Slot, "CompositionSaveFailed"},
    {77, K::Slot, "CompositionPhotosMissing"},
    {78, K::Slot, "CompositionFinishStep"},
    {79, K::Slot, "CompositionNoTemplate"},
    {80, K::Slot, "CompositionFileType"},
    // Dropped files that are refused, and undo in the options menu.
    {83, K::Slot, "DropNotPictures"},
    {84, K::Slot, "DropTooManyPictures"},
    {85, K::Slot, "DropCompositionAlone"},
    {86, K::MenuCaption, "Undo1"},
    {87, K::MenuCaption, "Redo1"},
    {89, K::Slot, "PictureTooLargeMessage"},
    {91, K::Slot, "DiskFullMessage"},
    {100, K::Slot, "NotAPictureMessage"},
    {101, K::Slot, "PictureDamagedMessage"},
    {102, K::Slot, "PictureMissingMessage"},
    {103, K::Slot, "SaveFailedMessage"},
    {104, K::Slot, "PrintPrepareFailedMessage"},
    {105, K::Slot, "PrintReadFailedMessage"},
    {106, K::Slot, "PrinterFailedMessage"},
    {107, K::Slot, "FileNotWrittenMessage"},
    {108, K::Slot, "UnableToWriteMessage"},
    {109, K::Slot, "MasksKeptMessage"},
    {110, K::Slot, "MailPrepareFailedMessage"},
    {111, K::Slot, "UnsavedChangesMessage"},
    {112, K::Slot, "SaveChangesButton"},
    {113, K::Slot, "DiscardChangesButton"},
    // Later keys: the smart fit's menu entry, transparent frames, and a
    // group photo's faces in every hole.
    {130, K::MenuCaption, "FitFaces1"},
    {131, K::Slot, "FrameHolesMessage"},
    {132, K::Slot, "PictureTooCostlyMessage"},
    {133, K::ButtonCaption, "FacePerHole"},
    {134, K::Slot, "BrowserFailureMessage"},
    {135, K::Slot, "TemplateNotBackMessage"},
});

// Checked at compile time because equal_range in textTargetsOf needs the entries ordered by key.
// An entry placed out of order stops the build instead of making lookups silently miss its
// targets.
static_assert(std::ranges::is_sorted(kTargets, {}, &TextTarget::key),
              "targets must stay in the order a language is applied");

// Pairs a key with its English text for the two text tables below. Those tables need no order,
// because find scans them from the start.
struct KeyText {
    int key;
    // Points at a string literal, so windowText and fallbackSlotText can return it directly and no
    // caller owns or frees it.
    const char* text;
};

// The window's own texts, shown until a language changes them. Their odd
// spellings and trailing blanks are the window's and are kept as they are.
constexpr std::array kWindowTexts = std::to_array<KeyText>({
    {3, "Submit My Question"},
    {4, "Help Contents"},
    {5, "Demo Video"},
    {6, "About Picjester..."},
    {15, "E-mail"},
    {16, "Save as"},
    {17, "OK"},
    {18, "Cancel"},
    {19, "Edit"},
    {20, "Del"},
    {21, "Open"},
    {22, "Options"},
    {23, "Help"},
    {24, "Minz"},
    {25, "Close"},
    {26, "Select the Template"},
    {27, "Select the photos"},
    {28, "Adjust the photos"},
    {29, "Add text into picture"},
    {30, "Play Demo Video"},
    {31, "Zoom +"},
    {32, "Zoom -"},
    {33, "Switch mask/template"},
    {34, "Video carmera power on"},
    {35, "Take pictures!"},
    {36, "Config"},
    {43, "Mail to your friends"},
    {44, "Save to picture"},
    {45, "Edit this template"},
    {46, "Open other Template"},
    {47, "Open other Picture"},
    {48, "Template directory"},
    {49, "Select 1# Mask"},
    {50, "Select 2# Mask"},
    {51, "Select 3# Mask"},
    {52, "Upset"},
    {53, "Enlarge"},
    {54, "Shrink"},
    {55, "Rotate counterclockwisly"},
    {56, "Clockwise rotation"},
    {57, "Select adding tool "},
    {58, "Select subtract tool "},
    {59, "Brush tool"},
    {60, "Erasure tool"},
    {61, "Blur tool"},
    {62, "Point size"},
    {73, "Save composition..."},
    {74, "Open composition..."},
    {130, "Smart fit"},
    {133, "A face in every hole"},
    {86, "Undo"},
    {87, "Redo"},
});

// The same wording as the shipped English file.
constexpr std::array kFallbackSlotTexts = std::to_array<KeyText>({
    {8, "Warning"},
    {9, "Mask 1# of this template is empty. Please mark its area with the mask tools, "
        "or choose another template."},
    {10, "Mask 1# holds no photo yet. Please click a photo to put it in."},
    {11, "The video camera could not be connected. Please check that it is plugged in "
         "and not in use by another program."},
    {12, "E-mail"},
    {14, "The picture could not be handed to your e-mail program. Please check that an "
         "e-mail program is installed."},
    {30, "Play Demo Video"},
    {37, "Mask"},
    {38, "Adjust"},
    {39, "Main"},
    {40, "Template"},
    {41, "Photo"},
    {42, "Text"},
    {75, "The composition could not be opened."},
    {76, "The composition could not be saved."},
    {77, "Some photos of this composition were not found; those masks are left without a photo."},
    {78, "Please finish or cancel the current step first."},
    {79, "Please choose a template first: there is nothing to save yet."},
    {80, "Picjester compositions"},
    {83, "Only pictures can be dropped here. These files could not be read as pictures, so nothing was added:"},
    {84, "More pictures were dropped than this template has holes, so none was put in. Please drop at most one "
         "picture per hole."},
    {85, "Please drop one composition file at a time, without other files."},
    {89, "This picture is %1 x %2 pixels (%3 megapixels). Only pictures of up to %4 megapixels can be opened."},
    {91, "There is not enough free space on the disk, so the file was not written. "
         "The previous file is unchanged. Please free some space and try again."},
    {100, "\"%1\" is not a picture this program can open, so nothing was added or changed."},
    {101, "\"%1\" is damaged or incomplete and could not be read as a picture, so nothing was added or changed."},
    {102, "\"%1\" could not be found or read, so nothing was added or changed."},
    {103, "The picture could not be saved as \"%1\": %2."},
    {104, "The picture could not be prepared for printing. Nothing was printed."},
    {105, "The picture prepared for printing could not be read. Nothing was printed."},
    {106, "The printer could not be started. Nothing was printed."},
    {107, "The file %1 could not be written."},
    {108, "Unable to write to %1"},
    {109, "The masks stay in use for this composition, but they were not saved with the template."},
    {110, "The picture for the e-mail could not be prepared, so no message was started:"},
    {111, "This composition has changes that were not saved. Do you want to save them first?"},
    {112, "Save"},
    {113, "Don't save"},
    {131, "This picture has %1 transparent areas, and a template holds at most three photos: its three "
          "largest areas became the holes. You can change them with \"Edit this template\"."},
    {132, "\"%1\" would take more memory or time to decode than this program allows, so nothing was added or "
          "changed."},
    {134, "The page could not be shown: no web browser was found. Please check that a web browser and "
          "xdg-utils are installed."},
    {135, "The template \"%1\" has been changed or removed since it was in use, so it cannot be brought back: "
          "that template change can no longer be undone or redone."},
});

// Returns the text of the first entry whose key matches, or nullptr. A key that is in neither
// table, such as 1, gives nullptr in both lookups, and LanguageTexts then stores an empty text for
// it.
const char* find(std::span<const KeyText> table, int key)
{
    // The projection compares the key against each entry's key field, so the table is searched by
    // key without a hand-written predicate.
    const auto it = std::ranges::find(table, key, &KeyText::key);
    // nullptr means the table holds nothing for the key, which callers can tell apart from a text
    // that is present.
    return it == table.end() ? nullptr : it->text;
}

}  // namespace

// Maps the page-stack index to the page's title slot. Index 0 and any index outside 1 to 5, such
// as -1 or 6, fall to the default case and give MainPageTitle.
TextSlot pageTitleSlot(int pageIndex)
{
    switch (pageIndex) {
    case 1:
        return TextSlot::TemplePageTitle;
    case 2:
        return TextSlot::PhotoPageTitle;
    case 3:
        // Index 3, the Edit page, takes key 38, whose English fallback reads Adjust.
        return TextSlot::EditPageTitle;
    case 4:
        return TextSlot::TextPageTitle;
    case 5:
        return TextSlot::MaskPageTitle;
    default:
        return TextSlot::MainPageTitle;
    }
}

// Hands out the whole table as a span over static storage, so the span stays valid for the
// program's life and callers walk it in key order.
std::span<const TextTarget> textTargets()
{
    return kTargets;
}

// Binary search over the sorted table. equal_range gives the run of entries that share this key:
// key 49 yields its four hole-selector hints, while key 7 yields an empty span placed between the
// entries for keys 6 and 8.
std::span<const TextTarget> textTargetsOf(int key)
{
    // The classic algorithm: clang 14 (the fuzz build) cannot instantiate the
    // ranges version's subrange with this standard library.
    struct ByKey {
        // equal_range compares in both directions, element against key for the lower bound and key
        // against element for the upper bound, so the comparator needs both overloads.
        bool operator()(const TextTarget& t, int k) const { return t.key < k; }
        bool operator()(int k, const TextTarget& t) const { return k < t.key; }
    };
    const auto [first, last] = std::equal_range(kTargets.begin(), kTargets.end(), key, ByKey{});
    // Both iterators point into kTargets, so the returned span refers to static storage and
    // outlives the call.
    return {first, last};
}

// Covers only keys whose targets include captions, labels or hints. A slot-only key such as 8
// gives nullptr, while key 30 has a window text because it also fills the Label8 caption.
const char* windowText(int key)
{
    return find(kWindowTexts, key);
}

// LanguageTexts consults this only after windowText gives nullptr, so for key 30, which is in both
// tables, the window text is the one used.
const char* fallbackSlotText(int key)
{
    return find(kFallbackSlotTexts, key);
}

}  // namespace pj
