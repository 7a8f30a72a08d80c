// The keyboard table as a table of cases: which actions one key press on one
// page gives, in the order the window carries them out.

#include "shell/app/KeyRouting.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace pj {

void PrintTo(const KeyAction& a, std::ostream* os)
{
    static const char* const kNames[] = {"ShowCode",  "OpenHelp",     "ClickHoleSelector", "ClickCaptionSelector",
                                         "ClickMaskSelector", "ClickTemplateDel", "ClickPhotoDel", "Beep",
                                         "ClickTool", "ClickPointSize", "EditStep",  "Undo",
                                         "Redo"};
    *os << kNames[int(a.kind)] << "(" << a.value << ")";
}

namespace {

using K = KeyAction::Kind;
using Actions = std::vector<KeyAction>;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kKeypad = Qt::KeypadModifier;

KeyContext on(PageIndex page)
{
    KeyContext c;
    c.page = page;
    return c;
}

KeyContext withDel(PageIndex page, bool templateDel, bool photoDel)
{
    KeyContext c = on(page);
    c.templateDelVisible = templateDel;
    c.photoDelVisible = photoDel;
    return c;
}

KeyContext maskWithBrush(int size, bool fromEdit = false)
{
    KeyContext c = on(PageIndex::Mask);
    c.brushSize = size;
    c.maskEditFromEditPage = fromEdit;
    return c;
}

KeyContext typing(PageIndex page)
{
    KeyContext c = on(page);
    c.textFieldFocused = true;
    return c;
}

KeyContext maskFromEdit()
{
    return maskWithBrush(10, true);
}

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    KeyContext context;
    Actions expected;
};

class KeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyTable, GivesTheTableActions)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(RouteKey(c.key, c.modifiers, c.context), c.expected);
}

