#include "Fakes.h"
#include "FormHelpers.h"
#include "Printers.h"
#include "browse/frmDown2.h"
#include "components/MediaPlayerControl.h"
#include "components/RealAudioControl.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/KeyHook.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"
#include "playback/frmWeb.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace mivona;
using mivona::test::flushDeletes;
using mivona::test::raPlayer;
using mivona::test::sendMouse;
using mivona::test::wmPlayer;

namespace {

class MainWindow : public ::testing::Test {
protected:
    MainWindow()
    {
        touchPlayplay();
        main = forms.frmMain1();
        main->show();
    }

    void touchPlayplay()
    {
        QFile f(playplay());
        f.open(QIODevice::WriteOnly);
        f.write("<ASX version=\"3\">\r\n</asx>\r\n");
    }
    QString playplay() const { return env.context.settings.dataFile(QStringLiteral("\\playplay")); }

    void play(const QString &source, PlayerKind kind, ContentMark mark) { main->PlayCH({source, kind, mark}); }

    // Press on the skin, move by `dx` pixels in two steps, release.
    void dragMain(int dx)
    {
        QWidget *skin = main->imgMain();
        const QPointF start = QPointF(skin->mapToGlobal(QPoint(150, 120)));
        sendMouse(skin, QEvent::MouseButtonPress, Qt::LeftButton, start);
        sendMouse(skin, QEvent::MouseMove, Qt::LeftButton, start + QPointF(dx / 2.0, 0));
        sendMouse(skin, QEvent::MouseMove, Qt::LeftButton, start + QPointF(dx, 0));
        sendMouse(skin, QEvent::MouseButtonRelease, Qt::LeftButton, start + QPointF(dx, 0));
    }

    test::FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
};

} // namespace

// The load step: 5000, 2000 twips, the region, the panel and the compact bar
// placed and shown, the working playlist gone, scale 1, the hook last.
TEST_F(MainWindow, LoadStep)
{
    EXPECT_DOUBLE_EQ(main->Left(), 5000);
    EXPECT_DOUBLE_EQ(main->Top(), 2000);
    EXPECT_DOUBLE_EQ(main->Width(), 4815);
    EXPECT_DOUBLE_EQ(main->Height(), 3855);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Mivona32a"));
    EXPECT_EQ(main->mask().boundingRect(), QRect(0, 0, 321, 257));
    EXPECT_FALSE(main->mask().contains(QPoint(1, 1)));
    EXPECT_FLOAT_EQ(main->Scale_pre, 1.0f);
    EXPECT_FALSE(main->Mini_flag);

    frmRemocon *remocon = forms.frmRemocon();
    EXPECT_TRUE(remocon->isVisible());
    EXPECT_DOUBLE_EQ(remocon->Left(), 5000 + 4815 + 300);
    EXPECT_DOUBLE_EQ(remocon->Top(), 2000 - 500);
    EXPECT_EQ(remocon->windowTitle(), QStringLiteral("Mivona 리모콘"));

    frmDown2 *down2 = forms.frmDown2();
    EXPECT_TRUE(down2->isVisible());
    EXPECT_DOUBLE_EQ(down2->Left(), 5000 + 4815 / 2.0 - 4350 / 2.0);
    EXPECT_DOUBLE_EQ(down2->Top(), 2000 + 3855 - 20);

    EXPECT_FALSE(QFile::exists(playplay()));
    EXPECT_TRUE(forms.keyHook().isInstalled());
    EXPECT_FALSE(forms.isLoaded(Form::frmWM));
}

