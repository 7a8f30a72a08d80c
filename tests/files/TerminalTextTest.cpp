#include "files/TerminalText.h"

#include <gtest/gtest.h>

namespace pj {
namespace {

TEST(TerminalText, ControlAndDirectionCharactersAreShownAsEscapes)
{
    struct Case {
        QString text;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("photos/été.jpg"), QStringLiteral("photos/été.jpg")},
        {QStringLiteral("tab\tand\nline"), QStringLiteral("tab\tand\nline")},
        {QStringLiteral("a\x1b]0;owned\x07.jpg"), QStringLiteral("a\\x1b]0;owned\\x07.jpg")},
        {QStringLiteral("back\rover"), QStringLiteral("back\\x0dover")},
        {QString(QChar(0x9b)) + QStringLiteral("2J"), QStringLiteral("\\x9b2J")},
        {QStringLiteral("x\x7fy"), QStringLiteral("x\\x7fy")},
        // Shows as "photo_gpj.exe" reversed: "photo_exe.jpg".
        {QStringLiteral("photo_") + QChar(0x202e) + QStringLiteral("gpj.exe"), QStringLiteral("photo_\\u202egpj.exe")},
        {QChar(0x2066) + QStringLiteral("a") + QChar(0x2069) + QChar(0x200f),
         QStringLiteral("\\u2066a\\u2069\\u200f")},
        // A character beyond the first plane stays whole.
        {QStringLiteral("smile\U0001F600.jpg"), QStringLiteral("smile\U0001F600.jpg")},
    };
    // Streaming c.shown names the failing case in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(TerminalSafe(c.text), c.shown) << c.shown.toStdString();
}

}  // namespace
}  // namespace pj
