#include "settings/ProgramFolders.h"

namespace pj::folders {

bool isPlainFileName(QStringView name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (const QChar c : name) {
        // Backslashes are refused too: a name written on another system
        // may use them as separators.
        if (c == u'/' || c == u'\\' || c == QChar(0))
            return false;
    }
    return true;
}

}  // namespace pj::folders
