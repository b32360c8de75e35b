// The keyboard shortcuts of the built program, pressed as a member presses
// them: real key events through the X server (XTest, by xdotool), a window
// manager giving the focus, the local service playing the channels. All that
// is checked is seen from outside the program: its windows on the X server
// and the requests the service received.
#include "LocalService.h"
#include "Printers.h"
#include "RealProgram.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "protocol/ServicePaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <optional>
#include <ostream>
#include <sys/prctl.h>

using namespace mivona;
using namespace mivona::test;

namespace {

QString hex(quint64 window) { return QStringLiteral("0x") + QString::number(window, 16); }

// A held key only repeats if the X server repeats it. Xvfb does by default;
// a display left with repeat off would make "holding does not restart"
// prove nothing, so it is switched on here. The tests link no X library,
// so libxcb is opened by hand.
bool ensureAutoRepeat(std::string *why)
{
    void *lib = dlopen("libxcb.so.1", RTLD_NOW);
    if (!lib) {
        *why = "libxcb.so.1 cannot be opened";
        return false;
    }
#define XCB_FN(name) auto name##_ = reinterpret_cast<decltype(&name)>(dlsym(lib, #name))
    XCB_FN(xcb_connect);
    XCB_FN(xcb_connection_has_error);
    XCB_FN(xcb_disconnect);
    XCB_FN(xcb_get_keyboard_control);
    XCB_FN(xcb_get_keyboard_control_reply);
    XCB_FN(xcb_change_keyboard_control_checked);
    XCB_FN(xcb_request_check);
#undef XCB_FN
    if (!xcb_connect_ || !xcb_connection_has_error_ || !xcb_disconnect_ || !xcb_get_keyboard_control_
        || !xcb_get_keyboard_control_reply_ || !xcb_change_keyboard_control_checked_ || !xcb_request_check_) {
        *why = "libxcb lacks the keyboard control calls";
        return false;
    }
    xcb_connection_t *c = xcb_connect_(nullptr, nullptr);
    bool on = false;
    if (!xcb_connection_has_error_(c)) {
        auto readRepeat = [&] {
            xcb_get_keyboard_control_reply_t *reply =
                xcb_get_keyboard_control_reply_(c, xcb_get_keyboard_control_(c), nullptr);
            const bool repeat = reply && reply->global_auto_repeat == XCB_AUTO_REPEAT_MODE_ON;
            std::free(reply);
            return repeat;
        };
        on = readRepeat();
        if (!on) {
            const uint32_t mode = XCB_AUTO_REPEAT_MODE_ON;
            std::free(xcb_request_check_(c, xcb_change_keyboard_control_checked_(c, XCB_KB_AUTO_REPEAT_MODE, &mode)));
            on = readRepeat();
        }
        if (!on)
            *why = "the X server does not repeat held keys";
    } else {
        *why = "no connection to the X display";
    }
    xcb_disconnect_(c);
    return on;
}

// One of the program's windows as the X server shows it.
struct XWindow {
    quint64 id = 0;
    QString role;
    QRect rect; // on the screen, in pixels
};

// The window's own picture.
QImage grab(quint64 window)
{
    return QImage::fromData(
        runXTool(QStringLiteral("import"), {QStringLiteral("-window"), hex(window), QStringLiteral("png:-")}, 10000));
}

// The share of pixels of `area` that differ between two pictures of one window.
double changed(const QImage &a, const QImage &b, const QRect &area)
{
    if (a.size() != b.size())
        return 1.0;
    const QRect r = area & a.rect();
    int differ = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    return r.isEmpty() ? 0.0 : double(differ) / (r.width() * r.height());
}

// A skin rectangle of the panel in twips, as pixels of the panel.
QRect twipsRect(int x1, int x2, int y1, int y2) { return QRect(QPoint(x1 / 15, y1 / 15), QPoint(x2 / 15, y2 / 15)); }

class Hotkeys : public test::WithLocalService {
protected:
    static void SetUpTestSuite()
    {
        test::WithLocalService::SetUpTestSuite();
        wm = new WindowManager;
        if (!wm->isRunning())
            return;
        data = new QTemporaryDir;
        QFile login(data->filePath(QStringLiteral("login")));
        if (!login.open(QIODevice::WriteOnly))
            return;
        login.write(QByteArray("demo").leftJustified(60, ' ') + "Y");
        login.close();
        program = new QProcess;
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->setStandardOutputFile(QProcess::nullDevice());
        // Killed with the test, whatever ends it.
        program->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        program->start(QStringLiteral(MIVONA_PROGRAM_BIN),
                       {QStringLiteral("--service"), service->address(), QStringLiteral("--data-dir"), data->path(),
                        QStringLiteral("--vo"), QStringLiteral("x11"), QStringLiteral("--ao"), QStringLiteral("null")});
        if (!program->waitForStarted())
            return;
        // Up when the main window and the panel are on the screen and the
        // panel's banner has been asked for.
        up = waitFor(
                 [] {
                     return program->state() != QProcess::Running
                         || (shown(QStringLiteral("frmMain1")) && shown(QStringLiteral("frmRemocon"))
                             && service->requestLog().contains(QStringLiteral("GET ")
                                                               + QLatin1String(service_paths::PanelBanner)));
                 },
                 30000)
            && program->state() == QProcess::Running;
        if (const auto main = shown(QStringLiteral("frmMain1")))
            home = main->rect;
    }

