#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Playlists that the player component resolves itself: Windows Media ASX
// (the standard XML-ish form and the jukebox's own text), the "[Reference]"
// form, and RealAudio ".ram" lists. Everything here works on bytes already
// read; nothing does I/O.
namespace mivona::playlist {

enum class Kind {
    Media,     // not a playlist: hand the address to the player as it is
    Asx,       // <ASX ...> ... </ASX>, any case
    Reference, // "[Reference]" then "Ref1=..." lines
    Ram,       // lines of stream addresses (rtsp://, pnm://, http://, file paths)
};

struct Entry {
    QString href;  // as written, resolved against the playlist's own address
    QString title; // the entry's <title> (ASX only), "" when none
};

enum class Status {
    Ok,        // entries holds every entry found (possibly none)
    Truncated, // the text was cut or malformed; entries holds those before it
    NotText,   // bytes that cannot be a playlist (binary media)
};

struct Result {
    Kind kind = Kind::Media;
    Status status = Status::Ok;
    QList<Entry> entries;
};

// The largest playlist looked at; longer input is cut here (Truncated).
inline constexpr qsizetype MaxPlaylistBytes = 1 << 20;

// The bytes of a source's start that decide whether it is a playlist.
inline constexpr qsizetype DecisionBytes = 4096;

// Decides by the first DecisionBytes whether `head` starts a playlist.
// Leading blanks, a UTF-8 BOM and blank lines are skipped.
Kind detect(const QByteArray &head);
inline bool startsPlaylist(const QByteArray &head) { return detect(head) != Kind::Media; }

// Detects and parses. `base` is the address the bytes came from (an URL or a
// local path); relative hrefs are resolved against it. `codePage` decodes
// non-UTF-8 text (CP949 by default). Never throws, never loops forever.
Result parse(const QByteArray &bytes, const QString &base, const QByteArray &codePage);

// What an address may be handed to a player as. Only the network schemes
// that carry media (http, https, mms, mmsh, mmst, rtsp) and local files are
// played: a player's own protocols and filter graphs ("av://", "lavfi://",
// "fd://", "memory://", "edl://" ...) could read or write anything.
enum class AddressKind {
    Network,
    Local, // a path, or a "file://" URL
    Refused,
};
AddressKind classifyAddress(const QString &address);

// Whether an entry may be played: network addresses always, local files
// only from a list that was itself read from a local file (a list from the
// network never names a file, a device or a pipe of this machine).
bool mayPlay(const QString &address, bool fromLocalList);

} // namespace mivona::playlist
