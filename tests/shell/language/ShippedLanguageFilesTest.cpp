#include <gtest/gtest.h>

#include "shell/language/LanguageList.h"
#include "shell/language/LanguageTexts.h"
#include "shell/language/Languages.h"
#include "shell/language/TextTargets.h"

#include <QFont>
#include <QFontMetrics>

#include <vector>

namespace {

using pj::LanguageList;

QString shippedFile(const pj::LanguageInfo& language)
{
    return QStringLiteral(PJ_LANGUAGE_DATA_DIR "/") + QString::fromLatin1(language.fileName);
}

// The keys every shipped file fills, as ranges; keys between the ranges are
// not written (they read as "0" and do not end the list).
struct KeyRange {
    int first;
    int last;
};
constexpr KeyRange kFilledKeys[] = {{1, 81}, {83, 87}, {89, 89}, {91, 91}, {100, 113}, {130, 135}};
constexpr int kEndMarker = 92;

TEST(ShippedLanguageFiles, EveryFileFillsItsKeysAndEndsAfterTheLast)
{
    std::vector<int> filled;
    for (const KeyRange& range : kFilledKeys)
        for (int key = range.first; key <= range.last; ++key)
            filled.push_back(key);
    for (const pj::LanguageInfo& language : pj::kLanguages) {
        SCOPED_TRACE(language.fileName);
        const LanguageList list = LanguageList::fromFile(shippedFile(language));
        EXPECT_EQ(list.endMarker(), kEndMarker);
        for (int key : filled) {
            SCOPED_TRACE(key);
            EXPECT_FALSE(list.text(key).isEmpty());
            EXPECT_NE(list.text(key), "0");  // "0" is what a missing key reads as
        }
    }
}

// The size message names the picture's sides, its megapixels and the limit.
TEST(ShippedLanguageFiles, TheTooLargeMessageKeepsItsFourPlaceholders)
{
    for (const pj::LanguageInfo& language : pj::kLanguages) {
        SCOPED_TRACE(language.fileName);
        const QString text = LanguageList::fromFile(shippedFile(language)).text(89);
        for (const char* placeholder : {"%1", "%2", "%3", "%4"})
            EXPECT_TRUE(text.contains(QLatin1String(placeholder))) << placeholder << " in " << text.toStdString();
    }
    EXPECT_EQ(LanguageList::fromFile(shippedFile(*pj::findLanguage(1))).text(89),
              pj::LanguageTexts().slot(pj::TextSlot::PictureTooLargeMessage));
}

TEST(ShippedLanguageFiles, TheFrameMessageNamesTheNumberOfAreas)
{
    for (const pj::LanguageInfo& language : pj::kLanguages) {
        SCOPED_TRACE(language.fileName);
        const QString text = LanguageList::fromFile(shippedFile(language)).text(131);
        EXPECT_TRUE(text.contains(QLatin1String("%1"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("%2"))) << text.toStdString();
    }
    EXPECT_EQ(LanguageList::fromFile(shippedFile(*pj::findLanguage(1))).text(131),
              pj::LanguageTexts().slot(pj::TextSlot::FrameHolesMessage));
}

TEST(ShippedLanguageFiles, EnglishFileHoldsTheWindowsOwnTexts)
{
    const LanguageList english = LanguageList::fromFile(shippedFile(*pj::findLanguage(1)));
    const pj::LanguageTexts defaults;
    for (const pj::TextTarget& target : pj::textTargets()) {
        SCOPED_TRACE(target.key);
        EXPECT_EQ(english.text(target.key), defaults.text(target.key));
    }
}

TEST(ShippedLanguageFiles, TranslationsAreNotEnglish)
{
    const LanguageList english = LanguageList::fromFile(shippedFile(*pj::findLanguage(1)));
    for (int number = 2; number <= 5; ++number) {
        const pj::LanguageInfo& language = *pj::findLanguage(number);
        SCOPED_TRACE(language.fileName);
        const LanguageList list = LanguageList::fromFile(shippedFile(language));
        int same = 0;
        for (int key = 1; key <= 80; ++key)
            same += list.text(key) == english.text(key);
        for (int key : {130, 131})
            EXPECT_NE(list.text(key), english.text(key)) << key;
        // Names, "OK", "Zoom +" and the like may stay as they are; little else.
        EXPECT_LE(same, 8);
    }
}

int textWidth(const QString& family, int pixelSize, bool bold, const QString& text)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return QFontMetrics(font).horizontalAdvance(text);
}

// Captions are drawn from a fixed point and cut by the button's edge, so a
// translation must fit the room the English caption has.
TEST(ShippedLanguageFiles, CaptionsFitTheirControls)
{
    const QString buttonFont = QStringLiteral("Times New Roman");
    // 67 x 26 text buttons: caption from x 18 (OK) or 8, clear of the 2-pixel rim.
    const struct {
        int key;
        int room;
    } wide[] = {{15, 67 - 8 - 2}, {16, 67 - 8 - 2}, {17, 67 - 18 - 2}, {18, 67 - 8 - 2}};
    // 32 x 21 buttons: whatever font they use must fit "Open", the widest
    // English caption there; a translation may be a little wider.
    const int smallRoom = textWidth(buttonFont, 16, true, QStringLiteral("Open")) * 5 / 4;

    for (const pj::LanguageInfo& language : pj::kLanguages) {
        SCOPED_TRACE(language.fileName);
        const LanguageList list = LanguageList::fromFile(shippedFile(language));
        for (const auto& button : wide) {
            SCOPED_TRACE(list.text(button.key).toStdString());
            EXPECT_LE(textWidth(buttonFont, 16, true, list.text(button.key)), button.room);
        }
        for (int key : {19, 20, 21}) {
            SCOPED_TRACE(list.text(key).toStdString());
            EXPECT_LE(textWidth(buttonFont, 16, true, list.text(key)), smallRoom);
        }
        // The 105-pixel demo video label ends up showing the text and three blanks.
        EXPECT_LE(textWidth("MS Sans Serif", 11, false, list.text(30) + "   "), 105)
            << list.text(30).toStdString();
        // The 89-pixel page title label, 8 pixels high.
        for (int key = 37; key <= 42; ++key)
            EXPECT_LE(textWidth("MS Sans Serif", 8, false, list.text(key)), 89)
                << list.text(key).toStdString();
    }
}

}  // namespace

// The messages that name a file (and why) keep their placeholders in every
// language, and the English file says what the window says without one.
TEST(ShippedLanguageFiles, TheFileMessagesKeepTheirPlaceholders)
{
    const struct {
        int key;
        std::vector<const char*> placeholders;
    } messages[] = {{100, {"%1"}}, {101, {"%1"}}, {102, {"%1"}}, {103, {"%1", "%2"}}, {107, {"%1"}}, {108, {"%1"}}};
    for (const pj::LanguageInfo& language : pj::kLanguages) {
        SCOPED_TRACE(language.fileName);
        const LanguageList list = LanguageList::fromFile(shippedFile(language));
        for (const auto& m : messages)
            for (const char* placeholder : m.placeholders)
                EXPECT_TRUE(list.text(m.key).contains(QLatin1String(placeholder))) << m.key << " " << placeholder;
    }
    const LanguageList english = LanguageList::fromFile(shippedFile(*pj::findLanguage(1)));
    const pj::LanguageTexts fallback;
    for (int key = 100; key <= 113; ++key)
        EXPECT_EQ(english.text(key), fallback.text(key)) << key;
}
