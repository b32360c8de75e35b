#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>

namespace mivona::platform {

bool makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The folders that are missing, the outermost last.
    QStringList missing;
    for (QString at = clean; !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        missing.append(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    for (auto it = missing.crbegin(); it != missing.crend(); ++it) {
        // The mode is given at once, so the folder is never open to others.
        if (::mkdir(QFile::encodeName(*it).constData(), 0700) != 0 && !QFileInfo(*it).isDir())
            return false;
    }
    return QFileInfo(clean).isDir();
}

} // namespace mivona::platform