// "M" shows the Windows Media window over the video area and opens the
// source with auto-start; "R" the RealAudio window; anything else (also
// "m") plays nothing but still keeps the content mark.
TEST_F(MainWindow, PlayChByKind)
{
    play(QStringLiteral("mms://h/tv"), PlayerKind::Media, ContentMark::Tv);
    EXPECT_EQ(main->str라티, ContentMark::Tv);
    ASSERT_TRUE(forms.frmWM()->isVisible());
    EXPECT_EQ(wmPlayer(forms)->calls.mid(wmPlayer(forms)->calls.indexOf(QStringLiteral("AutoStart=1"))),
              (QStringList{QStringLiteral("AutoStart=1"), QStringLiteral("Open mms://h/tv")}));
    EXPECT_EQ(wmPlayer(forms)->displaySize, MediaPlayerControl::FitToSize);
    EXPECT_DOUBLE_EQ(forms.frmWM()->Left(), 5000 + 210);
    EXPECT_DOUBLE_EQ(forms.frmWM()->Top(), 2000 + 280);
    EXPECT_DOUBLE_EQ(forms.frmWM()->Width(), 4410);
    EXPECT_DOUBLE_EQ(wmPlayer(forms)->Width(), 295);

    play(QStringLiteral("/clips/a.rm"), PlayerKind::RealAudio, ContentMark::Radio);
    flushDeletes();
    EXPECT_FALSE(forms.isLoaded(Form::frmWM)); // it was visible: closed
    ASSERT_TRUE(forms.frmRP()->isVisible());
    EXPECT_EQ(raPlayer(forms)->calls.mid(raPlayer(forms)->calls.indexOf(QStringLiteral("SetSource /clips/a.rm"))),
              (QStringList{QStringLiteral("SetSource /clips/a.rm"), QStringLiteral("DoPlay")}));
    EXPECT_TRUE(raPlayer(forms)->isVisible());

    // A key whose letter names no player makes no request at all.
    ASSERT_FALSE(requestOfKey(QStringLiteral("xm동"), SourceOrigin::Service));
    EXPECT_EQ(main->str라티, ContentMark::Radio);
    EXPECT_TRUE(forms.frmRP()->isVisible());
    EXPECT_EQ(raPlayer(forms)->calls.count(QStringLiteral("DoPlay")), 1);
}

// A second "M" reuses the window; the new source replaces the old.
TEST_F(MainWindow, SecondRequestReusesTheWindow)
{
    play(QStringLiteral("a"), PlayerKind::Media, ContentMark::Tv);
    frmWM *first = forms.frmWM();
    play(QStringLiteral("b"), PlayerKind::Media, ContentMark::Tv);
    EXPECT_EQ(forms.frmWM(), first);
    EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("b"));
    EXPECT_EQ(wmPlayer(forms)->calls.count(QStringLiteral("Open b")), 1);
}

// A hidden, loaded window of the other kind is left as it is; exactly one
// player window is visible after each request.
TEST_F(MainWindow, OnlyAVisibleOtherWindowIsClosed)
{
    frmWM *hidden = forms.frmWM(); // loaded, not shown (as the position timer does)
    play(QStringLiteral("r"), PlayerKind::RealAudio, ContentMark::Tv);
    flushDeletes();
    EXPECT_TRUE(forms.isLoaded(Form::frmWM));
    EXPECT_EQ(forms.frmWM(), hidden);
    EXPECT_FALSE(hidden->isVisible());
    EXPECT_TRUE(forms.frmRP()->isVisible());
}

// At scale 2.4 the player window is 10584 × 7992 twips, 504 and 672 twips
// from the main window's corner, with a 708 × 535.2 pixel control.
TEST_F(MainWindow, GeometryAtScale)
{
    main->Scale_pre = 2.4f;
    play(QStringLiteral("a"), PlayerKind::Media, ContentMark::Tv);
    frmWM *wm = forms.frmWM();
    EXPECT_FLOAT_EQ(static_cast<float>(wm->Width()), 10584.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(wm->Height()), 7992.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(wm->Left() - main->Left()), 504.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(wm->Top() - main->Top()), 672.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(wmPlayer(forms)->Width()), 708.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(wmPlayer(forms)->Height()), 535.2f);
    EXPECT_EQ(wmPlayer(forms)->widget()->size(), QSize(708, 535));
}

// The exit button removes the hook and the working playlist and ends the
// program, also when there is no working playlist.
TEST_F(MainWindow, ExitButton)
{
    for (bool withPlayplay : {true, false}) {
        Forms registry(env.context);
        if (withPlayplay)
            touchPlayplay();
        frmMain1 *w = registry.frmMain1();
        w->show();
        if (withPlayplay)
            touchPlayplay(); // made after the load step, as the jukebox does
        w->imgEnd_Click();
        EXPECT_FALSE(registry.keyHook().isInstalled());
        EXPECT_FALSE(QFile::exists(playplay()));
        EXPECT_TRUE(registry.hasEnded());
    }
}

// Closed by the desktop, the main window ends the program as its exit
// button does: the hook and the working playlist go, and no player, panel
// or bar is left on screen without it.
TEST_F(MainWindow, DesktopCloseEndsTheProgram)
{
    play(QStringLiteral("a"), PlayerKind::Media, ContentMark::Tv);
    touchPlayplay();
    main->close();
    EXPECT_FALSE(forms.keyHook().isInstalled());
    EXPECT_FALSE(QFile::exists(playplay()));
    EXPECT_TRUE(forms.hasEnded());
    EXPECT_FALSE(forms.frmRemocon()->isVisible());
    EXPECT_FALSE(forms.frmWM()->isVisible());
}

