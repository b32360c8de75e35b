#include "Fakes.h"
#include "FormHelpers.h"
#include "Printers.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/WindowOrder.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"
#include "playback/frmWeb.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace mivona;
using mivona::test::flushDeletes;
using mivona::test::play;
using mivona::test::raPlayer;
using mivona::test::wmPlayer;

namespace {

class Layout : public ::testing::Test {
protected:
    Layout()
    {
        main = forms.frmMain1();
        main->show();
    }

    static QRectF rect(const ImageControl *c) { return QRectF(c->Left(), c->Top(), c->Width(), c->Height()); }

    // What a minimise takes away, and what the restore brings back (the
    // player plays).
    void expectMinimised()
    {
        EXPECT_TRUE(main->Mini_flag);
        EXPECT_FALSE(forms.isLoaded(Form::frmRemocon));
        EXPECT_FALSE(forms.isLoaded(Form::frmDown2));
        EXPECT_FALSE(forms.isLoaded(Form::frmWeb));
        EXPECT_FALSE(forms.frmWM()->isVisible());
    }
    void expectRestored()
    {
        EXPECT_FALSE(main->Mini_flag);
        EXPECT_TRUE(forms.frmRemocon()->isVisible());
        EXPECT_TRUE(forms.frmDown2()->isVisible());
        EXPECT_TRUE(forms.frmWM()->isVisible());
    }

    test::FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
};

} // namespace

// FormReSize(1) gives the design layout; FormReSize(2) doubles every number:
// the window, the controls, the player window and control, the corners.
TEST_F(Layout, FormReSizeScalesEverything)
{
    play(main, "M");
    struct Case {
        float s;
        QSizeF window;
        QRectF imgEnd, imgPro, imgTv;
        QRectF player;  // relative to the main window's corner, twips
        QSizeF control; // pixels
        int corner;
    } cases[] = {
        {1.0f,
         {4815, 3855},
         {292, 0, 17, 17},
         {14, 242, 18, 8},
         {143, 0, 30, 19},
         {210, 280, 4410, 3330},
         {295, 223},
         15},
        {2.0f,
         {9630, 7710},
         {584, 0, 34, 34},
         {28, 484, 36, 16},
         {286, 0, 60, 38},
         {420, 560, 8820, 6660},
         {590, 446},
         30},
    };
    for (const Case &c : cases) {
        main->FormReSize(c.s);
        EXPECT_FLOAT_EQ(main->Scale_pre, c.s);
        EXPECT_EQ(QSizeF(main->Width(), main->Height()), c.window);
        EXPECT_EQ(main->geometry().size(), (c.window / 15).toSize());
        EXPECT_EQ(rect(main->imgEnd), c.imgEnd);
        EXPECT_EQ(rect(main->imgPro), c.imgPro);
        EXPECT_EQ(rect(main->imgTv), c.imgTv);
        EXPECT_EQ(rect(main->imgMain()), QRectF(0, 0, 321 * c.s, 257 * c.s));
        frmWM *wm = forms.frmWM();
        EXPECT_EQ(QRectF(wm->Left() - main->Left(), wm->Top() - main->Top(), wm->Width(), wm->Height()), c.player);
        EXPECT_EQ(QSizeF(wmPlayer(forms)->Width(), wmPlayer(forms)->Height()), c.control);
        // The region's corner ellipse: the first row is cut in by the
        // ellipse, the row at half the corner height is whole.
        const QRegion region = main->mask();
        EXPECT_EQ(region.boundingRect(), QRect(QPoint(0, 0), (c.window / 15).toSize()));
        EXPECT_FALSE(region.contains(QPoint(c.corner / 4, 0)));
        EXPECT_TRUE(region.contains(QPoint(0, c.corner / 2)));
        EXPECT_FALSE(region.contains(QPoint(0, c.corner / 4)));
        EXPECT_TRUE(main->isVisible());
    }
}

