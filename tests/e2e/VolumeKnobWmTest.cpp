// The remote panel's volume knob dragged with the member's pointer through
// the X server, under a real window manager.
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "mainwindow/ImageControl.h"
#include "playback/Volume.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace mivona;
using namespace mivona::test;

namespace {

using VolumeKnob = test::PanelUnderWm;

} // namespace

// Catches a knob left beyond the track: pressed, flung past an end in one
// move and let go at once, it rests at that end with the end's volume; a
// drag within the track rests where it was let go.
TEST_F(VolumeKnob, LetGoRightAfterAFlingPastAnEndItRestsAtTheEnd)
{
    struct Case {
        const char *name;
        int pixels;
        double rests;
        quint32 volume;
    } cases[] = {
        {"right", 40, volume::KnobRightLimit, 0xF8D4F8D4u},
        {"left", -40, volume::KnobLeftLimit, (1820u << 16) | 1820u},
        {"within", 6, 128, volume::deviceVolumeForKnob(128)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel->imgVol->setLeft(122);
        settle(100);
        // The knob's second pixel column, half-way down.
        const QPoint grip = test::onTheScreen(panel->imgVol, QPoint(2, 8));
        ASSERT_TRUE(pointerTo(grip));
        settle(100);
        ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                             QString::number(grip.x() + c.pixels), QString::number(grip.y()), QStringLiteral("mouseup"),
                             QStringLiteral("1"), QStringLiteral("getmouselocation")}));
        EXPECT_TRUE(waitFor([&] { return panel->Vol_flag == 0 && real.sound.volume() == c.volume; }, 3000))
            << std::hex << real.sound.volume();
        settle(300);
        EXPECT_DOUBLE_EQ(panel->imgVol->Left(), c.rests);
        EXPECT_EQ(real.sound.volume(), c.volume) << std::hex << real.sound.volume();
        ASSERT_TRUE(pointerTo(QPoint(5, 1000)));
    }
}
