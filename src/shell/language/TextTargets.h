#pragma once
// Where each language key goes: the controls, menu entries, hints and text
// slots that applying a language changes, as data the main window walks.

#include <span>

namespace pj {

// Texts that other parts of the window read when they need them; the value
// is the language key that fills the slot.
enum class TextSlot : int {
    WarningCaption = 8,
    EmptyHoleMessage = 9,
    NoPhotoMessage = 10,
    WebcamMessage = 11,
    OutputCaption = 12,
    MailFailureMessage = 14,
    DemoVideoText = 30,  // held with four trailing blanks, for the typed label
    MaskPageTitle = 37,
    EditPageTitle = 38,
    MainPageTitle = 39,
    TemplePageTitle = 40,
    PhotoPageTitle = 41,
    TextPageTitle = 42,
    // Composition files.
    CompositionOpenFailed = 75,
    CompositionSaveFailed = 76,
    CompositionPhotosMissing = 77,
    CompositionFinishStep = 78,
    CompositionNoTemplate = 79,
    CompositionFileType = 80,
    DropNotPictures = 83,       // followed by the refused files, one a line
    DropTooManyPictures = 84,
    DropCompositionAlone = 85,
    PictureTooLargeMessage = 89,  // %1 x %2 pixels, %3 megapixels, limit %4 megapixels
    DiskFullMessage = 91,
    // Files refused as photos or templates: %1 the file.
    NotAPictureMessage = 100,
    PictureDamagedMessage = 101,
    PictureMissingMessage = 102,
    // Outputs that failed.
    SaveFailedMessage = 103,  // %1 the file, %2 why
    PrintPrepareFailedMessage = 104,
    PrintReadFailedMessage = 105,
    PrinterFailedMessage = 106,
    FileNotWrittenMessage = 107,  // %1 the file
    UnableToWriteMessage = 108,   // %1 the file or folder
    MasksKeptMessage = 109,
    MailPrepareFailedMessage = 110,  // followed by the reason
    // The question before unsaved changes are lost, and its buttons.
    UnsavedChangesMessage = 111,
    SaveChangesButton = 112,
    DiscardChangesButton = 113,
    FrameHolesMessage = 131,  // %1 transparent areas, of which three became holes
    PictureTooCostlyMessage = 132,  // %1 the file: over the decode budget's memory, work or time
    BrowserFailureMessage = 134,  // a page or help file no browser could show
    TemplateNotBackMessage = 135,  // %1 the template an undo or redo needs, changed or gone
};

// The title slot of a page of the page stack (0 Main, 1 Temple, 2 Photo,
// 3 Edit, 4 Text, 5 Mask); MainPageTitle for any other index.
TextSlot pageTitleSlot(int pageIndex);

enum class TextTargetKind {
    MenuCaption,    // a main menu entry's caption
    ButtonCaption,  // a TMyImage caption, set through its Text setter
    LabelCaption,   // a label's caption
    Hint,           // a control's tooltip
    Slot,           // a TextSlot, read through LanguageTexts::slot
};

struct TextTarget {
    int key;
    TextTargetKind kind;
    const char* name;  // control or menu entry name; for a Slot, the slot's name
};

// Every target, in increasing key order (the order in which a language is
// applied); a key with several targets appears once per target.
std::span<const TextTarget> textTargets();

// The targets of one key; empty for the keys that carry no interface text
// (1, 2, 7, 13 and 63 and above, except the slots above).
// (1, 2, 7, 13 and 63 to 99, except the slots above; 81 named the smart
// fit's entry before it took key 130).
std::span<const TextTarget> textTargetsOf(int key);

// The window's own English text for a key whose targets are controls or
// menu entries; nullptr for keys whose only targets are slots and for the
// keys without targets.
const char* windowText(int key);

// The English text a slot holds until a language list fills it, so that the
// interface stays usable when no language file can be applied; nullptr for
// keys that are not slots.
const char* fallbackSlotText(int key);

}  // namespace pj
