#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// File names on this machine are bytes. The program's own, and what the
// desktop makes, are UTF-8; names unpacked from old Korean archives are in
// the code page (CP949), which Qt's file classes neither list nor open. The
// program shows such a name as its text in the code page and finds the file
// again by that text.
namespace mivona::text {

// A name as the program shows it: UTF-8 when it is that, else its text in
// `codePage`. "" when it is neither (no text names it exactly).
QString fileNameText(const QByteArray &name, const QByteArray &codePage);

// The bytes of an absolute path given as text, part by part: a part is its
// UTF-8 when a file of that name is there, else its bytes in `codePage`
// when a file of that name is there, else its UTF-8.
QByteArray nativePath(const QString &path, const QByteArray &codePage);

// What a folder holds, by the names as text (fileNameText), dot files left
// out, in no order. A link counts as what it leads to; a broken link, a
// pipe, a socket or a device is neither a file nor a folder.
struct FolderItem {
    QString name;
    bool isFile = false; // a regular file
    bool isFolder = false;
};
QList<FolderItem> folderItems(const QString &folder, const QByteArray &codePage);

// Whether `path` is a folder, a regular file (links followed).
bool isFolder(const QString &path, const QByteArray &codePage);
bool isRegularFile(const QString &path, const QByteArray &codePage);

} // namespace mivona::text
