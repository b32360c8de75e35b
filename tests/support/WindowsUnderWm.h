#pragma once

#include "LocalService.h"
#include "RealProgram.h"
#include "Wait.h"
#include "WindowManager.h"
#include "components/MediaPlayerControl.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"
#include "platform/Twips.h"
#include "remote/frmRemocon.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <string>

namespace mivona::test {

// Twips to the pixels the windows are laid out in, rounded as they round them.
inline int px(double twips) { return static_cast<int>(std::nearbyint(twips / TwipsPerPixel)); }

// Keys through the X server: `how` is xdotool's "key", "keydown" or "keyup".
inline bool keys(const QString &how, const QString &combination, int delayMs = 20)
{
    return xdotool({how, QStringLiteral("--delay"), QString::number(delayMs), combination});
}

// Where the X server shows the window, in pixels of the screen (Qt's own
// idea can lag behind what the window manager did).
inline QRect onScreen(const QWidget *w) { return WindowManager::onScreen(xid(w)); }

// Whether `upper` stands above `lower` in the window manager's stacking
// order (bottom first); false where either is not in it.
inline bool above(const QWidget *upper, const QWidget *lower)
{
    const QList<quint64> stack = WindowManager::stacking();
    const qsizetype u = stack.indexOf(xid(upper)), l = stack.indexOf(xid(lower));
    return u >= 0 && l >= 0 && u > l;
}
// The stacking order by the windows' roles, bottom first, for a failure message.
inline std::string stackingOrder()
{
    QStringList names;
    for (quint64 w : WindowManager::stacking())
        names.append(WindowManager::role(w));
    return names.join(QLatin1Char(' ')).toStdString();
}
// Whether the window manager keeps the window above others (always on top).
inline bool keptOnTop(const QWidget *w)
{
    return WindowManager::netWmState(xid(w)).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

// Another program's window: plain, of one colour, at `geometry` on the
// screen, shown; what shows of its colour tells what covers it.
class AnotherProgram : public QWidget {
public:
    AnotherProgram(QRgb colour, const QRect &geometry)
    {
        setWindowTitle(QStringLiteral("another program"));
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, QColor(colour));
        setPalette(palette);
        setAutoFillBackground(true);
        setGeometry(geometry);
        show();
    }
};

// A suite with the local service and a window manager (openbox) shared by
// its tests; each test has the program's windows with the real components,
// the main window on the screen as the login leaves it.
class WindowsUnderWm : public WithLocalService {
protected:
    static void SetUpTestSuite()
    {
        WithLocalService::SetUpTestSuite();
        wm = new WindowManager;
    }
    static void TearDownTestSuite()
    {
        delete wm;
        wm = nullptr;
        WithLocalService::TearDownTestSuite();
    }

    WindowsUnderWm() : real(service->address(), service->hostPort()), forms(real.forms) {}

    void SetUp() override
    {
        ASSERT_TRUE(wm->isRunning()) << wm->problem().toStdString();
        main = forms->frmMain1();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }

    // A click where a member clicks: the pointer onto the point first, so
    // that a lit face shows under it, then the button, `clicks` times.
    static bool clickAt(QPoint global, int clicks = 1)
    {
        if (!pointerTo(global + QPoint(1, 0)) || !pointerTo(global))
            return false;
        settle(150);
        return xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                        QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
    }
    // The middle of a rectangle of `w`'s skin given in twips, on the screen.
    static QPoint skinPoint(const QWidget *w, QRect twips)
    {
        return onTheScreen(w, QPoint(twips.center().x() / 15, twips.center().y() / 15));
    }

    // A check that failed halfway leaves no button and none of `heldKeys`
    // ("ctrl", "space+ctrl+alt+r", ...) down for the next test.
    static void releaseInput(const QString &heldKeys)
    {
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        xdotool({QStringLiteral("keyup"), heldKeys});
    }

    // The 10 s clip asked of the player of that kind through the play
    // dispatcher, as a channel link asks; the caller waits for it to play.
    void askForClip(PlayerKind kind)
    {
        main->PlayCH({service->address() + QStringLiteral("/media/clip.mpg"), kind, ContentMark::Tv});
    }
    // The player window of that kind.
    PlayerWindow *playerWindow(PlayerKind kind) const
    {
        return kind == PlayerKind::Media ? static_cast<PlayerWindow *>(forms->frmWM()) : forms->frmRP();
    }

    // Whether the keyboard is with one of the program's windows; the main
    // window is activated, as a click on it would, where it is not.
    bool focusOnTheProgram() const
    {
        auto ours = [] { return QGuiApplication::focusWindow() != nullptr; };
        if (ours())
            return true;
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(xid(main))});
        return waitFor(ours, 3000);
    }

    // A point of the main window's skin that no other window and no control
    // covers: the strip between the logo and the always-on-top button.
    QPoint bareSkin() const { return onTheScreen(main, QPoint(std::lround(110 * main->Scale_pre), 9)); }

    // Where the window stands relative to the main window, and its size,
    // in pixels, as the X server shows them.
    QRect besideMain(const QWidget *w) const
    {
        const QRect r = onScreen(w), m = onScreen(main);
        return QRect(r.topLeft() - m.topLeft(), r.size());
    }

    // The video player's control once it plays (it may first have to be
    // made); null where it does not within `ms`.
    MediaPlayerControl *mediaPlayerPlaying(int ms = 15000) const
    {
        MediaPlayerControl *player = nullptr;
        const bool plays = waitFor(
            [&] {
                player = forms->isLoaded(Form::frmWM) ? forms->frmWM()->MediaPlayer1 : nullptr;
                return player && player->PlayState() == MediaPlayerControl::Playing;
            },
            ms);
        return plays ? player : nullptr;
    }

    // Where the player window belongs relative to the main window at scale
    // `s`, in pixels: each corner rounded from its own twips.
    QRect expectedPlayer(float s) const
    {
        const int left = px(main->Left() + 210 * s) - px(main->Left());
        const int top = px(main->Top() + 280 * s) - px(main->Top());
        return QRect(left, top, px(4410 * s), px(3330 * s));
    }

    static inline WindowManager *wm = nullptr;
    RealWindows real;
    std::unique_ptr<Forms> &forms;
    frmMain1 *main = nullptr;
};

// The same, with the remote panel on the screen too, settled.
class PanelUnderWm : public WindowsUnderWm {
protected:
    void SetUp() override
    {
        WindowsUnderWm::SetUp();
        if (HasFatalFailure())
            return;
        panel = forms->frmRemocon();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        settle(300);
    }

    frmRemocon *panel = nullptr;
};

} // namespace mivona::test
