#pragma once

namespace mivona {

// Keeps the C allocator to a few arenas. Each libmpv player starts and
// ends a set of threads (demuxer, decoders, audio and video output), and
// by default every new thread may get an arena of its own, which keeps the
// memory it once held: the resident memory then grows with every zap and
// every player made anew. To be called first thing in main, before any
// thread starts.
void limitAllocatorArenas();

} // namespace mivona
