// While a live stream that dropped is awaited, its last picture stays in
// the player's window, not black. Looked at on the screen, on a display of
// the test's own under a window manager, so that no other test's window
// stands over it.
#include "RealProgram.h"
#include "TestHttpServer.h"
#include "Wait.h"
#include "WindowManager.h"
#include "components/mpv/MpvMediaPlayer.h"
#include "platform/QtPlatform.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <QWidget>

using namespace mivona;
using mivona::test::waitFor;

TEST(DroppedStream, TheLastPictureStaysWhileItIsAwaited)
{
    test::WindowManager wm;
    ASSERT_TRUE(wm.isRunning()) << wm.problem().toStdString();
    QFile ts(QStringLiteral(MIVONA_MEDIA_DIR "/clip.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    // About two seconds of the picture, then the stream breaks off, and the
    // server answers nothing more for a while.
    const std::string start = ts.read(ts.size() / 10).toStdString();
    test::TestHttpServer server;
    server.route("/live", [start](const httplib::Request &, httplib::Response &res) {
        test::TestHttpServer::chunkedThenEnd(res, "video/mp2t", start);
    });
    server.start();

    QWidget window;
    window.resize(320, 240);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ProgramSoundDevice sound;
    MpvOptions options{.vo = QStringLiteral("x11"), .ao = QStringLiteral("null")};
    options.reconnectPausesMs = {3000};
    auto *player = new MpvMediaPlayer(&window, options, &sound);
    player->setWidth(295);
    player->setHeight(223);
    player->setAutoStart(true);
    player->Open(server.url("/live"));
    ASSERT_TRUE(waitFor([&] { return player->PlayState() == MediaPlayerControl::Playing; }, 10000));
    ASSERT_TRUE(waitFor([&] { return test::pictureIn(player->widget()); }, 5000));
    // Dropped: waiting, and the picture is there all along.
    ASSERT_TRUE(waitFor([&] { return player->PlayState() == MediaPlayerControl::Waiting; }, 10000));
    for (int look = 0; look < 5; ++look) {
        QTest::qWait(300);
        EXPECT_TRUE(test::pictureIn(player->widget()))
            << "the window went black while the stream was awaited (look " << look << ")";
    }
    delete player;
    MpvCore::waitForTeardowns();
}
