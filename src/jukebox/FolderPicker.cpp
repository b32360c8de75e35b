#include "jukebox/FolderPicker.h"

#include "platform/Platform.h"

#include <QFileInfo>

namespace mivona::jukebox {

Task<QString> BrowseFolder(FolderPicker *picker, QWidget *owner, QString prompt, QString *startFolder)
{
    if (startFolder->size() > 1 && startFolder->endsWith(u'/'))
        startFolder->chop(1);
    if (!picker)
        co_return QString();
    // A folder that is not there preselects nothing: the dialog opens where
    // it would by itself.
    const QString preselect = !startFolder->isEmpty() && QFileInfo(*startFolder).isDir() ? *startFolder : QString();
    QString chosen = co_await picker->pickFolder(owner, prompt, preselect);
    while (chosen.size() > 1 && chosen.endsWith(u'/'))
        chosen.chop(1);
    co_return chosen;
}

} // namespace mivona::jukebox
