#include "core/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace PrivateFolder {

bool MakePath(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    QStringList missing;
    for (QString at = clean; !QFileInfo::exists(at) && !missing.contains(at); at = QFileInfo(at).path())
        missing.prepend(at);
    for (const QString& folder : std::as_const(missing)) {
        // A umask can only take bits away from 0700, never give others any; a folder
        // made meanwhile by another start of the program is as good.
        if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(clean).isDir();
}

} // namespace PrivateFolder
