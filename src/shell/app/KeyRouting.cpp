/*
 * Turns a key press and a snapshot of the window's state into a list of actions, without touching
 * any widget. RouteKeyEvent takes the key, the modifiers and a platform-filtered scan code from a
 * QKeyEvent and hands them to RouteKey. RouteKey tests each rule in turn, so one press can yield
 * several actions in a fixed order. mainDigit decides whether the key is the digit row's 1, 2 or
 * 3. IsEditableTextField supplies the context flag that leaves Ctrl+Z and Ctrl+Y to a focused text
 * field.
 */
#include "shell/app/KeyRouting.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace pj {

namespace {

// Returns 1 to 3 for the digit row's keys and 0 for anything else. When there is a scan code, only
// the code counts, so keycode 11 gives 2 whatever character the layout types. When the scan code
// is 0, the key must be Qt::Key_1 to Key_3, and Key_3 - Key_0 gives 3. On such platforms Shift+1
// arrives as "!" and is not a digit.
int mainDigit(int key, Qt::KeyboardModifiers mods, quint32 scanCode)
{
    if (mods.testFlag(Qt::KeypadModifier))
        return 0;
    if (scanCode != 0) {
        for (int i = 0; i < 3; ++i) {
            if (scanCode == kDigitRowScanCodes[i])
                return i + 1;
        }
        return 0;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_3)
        return key - Qt::Key_0;
    return 0;
}

}  // namespace

quint32 DigitRowScanCode(quint32 nativeScanCode, QStringView platformName)
{
    // The match is by prefix, so any platform name that starts with "wayland" counts.
    const bool xKeycodes = platformName == u"xcb" || platformName.startsWith(u"wayland");
    return xKeycodes ? nativeScanCode : 0;
}

bool IsEditableTextField(const QWidget* w)
{
    if (!w)
        return false;
    // Each editor class is tested against its own read-only flag. A combo box counts only when it
    // accepts typed text. Any other widget is not a field, and neither is a null one.
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w))
        return !rich->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable();
    return false;
}

std::vector<KeyAction> RouteKeyEvent(const QKeyEvent& event, const KeyContext& context, QStringView platformName)
{
    return RouteKey(event.key(), event.modifiers(), context, DigitRowScanCode(event.nativeScanCode(), platformName));
}

// The rules are checked one by one rather than as an if-else chain. So a digit on the Edit page
// yields both a hole selector click and an EditStep, in that order, and Ctrl+digit on the Photo
// page still clicks a hole selector.
std::vector<KeyAction> RouteKey(int key, Qt::KeyboardModifiers mods, const KeyContext& c, quint32 scanCode)
{
    using K = KeyAction::Kind;
    std::vector<KeyAction> actions;
    const int digit = mainDigit(key, mods, scanCode);
    const bool ctrl = mods.testFlag(Qt::ControlModifier);

    // Shift chooses between undo and redo on Z. Ctrl+Shift+Y matches neither rule and yields
    // nothing.
    if (ctrl && !c.textFieldFocused) {
        const bool shift = mods.testFlag(Qt::ShiftModifier);
        if (key == Qt::Key_Z && !shift)
            actions.push_back({K::Undo});
        if ((key == Qt::Key_Z && shift) || (key == Qt::Key_Y && !shift))
            actions.push_back({K::Redo});
    }
    if (key == Qt::Key_F12)
        actions.push_back({K::ShowCode});
    if (key == Qt::Key_F1)
        actions.push_back({K::OpenHelp});
    // The digit rules look at the key alone; only the Text page asks for Ctrl,
    // so that plain digits there are typing.
    if (digit && (c.page == PageIndex::Photo || c.page == PageIndex::Edit))
        actions.push_back({K::ClickHoleSelector, digit});
    if (digit && ctrl && c.page == PageIndex::Text)
        actions.push_back({K::ClickCaptionSelector, digit});
    // When mask editing was reached from the Edit page, the digits click no mask selector.
    if (digit && c.page == PageIndex::Mask && !c.maskEditFromEditPage)
        actions.push_back({K::ClickMaskSelector, digit});
    // Delete on a page whose delete button is hidden beeps instead of clicking it.
    if (key == Qt::Key_Delete && c.page == PageIndex::Temple)
        actions.push_back(c.templateDelVisible ? KeyAction{K::ClickTemplateDel} : KeyAction{K::Beep});
    if (key == Qt::Key_Delete && c.page == PageIndex::Photo)
        actions.push_back(c.photoDelVisible ? KeyAction{K::ClickPhotoDel} : KeyAction{K::Beep});
    if (c.page == PageIndex::Mask) {
        switch (key) {
        case Qt::Key_L: actions.push_back({K::ClickTool, 'L'}); break;
        case Qt::Key_D: actions.push_back({K::ClickTool, 'D'}); break;
        case Qt::Key_B: actions.push_back({K::ClickTool, 'B'}); break;
        case Qt::Key_E: actions.push_back({K::ClickTool, 'E'}); break;
        case Qt::Key_R: actions.push_back({K::ClickTool, 'R'}); break;
        default: break;
        }
        // Comma and period step the brush through 5, 10, 15 and 20; a size outside that set makes
        // both keys do nothing. Example: size 10 with comma yields ClickPointSize 5, and size 5
        // with comma beeps at the bottom of the range.
        const bool known = c.brushSize == 5 || c.brushSize == 10 || c.brushSize == 15 || c.brushSize == 20;
        if (key == Qt::Key_Comma && known) {
            if (c.brushSize == 5)
                actions.push_back({K::Beep});
            else
                actions.push_back({K::ClickPointSize, c.brushSize - 5});
        }
        if (key == Qt::Key_Period && known) {
            if (c.brushSize == 20)
                actions.push_back({K::Beep});
            else
                actions.push_back({K::ClickPointSize, c.brushSize + 5});
        }
    }
    if (c.page == PageIndex::Edit) {
        // RepeatNone is kept for keys that name no step, so those keys still reach the one-step
        // path below.
        int step = RepeatNone;
        switch (key) {
        case Qt::Key_Home: step = RepeatEnlarge; break;
        case Qt::Key_End: step = RepeatShrink; break;
        case Qt::Key_Up: step = RepeatUp; break;
        case Qt::Key_Down: step = RepeatDown; break;
        case Qt::Key_Left: step = RepeatLeft; break;
        case Qt::Key_Right: step = RepeatRight; break;
        case Qt::Key_PageUp: step = RepeatCounterclockwise; break;
        case Qt::Key_PageDown: step = RepeatClockwise; break;
        default: break;
        }
        // Every key on the Edit page goes through the one-step path, which
        // stops the repeat timer even when the key names no step.
        actions.push_back({K::EditStep, step});
    }
    return actions;
}

}  // namespace pj