    static void TearDownTestSuite()
    {
        if (program) {
            program->kill();
            program->waitForFinished();
        }
        delete program;
        program = nullptr;
        delete data;
        data = nullptr;
        delete wm;
        wm = nullptr;
        test::WithLocalService::TearDownTestSuite();
    }

    void SetUp() override
    {
        ASSERT_TRUE(wm->isRunning()) << wm->problem().toStdString();
        ASSERT_TRUE(up) << "the program did not come up with its main window and panel";
        ASSERT_EQ(program->state(), QProcess::Running);
        // The pointer away from every window, so that it lights nothing.
        ASSERT_TRUE(pointerTo(QPoint(1270, 1010)));
        ASSERT_TRUE(focusOnTheProgram()) << "none of the program's windows has the keyboard";
        // The tests share one program: each finds its windows as it came up,
        // whatever ran before it, and looks only at the requests from here on.
        ASSERT_NO_FATAL_FAILURE(putWindowsBack());
        ASSERT_TRUE(focusOnTheProgram()) << "none of the program's windows has the keyboard";
        mark = service->requestLog().size();
    }

    // Out of full screen, laid out at 1.0, the main window where it came up
    // and the panel on the screen. What is so already is left alone.
    static void putWindowsBack()
    {
        const QRect screen(0, 0, 1280, 1024);
        const auto player = shown(QStringLiteral("frmWM"));
        if (player && player->rect == screen) {
            ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("Escape")));
            ASSERT_TRUE(waitFor(
                [&] {
                    const auto p = shown(QStringLiteral("frmWM"));
                    return p && p->rect != screen;
                },
                5000))
                << "the player stays full screen";
        }
        auto main = shown(QStringLiteral("frmMain1"));
        ASSERT_TRUE(main);
        if (main->rect.size() != home.size()) {
            ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+1")));
            ASSERT_TRUE(waitFor(
                [&] {
                    main = shown(QStringLiteral("frmMain1"));
                    return main && main->rect.size() == home.size();
                },
                3000))
                << "the main window is not laid out at 1.0 again";
        }
        // Space + Left or Right: 100 twips a press and again on the release.
        // Space let go before the arrow leaves out the release's move.
        const int steps = static_cast<int>(std::lround((home.x() - main->rect.x()) * 15 / 100.0));
        if (steps != 0) {
            const QString arrow = steps > 0 ? QStringLiteral("Right") : QStringLiteral("Left");
            ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("space")));
            const bool odd = std::abs(steps) % 2 == 1;
            for (int i = 0; i < std::abs(steps) / 2; ++i) {
                ASSERT_TRUE(keys(QStringLiteral("key"), arrow));
            }
            if (odd) {
                ASSERT_TRUE(keys(QStringLiteral("keydown"), arrow));
            }
            ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("space")));
            if (odd) {
                ASSERT_TRUE(keys(QStringLiteral("keyup"), arrow));
            }
            ASSERT_TRUE(waitFor(
                [&] {
                    main = shown(QStringLiteral("frmMain1"));
                    return main && main->rect.topLeft() == home.topLeft();
                },
                3000))
                << "the main window is not back where it came up: "
                << ::testing::PrintToString(main ? main->rect : QRect()) << " for " << ::testing::PrintToString(home);
        }
        ASSERT_EQ(main->rect.y(), home.y());
        if (!shown(QStringLiteral("frmRemocon"))) {
            ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("space")));
            ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("r")));
            ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("space")));
            ASSERT_TRUE(waitFor([&] { return shown(QStringLiteral("frmRemocon")).has_value(); }, 10000))
                << "the panel stays hidden";
        }
        settle(100);
    }

    void TearDown() override
    {
        // A check that failed halfway leaves no key down for the next test.
        xdotool({QStringLiteral("keyup"), QStringLiteral("m+2+h+r+Left+Right+space+ctrl+alt")});
        settle(100);
    }

    // The program's windows that are on the screen, by role.
    static QList<XWindow> shownWindows()
    {
        QList<XWindow> windows;
        const QByteArray ids = runXTool(QStringLiteral("xdotool"),
                                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--pid"), QString::number(program->processId())});
        for (const QByteArray &line : ids.split('\n')) {
            bool ok = false;
            const quint64 id = line.trimmed().toULongLong(&ok);
            if (!ok)
                continue;
            const QString role = WindowManager::role(id);
            const QRect rect = WindowManager::onScreen(id);
            if (role.startsWith(QStringLiteral("frm")) && !rect.isNull())
                windows.append(XWindow{id, role, rect});
        }
        return windows;
    }

    static std::optional<XWindow> shown(const QString &role)
    {
        for (const XWindow &w : shownWindows())
            if (w.role == role)
                return w;
        return std::nullopt;
    }

    // A window manager gives the keyboard to one window. Where it gave it to
    // none of the program's windows, the main window is activated, as a
    // click on it would.
    static bool focusOnTheProgram()
    {
        auto active = [] {
            const quint64 id = test::activeWindow();
            return id != 0 && WindowManager::role(id).startsWith(QStringLiteral("frm"));
        };
        if (active())
            return true;
        if (const auto main = shown(QStringLiteral("frmMain1")))
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(main->id)});
        return waitFor(active, 3000);
    }

    // The requests the service received since the test began.
    QStringList since() const { return service->requestLog().mid(mark); }
    qsizetype count(const QString &line) const { return since().count(line); }
    std::string logText() const { return since().join(QLatin1Char('\n')).toStdString(); }

    static bool pictureInPlayer()
    {
        const auto player = shown(QStringLiteral("frmWM"));
        return player && isPicture(grab(player->id));
    }

    // Waits for the player window to show a picture on two grabs in a row,
    // so that the last frame of a stream being replaced does not count.
    static bool pictureShows(int ms = 10000)
    {
        int inARow = 0;
        bool seen = false;
        waitFor(
            [&] {
                if (!seen) {
                    inARow = pictureInPlayer() ? inARow + 1 : 0;
                    seen = inARow >= 2;
                }
                return seen;
            },
            ms);
        return seen;
    }

    static inline WindowManager *wm = nullptr;
    static inline QTemporaryDir *data = nullptr;
    static inline QProcess *program = nullptr;
    static inline bool up = false;
    static inline QRect home; // the main window as it came up
    qsizetype mark = 0;       // the request log's length at the test's start
};

} // namespace

