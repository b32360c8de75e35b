#pragma once

#include "jukebox/JukeboxHost.h"

#include <QList>

#include <functional>

// The jukebox's random order.
namespace mivona::jukebox {

// The position drawn from `scaled`, a uniform number of [0, 1) times 1000 in
// single precision: the number written in its shortest decimal form, its
// third and fourth characters read as a number (as far as they make one),
// rounded to an integer, halves to the even neighbour. 705.5475 gives 5,
// 45.6 gives 1, 3.1416 gives 14.
int drawnPosition(float scaled);

// Stirs the list: as many times as it has entries, a position r is drawn
// from `uniform` (numbers of [0, 1)); when 1 ≤ r ≤ the number of entries,
// entry r moves to the end.
QList<Entry> stirred(QList<Entry> entries, const std::function<float()> &uniform);

} // namespace mivona::jukebox
