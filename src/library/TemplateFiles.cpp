#include "library/TemplateFiles.h"

#include <algorithm>

namespace pj {

QString ReplaceExtension(const QString& path, const QString& extension)
{
    // Templates carry Windows-style names in old settings files, so "\" and
    // the drive colon end a folder name just as "/" does.
    const qsizetype separator = std::max({path.lastIndexOf(QLatin1Char('\\')),
                                          path.lastIndexOf(QLatin1Char('/')),
                                          path.lastIndexOf(QLatin1Char(':'))});
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > separator)
        return path.left(dot) + extension;
    return path + extension;
}

QString MaskContainerPath(const QString& maskBase)
{
    return ReplaceExtension(maskBase, QStringLiteral(".pjt"));
}

QString MaskFilePath(const QString& maskBase, int hole)
{
    if (hole < 1 || hole > 3)
        return QString();
    return ReplaceExtension(maskBase, QStringLiteral(".msk%1").arg(hole));
}

}  // namespace pj
