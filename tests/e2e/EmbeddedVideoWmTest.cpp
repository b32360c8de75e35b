// The picture with the player's own choice of video output. No output is
// named here: the setting is empty, as it is when neither --vo nor MIVONA_VO
// is given, so the player leaves the choice to mpv among the outputs that
// draw into the window they are given. (The other tests name x11:
// RealWindows sets it, and MIVONA_VO is read only by the program's own
// main, which this process does not run.) Under a window manager, with the
// channel key pressed through the X server (XTest, by xdotool), against the
// local service as it is and as a plain web server, the channel's moving
// picture must show inside the player window over the main window's video
// area, and no window may come up on the screen beside the program's own.
#include "RealProgram.h"
#include "LocalService.h"
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "components/MediaPlayerControl.h"
#include "components/mpv/MpvMediaPlayer.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"
#include "playback/frmWeb.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace mivona;
using mivona::test::isPicture;
using mivona::test::pointerTo;
using mivona::test::waitFor;
using mivona::test::WindowManager;
using mivona::test::xdotool;
using mivona::test::xid;

namespace {

std::string text(const WindowManager::WindowFacts &w)
{
    std::ostringstream os;
    os << "0x" << std::hex << w.id << std::dec << (w.mapped ? " mapped" : " unmapped") << " role \""
       << w.role.toStdString() << "\" name \"" << w.name.toStdString() << "\" class \"" << w.wmClass.toStdString()
       << "\" " << ::testing::PrintToString(WindowManager::onScreen(w.id));
    return os.str();
}

// Whether most of a picture is the white of a page that has not painted.
bool mostlyWhite(const QImage &image)
{
    qsizetype white = 0, all = 0;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb p = image.pixel(x, y);
            white += qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230;
            ++all;
        }
    }
    return all > 0 && white * 2 > all;
}

// The share of pixels that differ between two pictures of one place.
double changed(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull())
        return 0.0;
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += a.pixel(x, y) != b.pixel(x, y);
    return double(differ) / (qint64(a.width()) * a.height());
}

// The roles of the program's windows (Forms gives each its form's name).
QStringList programRoles()
{
    QStringList roles;
    for (int i = 0; i < FormCount; ++i)
        roles.append(formName(static_cast<Form>(i)));
    return roles;
}

bool saysMpv(const WindowManager::WindowFacts &w)
{
    return w.name.contains(QLatin1String("mpv"), Qt::CaseInsensitive)
        || w.wmClass.contains(QLatin1String("mpv"), Qt::CaseInsensitive);
}

// A file of the program's own in descriptor 0, where a desktop leaves
// /dev/null or a terminal, so that it can be told whether something closed
// the descriptor or put another file there. Put there once, before any
// player exists: later, descriptor 0 may be someone else's.
class DescriptorZero {
public:
    DescriptorZero()
    {
        const int fd = ::open(QFile::encodeName(m_folder.filePath(QStringLiteral("descriptor-0"))).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        m_ok = fd >= 0 && ::dup2(fd, 0) == 0 && ::fstat(0, &m_file) == 0;
        if (fd > 0)
            ::close(fd);
    }
    bool ok() const { return m_ok; }
    bool untouched() const
    {
        struct stat now;
        return ::fstat(0, &now) == 0 && now.st_dev == m_file.st_dev && now.st_ino == m_file.st_ino;
    }

private:
    QTemporaryDir m_folder;
    struct stat m_file {};
    bool m_ok = false;
};

struct ServiceMode {
    const char *name;
    bool plainHttp; // answered as by an ordinary web server
    const char *screenshot;
};

void PrintTo(const ServiceMode &mode, std::ostream *os) { *os << mode.name; }

class EmbeddedVideo : public ::testing::TestWithParam<ServiceMode> {
protected:
    static void SetUpTestSuite()
    {
        wm = new WindowManager;
        descriptorZero = new DescriptorZero;
    }
    static void TearDownTestSuite()
    {
        delete descriptorZero;
        descriptorZero = nullptr;
        delete wm;
        wm = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(wm->isRunning()) << wm->problem().toStdString();
        ASSERT_TRUE(GetParam().plainHttp ? service.startPlainHttp() : service.start());
        real = std::make_unique<test::RealWindows>(service.address(), service.hostPort());
        real->context.settings.vo.clear();
        real->remakeComponents();
        forms = real->forms.get();
        ASSERT_TRUE(descriptorZero->ok());
        // As the login leaves it: the main window with its panel and bar,
        // the hotkeys on.
        main = forms->frmMain1();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        // The pointer away from every window, so that no tooltip comes up.
        ASSERT_TRUE(pointerTo(QPoint(1270, 1010)));
    }

