#include "playback/PlayerGeometry.h"

namespace mivona {

PlayerPlacement playerPlacement(double mainLeft, double mainTop, float s)
{
    return PlayerPlacement{
        static_cast<float>(mainLeft) + 210.0f * s,
        static_cast<float>(mainTop) + 280.0f * s,
        4410.0f * s,
        3330.0f * s,
        295.0f * s,
        223.0f * s,
    };
}

} // namespace mivona