// Ctrl + Alt + M plays the first channel: its "mms://" address reaches the
// service's stream through the rollover and the picture shows in the player
// window. Keeping the keys down, so that the X server repeats M, plays
// nothing more: the service is asked for the stream no further time.
TEST_F(Hotkeys, ChannelKeyPlaysTheFirstChannelAndHoldingItDoesNotRestart)
{
    std::string why;
    ASSERT_TRUE(ensureAutoRepeat(&why)) << why;
    const QString stream = QStringLiteral("GET /imbclivetv");

    ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("ctrl+alt+m")));
    ASSERT_TRUE(waitFor([&] { return count(stream) > 0; }, 10000)) << logText();
    EXPECT_TRUE(pictureShows()) << "no picture in the player window";
    const qsizetype asked = count(stream);
    // Repeats begin after about 0.7 s and come 25 times a second.
    settle(3000);
    ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("ctrl+alt+m")));
    settle(700);
    EXPECT_EQ(count(stream), asked) << "the stream was started again while the keys were held:\n" << logText();
    EXPECT_TRUE(pictureInPlayer());
    if (const auto main = shown(QStringLiteral("frmMain1")))
        screenshot(WindowManager::grabScreen(main->rect), "hotkey-channel-m");
}

// Ctrl + Alt + 2 switches to the fifth row of the table: the Windows Media
// playlist of the channel, then the stream it names.
TEST_F(Hotkeys, ChannelKeyTwoSwitchesToTheFifthRowsChannel)
{
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+alt+2")));
    ASSERT_TRUE(waitFor([&] { return since().contains(QStringLiteral("GET /live/h2tv")); }, 10000)) << logText();
    const QStringList log = since();
    const qsizetype playlist = log.indexOf(QStringLiteral("GET /onair/H_2TV.asx"));
    ASSERT_GE(playlist, 0) << logText();
    EXPECT_LT(playlist, log.indexOf(QStringLiteral("GET /live/h2tv"))) << logText();
    EXPECT_FALSE(log.contains(QStringLiteral("GET /imbclivetv"))) << logText();
    settle(500); // past the last frame of the channel it replaces
    EXPECT_TRUE(pictureShows()) << "no picture in the player window";
    screenshot(WindowManager::grabScreen(QRect(0, 0, 1280, 1024)), "hotkey-channel-2");
}

