#pragma once

#include "jukebox/CodeShift.h"
#include "jukebox/JukeboxHost.h"
#include "platform/Settings.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The jukebox's three lists live in files of their own in the program's
// folder, each holding the list's playlist text code-shifted on one line;
// the list last written or read is also kept plain in "\playplay", the file
// that the media player is given.
namespace mivona::jukebox {

// The working playlist in the program's folder, and its path. A list of a
// category without a list file (categories::listFile) is kept only there.
inline constexpr char16_t PlayplayName[] = u"\\playplay";
QString playplayPath(const Settings &settings);

// The lists are given by their category's number (Ch_Num), as stored.

// The playlist text of the entries (no CR LF after "</asx>"). Keys and
// titles go in as they are, except that a line break in them (CR LF or a
// lone CR) and a form feed, which the shift would turn into a CR, become a
// blank: the files are read line by line and such an entry would cut the
// list apart. An LF alone survives and stays. Where the keys are not the
// addresses (categories::keysAreAddresses) the href is the key without its
// last two characters.
QString asxText(const QList<Entry> &entries, int chNum);

// A list file's bytes for the entries, as writeList writes them: the text
// in the code page, shifted, then CR LF.
QByteArray listFileBytes(const QList<Entry> &entries, int chNum, const QByteArray &codePage);

// The entries of a working playlist's text, as "\playplay" holds it: read
// line by line (a line ends at a CR; an LF right after it is skipped), the
// key and title cut by position from the line ends as the writer's form
// puts them, up to the line "</asx>", the end, or the first line too short
// for its cut. Keys that come twice are given twice. At most MaxEntries.
QList<Entry> readAsx(const QString &playlistText, int chNum);

// The entries that a list file's bytes hold: its first line, unshifted.
QList<Entry> readListFile(const QByteArray &fileBytes, const QByteArray &codePage, int chNum);

// Which of the two files writeList writes.
enum class Written {
    ListAndPlaylist,
    PlaylistOnly, // the list file is left as it is (it could not be read)
    ListOnly,     // the program ends, and "\playplay" with it
};

// Writes the list file of chNum (if it has one) and "\playplay" in the program's folder,
// each replaced whole through a file written beside it and renamed over it,
// so that a crash or a full disk leaves the old file or the new one. A file
// that cannot be written is skipped; nothing is reported.
void writeList(const Settings &settings, const QList<Entry> &entries, int chNum,
               Written what = Written::ListAndPlaylist);

// Reads list file `name` ("\mvlist", "\music", "\playlist"), rewrites
// "\playplay" with its plain text (only CR LF when the file is missing or
// its first line empty), and gives the entries read, in order. A list file
// that exists but cannot be read gives nothing, leaves "\playplay" and sets
// `*unreadable` (false otherwise): what it holds is still the member's, and
// the caller must not write the list shown over it. The entries are given
// also when "\playplay" could not be written, so that the list shown, and
// the next write, keep the member's list.
QList<Entry> openList(const Settings &settings, const QString &name, int chNum, bool *unreadable = nullptr);

} // namespace mivona::jukebox