// The logo opens the service's home page in a new browser window.
TEST_F(MainWindow, LogoOpensTheHomePage)
{
    EXPECT_TRUE(env.components.webBrowsers.isEmpty()); // no web view until needed
    main->imgRealOff_Click();
    ASSERT_EQ(env.components.webBrowsers.size(), 1);
    EXPECT_EQ(env.components.webBrowsers.first()->calls,
              QStringList{QStringLiteral("Navigate http://127.0.0.1:8417 navOpenInNewWindow _BLANK")});
    EXPECT_FALSE(env.components.webBrowsers.first()->isVisible());
}

// A drag of the knob with the pointer pulled far past each end of the track
// and back, in steps, at scale 1 and 2.4: the knob never leaves the track
// (15 × s to 291 × s), not even for one step; held at the left stop it does
// not seek, held at the right stop it seeks to the end; inside it seeks to
// its own place.
TEST_F(MainWindow, KnobDragStaysOnTheTrackPastBothEnds)
{
    play(QStringLiteral("src"), PlayerKind::Media, ContentMark::Tv);
    wmPlayer(forms)->duration = 278;
    ImageControl *knob = main->imgPro;
    for (float s : {1.0f, 2.4f}) {
        SCOPED_TRACE(s);
        main->FormReSize(s);
        knob->setLeft(150 * s);
        const double grip = 5; // pixels right of the knob's left edge
        main->imgPro_MouseDown(Qt::LeftButton, {}, grip * 15, 0);
        // Where the pointer goes (pixels of the main window): right, far past
        // the end, back and far past the start, in steps of 23 pixels.
        QList<double> pointer;
        for (double p = 150 * s + grip; p < 420 * s; p += 23)
            pointer.append(p);
        for (double p = 420 * s; p > -120 * s; p -= 23)
            pointer.append(p);
        for (double p : pointer) {
            wmPlayer(forms)->calls.clear();
            wmPlayer(forms)->position.reset();
            // The pointer's x arrives in twips relative to the knob.
            main->imgPro_MouseMove(Qt::LeftButton, {}, (p - knob->Left()) * 15, 0);
            const double left = knob->Left();
            ASSERT_GE(left, 15 * s - 1e-3) << "pointer at " << p;
            ASSERT_LE(left, 291 * s + 1e-3) << "pointer at " << p;
            const float wanted = static_cast<float>(p - grip);
            if (wanted <= 15 * s) {
                EXPECT_FLOAT_EQ(static_cast<float>(left), 15 * s) << "pointer at " << p;
                EXPECT_FALSE(wmPlayer(forms)->position.has_value()) << "pointer at " << p;
            } else if (wanted >= 291 * s) {
                EXPECT_FLOAT_EQ(static_cast<float>(left), 291 * s) << "pointer at " << p;
                ASSERT_TRUE(wmPlayer(forms)->position.has_value()) << "pointer at " << p;
                EXPECT_DOUBLE_EQ(*wmPlayer(forms)->position, 278) << "pointer at " << p;
            } else {
                EXPECT_NEAR(left, wanted, 1e-3) << "pointer at " << p;
                ASSERT_TRUE(wmPlayer(forms)->position.has_value()) << "pointer at " << p;
                EXPECT_NEAR(*wmPlayer(forms)->position, left / s - 18, 1e-3) << "pointer at " << p;
            }
        }
        main->imgPro_MouseUp(Qt::LeftButton, {}, 0, 0);
        EXPECT_FLOAT_EQ(static_cast<float>(knob->Left()), 15 * s);
        EXPECT_EQ(main->Seek_flag, 0);
    }
}

// A drag of the main window makes no web overlay, and moves the one that shows.
TEST_F(MainWindow, DragOfTheMainWindowMovesOnlyAWebOverlayThatIsThere)
{
    dragMain(40);
    EXPECT_FALSE(forms.isLoaded(Form::frmWeb)) << "a web overlay was made for a drag";

    frmWeb::showOverVideo(forms);
    ASSERT_TRUE(forms.isShown(Form::frmWeb));
    const double left = forms.frmWeb()->Left();
    dragMain(20);
    EXPECT_DOUBLE_EQ(forms.frmWeb()->Left(), left + 20 * 15);
    EXPECT_DOUBLE_EQ(forms.frmWeb()->Left(), main->Left() + 200);
}
