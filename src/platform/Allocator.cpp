#include "platform/Allocator.h"

#include <malloc.h>

namespace mivona {

void limitAllocatorArenas()
{
    // The main arena and one more: the player threads allocate little
    // between them (frames come from FFmpeg's pools), and the web engine's
    // renderers allocate in processes of their own.
    mallopt(M_ARENA_MAX, 2);
}

} // namespace mivona
