/*
 * Checks that a LanguageTexts starts with the window's own texts and English slot texts, and what
 * applying a LanguageList, read from bytes or from a file, changes. Most tests build a fresh
 * LanguageTexts, apply a list made by languageFile, and compare the count apply returns with the
 * keys that took the new text. Keys before the list's first empty key are replaced; that key and
 * every later one keep what they held. The fixture writes one full list under each file name in
 * kLanguages inside a temporary folder, so only the language number decides whether anything
 * changes.
 */
#include <gtest/gtest.h>

#include "shell/language/LanguageList.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/Languages.h"
#include "shell/language/TextTargets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>

namespace {

using pj::LanguageList;
using pj::LanguageTexts;
using pj::TextSlot;

// Keys 1 to max(73, emptyKey) holding "<prefix><key>", except key
// `emptyKey`, which is empty and so ends the list.
QByteArray languageFile(const QByteArray& prefix, int emptyKey = 73)
{
    QByteArray text = "[String]\n";
    // std::max makes the list reach key 73 even when emptyKey is smaller, and key 74 when emptyKey
    // is 74; languageFile("A", 20) gives 1=A1 … 19=A19, 20=, 21=A21 … 73=A73.
    for (int key = 1; key <= std::max(73, emptyKey); ++key) {
        // An empty value writes the line as "20=", which is what marks the end of the list.
        const QByteArray value = key == emptyKey ? QByteArray() : prefix + QByteArray::number(key);
        text += QByteArray::number(key) + "=" + value + "\n";
    }
    return text;
}

QStringList allTexts(const LanguageTexts& texts)
{
    QStringList all;
    // Key 0 and kMaxKeys + 1 are included, so comparing two snapshots also covers keys just
    // outside the range, which read as empty.
    for (int key = 0; key <= LanguageList::kMaxKeys + 1; ++key)
        all.append(texts.text(key));
    return all;
}

TEST(LanguageTextsStart, ControlsStartWithTheWindowsOwnTexts)
{
    const LanguageTexts texts;
    EXPECT_EQ(texts.text(5), "Demo Video");
    EXPECT_EQ(texts.text(18), "Cancel");
    EXPECT_EQ(texts.text(24), "Minz");
    EXPECT_EQ(texts.text(57), "Select adding tool ");
    // Every key that windowText names a text for must start with exactly that text, not just the
    // four sampled above.
    for (int key = 1; key <= LanguageList::kMaxKeys; ++key) {
        if (const char* own = pj::windowText(key)) {
            SCOPED_TRACE(key);
            EXPECT_EQ(texts.text(key), QString::fromUtf8(own));
        }
    }
}

TEST(LanguageTextsStart, SlotsHoldUsableEnglishBeforeAnyLanguage)
{
    const LanguageTexts texts;
    const TextSlot slotCases[] = {
        TextSlot::WarningCaption, TextSlot::EmptyHoleMessage, TextSlot::NoPhotoMessage,
        TextSlot::WebcamMessage,  TextSlot::OutputCaption,    TextSlot::MailFailureMessage,
        TextSlot::MaskPageTitle,  TextSlot::EditPageTitle,    TextSlot::MainPageTitle,
        TextSlot::TemplePageTitle, TextSlot::PhotoPageTitle,  TextSlot::TextPageTitle,
    };
    for (TextSlot slot : slotCases) {
        SCOPED_TRACE(static_cast<int>(slot));
        EXPECT_FALSE(texts.slot(slot).isEmpty());
    }
    EXPECT_EQ(texts.slot(TextSlot::WarningCaption), "Warning");
    EXPECT_EQ(texts.slot(TextSlot::MainPageTitle), "Main");
    EXPECT_EQ(texts.slot(TextSlot::DemoVideoText), "Play Demo Video    ");
}

TEST(LanguageTextsStart, KeysWithoutTextAndOutOfRangeKeysAreEmpty)
{
    const LanguageTexts texts;
    // A mix of keys that have no window text and keys outside the range; each must read as an
    // empty string, not as "0".
    for (int key : {-1, 0, 1, 2, 7, 13, 63, 99, 114}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(texts.text(key), "");
    }
}

TEST(LanguageTextsApply, FullListReplacesEveryKey)
{
    LanguageTexts texts;
    // With the end marker at 73, keys 1 to 72 are applied, so apply returns 72.
    EXPECT_EQ(texts.apply(LanguageList::fromBytes(languageFile("A"))), 72);
    for (int key = 1; key <= 72; ++key) {
        SCOPED_TRACE(key);
        EXPECT_EQ(texts.text(key), "A" + QString::number(key));
    }
    // The end marker is not applied: key 73 keeps the window's own text.
    EXPECT_EQ(texts.text(73), LanguageTexts().text(73));
}

TEST(LanguageTextsApply, EmptyKey20KeepsEverythingFromKey20On)
{
    LanguageTexts texts;
    // Keys 1 to 19 are applied and 20 ends the list, so the return is 19.
    EXPECT_EQ(texts.apply(LanguageList::fromBytes(languageFile("A", 20))), 19);
    EXPECT_EQ(texts.text(18), "A18");
    EXPECT_EQ(texts.text(19), "A19");
    EXPECT_EQ(texts.text(20), "Del");      // the Del buttons keep their caption
    EXPECT_EQ(texts.text(22), "Options");  // and the hints from key 22 on theirs
    EXPECT_EQ(texts.text(62), "Point size");
    EXPECT_EQ(texts.slot(TextSlot::MainPageTitle), "Main");
}

TEST(LanguageTextsApply, SecondLanguageOverwritesOnlyUpToItsEndMarker)
{
    LanguageTexts texts;
    texts.apply(LanguageList::fromBytes(languageFile("A")));
    // The second list ends at key 20, so from key 20 on the texts of the first list stay.
    EXPECT_EQ(texts.apply(LanguageList::fromBytes(languageFile("B", 20))), 19);
    EXPECT_EQ(texts.text(19), "B19");
    EXPECT_EQ(texts.text(20), "A20");
    // TextPageTitle is filled from key 42, past the second list's end, so it still holds the first
    // language's text.
    EXPECT_EQ(texts.slot(TextSlot::TextPageTitle), "A42");
}

TEST(LanguageTextsApply, MissingKey5BecomesZero)
{
    // With the empty key at 74, keys 1 to 73 are written and apply returns 73 even with key 5
    // gone.
    QByteArray file = languageFile("A", 74);
    // Removing the line leaves key 5 unwritten; an unwritten key reads as "0" and does not end the
    // list.
    file.replace("\n5=A5\n", "\n");
    LanguageTexts texts;
    EXPECT_EQ(texts.apply(LanguageList::fromBytes(file)), 73);
    EXPECT_EQ(texts.text(5), "0");  // the Demo Video menu entry shows "0"
    EXPECT_EQ(texts.text(6), "A6");
}

TEST(LanguageTextsApply, ListWithoutEndMarkerChangesNothing)
{
    LanguageTexts texts;
    const QStringList before = allTexts(texts);
    // Without an empty key the list has no end marker, so apply returns 0 and no text changes.
    EXPECT_EQ(texts.apply(LanguageList::fromBytes("[String]\n1=only one key\n")), 0);
    EXPECT_EQ(allTexts(texts), before);
}

TEST(LanguageTextsApply, DemoVideoSlotGetsFourBlanksAndLabelTextNone)
{
    QByteArray file = languageFile("A");
    // The é is written as its UTF-8 bytes, so the test also checks that the file is read as UTF-8.
    file.replace("\n30=A30\n", "\n30=Voir la d\xC3\xA9mo\n");
    LanguageTexts texts;
    texts.apply(LanguageList::fromBytes(file));
    EXPECT_EQ(texts.text(30), QString::fromUtf8("Voir la d\u00E9mo"));
    EXPECT_EQ(texts.slot(TextSlot::DemoVideoText), QString::fromUtf8("Voir la d\u00E9mo    "));
}

TEST(LanguageTextsApply, PageTitleSlotsFollowThePageIndex)
{
    LanguageTexts texts;
    texts.apply(LanguageList::fromBytes(languageFile("A")));
    const int expectedKey[] = {39, 40, 41, 38, 42, 37};  // Main Temple Photo Edit Text Mask
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE(page);
        // pageTitleSlot turns a page index into the slot that holds that page's title.
        EXPECT_EQ(texts.slot(pj::pageTitleSlot(page)), "A" + QString::number(expectedKey[page]));
    }
}

