#pragma once

#include "components/Playlist.h"

#include <QByteArrayView>

namespace mivona::playlist::detail {

// What the first DecisionBytes of `bytes` are. `*binary` says that they are
// media (a container's signature, or control characters no text holds).
Kind classify(QByteArrayView bytes, bool *binary);

} // namespace mivona::playlist::detail
