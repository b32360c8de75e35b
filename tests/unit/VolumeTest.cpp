#include "Printers.h"
#include "playback/Volume.h"

#include <gtest/gtest.h>

using namespace mivona;

// The slider's ends: 1820 per channel at the left limit, 63700
// (0xF8D4F8D4) at the right; beyond the track the ends hold.
TEST(Volume, LevelsAtAndBeyondTheEnds)
{
    struct Case {
        double left;
        int level;
        quint32 device;
    } cases[] = {
        {105, 910, 0x071C071Cu}, {139, 31850, 0xF8D4F8D4u}, {122, 16380, 0x7FF87FF8u},
        {90, 910, 0x071C071Cu},  {200, 31850, 0xF8D4F8D4u}, {105.5, 1365, 0x0AAA0AAAu},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(volume::levelForKnob(c.left), c.level) << c.left;
        EXPECT_EQ(volume::deviceVolumeForKnob(c.left), c.device) << c.left;
    }
}

// Where the knob rests when let go: on the track as it was, at the end it
// was carried past.
TEST(Volume, KnobRestsOnTheTrack)
{
    struct Case {
        double left, rests;
    } cases[] = {
        {105, 105}, {139, 139}, {122.5, 122.5}, {142, 139}, {139.25, 139}, {102, 105}, {104.9, 105}, {-3, 105},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(volume::knobOnTrack(c.left), c.rests) << c.left;
}

// A device volume set elsewhere puts the knob where its drag would have set
// it; volumes beyond the knob's range hold it at the track's ends.
TEST(Volume, KnobForADeviceVolume)
{
    for (double left : {105.0, 122.0, 139.0, 117.5})
        EXPECT_DOUBLE_EQ(volume::knobForDeviceVolume(volume::deviceVolumeForKnob(left)), left) << left;
    EXPECT_EQ(volume::knobForDeviceVolume(0), volume::KnobLeftLimit);
    EXPECT_EQ(volume::knobForDeviceVolume(0xFFFFFFFFu), volume::KnobRightLimit);
    // The left channel counts.
    EXPECT_DOUBLE_EQ(volume::knobForDeviceVolume(0xFFFF7FF8u), 122.0);
}
