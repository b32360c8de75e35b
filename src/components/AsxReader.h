#pragma once

#include "components/Playlist.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace mivona::playlist::detail {

struct AsxRead {
    QList<Entry> entries;
    bool malformed = false; // something was left open or broken
};

// The entries of an ASX text, both forms: the markup and the jukebox's own
// lines. Relative hrefs are resolved against `base`.
AsxRead readAsx(QStringView text, const QString &base);

} // namespace mivona::playlist::detail
