// A channel server that takes its time before the first byte of each reply.
// The mms:// rollover cuts a try at the short protocol time-out only while
// another protocol is left to try: the last try, and the protocol that
// carried the host's stream before, wait as long as any fetch would.
#include "Printers.h"
#include "RealProgram.h"
#include "TestHttpServer.h"
#include "Wait.h"
#include "components/mpv/MpvMediaPlayer.h"
#include "platform/QtPlatform.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QWidget>

#include <chrono>
#include <mutex>
#include <thread>

using namespace mivona;
using mivona::test::waitFor;

namespace {

constexpr int ProtocolTimeout = 2;
constexpr int FetchTimeout = 10;

// The two kinds of built-in channel, served as the local service serves
// them, each reply after `delayMs`: "/imbclivetv" a live stream (what every
// protocol of the rollover asks for), "/onair/H_1TV.asx" a playlist of a
// stream of the same server.
class SlowChannelServer {
public:
    explicit SlowChannelServer(int delayMs) : m_delay(delayMs)
    {
        QFile clip(QStringLiteral(MIVONA_MEDIA_DIR "/clip.ts"));
        EXPECT_TRUE(clip.open(QIODevice::ReadOnly));
        const std::string stream = clip.readAll().toStdString();
        m_http.route("/imbclivetv", [this, stream](const httplib::Request &req, httplib::Response &res) {
            note(req);
            wait();
            res.set_content(stream, "video/mp2t");
        });
        m_http.route("/clip.ts", [this, stream](const httplib::Request &, httplib::Response &res) {
            wait();
            res.set_content(stream, "video/mp2t");
        });
        const auto playlist = [this](const httplib::Request &req, httplib::Response &res) {
            note(req);
            wait();
            const std::string asx = "<ASX version=\"3.0\"><Entry><Title>KBS 1TV</Title><Ref href=\""
                + m_http.url("/clip.ts").toStdString() + "\"/></Entry></ASX>";
            res.set_content(asx, "video/x-ms-asf");
        };
        m_http.route("/onair/H_1TV.asx", playlist);
        m_http.route("/park", playlist);
        m_http.start();
    }

    QString mmsChannel() const { return QStringLiteral("mms://127.0.0.1:%1/imbclivetv").arg(m_http.port()); }
    QString httpChannel() const { return m_http.url("/onair/H_1TV.asx"); }
    // An mms:// channel whose server hands out a playlist over http://.
    QString mmsPlaylistChannel() const { return QStringLiteral("mms://127.0.0.1:%1/park").arg(m_http.port()); }
    QString clip() const { return m_http.url("/clip.ts"); }
    QString httpOfMms() const { return m_http.url("/imbclivetv"); }

    // How many requests of MMS over HTTP (the player's "NSPlayer" requests
    // with their "Pragma" directives) have come so far.
    int mmshRequests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_mmsh;
    }

private:
    void note(const httplib::Request &req)
    {
        const bool mmsh = req.get_header_value("User-Agent").rfind("NSPlayer", 0) == 0
            || req.get_header_value("Pragma").find("stream-") != std::string::npos;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mmsh += mmsh ? 1 : 0;
    }
    void wait() const { std::this_thread::sleep_for(std::chrono::milliseconds(m_delay)); }

    int m_delay;
    test::TestHttpServer m_http;
    mutable std::mutex m_mutex;
    int m_mmsh = 0;
};

class SlowStreamServer : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(320, 240);
        window->show();
    }

    // A player of its own for each case: it knows nothing of the host yet.
    MpvMediaPlayer *makePlayer()
    {
        MpvOptions options{.vo = QStringLiteral("x11"),
                           .ao = QStringLiteral("null"),
                           .connectTimeoutSeconds = 2,
                           .networkTimeoutSeconds = FetchTimeout,
                           .protocolTimeoutSeconds = ProtocolTimeout};
        auto *p = new MpvMediaPlayer(window.get(), options, &sound);
        p->setWidth(295);
        p->setHeight(223);
        p->setAutoStart(true);
        p->setSourceOrigin(SourceOrigin::Service);
        QObject::connect(p, &MediaPlayerControl::Error, p, [this] { ++errors; });
        return p;
    }

    // Opens `address` and waits for the picture: the rollover's tries, the
    // server's delay and mpv's own opening, well within the time-outs.
    bool plays(MpvMediaPlayer *p, const QString &address)
    {
        errors = 0;
        p->Open(address);
        const bool playing = waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing || errors > 0; }, 30000)
            && p->PlayState() == MediaPlayerControl::Playing;
        return playing && errors == 0;
    }

    ProgramSoundDevice sound;
    std::unique_ptr<QWidget> window;
    int errors = 0;
};

} // namespace

// An mms:// channel: MMS over HTTP is cut at the protocol time-out (or
// fails on the plain stream), MMS over TCP too where it is tried, and the
// http:// try, the last one, waits for the slow first byte and plays. The
// next zap to the host goes first to http://, which worked there, and
// waits for it too, with no protocol tried before it.
TEST_P(SlowStreamServer, MmsChannelPlaysOverHttp)
{
    SlowChannelServer server(GetParam());
    MpvMediaPlayer *p = makePlayer();
    ASSERT_TRUE(plays(p, server.mmsChannel())) << "first zap, errors " << errors;
    EXPECT_EQ(p->player()->currentAddress(), server.httpOfMms());

    const int mmshBefore = server.mmshRequests();
    ASSERT_TRUE(plays(p, server.mmsChannel())) << "second zap, errors " << errors;
    EXPECT_EQ(p->player()->currentAddress(), server.httpOfMms());
    EXPECT_EQ(server.mmshRequests(), mmshBefore) << "the protocol that worked on the host gave way to another";
}

// An mms:// channel whose http:// form is a playlist: the look at what the
// last try holds waits for the slow server too, and the playlist's entry
// plays (mpv itself cannot play the list).
TEST_P(SlowStreamServer, MmsChannelOfAPlaylistPlaysItsEntry)
{
    SlowChannelServer server(GetParam());
    MpvMediaPlayer *p = makePlayer();
    ASSERT_TRUE(plays(p, server.mmsPlaylistChannel())) << "errors " << errors;
    EXPECT_EQ(p->player()->currentAddress(), server.clip());
}

// An http:// channel has no rollover: its playlist and the stream it names
// each wait for the slow server.
TEST_P(SlowStreamServer, HttpChannelPlays)
{
    SlowChannelServer server(GetParam());
    MpvMediaPlayer *p = makePlayer();
    ASSERT_TRUE(plays(p, server.httpChannel())) << "errors " << errors;
    EXPECT_EQ(p->player()->currentAddress(), server.clip());
}

// First-byte delays in ms: under the protocol time-out, and over it.
INSTANTIATE_TEST_SUITE_P(FirstByteDelays, SlowStreamServer, ::testing::Values(1500, 2500, 3000),
                         [](const ::testing::TestParamInfo<int> &info) { return std::to_string(info.param) + "ms"; });
