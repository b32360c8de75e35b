// The remote panel's buttons pressed with the member's pointer through the
// X server, under a real window manager, each at its place on the panel:
// the category buttons, the size buttons, the pad's open, stop and play,
// mute and sound on, and the close button.
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "browse/CategoryPages.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "components/MediaPlayerControl.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <functional>

using namespace mivona;
using mivona::test::settle;
using mivona::test::waitFor;

namespace {

class Remocon : public test::PanelUnderWm {
protected:
    // A click in the middle of one of the panel's controls, where the
    // screen shows it now (a lit face shows only under the pointer, so its
    // place is taken from its geometry, not from the screen).
    bool press(const ImageControl *control)
    {
        const bool clicked = clickAt(test::onTheScreen(panel, control->geometry().center()));
        // The next press is no double-click.
        settle(700);
        return clicked;
    }

    int requestsFor(const QString &path) const { return int(service->requestLog().filter(path).size()); }
};

} // namespace

// Each category button opens the browser on its own category: a tree
// category asks the service for its menu, a web category shows a page of
// the service that the browser did not show before.
TEST_F(Remocon, EachCategoryButtonLoadsItsOwnCategory)
{
    for (qint16 index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        const int menus = requestsFor(categories::menuPath(index));
        // Asked without making the browser: the button is what opens it.
        const auto *shown = forms->ifLoaded<frmDown>(Form::frmDown);
        const QString before = shown ? shown->WebBrowser1->LocationURL() : QString();
        ASSERT_TRUE(press(panel->imgCN[index]));
        EXPECT_TRUE(waitFor([&] { return panel->Ch_Num == index; }, 3000)) << panel->Ch_Num;
        EXPECT_TRUE(forms->isShown(Form::frmDown));
        EXPECT_TRUE(waitFor(
            [&] {
                const QString now = forms->frmDown()->WebBrowser1->LocationURL();
                return requestsFor(categories::menuPath(index)) == menus + 1
                    || (now != before && now.startsWith(service->address()));
            },
            15000))
            << service->requestLog().join(u'\n').toStdString();
        // The tree in place before the next category replaces it.
        waitFor([&] { return !forms->frmDown()->TreeView1->isLoadingNoticeShown(); }, 5000);
    }
}

// The size buttons lay the main window out at ×1.3 to ×2.5 and back at ×1.
TEST_F(Remocon, SizeButtonsScaleTheMainWindow)
{
    for (int index : {1, 2, 3, 4, 5, 0}) {
        SCOPED_TRACE(index);
        const float scale = static_cast<float>(1.0 + 0.3 * index);
        ASSERT_TRUE(press(panel->imgR[index]));
        EXPECT_TRUE(waitFor([&] { return main->Scale_pre == scale; }, 3000)) << main->Scale_pre;
        // The panel stands beside the main window's new size.
        settle(500);
    }
}

// The pad's open button plays the file chosen; stop and play act on the
// player; mute and sound on each swap the button and set the player; the
// close button takes the panel away.
TEST_F(Remocon, PadVolumeAndCloseButtonsAct)
{
    real.fileDialog.answer = QStringLiteral(MIVONA_MEDIA_DIR "/clip.mpg");
    ASSERT_TRUE(press(panel->imgS[0]));
    EXPECT_FALSE(real.fileDialog.lastFilters.isEmpty()) << "no file was asked for";
    MediaPlayerControl *player = mediaPlayerPlaying();
    ASSERT_TRUE(player) << "the chosen file does not play: " << real.messageBox.shown.join(u' ').toStdString();
    struct Case {
        const char *name;
        ImageControl *button;
        std::function<bool()> done;
    } cases[] = {
        {"stop", panel->imgS[3], [&] { return player->PlayState() == MediaPlayerControl::Stopped; }},
        {"play", panel->imgS[4], [&] { return player->PlayState() == MediaPlayerControl::Playing; }},
        {"mute", panel->imgVolOn,
         [&] { return player->Mute() && panel->imgVolOff->isVisible() && !panel->imgVolOn->isVisible(); }},
        {"sound on", panel->imgVolOff,
         [&] { return !player->Mute() && panel->imgVolOn->isVisible() && !panel->imgVolOff->isVisible(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(press(c.button));
        EXPECT_TRUE(waitFor(c.done, 5000));
    }

    QPointer<frmRemocon> shown(panel);
    ASSERT_TRUE(press(panel->imgEnd));
    EXPECT_TRUE(waitFor([&] { return shown.isNull() && !forms->isLoaded(Form::frmRemocon); }, 3000));
    EXPECT_TRUE(main->isVisible());
}

// Where two of the pad's faces overlap, the pointer moving from the lit one
// into the overlap hands the light to the one drawn on top: the pointer's
// moves over a lit face light the faces as the skin's do.
TEST_F(Remocon, TheLightMovesOnFromALitFaceIntoAnOverlap)
{
    // The open button's face alone, then where it overlaps the MP3 face.
    ASSERT_TRUE(test::pointerTo(skinPoint(panel, QRect(1000, 2200, 300, 200))));
    ASSERT_TRUE(waitFor([&] { return panel->imgS[0]->isVisible(); }, 3000));
    ASSERT_TRUE(test::pointerTo(skinPoint(panel, QRect(675, 2475, 120, 45))));
    EXPECT_TRUE(waitFor([&] { return panel->imgS[2]->isVisible() && !panel->imgS[0]->isVisible(); }, 3000))
        << "open lit " << panel->imgS[0]->isVisible() << ", MP3 lit " << panel->imgS[2]->isVisible();
}
