#pragma once
// Text for a terminal. A file name may hold any character but "/" and NUL:
// an escape sequence that moves the cursor or recolours the terminal, or a
// bidirectional control that makes the rest of the line read backwards.
// The tools print names inside their messages, so every line they print is
// passed through here first.

#include <QString>

namespace pj {

// `text` with control characters (but line feeds and tabs) and
// bidirectional controls written as escapes: "\x1b", "\u202e".
QString TerminalSafe(const QString& text);

}  // namespace pj
