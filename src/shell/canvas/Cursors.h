#pragma once

#include <QCursor>
#include <QString>

namespace pj {

// One of the program's own cursors ("Cur_handopen", "Cur_plus", ...); the
// arrow when the name is unknown.
QCursor skinCursor(const QString& name);

}  // namespace pj
