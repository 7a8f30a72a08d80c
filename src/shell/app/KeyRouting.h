#pragma once
// The main window's keyboard table as a pure decision: which actions a key
// press triggers on which page. The window carries the actions out and then
// lets the key go on to the focused control.

#include "composition/Placement.h"
#include "shell/pages/PageIndex.h"

#include <QtGlobal>
#include <Qt>
#include <QStringView>

#include <vector>

class QKeyEvent;
class QWidget;

namespace pj {

struct KeyContext {
    PageIndex page = PageIndex::Main;
    bool maskEditFromEditPage = false;
    bool templateDelVisible = false;
    bool photoDelVisible = false;
    int brushSize = 0;
    // An editable text field has the focus: its own undo takes the keys.
    bool textFieldFocused = false;
};

struct KeyAction {
    enum class Kind {
        ShowCode,            // the F12 message box
        OpenHelp,
        ClickHoleSelector,   // Photo or Edit page selector `value` (1..3)
        ClickCaptionSelector,
        ClickMaskSelector,
        ClickTemplateDel,
        ClickPhotoDel,
        Beep,
        ClickTool,           // `value` is the key: 'L', 'D', 'B', 'E', 'R'
        ClickPointSize,      // `value` is the brush size to choose
        EditStep,            // `value` is a RepeatCode
        Undo,                // Ctrl+Z
        Redo,                // Ctrl+Shift+Z, Ctrl+Y
    };
    Kind kind;
    int value = 0;
    bool operator==(const KeyAction&) const = default;
};

// `key` is a Qt::Key. The digit rules mean the keys 1, 2, 3 of the main
// keyboard's digit row whatever the layout and Shift make them type (Shift+1
// is "!", and on an AZERTY keyboard the unshifted keys type &, é, "): with
// an X keycode (`scanCode`, see DigitRowScanCode) they are matched by that,
// without one (0) by the digit characters. Keypad digits never count.
std::vector<KeyAction> RouteKey(int key, Qt::KeyboardModifiers modifiers, const KeyContext& context,
                                quint32 scanCode = 0);

// X keycodes (evdev code + 8) of the digit row's 1, 2 and 3.
inline constexpr quint32 kDigitRowScanCodes[3] = {10, 11, 12};

// The event's native scan code where it is an X keycode (the platforms "xcb"
// and "wayland" report those), else 0 so that the keys are matched by their
// characters.
quint32 DigitRowScanCode(quint32 nativeScanCode, QStringView platformName);

// Whether the widget is a text field the user can type into (read-only
// fields and buttons are not).
bool IsEditableTextField(const QWidget* widget);

// RouteKey for a key event as the platform `platformName` delivers it.
std::vector<KeyAction> RouteKeyEvent(const QKeyEvent& event, const KeyContext& context, QStringView platformName);

}  // namespace pj