const KeyAction kEditNothing{K::EditStep, RepeatNone};

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        // F12 and F1 on every page (on Edit the one-step path follows).
        KeyCase{"F12OnMain", Qt::Key_F12, kNone, on(PageIndex::Main), {{K::ShowCode}}},
        KeyCase{"F12OnTemple", Qt::Key_F12, kNone, on(PageIndex::Temple), {{K::ShowCode}}},
        KeyCase{"F12OnPhoto", Qt::Key_F12, kNone, on(PageIndex::Photo), {{K::ShowCode}}},
        KeyCase{"F12OnEdit", Qt::Key_F12, kNone, on(PageIndex::Edit), {{K::ShowCode}, kEditNothing}},
        KeyCase{"F12OnText", Qt::Key_F12, kNone, on(PageIndex::Text), {{K::ShowCode}}},
        KeyCase{"F12OnMask", Qt::Key_F12, kNone, maskWithBrush(10), {{K::ShowCode}}},
        KeyCase{"F1OnMain", Qt::Key_F1, kNone, on(PageIndex::Main), {{K::OpenHelp}}},
        KeyCase{"F1OnText", Qt::Key_F1, kNone, on(PageIndex::Text), {{K::OpenHelp}}},
        KeyCase{"F1OnEdit", Qt::Key_F1, kNone, on(PageIndex::Edit), {{K::OpenHelp}, kEditNothing}},

        // Undo and redo on every page, unless a text field has the keys.
        KeyCase{"CtrlZOnMain", Qt::Key_Z, kCtrl, on(PageIndex::Main), {{K::Undo}}},
        KeyCase{"CtrlZOnEdit", Qt::Key_Z, kCtrl, on(PageIndex::Edit), {{K::Undo}, kEditNothing}},
        KeyCase{"CtrlShiftZOnPhoto", Qt::Key_Z, kCtrl | kShift, on(PageIndex::Photo), {{K::Redo}}},
        KeyCase{"CtrlYOnText", Qt::Key_Y, kCtrl, on(PageIndex::Text), {{K::Redo}}},
        KeyCase{"CtrlShiftYIsNothing", Qt::Key_Y, kCtrl | kShift, on(PageIndex::Text), {}},
        KeyCase{"CtrlZOnMaskIsNoTool", Qt::Key_Z, kCtrl, maskWithBrush(10), {{K::Undo}}},
        KeyCase{"PlainZIsNoUndo", Qt::Key_Z, kNone, on(PageIndex::Main), {}},
        KeyCase{"CtrlZWhileTyping", Qt::Key_Z, kCtrl, typing(PageIndex::Text), {}},
        KeyCase{"CtrlYWhileTyping", Qt::Key_Y, kCtrl, typing(PageIndex::Text), {}},
        KeyCase{"CtrlShiftZWhileTypingOnEdit", Qt::Key_Z, kCtrl | kShift, typing(PageIndex::Edit), {kEditNothing}},

        // Main-keyboard digits pick holes on Photo and Edit; keypad digits do not.
        KeyCase{"Digit1OnPhoto", Qt::Key_1, kNone, on(PageIndex::Photo), {{K::ClickHoleSelector, 1}}},
        KeyCase{"Digit3OnPhoto", Qt::Key_3, kNone, on(PageIndex::Photo), {{K::ClickHoleSelector, 3}}},
        KeyCase{"Digit4OnPhoto", Qt::Key_4, kNone, on(PageIndex::Photo), {}},
        KeyCase{"Digit0OnPhoto", Qt::Key_0, kNone, on(PageIndex::Photo), {}},
        KeyCase{"KeypadDigitOnPhoto", Qt::Key_2, kKeypad, on(PageIndex::Photo), {}},
        KeyCase{"Digit2OnEdit", Qt::Key_2, kNone, on(PageIndex::Edit),
                {{K::ClickHoleSelector, 2}, kEditNothing}},
        KeyCase{"KeypadDigitOnEdit", Qt::Key_2, kKeypad, on(PageIndex::Edit), {kEditNothing}},
        KeyCase{"DigitOnMain", Qt::Key_1, kNone, on(PageIndex::Main), {}},
        KeyCase{"DigitOnTemple", Qt::Key_1, kNone, on(PageIndex::Temple), {}},
        // The table names the digit only; held Ctrl does not stop it.
        KeyCase{"CtrlDigitOnPhoto", Qt::Key_1, kCtrl, on(PageIndex::Photo), {{K::ClickHoleSelector, 1}}},

        // Text: Ctrl with a digit picks a caption; a plain digit is typing.
        KeyCase{"CtrlDigit1OnText", Qt::Key_1, kCtrl, on(PageIndex::Text), {{K::ClickCaptionSelector, 1}}},
        KeyCase{"CtrlDigit3OnText", Qt::Key_3, kCtrl, on(PageIndex::Text), {{K::ClickCaptionSelector, 3}}},
        KeyCase{"CtrlKeypadDigitOnText", Qt::Key_3, kCtrl | kKeypad, on(PageIndex::Text), {}},
        KeyCase{"DigitOnText", Qt::Key_1, kNone, on(PageIndex::Text), {}},
        KeyCase{"LetterOnText", Qt::Key_L, kNone, on(PageIndex::Text), {}},
        KeyCase{"DeleteOnText", Qt::Key_Delete, kNone, on(PageIndex::Text), {}},
        KeyCase{"HomeOnText", Qt::Key_Home, kNone, on(PageIndex::Text), {}},

        // Mask: digits pick masks unless mask editing came from the Edit page.
        KeyCase{"Digit1OnMask", Qt::Key_1, kNone, maskWithBrush(10), {{K::ClickMaskSelector, 1}}},
        KeyCase{"Digit3OnMask", Qt::Key_3, kNone, maskWithBrush(10), {{K::ClickMaskSelector, 3}}},
        KeyCase{"KeypadDigitOnMask", Qt::Key_1, kKeypad, maskWithBrush(10), {}},
        KeyCase{"DigitOnMaskFromEdit", Qt::Key_2, kNone, maskFromEdit(), {}},

        // Delete clicks a visible Del, else beeps.
        KeyCase{"DeleteOnTempleWithDel", Qt::Key_Delete, kNone, withDel(PageIndex::Temple, true, false),
                {{K::ClickTemplateDel}}},
        KeyCase{"DeleteOnTempleWithoutDel", Qt::Key_Delete, kNone, withDel(PageIndex::Temple, false, true),
                {{K::Beep}}},
        KeyCase{"DeleteOnPhotoWithDel", Qt::Key_Delete, kNone, withDel(PageIndex::Photo, false, true),
                {{K::ClickPhotoDel}}},
        KeyCase{"DeleteOnPhotoWithoutDel", Qt::Key_Delete, kNone, withDel(PageIndex::Photo, true, false),
                {{K::Beep}}},
        KeyCase{"DeleteOnMain", Qt::Key_Delete, kNone, withDel(PageIndex::Main, true, true), {}},

        // Mask tools by letter, with or without Shift; not on other pages.
        KeyCase{"LOnMask", Qt::Key_L, kNone, maskWithBrush(10), {{K::ClickTool, 'L'}}},
        KeyCase{"DOnMask", Qt::Key_D, kNone, maskWithBrush(10), {{K::ClickTool, 'D'}}},
        KeyCase{"BOnMask", Qt::Key_B, kNone, maskWithBrush(10), {{K::ClickTool, 'B'}}},
        KeyCase{"EOnMask", Qt::Key_E, kNone, maskWithBrush(10), {{K::ClickTool, 'E'}}},
        KeyCase{"ROnMask", Qt::Key_R, kNone, maskWithBrush(10), {{K::ClickTool, 'R'}}},
        KeyCase{"ShiftROnMask", Qt::Key_R, kShift, maskWithBrush(10), {{K::ClickTool, 'R'}}},
        KeyCase{"ToolLetterFromEdit", Qt::Key_B, kNone, maskFromEdit(), {{K::ClickTool, 'B'}}},
        KeyCase{"OtherLetterOnMask", Qt::Key_X, kNone, maskWithBrush(10), {}},
        KeyCase{"LOnPhoto", Qt::Key_L, kNone, on(PageIndex::Photo), {}},

        // Brush size: comma goes down, full stop goes up, the ends beep.
        KeyCase{"CommaAt5", Qt::Key_Comma, kNone, maskWithBrush(5), {{K::Beep}}},
        KeyCase{"CommaAt10", Qt::Key_Comma, kNone, maskWithBrush(10), {{K::ClickPointSize, 5}}},
        KeyCase{"CommaAt15", Qt::Key_Comma, kNone, maskWithBrush(15), {{K::ClickPointSize, 10}}},
        KeyCase{"CommaAt20", Qt::Key_Comma, kNone, maskWithBrush(20), {{K::ClickPointSize, 15}}},
        KeyCase{"StopAt5", Qt::Key_Period, kNone, maskWithBrush(5), {{K::ClickPointSize, 10}}},
        KeyCase{"StopAt15", Qt::Key_Period, kNone, maskWithBrush(15), {{K::ClickPointSize, 20}}},
        KeyCase{"StopAt20", Qt::Key_Period, kNone, maskWithBrush(20), {{K::Beep}}},
        KeyCase{"CommaAtUnknownSize", Qt::Key_Comma, kNone, maskWithBrush(7), {}},
        KeyCase{"CommaOnEdit", Qt::Key_Comma, kNone, on(PageIndex::Edit), {kEditNothing}},

        // The eight Edit keys each give one step; any other key the empty step.
        KeyCase{"HomeOnEdit", Qt::Key_Home, kNone, on(PageIndex::Edit), {{K::EditStep, RepeatEnlarge}}},
        KeyCase{"EndOnEdit", Qt::Key_End, kNone, on(PageIndex::Edit), {{K::EditStep, RepeatShrink}}},
        KeyCase{"UpOnEdit", Qt::Key_Up, kNone, on(PageIndex::Edit), {{K::EditStep, RepeatUp}}},
        KeyCase{"DownOnEdit", Qt::Key_Down, kNone, on(PageIndex::Edit), {{K::EditStep, RepeatDown}}},
        KeyCase{"LeftOnEdit", Qt::Key_Left, kNone, on(PageIndex::Edit), {{K::EditStep, RepeatLeft}}},
        KeyCase{"RightOnEdit", Qt::Key_Right, kNone, on(PageIndex::Edit), {{K::EditStep, RepeatRight}}},
        KeyCase{"PageUpOnEdit", Qt::Key_PageUp, kNone, on(PageIndex::Edit),
                {{K::EditStep, RepeatCounterclockwise}}},
        KeyCase{"PageDownOnEdit", Qt::Key_PageDown, kNone, on(PageIndex::Edit), {{K::EditStep, RepeatClockwise}}},
        KeyCase{"LetterOnEdit", Qt::Key_Q, kNone, on(PageIndex::Edit), {kEditNothing}},
        KeyCase{"ShiftOnEdit", Qt::Key_Shift, kShift, on(PageIndex::Edit), {kEditNothing}},
        KeyCase{"HomeOnPhoto", Qt::Key_Home, kNone, on(PageIndex::Photo), {}},
        KeyCase{"ArrowOnMask", Qt::Key_Left, kNone, maskWithBrush(10), {}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pj

#include <QKeyEvent>

namespace pj {
namespace {

// One key press as a platform delivers it: Qt's key, the modifiers, the
// typed text and the native scan code (an X keycode under xcb and Wayland;
// 0 where the platform has none, as offscreen).
struct PressCase {
    const char* name;
    const char* platform;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    quint32 scanCode;
    KeyContext context;
    Actions expected;
};

class KeyEvents : public ::testing::TestWithParam<PressCase> {};

TEST_P(KeyEvents, MatchTheDigitRowWhateverTheLayout)
{
    const PressCase& c = GetParam();
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, 0, 0, QString::fromUtf8(c.text));
    EXPECT_EQ(RouteKeyEvent(event, c.context, QString::fromLatin1(c.platform)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, KeyEvents,
    ::testing::Values(
        // US layout under X11: the digit row's keycodes are 10, 11, 12.
        PressCase{"UsDigit1", "xcb", Qt::Key_1, kNone, "1", 10, on(PageIndex::Photo), {{K::ClickHoleSelector, 1}}},
        PressCase{"UsShift1", "xcb", Qt::Key_Exclam, kShift, "!", 10, on(PageIndex::Photo),
                  {{K::ClickHoleSelector, 1}}},
        PressCase{"UsShift3", "xcb", Qt::Key_NumberSign, kShift, "#", 12, on(PageIndex::Photo),
                  {{K::ClickHoleSelector, 3}}},
        PressCase{"UsDigit4", "xcb", Qt::Key_4, kNone, "4", 13, on(PageIndex::Photo), {}},
        // AZERTY: the same keys type &, é, " unshifted and the digits with Shift.
        PressCase{"AzertyAmpersand", "xcb", Qt::Key_Ampersand, kNone, "&", 10, on(PageIndex::Photo),
                  {{K::ClickHoleSelector, 1}}},
        PressCase{"AzertyEacute", "xcb", Qt::Key_Eacute, kNone, "\u00e9", 11, on(PageIndex::Edit),
                  {{K::ClickHoleSelector, 2}, kEditNothing}},
        PressCase{"AzertyQuote", "xcb", Qt::Key_QuoteDbl, kNone, "\"", 12, on(PageIndex::Photo),
                  {{K::ClickHoleSelector, 3}}},
        PressCase{"AzertyShift1", "xcb", Qt::Key_1, kShift, "1", 10, on(PageIndex::Photo),
                  {{K::ClickHoleSelector, 1}}},
        PressCase{"AzertyApostropheIsKey4", "xcb", Qt::Key_Apostrophe, kNone, "'", 13, on(PageIndex::Photo), {}},
        PressCase{"AzertyCtrlAmpersandOnText", "xcb", Qt::Key_Ampersand, kCtrl, "", 10, on(PageIndex::Text),
                  {{K::ClickCaptionSelector, 1}}},
        PressCase{"AzertyAmpersandTypedOnText", "xcb", Qt::Key_Ampersand, kNone, "&", 10, on(PageIndex::Text), {}},
        PressCase{"AzertyEacuteOnMask", "wayland", Qt::Key_Eacute, kNone, "\u00e9", 11, maskWithBrush(10),
                  {{K::ClickMaskSelector, 2}}},
        // A '1' typed elsewhere than the digit row: the keypad, with or without Num Lock.
        PressCase{"KeypadOne", "xcb", Qt::Key_1, kKeypad, "1", 87, on(PageIndex::Photo), {}},
        PressCase{"KeypadEnd", "xcb", Qt::Key_End, kKeypad, "", 87, on(PageIndex::Photo), {}},
        // The point-size keys by the character they type: on AZERTY the full
        // stop comes with Shift, the comma without.
        PressCase{"AzertyComma", "xcb", Qt::Key_Comma, kNone, ",", 58, maskWithBrush(10), {{K::ClickPointSize, 5}}},
        PressCase{"AzertyFullStop", "xcb", Qt::Key_Period, kShift, ".", 59, maskWithBrush(10),
                  {{K::ClickPointSize, 15}}},
        // Without native scan codes the digit characters decide.
        PressCase{"OffscreenDigit2", "offscreen", Qt::Key_2, kNone, "2", 0, on(PageIndex::Photo),
                  {{K::ClickHoleSelector, 2}}},
        PressCase{"OffscreenAmpersand", "offscreen", Qt::Key_Ampersand, kNone, "&", 0, on(PageIndex::Photo), {}},
        // A platform whose scan codes are not X keycodes (Windows: 2 is the
        // "1" key) falls back to the characters too.
        PressCase{"OtherPlatformScanCode", "windows", Qt::Key_1, kNone, "1", 2, on(PageIndex::Photo),
                  {{K::ClickHoleSelector, 1}}}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pj