// Space + Right moves the main window and the windows that stand with it
// 100 twips to the right on the press, and again on the release; the panel
// stays where it is.
TEST_F(Hotkeys, SpaceAndRightMoveTheMainWindowAndItsAttachedWindows)
{
    const QStringList attached = {QStringLiteral("frmMain1"), QStringLiteral("frmDown2"), QStringLiteral("frmDown"),
                                  QStringLiteral("frmWM"),    QStringLiteral("frmRP"),    QStringLiteral("frmWeb")};
    auto positions = [] {
        QMap<QString, QRect> at;
        for (const XWindow &w : shownWindows())
            at.insert(w.role, w.rect);
        return at;
    };
    const QMap<QString, QRect> start = positions();
    ASSERT_TRUE(start.contains(QStringLiteral("frmMain1")) && start.contains(QStringLiteral("frmDown2"))
                && start.contains(QStringLiteral("frmRemocon")));
    const int mainLeft = start.value(QStringLiteral("frmMain1")).x();

    // 100 twips are 6 2/3 pixels: each window moves by 6 or 7.
    auto expectMovedOnce = [&](const QMap<QString, QRect> &from, const QMap<QString, QRect> &to, const char *when) {
        SCOPED_TRACE(when);
        for (auto it = from.begin(); it != from.end(); ++it) {
            ASSERT_TRUE(to.contains(it.key())) << it.key().toStdString() << " is gone";
            const QRect now = to.value(it.key());
            if (attached.contains(it.key())) {
                EXPECT_GE(now.x() - it->x(), 6) << it.key().toStdString() << ' ' << ::testing::PrintToString(now);
                EXPECT_LE(now.x() - it->x(), 7) << it.key().toStdString() << ' ' << ::testing::PrintToString(now);
                EXPECT_EQ(now.y(), it->y()) << it.key().toStdString();
                EXPECT_EQ(now.size(), it->size()) << it.key().toStdString();
            } else {
                EXPECT_EQ(now, *it) << it.key().toStdString() << " moved";
            }
        }
    };

    ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("space")));
    ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("Right")));
    EXPECT_TRUE(waitFor([&] { return positions().value(QStringLiteral("frmMain1")).x() != mainLeft; }, 3000));
    settle(200);
    const QMap<QString, QRect> pressed = positions();
    expectMovedOnce(start, pressed, "on the press");

    ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("Right")));
    const int pressedLeft = pressed.value(QStringLiteral("frmMain1")).x();
    EXPECT_TRUE(waitFor([&] { return positions().value(QStringLiteral("frmMain1")).x() != pressedLeft; }, 3000));
    settle(200);
    const QMap<QString, QRect> released = positions();
    expectMovedOnce(pressed, released, "on the release");

    // Space's own release moves nothing.
    ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("space")));
    settle(300);
    EXPECT_EQ(positions(), released);

    // Held, the arrow moves them on every repeat too, all alike.
    ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("space")));
    ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("Left")));
    settle(1200);
    ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("Left")));
    ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("space")));
    settle(300);
    const QMap<QString, QRect> held = positions();
    const int moved = held.value(QStringLiteral("frmMain1")).x() - released.value(QStringLiteral("frmMain1")).x();
    EXPECT_LE(moved, -4 * 7) << "the repeats did not move the windows";
    for (auto it = released.begin(); it != released.end(); ++it) {
        const int by = held.value(it.key()).x() - it->x();
        EXPECT_NEAR(by, attached.contains(it.key()) ? moved : 0, 1) << it.key().toStdString();
    }
}