    void TearDown() override
    {
        // A check that failed halfway leaves no key down.
        xdotool({QStringLiteral("keyup"), QStringLiteral("m+ctrl+alt")});
    }

    // The window manager gives the keyboard to one window; where it gave it
    // to none of the program's, the main window is activated, as a click on
    // it would.
    bool focusOnTheProgram()
    {
        const QStringList roles = programRoles();
        auto active = [&] {
            const quint64 id = test::activeWindow();
            return id != 0 && roles.contains(WindowManager::role(id));
        };
        if (waitFor(active, 2000))
            return true;
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(xid(main))});
        return waitFor(active, 3000);
    }

    std::string log() const { return service.requestLog().join(QLatin1Char('\n')).toStdString(); }

    // Ctrl + Alt + M through the X server, until the channel's picture is
    // on the screen in the player window, the banner gone; `videoRect` is
    // where the picture shows.
    void playTheFirstChannel(QRect &videoRect)
    {
        ASSERT_TRUE(focusOnTheProgram()) << "none of the program's windows has the keyboard";
        ASSERT_TRUE(xdotool(
            {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("ctrl+alt+m")}));
        ASSERT_TRUE(waitFor([&] { return forms->isLoaded(Form::frmWM) && forms->frmWM()->isVisible(); }, 5000));
        frmWM *player = forms->frmWM();
        MediaPlayerControl *control = player->MediaPlayer1;
        ASSERT_TRUE(waitFor([&] { return control->PlayState() == MediaPlayerControl::Playing; }, 30000)) << log();
        ASSERT_TRUE(waitFor([&] { return !forms->isLoaded(Form::frmWeb) || !forms->frmWeb()->isVisible(); }, 10000));
        videoRect = WindowManager::onScreen(xid(control->widget())) & WindowManager::onScreen(xid(player));
        ASSERT_TRUE(waitFor([&] { return isPicture(WindowManager::grabScreen(videoRect)); }, 15000));
    }

    static inline WindowManager *wm = nullptr;
    static inline DescriptorZero *descriptorZero = nullptr;
    test::LocalService service;
    std::unique_ptr<test::RealWindows> real;
    Forms *forms = nullptr;
    frmMain1 *main = nullptr;
};

} // namespace

