#pragma once

#include "jukebox/FolderPicker.h"
#include "jukebox/JukeboxHost.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Local music files as entries of the MP3 list: which files are taken, the
// title each is shown by (an ID3 version 1 tag's title, else the file name),
// a folder's files, and the mounted file systems the file chooser offers.
namespace mivona::jukebox {

// The file types the MP3 list takes, by the last three characters of the
// path, upper-cased.
const QStringList &acceptedTypes();
bool isAcceptedType(const QString &path);

// An ID3 version 1 tag is the last 128 bytes of a file.
inline constexpr qsizetype TagBytes = 128;

// The title field of the ID3 version 1 tag at the end of `tail` (the last
// bytes of a file, at least TagBytes of them for a tag): its 30 bytes as
// text in `codePage`, padding of blanks and zero bytes kept; trailing 0xFF
// bytes are padding where 0xFF is no character of the page, and go.
// Nothing when there is no tag.
std::optional<QString> tagTitle(const QByteArray &tail, const QByteArray &codePage);

// The part of `path` after its last "/".
QString fileNameOf(const QString &path);
// The file name without its last four characters (a dot and a three-letter
// extension).
QString bareName(const QString &path);
// `folder` and `name` joined by one "/" ("/" + "a.mp3" is "/a.mp3").
QString joinPath(const QString &folder, const QString &name);

// The tag's title for an MP3 file that has one; the bare file name for any
// other file, and for one that is shorter than a tag, is no regular file or
// cannot be read. Reads the last 128 bytes only.
QString titleOf(const QString &path, const QByteArray &codePage);
// Key (the path and two characters of no meaning) and text of a file: its
// title up to the first zero character, as a list control holds it.
Entry libraryEntry(const QString &path, const QByteArray &codePage);

// The files of `folder` as the folder import lists them: every regular file
// that is not hidden (its name starts with a dot), by name, case ignored;
// no folders. A name in the code page rather than UTF-8 (as old Korean
// archives unpack) is given as its text in `codePage`, and every use of the
// path finds the file again (text::nativePath). Empty when the folder
// cannot be read.
QStringList folderFiles(const QString &folder, const QByteArray &codePage = QByteArrayLiteral("CP949"));
// Names in the lists' order: by name, case ignored.
void sortByName(QStringList &names);
// The entries of the accepted files of `folder`, in that order.
QList<Entry> folderEntries(const QString &folder, const QByteArray &codePage);

// The file systems a member picks music from, out of /proc/self/mounts
// text: "/" first, then what is mounted on /home, /media/*, /mnt/* and
// /run/media/*/*, by path, pseudo file systems left out.
QStringList drivesOf(const QByteArray &mounts);
// The drive of `drives` that holds `folder` (the longest that contains it).
QString driveOf(const QString &folder, const QStringList &drives);

} // namespace mivona::jukebox