// With the pointer on a button of the panel its highlighted face shows,
// and only that one.
TEST_F(Hotkeys, PanelButtonLightsUnderThePointer)
{
    const auto panel = shown(QStringLiteral("frmRemocon"));
    ASSERT_TRUE(panel);
    const QRect play = twipsRect(1605, 1890, 2565, 3225);     // imgS(4)
    const QRect terrestrial = twipsRect(255, 825, 900, 1155); // imgCN(0)
    auto pointAt = [&](const QRect &r) { return pointerTo(panel->rect.topLeft() + r.center()); };

    const QImage plain = grab(panel->id);
    ASSERT_FALSE(plain.isNull());
    ASSERT_TRUE(pointAt(play));
    settle(300);
    const QImage playLit = grab(panel->id);
    ASSERT_TRUE(pointAt(terrestrial));
    settle(300);
    const QImage terrestrialLit = grab(panel->id);
    screenshot(plain, "hotkey-panel-plain");
    screenshot(playLit, "hotkey-panel-play-lit");
    screenshot(terrestrialLit, "hotkey-panel-terrestrial-lit");

    EXPECT_GT(changed(plain, playLit, play), 0.2);
    EXPECT_LT(changed(plain, playLit, terrestrial), 0.01);
    EXPECT_GT(changed(plain, terrestrialLit, terrestrial), 0.2);
    EXPECT_LT(changed(plain, terrestrialLit, play), 0.01);
}

// Space + H takes the panel off the screen; Space + R brings it back,
// placed again beside the main window.
TEST_F(Hotkeys, SpaceAndHHideThePanelAndSpaceAndRShowIt)
{
    ASSERT_TRUE(shown(QStringLiteral("frmRemocon")));
    ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("space")));
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("h")));
    ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("space")));
    EXPECT_TRUE(waitFor([&] { return !shown(QStringLiteral("frmRemocon")); }, 3000));
    settle(300);
    EXPECT_FALSE(shown(QStringLiteral("frmRemocon")));

    ASSERT_TRUE(focusOnTheProgram());
    ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("space")));
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("r")));
    ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("space")));
    ASSERT_TRUE(waitFor([&] { return shown(QStringLiteral("frmRemocon")).has_value(); }, 10000));
    settle(300);
    const auto panel = shown(QStringLiteral("frmRemocon"));
    const auto main = shown(QStringLiteral("frmMain1"));
    ASSERT_TRUE(panel && main);
    // 300 twips right of the main window, 500 twips above its top.
    EXPECT_NEAR(panel->rect.x(), main->rect.right() + 1 + 20, 1) << ::testing::PrintToString(panel->rect);
    EXPECT_NEAR(panel->rect.y(), std::nearbyint((main->rect.y() * 15 - 500) / 15.0), 1)
        << ::testing::PrintToString(panel->rect);
    EXPECT_EQ(panel->rect.size(), QSize(157, 367));
}

// Ctrl + 2 lays the main window out at 1.3; Ctrl + 1 back at 1.0.
TEST_F(Hotkeys, CtrlAndADigitLayTheMainWindowOut)
{
    auto mainSize = [] {
        const auto main = shown(QStringLiteral("frmMain1"));
        return main ? main->rect.size() : QSize();
    };
    ASSERT_EQ(mainSize(), QSize(321, 257));
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+2")));
    EXPECT_TRUE(waitFor([&] { return mainSize().width() == 417; }, 3000)) << mainSize().width();
    settle(300);
    EXPECT_EQ(mainSize(), QSize(417, 334));
    if (const auto main = shown(QStringLiteral("frmMain1")))
        screenshot(WindowManager::grabScreen(main->rect), "hotkey-main-1.3");

    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+1")));
    EXPECT_TRUE(waitFor([&] { return mainSize() == QSize(321, 257); }, 3000)) << mainSize().width();
}

