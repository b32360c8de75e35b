#pragma once

#include <QtGlobal>

// The remote panel's volume slider: the knob's left edge (pixels) to the
// device volume.
namespace mivona::volume {

inline constexpr int KnobLeftLimit = 105;
inline constexpr int KnobRightLimit = 139;
// Where the level would be zero: one pixel left of the track, so that the
// knob at its left end still gives a little sound.
inline constexpr int KnobZero = KnobLeftLimit - 1;

// Where the knob rests once the member lets it go: a fast move can carry
// it past an end before the next move brings it back, and it never stays
// there.
double knobOnTrack(double left);

// (left − KnobZero) × 910 with the left edge held on the track, rounded to the
// nearest integer (halves to even): 910 to 31850.
int levelForKnob(double left);

// The 32-bit device volume: 2 × level in both 16-bit halves.
quint32 deviceVolumeForKnob(double left);

// The knob's left edge that shows a device volume (its left channel): the
// inverse of deviceVolumeForKnob, held on the track.
double knobForDeviceVolume(quint32 volume);

} // namespace mivona::volume
