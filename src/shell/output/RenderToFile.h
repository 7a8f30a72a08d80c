#pragma once
// The full-size render of the composition into a file, as printing and
// e-mail get it: the encoder is the one the save dialog has chosen, whatever
// the file name says. False, with the reason in *error, when no file was
// written.

#include <QString>

#include <functional>

namespace pj {

using RenderToFile = std::function<bool(const QString& path, QString* error)>;

}  // namespace pj