TEST(Languages, TableOfTheFiveLanguages)
{
    const struct {
        int number;
        const char* menu;
        const char* file;
    } expected[] = {
        {1, "English", "English.txt"}, {2, "French", "French.txt"}, {3, "German", "German.txt"},
        {4, "Italy", "Italy.txt"},     {5, "Spanish", "Spanish.txt"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.number);
        const pj::LanguageInfo* language = pj::findLanguage(e.number);
        ASSERT_NE(language, nullptr);
        EXPECT_STREQ(language->menuEntry, e.menu);
        EXPECT_STREQ(language->fileName, e.file);
        // The path is the program folder, a Language subfolder and the table's file name.
        EXPECT_EQ(pj::languageFilePath("/opt/pj", e.number), QString("/opt/pj/Language/") + e.file);
    }
}

// Every language file in a program folder holds the same full list, so any
// change of the texts can only come from a language number that names a file.
class LanguageNumberTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        ASSERT_TRUE(QDir(folder_.path()).mkdir("Language"));
        // Every table entry gets a file with keys 1 to 72 filled and key 73 empty.
        for (const pj::LanguageInfo& language : pj::kLanguages) {
            QFile file(folder_.path() + "/Language/" + language.fileName);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(languageFile("L"));
        }
    }

    QTemporaryDir folder_;
};

TEST_F(LanguageNumberTest, NumberOutsideOneToFiveKeepsTheEnglishTexts)
{
    // Includes 0 and 6, next to the valid range, as well as the int extremes.
    for (int number : {0, -1, 6, 99, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(pj::findLanguage(number), nullptr);
        EXPECT_TRUE(pj::languageFilePath(folder_.path(), number).isEmpty());
        LanguageTexts texts;
        const QStringList before = allTexts(texts);
        // With no path for the number, the list read from the empty path applies nothing.
        EXPECT_EQ(texts.apply(LanguageList::fromFile(pj::languageFilePath(folder_.path(), number))), 0);
        EXPECT_EQ(allTexts(texts), before);
        EXPECT_EQ(texts.text(18), "Cancel");
    }
}

TEST_F(LanguageNumberTest, NumberOneToFiveReadsItsFile)
{
    for (const pj::LanguageInfo& language : pj::kLanguages) {
        SCOPED_TRACE(language.number);
        LanguageTexts texts;
        // Each file holds languageFile("L"), so 72 keys are applied.
        EXPECT_EQ(texts.apply(LanguageList::fromFile(pj::languageFilePath(folder_.path(), language.number))), 72);
        EXPECT_EQ(texts.text(18), "L18");
    }
}

}  // namespace
