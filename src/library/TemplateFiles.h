#pragma once
// Names of the files that belong to a template: the mask container and the
// temporary mask files, all derived from the template's mask base path.

#include <QString>

namespace pj {

// Replaces the extension of a path, or appends one when there is none. The
// extension runs from the last "." that follows the last "\", "/" or ":" to
// the end; a dot inside a folder name is therefore never taken for one.
// `extension` includes its dot (".pjt").
QString ReplaceExtension(const QString& path, const QString& extension);

// The mask container of a mask base path: the base with extension ".pjt".
QString MaskContainerPath(const QString& maskBase);

// The temporary mask file of hole 1..3: the base with extension ".msk<hole>".
// Empty for a hole number outside 1..3.
QString MaskFilePath(const QString& maskBase, int hole);

}  // namespace pj