// Compact view at any scale lays out at 1 and keeps only the top strip;
// the restore gives 5000 twips with the region of scale 1 unchanged.
TEST_F(Layout, CompactViewAndRestore)
{
    main->FormReSize(2.1f);
    main->imgTop_Click();
    EXPECT_FLOAT_EQ(main->Scale_pre, 1.0f);
    EXPECT_DOUBLE_EQ(main->Height(), 290);
    EXPECT_DOUBLE_EQ(main->Width(), 4815);
    EXPECT_EQ(main->imgTop->ToolTipText(), QStringLiteral("원래대로"));
    EXPECT_FALSE(forms.frmDown2()->isVisible());
    EXPECT_FALSE(forms.frmRemocon()->isVisible());
    const QRegion region = main->mask();
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 321, 257));

    main->imgTop_Click();
    EXPECT_DOUBLE_EQ(main->Height(), 5000);
    EXPECT_FLOAT_EQ(main->Scale_pre, 1.0f);
    EXPECT_EQ(main->mask(), region);
    EXPECT_EQ(main->imgTop->ToolTipText(), QStringLiteral("간략화"));
    EXPECT_TRUE(forms.frmDown2()->isVisible());
    EXPECT_DOUBLE_EQ(forms.frmDown2()->Top(), main->Top() + 3820);
    EXPECT_TRUE(forms.frmRemocon()->isVisible());
}

// Restoring from compact view brings back only a player that plays; it
// is kept above other programs only when the main window is.
TEST_F(Layout, RestoreShowsOnlyAPlayingPlayer)
{
    for (const bool alwaysOnTop : {false, true}) {
        for (int state : {int(MediaPlayerControl::Playing), int(MediaPlayerControl::Paused)}) {
            SCOPED_TRACE(alwaysOnTop ? "always on top" : "normal");
            Forms registry(env.context);
            frmMain1 *w = registry.frmMain1();
            w->show();
            if (alwaysOnTop)
                w->imgTv_Click();
            w->PlayCH({QStringLiteral("src"), PlayerKind::Media, ContentMark::Tv});
            static_cast<test::FakeMediaPlayer *>(registry.frmWM()->MediaPlayer1)->playState = state;
            w->imgTop_Click();
            EXPECT_FALSE(registry.frmWM()->isVisible());
            w->imgTop_Click();
            EXPECT_EQ(registry.frmWM()->isVisible(), state == MediaPlayerControl::Playing) << state;
            EXPECT_EQ(isTopmost(registry.frmWM()), alwaysOnTop && state == MediaPlayerControl::Playing) << state;
        }
    }
}

// Minimise does nothing in compact view; otherwise it closes the carried
// windows and hides the player; the restore (seen by Form_Resize) brings
// the panel and the bar back and the player only if it plays.
TEST_F(Layout, MinimiseAndRestore)
{
    play(main, "M");
    wmPlayer(forms)->playState = MediaPlayerControl::Playing;
    main->imgTop_Click();
    main->imgMini_Click();
    EXPECT_FALSE(main->isMinimized());
    EXPECT_FALSE(main->Mini_flag);
    main->imgTop_Click();

    forms.frmWeb();
    main->imgMini_Click();
    flushDeletes();
    expectMinimised();

    main->showNormal();
    main->Form_Resize(); // the state change, as the desktop reports it
    expectRestored();
}

// A minimise by the desktop (the task bar, a window-manager key) takes the
// same windows away as the button, also from compact view; the restore
// brings them back as after the button.
TEST_F(Layout, MinimiseByTheDesktopIsTheButtonsMinimise)
{
    play(main, "M");
    wmPlayer(forms)->playState = MediaPlayerControl::Playing;
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact view" : "full view");
        if (compact)
            main->imgTop_Click();
        forms.frmWeb();
        main->showMinimized();
        flushDeletes();
        expectMinimised();

        main->showNormal();
        expectRestored();
    }
}

// Always on top while the browser bar is shown: the bar is topmost; the
// lit face is shown while it is on; off puts everything back.
TEST_F(Layout, AlwaysOnTop)
{
    play(main, "M");
    main->imgTv_Click();
    EXPECT_EQ(main->imgTv->ToolTipText(), QStringLiteral("보통"));
    EXPECT_EQ(main->imgTv->picture(), QStringLiteral(":/skins/imgTvLit.svg"));
    EXPECT_TRUE(isTopmost(main));
    EXPECT_TRUE(isTopmost(forms.frmDown2()));
    EXPECT_TRUE(forms.frmDown2()->isVisible());
    EXPECT_TRUE(isTopmost(forms.frmWM()));

    // Every resize keeps the bar topmost while the mode is on.
    main->FormReSize(1.3f);
    EXPECT_TRUE(isTopmost(forms.frmDown2()));

    main->imgTv_Click();
    EXPECT_EQ(main->imgTv->ToolTipText(), QStringLiteral("항상위"));
    EXPECT_FALSE(main->imgTv->hasPicture());
    EXPECT_FALSE(isTopmost(main));
    EXPECT_FALSE(isTopmost(forms.frmWM()));
    EXPECT_TRUE(forms.frmWM()->isVisible());
}

