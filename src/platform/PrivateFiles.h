#pragma once

#include <QFileDevice>
#include <QString>

// What the program writes is its member's alone: the saved login, the
// lists. The folders it makes are the member's only (0700), as the
// desktop's rule for data folders asks, and its files are 0600; a folder
// the member made stays as it is.
namespace mivona::platform {

inline constexpr QFileDevice::Permissions PrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes `path` and any missing folder above it, each one made 0700. True
// when the folder is there afterwards.
bool makePrivateFolder(const QString &path);

} // namespace mivona::platform
