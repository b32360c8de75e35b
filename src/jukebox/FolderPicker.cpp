#include "jukebox/FolderPicker.h"

#include "platform/Platform.h"

#include <QFileInfo>

namespace mivona::jukebox {

QString BrowseFolder(FolderPicker *picker, QWidget *owner, const QString &prompt, QString &startFolder)
{
    if (startFolder.size() > 1 && startFolder.endsWith(u'/'))
        startFolder.chop(1);
    if (!picker)
        return {};
    // A folder that is not there preselects nothing: the dialog opens where
    // it would by itself.
    const QString preselect = !startFolder.isEmpty() && QFileInfo(startFolder).isDir() ? startFolder : QString();
    QString chosen = picker->pickFolder(owner, prompt, preselect);
    while (chosen.size() > 1 && chosen.endsWith(u'/'))
        chosen.chop(1);
    return chosen;
}

} // namespace mivona::jukebox