// Full screen while always on top first switches that off, then asks the
// visible player for full screen.
TEST_F(Layout, FullScreenSwitchesAlwaysOnTopOff)
{
    play(main, "M");
    main->imgTv_Click();
    main->imgFull_Click();
    EXPECT_EQ(main->imgTv->ToolTipText(), QStringLiteral("항상위"));
    EXPECT_FALSE(main->imgTv->hasPicture());
    EXPECT_FALSE(isTopmost(main));
    EXPECT_EQ(wmPlayer(forms)->displaySize, MediaPlayerControl::FullScreen);

    play(main, "R");
    main->imgFull_Click();
    EXPECT_TRUE(raPlayer(forms)->calls.contains(QStringLiteral("SetFullScreen")));
}

// Every resize re-places the panel (200 twips right, 200 higher) and shows
// it, and shows the bar; FormReSize holds the panel inside the screen.
TEST_F(Layout, ResizePlacesThePanelAndTheBar)
{
    frmRemocon *remocon = forms.frmRemocon();
    remocon->hide();
    forms.frmDown2()->hide();
    main->FormReSize(1.6f);
    EXPECT_TRUE(remocon->isVisible());
    EXPECT_TRUE(forms.frmDown2()->isVisible());
    EXPECT_DOUBLE_EQ(remocon->Left(), main->Left() + main->Width() + 200);
    EXPECT_DOUBLE_EQ(remocon->Top(), main->Top() - 200);
    EXPECT_FLOAT_EQ(static_cast<float>(forms.frmDown2()->Top()), static_cast<float>(main->Top() + 3820 * 1.6f));

    // Pushed off the right edge by a large scale, the panel is held on the screen.
    main->FormReSize(2.5f);
    const double screenWidth = env.screen.size.width();
    EXPECT_LE(remocon->Left() + remocon->Width(), screenWidth);
}

// A click on the skin puts the visible players above the main window when
// always-on-top is off, and changes nothing when it is on.
TEST_F(Layout, SkinClickZOrder)
{
    play(main, "M");
    main->imgMain_Click();
    EXPECT_FALSE(isTopmost(forms.frmWM()));
    EXPECT_TRUE(forms.frmWM()->isVisible());
    main->imgTv_Click();
    main->imgMain_Click();
    EXPECT_TRUE(isTopmost(forms.frmWM()));
}

// Always on top while the programme browser is open closes the browser and
// leaves the compact bar visible and topmost at main top + height - 20.
TEST_F(Layout, AlwaysOnTopClosesTheBrowser)
{
    forms.frmDown()->show();
    forms.frmDown2()->hide();
    main->imgTv_Click();
    flushDeletes();
    EXPECT_FALSE(forms.isLoaded(Form::frmDown));
    frmDown2 *down2 = forms.frmDown2();
    EXPECT_TRUE(down2->isVisible());
    EXPECT_TRUE(isTopmost(down2));
    EXPECT_DOUBLE_EQ(down2->Top(), main->Top() + main->Height() - 20);
    EXPECT_DOUBLE_EQ(down2->Left(), main->Left() + main->Width() / 2 - down2->Width() / 2);
}

// The open browser is placed by the layout and closed by compact view; the
// title travels through Ch_String across its closing.
TEST_F(Layout, BrowserFollowsAndKeepsItsTitle)
{
    frmDown *down = forms.frmDown();
    down->show();
    main->FormReSize(2.0f);
    EXPECT_DOUBLE_EQ(down->Top(), main->Top() + 3800 * 2);
    EXPECT_DOUBLE_EQ(down->Left(), main->Left() + main->Width() / 2 - down->Width() / 2);
    down->Text1->setText(QStringLiteral("명화 극장"));
    main->imgTop_Click();
    flushDeletes();
    EXPECT_FALSE(forms.isLoaded(Form::frmDown));
    EXPECT_EQ(main->Ch_String, QStringLiteral("명화 극장"));
    EXPECT_EQ(forms.frmDown()->Text1->text(), QStringLiteral("명화 극장"));
}