// Ctrl + Alt + M plays the first channel ("mms://", rolled over to what the
// service answers). Whichever output mpv picks, the picture moves on the
// screen inside the player window, the player window stands over the main
// window, and every window on the screen is one of the program's forms or
// the window manager's own: none of mpv's.
TEST_P(EmbeddedVideo, ChannelKeyShowsTheMovingPictureInsideThePlayerWindowOnly)
{
    ASSERT_TRUE(focusOnTheProgram()) << "none of the program's windows has the keyboard";
    ASSERT_TRUE(xdotool(
        {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("ctrl+alt+m")}));
    ASSERT_TRUE(waitFor([&] { return forms->isLoaded(Form::frmWM) && forms->frmWM()->isVisible(); }, 5000))
        << "the key opened no player window";
    frmWM *player = forms->frmWM();
    MediaPlayerControl *control = player->MediaPlayer1;
    ASSERT_TRUE(waitFor([&] { return control->PlayState() == MediaPlayerControl::Playing; }, 30000)) << log();
    // The banner that covers the video while it buffers has gone.
    ASSERT_TRUE(waitFor([&] { return !forms->isLoaded(Form::frmWeb) || !forms->frmWeb()->isVisible(); }, 10000));

    const QRect mainRect = WindowManager::onScreen(xid(main));
    const QRect playerRect = WindowManager::onScreen(xid(player));
    EXPECT_TRUE(mainRect.contains(playerRect))
        << "player " << ::testing::PrintToString(playerRect) << ", main window " << ::testing::PrintToString(mainRect);
    // The control is a pixel larger than its window, which clips it.
    const QRect videoRect = WindowManager::onScreen(xid(control->widget())) & playerRect;
    ASSERT_FALSE(videoRect.isEmpty()) << "player " << ::testing::PrintToString(playerRect);

    // Moving: two looks a moment apart show two different pictures.
    QImage first, second;
    const bool moving = waitFor(
        [&] {
            first = WindowManager::grabScreen(videoRect);
            QTest::qWait(400);
            second = WindowManager::grabScreen(videoRect);
            return isPicture(first) && isPicture(second) && changed(first, second) > 0.01;
        },
        15000);
    test::screenshot(GetParam().screenshot);
    EXPECT_TRUE(moving) << "no moving picture in " << ::testing::PrintToString(videoRect) << " (changed "
                        << changed(first, second) << ")\n"
                        << log();
    // Trying the outputs that do not work here must leave the program's
    // files alone: a descriptor closed under its owner is handed out again
    // and then closed under the next one (the browser engine aborts on it,
    // an X connection or a transfer breaks).
    EXPECT_TRUE(descriptorZero->untouched())
        << "descriptor 0, the program's own from before the first player, was closed or replaced";

    const QStringList roles = programRoles();
    for (const WindowManager::WindowFacts &w : WindowManager::topLevelWindows()) {
        EXPECT_FALSE(saysMpv(w)) << text(w);
        // The window manager's frames hold windows that it manages, which
        // are looked at below.
        if (w.mapped && !w.ofTheManager) {
            EXPECT_TRUE(roles.contains(w.role)) << "a window on the screen that is none of the program's: " << text(w);
        }
    }
    const QList<WindowManager::WindowFacts> managed = WindowManager::managedWindows();
    EXPECT_FALSE(managed.isEmpty());
    for (const WindowManager::WindowFacts &w : managed) {
        EXPECT_FALSE(saysMpv(w)) << text(w);
        EXPECT_TRUE(roles.contains(w.role)) << "a managed window that is none of the program's: " << text(w);
    }

    // One entry in the task bar, the main window's; every window carries
    // the program's icon.
    for (const QWidget *w : {static_cast<const QWidget *>(main), static_cast<const QWidget *>(player),
                             static_cast<const QWidget *>(forms->window(Form::frmDown2)),
                             static_cast<const QWidget *>(forms->window(Form::frmRemocon))}) {
        const bool inTaskBar = w == main;
        EXPECT_TRUE(waitFor(
            [&] {
                return WindowManager::netWmState(xid(w)).contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))
                    != inTaskBar;
            },
            3000))
            << w->objectName().toStdString() << ": " << WindowManager::netWmState(xid(w)).join(u' ').toStdString();
        const QByteArray icon = test::runXTool(
            QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(xid(w)), QStringLiteral("_NET_WM_ICON")});
        EXPECT_TRUE(icon.startsWith("_NET_WM_ICON(CARDINAL)"))
            << w->objectName().toStdString() << ": " << icon.left(80).toStdString();
    }
}

