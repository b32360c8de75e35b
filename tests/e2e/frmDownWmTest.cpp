// The play and stop buttons of the programme browser and of its compact
// bar, pressed with the member's pointer through the X server, under a
// real window manager.
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "components/MediaPlayerControl.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace mivona;
using mivona::test::settle;
using mivona::test::waitFor;

namespace {

using BrowserButtons = test::WindowsUnderWm;

} // namespace

// Stop stops what plays and play plays it again, from the browser and from
// the compact bar alike.
TEST_F(BrowserButtons, PlayAndStopActOnThePlayer)
{
    main->PlayCH({service->address() + QStringLiteral("/media/clip.mpg"), PlayerKind::Media, ContentMark::Tv});
    MediaPlayerControl *player = forms->frmWM()->MediaPlayer1;
    ASSERT_TRUE(waitFor([&] { return player->PlayState() == MediaPlayerControl::Playing; }, 15000));

    frmDown *down = forms->frmDown();
    down->show();
    down->placeUnderMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(down));
    settle(300);
    // A button's face shows only under the pointer: its place is its geometry.
    auto press = [&](FormWindow *window, const ImageControl *button) {
        const bool clicked = clickAt(test::onTheScreen(window, button->geometry().center()));
        settle(700); // the next press is no double-click
        return clicked;
    };
    auto pressStopThenPlay = [&](BrowserWindow *window) {
        ASSERT_TRUE(press(window, window->imgB[1]));
        EXPECT_TRUE(waitFor([&] { return player->PlayState() == MediaPlayerControl::Stopped; }, 5000))
            << "stop: " << player->PlayState();
        ASSERT_TRUE(press(window, window->imgB[0]));
        EXPECT_TRUE(waitFor([&] { return player->PlayState() == MediaPlayerControl::Playing; }, 10000))
            << "play: " << player->PlayState();
    };
    {
        SCOPED_TRACE("the browser");
        pressStopThenPlay(down);
    }

    // Collapsed into the compact bar with its own button.
    ASSERT_TRUE(press(down, down->imgB[2]));
    ASSERT_TRUE(waitFor([&] { return forms->isShown(Form::frmDown2); }, 5000));
    frmDown2 *bar = forms->frmDown2();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    settle(300);
    {
        SCOPED_TRACE("the compact bar");
        pressStopThenPlay(bar);
    }
}
