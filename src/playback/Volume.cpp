#include "playback/Volume.h"

#include <algorithm>
#include <cmath>

namespace mivona::volume {

double knobOnTrack(double left) { return std::clamp(left, double(KnobLeftLimit), double(KnobRightLimit)); }

int levelForKnob(double left) { return static_cast<int>(std::nearbyint((knobOnTrack(left) - KnobZero) * 910)); }

quint32 deviceVolumeForKnob(double left)
{
    const quint32 channel = static_cast<quint32>(2 * levelForKnob(left));
    return channel | (channel << 16);
}

double knobForDeviceVolume(quint32 volume)
{
    const double level = (volume & 0xFFFFu) / 2.0;
    return std::clamp(KnobZero + level / 910, double(KnobLeftLimit), double(KnobRightLimit));
}

} // namespace mivona::volume