// Moves while the video is full screen count for the windows' places: on
// leaving full screen the player stands over the video area of the main
// window where that window now is, not where it stood before.
TEST_F(Hotkeys, SpaceAndRightWhileFullScreenThenEscPutThePlayerOnTheMovedWindow)
{
    if (!shown(QStringLiteral("frmWM"))) {
        ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+alt+m")));
        ASSERT_TRUE(pictureShows()) << "no picture in the player window";
    }
    const auto before = shown(QStringLiteral("frmMain1"));
    ASSERT_TRUE(before);
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+7")));
    ASSERT_TRUE(waitFor(
        [&] {
            const auto player = shown(QStringLiteral("frmWM"));
            return player && player->rect == QRect(0, 0, 1280, 1024);
        },
        5000));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("space")));
        ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("Right")));
        ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("space")));
        settle(200);
    }
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("Escape")));
    std::optional<XWindow> main, player;
    EXPECT_TRUE(waitFor(
        [&] {
            main = shown(QStringLiteral("frmMain1"));
            player = shown(QStringLiteral("frmWM"));
            return main && player && player->rect.size() == QSize(294, 222) && main->rect.x() != before->rect.x();
        },
        5000))
        << (player ? ::testing::PrintToString(player->rect) : "no player window");
    ASSERT_TRUE(main && player);
    // Four moves of 100 twips: 26 or 27 pixels.
    EXPECT_NEAR(main->rect.x() - before->rect.x(), 26.7, 1) << ::testing::PrintToString(main->rect);
    EXPECT_NEAR(player->rect.x() - main->rect.x(), 14, 1) << ::testing::PrintToString(player->rect);
    EXPECT_NEAR(player->rect.y() - main->rect.y(), 19, 1) << ::testing::PrintToString(player->rect);
    screenshot(WindowManager::grabScreen(main->rect), "full-screen-moved-then-left");
}

namespace {

// Whether the screen shows a channel's picture in `area`: the test cards
// and clips are bright and of many colours, where the main window's empty
// video area and the banner over a buffering stream are dark.
bool channelOnTheScreen(const QRect &area)
{
    const QImage shot = WindowManager::grabScreen(area);
    qint64 sum = 0, all = 0;
    for (int y = 0; y < shot.height(); y += 3) {
        for (int x = 0; x < shot.width(); x += 3) {
            const QRgb p = shot.pixel(x, y);
            sum += (qRed(p) + qGreen(p) + qBlue(p)) / 3;
            ++all;
        }
    }
    return isPicture(shot) && all > 0 && sum / all > 70;
}

// The share of `area` on the screen that shows `colour`.
double shareOf(QRgb colour, const QRect &area)
{
    const QImage shot = WindowManager::grabScreen(area);
    qsizetype same = 0, all = 0;
    for (int y = 0; y < shot.height(); y += 3) {
        for (int x = 0; x < shot.width(); x += 3) {
            same += (shot.pixel(x, y) & 0xF0F0F0u) == (colour & 0xF0F0F0u);
            ++all;
        }
    }
    return all ? double(same) / all : 0.0;
}

} // namespace

// The desktop brings the main window up (its task-bar entry, the window
// switcher) moments after a zap: the player window stays over the main
// window's video area, and the channel's picture shows there.
TEST_F(Hotkeys, ThePictureStaysInSightWhenTheMainWindowIsActivatedAfterAZap)
{
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+alt+m")));
    ASSERT_TRUE(pictureShows()) << "no picture in the player window";
    const auto main = shown(QStringLiteral("frmMain1"));
    ASSERT_TRUE(main);
    int zap = 0;
    for (const int delayMs : {40, 80, 120, 250}) {
        SCOPED_TRACE(delayMs);
        const QString key = zap++ % 2 == 0 ? QStringLiteral("ctrl+alt+i") : QStringLiteral("ctrl+alt+m");
        ASSERT_TRUE(keys(QStringLiteral("key"), key));
        settle(delayMs);
        ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(main->id)}));
        std::optional<XWindow> player;
        ASSERT_TRUE(waitFor([&] { return (player = shown(QStringLiteral("frmWM"))).has_value(); }, 5000))
            << "the player window went";
        EXPECT_TRUE(waitFor([&] { return channelOnTheScreen(player->rect); }, 10000))
            << "no picture over the main window after " << key.toStdString();
        // And it stays so: nothing later puts the main window over it.
        settle(500);
        const bool stillShown = channelOnTheScreen(player->rect);
        if (!stillShown)
            screenshot(WindowManager::grabScreen(QRect(0, 0, 1280, 1024)), "hidden-after-activation");
        EXPECT_TRUE(stillShown) << key.toStdString();
    }
}

