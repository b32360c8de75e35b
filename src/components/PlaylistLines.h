#pragma once

#include "components/Playlist.h"

#include <QList>
#include <QString>
#include <QStringView>

// The line-based playlists: the "[Reference]" form and RealAudio lists.
// `cut` says that the text was cut off by the size limit: its last line,
// unless ended, may be a cut address and is dropped.
namespace mivona::playlist::detail {

// "RefN=" lines of the [Reference] section, in file order.
QList<Entry> readReference(QStringView text, const QString &base, bool cut);

// One address a line; blank lines and "#" comments skipped, "--stop--"
// ends the list.
QList<Entry> readRam(QStringView text, const QString &base, bool cut);

} // namespace mivona::playlist::detail
