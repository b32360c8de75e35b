#pragma once

#include "task/Task.h"

#include <QString>

class QWidget;

namespace mivona {

class FolderPicker;

namespace jukebox {

// Asks the member for a folder with the desktop's folder dialog, owned by
// `owner`, opened on `startFolder` when that folder exists. A start folder
// longer than "/" that ends in "/" loses that "/", in the caller's variable
// too (which must outlive the task). The result is the chosen folder without
// a trailing "/" (except "/" itself), or "" when the member cancels or there
// is no picker.
Task<QString> BrowseFolder(FolderPicker *picker, QWidget *owner, QString prompt, QString *startFolder);

} // namespace jukebox
} // namespace mivona