// Minimised and restored while a channel plays, the player comes back over
// the main window; it is not kept above other programs for that (always on
// top is off): another program's window activated over it hides it.
TEST_F(Hotkeys, ARestoredPlayerStaysUnderAnotherProgramsWindow)
{
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+alt+m")));
    ASSERT_TRUE(pictureShows()) << "no picture in the player window";
    auto main = shown(QStringLiteral("frmMain1"));
    ASSERT_TRUE(main);
    ASSERT_TRUE(xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), QString::number(main->id)}));
    ASSERT_TRUE(waitFor([&] { return !shown(QStringLiteral("frmMain1")) && !shown(QStringLiteral("frmWM")); }, 5000))
        << "the windows stay on the screen";
    // As a task bar restores it.
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QString::number(main->id)}));
    ASSERT_TRUE(waitFor([&] { return shown(QStringLiteral("frmMain1")) && shown(QStringLiteral("frmWM")); }, 5000))
        << "the player did not come back";
    const QRect video = shown(QStringLiteral("frmWM"))->rect;
    EXPECT_TRUE(waitFor([&] { return channelOnTheScreen(video); }, 10000)) << "no picture after the restore";

    // Another program: a plain window of one colour over the video area.
    constexpr QRgb Colour = qRgb(0xd0, 0x40, 0x30);
    AnotherProgram other(Colour, video.adjusted(-20, -20, 20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other.winId())}));
    EXPECT_TRUE(waitFor([&] { return shareOf(Colour, video) > 0.9; }, 5000))
        << "the video stays over another program's window (" << shareOf(Colour, video) << " of it shows)";
    screenshot(WindowManager::grabScreen(QRect(0, 0, 1280, 1024)), "restored-under-another-program");
    other.hide();
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(main->id)}));
}

namespace {

// The largest window inside `window` on the screen: a player window's video.
QRect largestChild(quint64 window)
{
    const QString tree = QString::fromUtf8(
        runXTool(QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), hex(window)}));
    static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) "), QRegularExpression::MultilineOption);
    QRect largest;
    for (auto it = child.globalMatch(tree); it.hasNext();) {
        const QRect r = WindowManager::onScreen(it.next().captured(1).toULongLong(nullptr, 16));
        if (qint64(r.width()) * r.height() > qint64(largest.width()) * largest.height())
            largest = r;
    }
    return largest;
}

} // namespace