// A window that covers the picture and goes (the banner while a channel
// buffers, another program's window) leaves the picture behind it at once:
// the X server gives back what was drawn under it, so the member's first
// look is of the picture and not of an empty window until mpv's next frame.
TEST_P(EmbeddedVideo, ThePictureIsThereTheMomentACoverGoes)
{
    QRect videoRect;
    ASSERT_NO_FATAL_FAILURE(playTheFirstChannel(videoRect));

    // A frame comes every 40 ms; the look follows the cover's going within
    // a few. Without the server's copy most looks would find the window's
    // background.
    int empty = 0;
    for (int i = 0; i < 8; ++i) {
        {
            test::CoveringWindow cover(videoRect, qRgb(0x0b, 0x10, 0x24));
            ASSERT_TRUE(cover.ok());
            QTest::qWait(150);
        }
        const QImage look = WindowManager::grabScreen(videoRect);
        if (!isPicture(look) && ++empty == 1)
            test::screenshot(look, (std::string("uncovered-") + GetParam().screenshot).c_str());
    }
    EXPECT_EQ(empty, 0) << empty << " of 8 looks right after the cover went found no picture";
}

// A zap from one playing channel to another: from the key to well after
// the new channel's first frame, every look at the video area finds a
// picture (never the black of an empty window, nor the white of a banner
// view that has not painted), and the picture that stays is the new
// channel's, moving, in the same player window.
TEST_P(EmbeddedVideo, ZapGoesFromPictureToPictureWithoutBlack)
{
    QRect videoRect;
    ASSERT_NO_FATAL_FAILURE(playTheFirstChannel(videoRect));
    frmWM *player = forms->frmWM();
    MediaPlayerControl *control = player->MediaPlayer1;
    MpvPlayer *mpv = static_cast<MpvMediaPlayer *>(control)->player();
    QWidget *video = control->widget();
    const quint64 playerWindow = xid(player);

    for (const char *key : {"ctrl+alt+i", "ctrl+alt+m", "ctrl+alt+i"}) {
        const QString before = mpv->currentAddress();
        bool shown = false;
        QObject scope;
        QObject::connect(mpv, &MpvPlayer::firstFrame, &scope, [&] { shown = true; });
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QLatin1String(key)}));
        QElapsedTimer sinceShown;
        int looks = 0;
        int black = 0;
        int white = 0;
        // The banner over the video while the new channel buffers is a
        // picture of its own; the looks are of the screen as it is.
        while (!shown || !sinceShown.isValid() || sinceShown.elapsed() < 500) {
            if (shown && !sinceShown.isValid())
                sinceShown.start();
            const QImage look = WindowManager::grabScreen(videoRect);
            ++looks;
            if (!isPicture(look)) {
                ++black;
                if (black == 1)
                    test::screenshot(look, (std::string("zap-black-") + GetParam().screenshot).c_str());
            }
            if (mostlyWhite(look) && ++white == 1)
                test::screenshot(look, (std::string("zap-white-") + GetParam().screenshot).c_str());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            if (!shown && looks > 5000)
                break;
        }
        ASSERT_TRUE(shown) << key << ": no first frame\n" << log();
        EXPECT_NE(mpv->currentAddress(), before) << key;
        EXPECT_EQ(black, 0) << key << ": " << black << " of " << looks << " looks found no picture";
        EXPECT_EQ(white, 0) << key << ": " << white << " of " << looks << " looks found a white view";
        EXPECT_EQ(control->widget(), video);
        EXPECT_EQ(xid(player), playerWindow);
        QImage first, second;
        EXPECT_TRUE(waitFor(
            [&] {
                first = WindowManager::grabScreen(videoRect);
                QTest::qWait(300);
                second = WindowManager::grabScreen(videoRect);
                return isPicture(first) && isPicture(second) && changed(first, second) > 0.01;
            },
            10000))
            << key << ": the new channel's picture does not move";
    }
    test::screenshot((std::string("zapped-") + GetParam().screenshot).c_str());
}

INSTANTIATE_TEST_SUITE_P(Services, EmbeddedVideo,
                         ::testing::Values(ServiceMode{"LocalService", false, "embedded-video"},
                                           ServiceMode{"PlainWebServer", true, "embedded-video-plain-http"}),
                         [](const ::testing::TestParamInfo<ServiceMode> &info) {
                             return std::string(info.param.name);
                         });
