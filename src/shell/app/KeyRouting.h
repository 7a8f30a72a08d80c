#pragma once
// The main window's keyboard table as a pure decision: which actions a key
// press triggers on which page. The window carries the actions out and then
// lets the key go on to the focused control.

#include "composition/Placement.h"
#include "shell/pages/PageIndex.h"

#include <Qt>

#include <vector>

namespace pj {

struct KeyContext {
    PageIndex page = PageIndex::Main;
    bool maskEditFromEditPage = false;
    bool templateDelVisible = false;
    bool photoDelVisible = false;
    int brushSize = 0;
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
    };
    Kind kind;
    int value = 0;
    bool operator==(const KeyAction&) const = default;
};

// `key` is a Qt::Key; digits only count from the main keyboard (a keypad
// digit arrives with Qt::KeypadModifier).
std::vector<KeyAction> RouteKey(int key, Qt::KeyboardModifiers modifiers, const KeyContext& context);

}  // namespace pj