// Ctrl + 3 while the channel is full screen: the picture still fills the
// screen, a double-click leaves full screen, and the video then has the
// ×1.6 size over the main window laid out at ×1.6.
TEST_F(Hotkeys, CtrlAndThreeInFullScreenKeepTheScreenFilledAndTheNewSizeAfter)
{
    if (!shown(QStringLiteral("frmWM"))) {
        ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+alt+m")));
        ASSERT_TRUE(pictureShows()) << "no picture in the player window";
    }
    const QRect screen(0, 0, 1280, 1024);
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+7")));
    std::optional<XWindow> player;
    ASSERT_TRUE(waitFor(
        [&] {
            return (player = shown(QStringLiteral("frmWM"))) && player->rect == screen
                && largestChild(player->id) == screen;
        },
        5000));
    const quint64 fullScreen = player->id;
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+3")));
    EXPECT_TRUE(waitFor(
        [&] {
            const auto main = shown(QStringLiteral("frmMain1"));
            return main && main->rect.size() == QSize(514, 411);
        },
        3000));
    settle(500);
    EXPECT_EQ(largestChild(fullScreen), screen);
    const QRect farCorner(1000, 850, 200, 120);
    EXPECT_TRUE(waitFor([&] { return isPicture(WindowManager::grabScreen(farCorner)); }, 5000))
        << "the far corner shows no picture";
    screenshot(WindowManager::grabScreen(screen), "hotkey-full-screen-ctrl-3");

    ASSERT_TRUE(pointerTo(farCorner.center()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                         QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")}));
    QRect mainRect, playerRect;
    quint64 playerId = 0;
    EXPECT_TRUE(waitFor(
        [&] {
            const auto m = shown(QStringLiteral("frmMain1"));
            const auto p = shown(QStringLiteral("frmWM"));
            mainRect = m ? m->rect : QRect();
            playerRect = p ? p->rect : QRect();
            playerId = p ? p->id : 0;
            return m && p && p->rect.size() == QSize(470, 355);
        },
        5000))
        << ::testing::PrintToString(playerRect);
    ASSERT_NE(playerId, 0u);
    EXPECT_EQ(largestChild(playerId), QRect(playerRect.topLeft(), QSize(472, 357)));
    EXPECT_NEAR(playerRect.x() - mainRect.x(), 22.4, 1) << ::testing::PrintToString(playerRect);
    EXPECT_NEAR(playerRect.y() - mainRect.y(), 29.9, 1) << ::testing::PrintToString(playerRect);
    EXPECT_TRUE(pictureShows()) << "no picture in the player window";
}

// Alt + drag, openbox's own move of the main window: the player and the
// compact bar come along as with a drag on the skin, and a click on the
// skin afterwards leaves the main window where the move put it.
TEST_F(Hotkeys, TheWindowManagersMoveCarriesTheAttachedWindows)
{
    if (!shown(QStringLiteral("frmWM"))) {
        ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("ctrl+alt+m")));
        ASSERT_TRUE(pictureShows()) << "no picture in the player window";
    }
    auto altDrag = [](QPoint from, QPoint by) {
        bool ok = pointerTo(from) && keys(QStringLiteral("keydown"), QStringLiteral("alt"))
            && xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int i = 1; ok && i <= 6; ++i) {
            ok = pointerTo(from + by * i / 6);
            settle(40);
        }
        ok = xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}) && ok;
        return keys(QStringLiteral("keyup"), QStringLiteral("alt")) && ok;
    };
    // Bare skin between the logo and the always-on-top button.
    const QPoint skin = home.topLeft() + QPoint(110, 9);
    const QPoint by(90, 60);
    // Where the player and the bar stand against the main window.
    auto offsets = [] {
        QMap<QString, QPoint> at;
        const auto main = shown(QStringLiteral("frmMain1"));
        for (const XWindow &w : shownWindows())
            if (main && (w.role == QStringLiteral("frmWM") || w.role == QStringLiteral("frmDown2")))
                at.insert(w.role, w.rect.topLeft() - main->rect.topLeft());
        return at;
    };
    const QMap<QString, QPoint> before = offsets();
    ASSERT_TRUE(before.contains(QStringLiteral("frmWM")) && before.contains(QStringLiteral("frmDown2")));
    const QRect panel = shown(QStringLiteral("frmRemocon"))->rect;

    ASSERT_TRUE(altDrag(skin, by));
    std::optional<XWindow> main;
    ASSERT_TRUE(waitFor(
        [&] { return (main = shown(QStringLiteral("frmMain1"))) && main->rect.topLeft() == home.topLeft() + by; },
        3000))
        << "openbox did not move the window: " << ::testing::PrintToString(main ? main->rect : QRect());
    settle(500);
    const QMap<QString, QPoint> moved = offsets();
    for (auto it = before.begin(); it != before.end(); ++it) {
        EXPECT_NEAR(moved.value(it.key()).x(), it->x(), 1) << it.key().toStdString();
        EXPECT_NEAR(moved.value(it.key()).y(), it->y(), 1) << it.key().toStdString();
    }
    EXPECT_EQ(shown(QStringLiteral("frmRemocon"))->rect, panel) << "the panel is not carried along";

    ASSERT_TRUE(pointerTo(skin + by));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    settle(500);
    EXPECT_EQ(shown(QStringLiteral("frmMain1"))->rect.topLeft(), home.topLeft() + by)
        << "the click put the main window back";
    EXPECT_EQ(offsets(), moved);

    // Back for the next test.
    ASSERT_TRUE(altDrag(skin + by, -by));
    EXPECT_TRUE(waitFor(
        [&] { return (main = shown(QStringLiteral("frmMain1"))) && main->rect.topLeft() == home.topLeft(); }, 3000));
}

// The panel minimised by its own button has no task-bar entry to come back
// from: Space + R brings it back, beside the main window as it was.
TEST_F(Hotkeys, SpaceAndRBringBackThePanelItsOwnButtonMinimised)
{
    const auto panel = shown(QStringLiteral("frmRemocon"));
    ASSERT_TRUE(panel);
    // imgMini: 15 × 15 pixels at (114, 8) of the panel.
    ASSERT_TRUE(pointerTo(panel->rect.topLeft() + QPoint(121, 15)));
    settle(150);
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitFor([&] { return WindowManager::wmState(panel->id) == WindowManager::Iconic; }, 5000))
        << "the panel's button did not minimise it";
    EXPECT_FALSE(shown(QStringLiteral("frmRemocon")));

    ASSERT_TRUE(focusOnTheProgram());
    ASSERT_TRUE(keys(QStringLiteral("keydown"), QStringLiteral("space")));
    ASSERT_TRUE(keys(QStringLiteral("key"), QStringLiteral("r")));
    ASSERT_TRUE(keys(QStringLiteral("keyup"), QStringLiteral("space")));
    EXPECT_TRUE(waitFor(
        [&] {
            return WindowManager::wmState(panel->id) == WindowManager::Normal && shown(QStringLiteral("frmRemocon"));
        },
        5000))
        << "the panel stays minimised";
    const auto back = shown(QStringLiteral("frmRemocon"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rect, panel->rect);
}
