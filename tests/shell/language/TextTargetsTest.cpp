/*
 * Checks the table that maps each language-file key to the menu entries, button and label
 * captions, hints and message slots it fills. targetsOf flattens textTargetsOf(key) into (kind,
 * name) pairs, so a key's whole list, in order, can be compared with one expectation. Keys without
 * targets must also lack a window text and a fallback slot text. Every target needs a default
 * text, and no control takes two texts of one kind. Each slot is fed by the key equal to its enum
 * value, and textTargets() is sorted by key within the allowed key ranges.
 */
#include <gtest/gtest.h>

#include "shell/language/LanguageList.h"
#include "shell/language/TextTargets.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using pj::TextTarget;
using pj::TextTargetKind;
using K = TextTargetKind;

// The names are copied into std::string so that pairs compare by text, not by pointer.
std::vector<std::pair<K, std::string>> targetsOf(int key)
{
    std::vector<std::pair<K, std::string>> result;
    for (const TextTarget& target : pj::textTargetsOf(key))
        result.emplace_back(target.kind, target.name);
    return result;
}

TEST(TextTargets, KeysThatCarryNoInterfaceText)
{
    // Besides out-of-range keys, this includes keys in the gaps between the filled ranges, such as
    // 82, 88 and 129.
    for (int key : {-1, 0, 1, 2, 7, 13, 63, 64, 72, 81, 82, 88, 99, 114, 129, 200}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(pj::textTargetsOf(key).empty());
        EXPECT_EQ(pj::windowText(key), nullptr);
        EXPECT_EQ(pj::fallbackSlotText(key), nullptr);
    }
}

