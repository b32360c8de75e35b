#include "platform/Allocator.h"

#include <malloc.h>

#include <cstdlib>

namespace mivona {

void limitAllocatorArenas()
{
    // The member's own choice stands (glibc reads it at the start).
    if (std::getenv("MALLOC_ARENA_MAX") || std::getenv("GLIBC_TUNABLES"))
        return;
    // The main arena and one more: the player threads allocate little
    // between them (frames come from FFmpeg's pools), and the web engine's
    // renderers allocate in processes of their own.
    mallopt(M_ARENA_MAX, 2);
}

} // namespace mivona