TEST(TextTargets, KeysWithSeveralOrUnusualTargets)
{
    using Targets = std::vector<std::pair<K, std::string>>;
    // Vectors compare element by element, so each key's targets must come in exactly this order.
    const struct {
        int key;
        Targets targets;
    } cases[] = {
        {5, {{K::MenuCaption, "DemoVideo1"}}},
        {9, {{K::Slot, "EmptyHoleMessage"}}},
        {17,
         {{K::ButtonCaption, "MyImage5"},
          {K::ButtonCaption, "MyImage14"},
          {K::ButtonCaption, "MyImage42"},
          {K::ButtonCaption, "MyImage57"},
          {K::ButtonCaption, "MyImage62"}}},
        {18,
         {{K::ButtonCaption, "MyImage6"},
          {K::ButtonCaption, "MyImage16"},
          {K::ButtonCaption, "MyImage43"},
          {K::ButtonCaption, "MyImage58"},
          {K::ButtonCaption, "MyImage63"}}},
        {20, {{K::ButtonCaption, "MyImage8"}, {K::ButtonCaption, "MyImage13"}}},
        {21, {{K::ButtonCaption, "MyImage10"}, {K::ButtonCaption, "MyImage11"}}},
        {30, {{K::Slot, "DemoVideoText"}, {K::LabelCaption, "Label8"}}},
        {33, {{K::Hint, "MyImage89"}, {K::Hint, "MyImage90"}}},
        {48, {{K::Hint, "ComboBox1"}}},
        {49, {{K::Hint, "MyImage83"}, {K::Hint, "MyImage80"}, {K::Hint, "MyImage75"}, {K::Hint, "MyImage72"}}},
        {50, {{K::Hint, "MyImage82"}, {K::Hint, "MyImage79"}, {K::Hint, "MyImage76"}, {K::Hint, "MyImage73"}}},
        {51, {{K::Hint, "MyImage81"}, {K::Hint, "MyImage78"}, {K::Hint, "MyImage77"}, {K::Hint, "MyImage74"}}},
        {61, {{K::Hint, "MyImage37"}}},
        {62, {{K::Hint, "MyImage45"}, {K::Hint, "MyImage46"}, {K::Hint, "MyImage47"}, {K::Hint, "MyImage48"}}},
        {130, {{K::MenuCaption, "FitFaces1"}}},
        {131, {{K::Slot, "FrameHolesMessage"}}},
        {132, {{K::Slot, "PictureTooCostlyMessage"}}},
        {133, {{K::ButtonCaption, "FacePerHole"}}},
        {134, {{K::Slot, "BrowserFailureMessage"}}},
        {135, {{K::Slot, "TemplateNotBackMessage"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(targetsOf(c.key), c.targets);
    }
}

TEST(TextTargets, EveryTargetHasItsDefaultText)
{
    for (const TextTarget& target : pj::textTargets()) {
        SCOPED_TRACE(target.name);
        // Slot targets take their default from fallbackSlotText, all other kinds from windowText.
        if (target.kind == K::Slot)
            EXPECT_NE(pj::fallbackSlotText(target.key), nullptr);
        else
            EXPECT_NE(pj::windowText(target.key), nullptr);
    }
}

TEST(TextTargets, NoControlGetsTwoCaptionsOrTwoHints)
{
    std::set<std::pair<K, std::string>> seen;
    for (const TextTarget& target : pj::textTargets()) {
        SCOPED_TRACE(target.name);
        // emplace reports false when the same (kind, name) pair is already in the set; one name
        // may still appear once under each kind.
        EXPECT_TRUE(seen.emplace(target.kind, target.name).second);
    }
}

TEST(TextTargets, EverySlotIsFilledByItsOwnKey)
{
    const struct {
        pj::TextSlot slot;
        const char* name;
    } slotCases[] = {
        {pj::TextSlot::WarningCaption, "WarningCaption"},
        {pj::TextSlot::EmptyHoleMessage, "EmptyHoleMessage"},
        {pj::TextSlot::NoPhotoMessage, "NoPhotoMessage"},
        {pj::TextSlot::WebcamMessage, "WebcamMessage"},
        {pj::TextSlot::OutputCaption, "OutputCaption"},
        {pj::TextSlot::MailFailureMessage, "MailFailureMessage"},
        {pj::TextSlot::DemoVideoText, "DemoVideoText"},
        {pj::TextSlot::MaskPageTitle, "MaskPageTitle"},
        {pj::TextSlot::EditPageTitle, "EditPageTitle"},
        {pj::TextSlot::MainPageTitle, "MainPageTitle"},
        {pj::TextSlot::TemplePageTitle, "TemplePageTitle"},
        {pj::TextSlot::PhotoPageTitle, "PhotoPageTitle"},
        {pj::TextSlot::TextPageTitle, "TextPageTitle"},
        {pj::TextSlot::CompositionOpenFailed, "CompositionOpenFailed"},
        {pj::TextSlot::CompositionSaveFailed, "CompositionSaveFailed"},
        {pj::TextSlot::CompositionPhotosMissing, "CompositionPhotosMissing"},
        {pj::TextSlot::CompositionFinishStep, "CompositionFinishStep"},
        {pj::TextSlot::CompositionNoTemplate, "CompositionNoTemplate"},
        {pj::TextSlot::CompositionFileType, "CompositionFileType"},
        {pj::TextSlot::DropNotPictures, "DropNotPictures"},
        {pj::TextSlot::DropTooManyPictures, "DropTooManyPictures"},
        {pj::TextSlot::DropCompositionAlone, "DropCompositionAlone"},
        {pj::TextSlot::PictureTooLargeMessage, "PictureTooLargeMessage"},
        {pj::TextSlot::DiskFullMessage, "DiskFullMessage"},
        {pj::TextSlot::NotAPictureMessage, "NotAPictureMessage"},
        {pj::TextSlot::PictureDamagedMessage, "PictureDamagedMessage"},
        {pj::TextSlot::PictureMissingMessage, "PictureMissingMessage"},
        {pj::TextSlot::SaveFailedMessage, "SaveFailedMessage"},
        {pj::TextSlot::PrintPrepareFailedMessage, "PrintPrepareFailedMessage"},
        {pj::TextSlot::PrintReadFailedMessage, "PrintReadFailedMessage"},
        {pj::TextSlot::PrinterFailedMessage, "PrinterFailedMessage"},
        {pj::TextSlot::FileNotWrittenMessage, "FileNotWrittenMessage"},
        {pj::TextSlot::UnableToWriteMessage, "UnableToWriteMessage"},
        {pj::TextSlot::MasksKeptMessage, "MasksKeptMessage"},
        {pj::TextSlot::MailPrepareFailedMessage, "MailPrepareFailedMessage"},
        {pj::TextSlot::UnsavedChangesMessage, "UnsavedChangesMessage"},
        {pj::TextSlot::SaveChangesButton, "SaveChangesButton"},
        {pj::TextSlot::DiscardChangesButton, "DiscardChangesButton"},
        {pj::TextSlot::FrameHolesMessage, "FrameHolesMessage"},
        {pj::TextSlot::PictureTooCostlyMessage, "PictureTooCostlyMessage"},
        {pj::TextSlot::BrowserFailureMessage, "BrowserFailureMessage"},
        {pj::TextSlot::TemplateNotBackMessage, "TemplateNotBackMessage"},
    };
    // Counting the Slot targets and matching that count to the list below means no slot target is
    // left out of the list.
    int slotTargets = 0;
    for (const TextTarget& target : pj::textTargets())
        slotTargets += target.kind == K::Slot;
    EXPECT_EQ(slotTargets, static_cast<int>(std::size(slotCases)));
    for (const auto& s : slotCases) {
        SCOPED_TRACE(s.name);
        // A slot's enum value is its key, so FrameHolesMessage must cast to 131, the key listed
        // with it above.
        const int key = static_cast<int>(s.slot);
        bool found = false;
        for (const TextTarget& target : pj::textTargetsOf(key))
            found = found || (target.kind == K::Slot && std::string(target.name) == s.name);
        EXPECT_TRUE(found);
    }
}

TEST(TextTargets, TargetsComeInApplyingOrder)
{
    // Starting at 0 and allowing equal keys permits several targets for one key while requiring a
    // non-decreasing order.
    int previous = 0;
    for (const TextTarget& target : pj::textTargets()) {
        EXPECT_GE(target.key, previous);
        EXPECT_GE(target.key, 1);
        // A key must lie in 1 to kMaxKeys or in the later range from kFirstLaterKey to
        // kLastLaterKey.
        EXPECT_TRUE(target.key <= pj::LanguageList::kMaxKeys ||
                    (target.key >= pj::LanguageList::kFirstLaterKey && target.key <= pj::LanguageList::kLastLaterKey))
            << target.key;
        previous = target.key;
    }
    EXPECT_EQ(previous, 135);  // the last key with a target: a template an undo cannot bring back
}

}  // namespace
