// The libmpv player controls against generated media and the local service.
#include "CapturedStandardError.h"
#include "FakeMpv.h"
#include "LocalService.h"
#include "RealProgram.h"
#include "TestHttpServer.h"
#include "Printers.h"
#include "Wait.h"
#include "components/mpv/MpvMediaPlayer.h"
#include "components/mpv/MpvRealAudio.h"
#include "platform/Diagnostics.h"
#include "platform/QtPlatform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <utility>

using namespace mivona;
using mivona::test::waitFor;

namespace {

// Everything a player raised, with the thread it was raised on.
struct Recorder {
    QStringList events;
    bool offThread = false;

    void watch(MediaPlayerControl *p)
    {
        auto note = [this](const QString &what) {
            offThread |= QThread::currentThread() != qApp->thread();
            events.append(what);
        };
        QObject::connect(p, &MediaPlayerControl::Buffering, p, [note](bool start) {
            note(start ? QStringLiteral("Buffering(true)") : QStringLiteral("Buffering(false)"));
        });
        QObject::connect(p, &MediaPlayerControl::Error, p, [note] { note(QStringLiteral("Error")); });
        QObject::connect(p, &MediaPlayerControl::NewStream, p, [note] { note(QStringLiteral("NewStream")); });
    }
    int count(const QString &what) const { return static_cast<int>(events.count(what)); }
};

class MpvPlayers : public test::WithLocalService {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(320, 240);
        window->show();
    }

    static MpvOptions options(int networkTimeout = 5)
    {
        return MpvOptions{.vo = QStringLiteral("x11"),
                          .ao = QStringLiteral("null"),
                          .connectTimeoutSeconds = 2,
                          .networkTimeoutSeconds = networkTimeout};
    }
    MpvMediaPlayer *makePlayer(int networkTimeout = 5) { return makePlayer(options(networkTimeout)); }
    MpvMediaPlayer *makePlayer(const MpvOptions &options)
    {
        auto *p = new MpvMediaPlayer(window.get(), options, &sound);
        p->setWidth(295);
        p->setHeight(223);
        p->setAutoStart(true);
        // The clips here are the member's own files, as a file dialog gives them.
        p->setSourceOrigin(SourceOrigin::Member);
        recorder.watch(p);
        return p;
    }

    QString url(const QString &path) const { return service->address() + path; }
    QString media(const QString &name) const { return QStringLiteral(MIVONA_MEDIA_DIR "/") + name; }

    ProgramSoundDevice sound;
    std::unique_ptr<QWidget> window;
    Recorder recorder;
};

} // namespace

// A clip plays: buffering starts and ends, a new stream is announced, the
// position moves within the duration, and every event arrives on the UI thread.
TEST_F(MpvPlayers, PlaysAClipWithMovingPosition)
{
    MpvMediaPlayer *p = makePlayer();
    EXPECT_EQ(p->PlayState(), MediaPlayerControl::Stopped);
    EXPECT_FALSE(p->Duration().has_value());
    p->Open(url(QStringLiteral("/media/clip.mpg")));
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }));
    ASSERT_TRUE(waitFor([&] { return p->CurrentPosition().value_or(0) > 0.3; }));
    const double first = *p->CurrentPosition();
    ASSERT_TRUE(waitFor([&] { return p->CurrentPosition().value_or(0) > first + 0.3; }));
    ASSERT_TRUE(p->Duration().has_value());
    EXPECT_NEAR(*p->Duration(), 10.0, 0.2);
    EXPECT_TRUE(waitFor([&] { return test::pictureIn(p->widget()); }, 3000));
    EXPECT_EQ(recorder.count(QStringLiteral("Buffering(true)")), 1);
    EXPECT_EQ(recorder.count(QStringLiteral("Buffering(false)")), 1);
    EXPECT_EQ(recorder.count(QStringLiteral("NewStream")), 1);
    EXPECT_EQ(recorder.count(QStringLiteral("Error")), 0);
    EXPECT_EQ(recorder.events.indexOf(QStringLiteral("Buffering(true)")), 0);
    EXPECT_FALSE(recorder.offThread);

    // Writing the position seeks.
    ASSERT_TRUE(p->setCurrentPosition(7.5));
    ASSERT_TRUE(waitFor([&] { return p->CurrentPosition().value_or(0) >= 7.4; }));
    p->Stop();
    EXPECT_EQ(p->PlayState(), MediaPlayerControl::Stopped);
    EXPECT_FALSE(p->setCurrentPosition(1.0));
    p->Play();
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }));
    EXPECT_LT(p->CurrentPosition().value_or(99), 5.0);
}

// A source opened right after another, before the first has started,
// replaces it: only the second plays and only its events count.
TEST_F(MpvPlayers, SecondOpenReplacesTheFirst)
{
    MpvMediaPlayer *p = makePlayer();
    p->Open(url(QStringLiteral("/onair/H_2TV.asx")));
    p->Open(url(QStringLiteral("/media/titled.wmv")));
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }));
    EXPECT_EQ(p->player()->currentAddress(), url(QStringLiteral("/media/titled.wmv")));
    EXPECT_EQ(p->ClipTitle(), QStringLiteral("Mivona 시험 영상"));
    QTest::qWait(500); // nothing more follows
    EXPECT_EQ(recorder.count(QStringLiteral("NewStream")), 1);
    EXPECT_EQ(recorder.count(QStringLiteral("Error")), 0);
    EXPECT_EQ(p->player()->currentAddress(), url(QStringLiteral("/media/titled.wmv")));
}

// Nothing listens on the address: Error arrives, within the time-outs,
// after buffering has ended (a network source) or without any buffering
// (a local file); the player stays usable.
TEST_F(MpvPlayers, DeadAddressRaisesError)
{
    MpvMediaPlayer *p = makePlayer(3);
    test::TestHttpServer server;
    server.reply("/empty", 200, "", "video/x-ms-asf");
    server.reply("/gone", 404, "not here", "text/html");
    server.reply("/words.asx", 200, std::string(4 << 20, 'x'), "video/x-ms-asf");
    server.start();
    const struct {
        QString address;
        int buffering;
    } cases[] = {{QStringLiteral("http://127.0.0.1:9/none.asf"), 1},
                 {QStringLiteral("mms://127.0.0.1:9/live"), 1},
                 {QStringLiteral("/no/such/file.mpg"), 0},
                 {server.url("/empty"), 1},
                 {server.url("/gone"), 1},
                 {server.url("/words.asx"), 1}};
    for (const auto &c : cases) {
        recorder.events.clear();
        p->Open(c.address);
        ASSERT_TRUE(waitFor([&] { return recorder.count(QStringLiteral("Error")) == 1; }, 12000))
            << c.address.toStdString();
        EXPECT_EQ(recorder.events.last(), QStringLiteral("Error"));
        EXPECT_EQ(recorder.count(QStringLiteral("Buffering(true)")), c.buffering) << c.address.toStdString();
        EXPECT_EQ(recorder.count(QStringLiteral("Buffering(false)")), c.buffering) << c.address.toStdString();
        EXPECT_EQ(p->PlayState(), MediaPlayerControl::Stopped);
    }
    p->Open(url(QStringLiteral("/media/clip.mpg")));
    EXPECT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }));
}

// Catches libmpv's reasons lost or printed raw: with the diagnostics on,
// mpv's reason and error for an address that fails are the program's
// lines, the query masked; off, libmpv writes nothing at all.
TEST_F(MpvPlayers, MpvErrorsComeAsDiagnosticLines)
{
    test::TestHttpServer server;
    server.reply("/gone.mpg", 404, "not here", "text/html");
    server.start();
    // FFmpeg's messages go to the oldest libmpv of the process: the earlier
    // tests' players must be gone.
    ASSERT_TRUE(MpvCore::waitForTeardowns());
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        test::CapturedStandardError captured;
        diagnostics::setEnabled(on);
        // libmpv reads the setting when it starts, on the player's first open.
        MpvMediaPlayer *p = makePlayer(3);
        recorder.events.clear();
        p->Open(server.url("/gone.mpg?id=demo"));
        ASSERT_TRUE(waitFor([&] { return recorder.count(QStringLiteral("Error")) == 1; }, 12000));
        delete p;
        ASSERT_TRUE(MpvCore::waitForTeardowns());
        diagnostics::setEnabled(false);
        const QString text = captured.text();
        EXPECT_FALSE(text.contains(QStringLiteral("id=demo"))) << text.toStdString();
        if (on) {
            EXPECT_TRUE(text.contains(QStringLiteral("mivona: mpv [ffmpeg] http: HTTP error 404")))
                << text.toStdString();
            EXPECT_TRUE(
                text.contains(QStringLiteral("mivona: mpv [stream] Failed to open http://127.0.0.1:%1/gone.mpg?id=***")
                                  .arg(server.port())))
                << text.toStdString();
        } else {
            EXPECT_FALSE(text.contains(QStringLiteral("gone.mpg"))) << text.toStdString();
        }
    }
}

// With no output named, the first player tries mpv's outputs in turn (here
// the gpu and xv outputs fail under Xvfb before x11 draws); the players
// after it start with the one that worked and try nothing else again, so
// the diagnostics carry no new failures of the others.
TEST_F(MpvPlayers, OutputsThatFailedAreNotTriedAgain)
{
    ASSERT_TRUE(MpvCore::waitForTeardowns());
    diagnostics::setEnabled(true);
    auto playOnce = [&] {
        test::CapturedStandardError captured;
        auto *p = new MpvMediaPlayer(window.get(), MpvOptions{.vo = QString(), .ao = QStringLiteral("null")}, &sound);
        p->setSourceOrigin(SourceOrigin::Member);
        p->setAutoStart(true);
        p->Open(media(QStringLiteral("clip.mpg")));
        EXPECT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }, 15000));
        delete p;
        EXPECT_TRUE(MpvCore::waitForTeardowns());
        QStringList outputs;
        for (const QString &line : captured.text().split(u'\n'))
            if (line.startsWith(QStringLiteral("mivona: mpv [vo/")))
                outputs.append(line.section(u'/', 1, 1).section(u']', 0, 0));
        outputs.removeDuplicates();
        return outputs;
    };
    const QStringList first = playOnce();
    const QStringList second = playOnce();
    diagnostics::setEnabled(false);
    SCOPED_TRACE("outputs heard from, first: " + first.join(u',').toStdString()
                 + "; second: " + second.join(u',').toStdString());
    EXPECT_TRUE(first.contains(QStringLiteral("gpu")) || first.contains(QStringLiteral("xv")))
        << "nothing failed here to begin with";
    EXPECT_FALSE(second.contains(QStringLiteral("gpu")));
    EXPECT_FALSE(second.contains(QStringLiteral("xv")));
}

// A live stream (chunked, of no known size) that plays and then drops is
// opened again after a pause and plays on, where its server comes back;
// where it does not, the source fails once the pauses are over. A clip of
// known size that ends is over: nobody asks for it again. (What the window
// shows meanwhile is looked at on a display of its own: DroppedStreamWmTest.)
TEST_F(MpvPlayers, ALiveStreamThatDropsComesBack)
{
    QFile ts(media(QStringLiteral("clip.ts")));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    // About two seconds of the picture.
    const std::string start = ts.read(ts.size() / 10).toStdString();
    // A transport packet of stuffing (the null PID), which players skip.
    const std::string stuffing = std::string("\x47\x1f\xff\x10", 4) + std::string(184, '\xff');
    struct Case {
        const char *name;
        bool comesBack;
    } cases[] = {{"comes back", true}, {"never comes back", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> asked{0};
        std::atomic<bool> left{false}; // mpv left the stream that came back
        test::TestHttpServer server;
        server.route("/live", [&](const httplib::Request &req, httplib::Response &res) {
            // The player's own look at the content comes first; mpv's
            // requests are those that count.
            const int n = req.get_header_value("User-Agent").find("mpv") != std::string::npos ? ++asked : 1;
            if (n > 1 && !c.comesBack) {
                res.status = 503;
                return;
            }
            // The first answer breaks off after its start; the next is the
            // stream again, kept open (with stuffing, as a live stream with
            // nothing to send) until mpv goes away.
            if (n == 1) {
                test::TestHttpServer::chunkedThenEnd(res, "video/mp2t", start);
                return;
            }
            res.set_chunked_content_provider(
                "video/mp2t", [&, sent = false](size_t, httplib::DataSink &sink) mutable {
                    if (!std::exchange(sent, true))
                        return sink.write(start.data(), start.size());
                    if (server.waitForStop(0))
                        return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the stream's pace
                    if (!sink.write(stuffing.data(), stuffing.size())) {
                        left = true;
                        return false;
                    }
                    return true;
                });
        });
        server.start();
        MpvOptions o = options();
        o.reconnectPausesMs = {100, 200, 400};
        MpvMediaPlayer *p = makePlayer(o);
        recorder.events.clear();
        p->Open(server.url("/live"));
        ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }, 10000));
        if (c.comesBack) {
            ASSERT_TRUE(waitFor([&] { return asked >= 2; }, 10000)) << "the dropped stream was not asked for again";
            EXPECT_TRUE(waitFor(
                [&] { return p->PlayState() == MediaPlayerControl::Playing && p->CurrentPosition().value_or(0) > 0.3; },
                10000));
            EXPECT_EQ(recorder.count(QStringLiteral("Error")), 0);
            // A stop ends it, and nothing is opened again after it, not
            // even after the longest pause.
            p->Stop();
            const int before = asked;
            ASSERT_TRUE(waitFor([&] { return left.load(); }, 10000)) << "mpv still reads the stream";
            QTest::qWait(3 * o.reconnectPausesMs.back()); // nothing more follows
            EXPECT_EQ(asked, before);
        } else {
            EXPECT_TRUE(waitFor([&] { return recorder.count(QStringLiteral("Error")) == 1; }, 15000))
                << "asked " << asked.load();
            EXPECT_EQ(asked, 4) << "the first answer and one for each pause";
        }
        delete p;
        ASSERT_TRUE(MpvCore::waitForTeardowns());
    }

    // The same start as a clip of known size: it plays, ends, and is over.
    test::TestHttpServer server;
    server.reply("/clip.ts", 200, start, "video/mp2t");
    server.start();
    MpvMediaPlayer *p = makePlayer(options());
    recorder.events.clear();
    p->Open(server.url("/clip.ts"));
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }, 10000));
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Stopped; }, 10000));
    const int asked = server.requestsTo("/clip.ts");
    QTest::qWait(1000); // nothing more follows
    EXPECT_EQ(server.requestsTo("/clip.ts"), asked) << "the clip that ended was asked for again";
    EXPECT_EQ(recorder.count(QStringLiteral("Error")), 0);
    delete p;
}

// A server that accepts and never answers: Error after the time-out.
TEST_F(MpvPlayers, SilentServerTimesOut)
{
    test::TestHttpServer silent;
    silent.stallAfterHeaders("/stream");
    silent.start();
    MpvMediaPlayer *p = makePlayer(2);
    p->Open(silent.url("/stream"));
    EXPECT_TRUE(waitFor([&] { return recorder.count(QStringLiteral("Error")) == 1; }, 10000));
}

// A built-in channel address reaches the local service through the
// mms:// rollover; the two .asx channels are playlists served as ASF.
TEST_F(MpvPlayers, ChannelAddressesRollOverAndResolve)
{
    MpvMediaPlayer *p = makePlayer();
    const QString host = service->hostPort();
    for (const QString &address :
         {QStringLiteral("mms://%1/imbclivetv").arg(host), QStringLiteral("http://%1/onair/H_1TV.asx").arg(host)}) {
        recorder.events.clear();
        p->Open(address);
        ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; })) << address.toStdString();
        EXPECT_TRUE(p->player()->currentAddress().startsWith(QStringLiteral("http://")))
            << p->player()->currentAddress().toStdString();
        EXPECT_EQ(recorder.count(QStringLiteral("Error")), 0);
    }
    EXPECT_EQ(p->ClipTitle(), QStringLiteral("KBS 1TV"));

    // The host's working scheme is remembered: the next zap there goes
    // straight to http, without the mmsh and mmst attempts.
    const qsizetype before = service->requestLog().size();
    p->Open(QStringLiteral("mms://%1/tv").arg(host));
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }));
    // The player and the content check, which may come after the start.
    EXPECT_TRUE(waitFor([&] { return service->requestLog().mid(before).count(QStringLiteral("GET /tv")) >= 2; }));
    EXPECT_EQ(service->requestLog().mid(before).count(QStringLiteral("GET /tv")), 2)
        << service->requestLog().mid(before).join(QLatin1Char('\n')).toStdString();
}

// The first channel of the hotkeys on each kind of channel host: the
// friendly local service, an ordinary web server (which answers MMS over
// HTTP with the stream it cannot carry, and never answers MMS over TCP),
// and a host that accepts connections and never answers.
TEST_F(MpvPlayers, FirstZapOnEachKindOfHost)
{
    test::LocalService plain;
    ASSERT_TRUE(plain.startPlainHttp());
    test::RawTcpServer silent(test::RawTcpServer::neverAnswer(60));
    for (const QString &host : {service->hostPort(), plain.hostPort()}) {
        MpvMediaPlayer *p = makePlayer();
        recorder.events.clear();
        p->Open(QStringLiteral("mms://%1/imbclivetv").arg(host));
        ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }, 20000))
            << host.toStdString();
        EXPECT_EQ(p->player()->currentAddress(), QStringLiteral("http://%1/imbclivetv").arg(host));
        EXPECT_TRUE(waitFor([&] { return test::pictureIn(p->widget()); }, 5000));
        EXPECT_EQ(recorder.count(QStringLiteral("Error")), 0);
        delete p;
    }
    // No MMS over TCP went to the web server's port: its log has only the
    // HTTP requests of the player and of the look at the content.
    for (const QString &line : plain.requestLog())
        EXPECT_TRUE(line.startsWith(QStringLiteral("GET /imbclivetv"))) << line.toStdString();

    MpvMediaPlayer *p = makePlayer();
    recorder.events.clear();
    p->Open(QStringLiteral("mms://127.0.0.1:%1/imbclivetv").arg(silent.port()));
    ASSERT_TRUE(waitFor([&] { return recorder.count(QStringLiteral("Error")) == 1; }, 20000));
    EXPECT_EQ(p->PlayState(), MediaPlayerControl::Stopped);
}

// A list from the network cannot make mpv run a filter graph that writes a
// file (or read one): the entry is refused and the next one plays.
TEST_F(MpvPlayers, RemoteListCannotUseMpvProtocols)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("written"));
    const QString good = url(QStringLiteral("/media/titled.wmv"));
    const std::string asx =
        "<ASX version=\"3.0\">"
        "<Entry><Ref "
        "href=\"av://"
        "lavfi:sine=f=440:d=1,astats=metadata=1:reset=1,ametadata=mode=print:key=lavfi.astats.Overall.Peak_level:file="
        + target.toStdString()
        + "\"/></Entry>"
          "<Entry><Ref href=\"file://"
        + target.toStdString()
        + "\"/></Entry>"
          "<Entry><Ref href=\""
        + good.toStdString() + "\"/></Entry></ASX>";
    test::TestHttpServer server;
    server.reply("/onair/H_1TV.asx", 200, asx, "video/x-ms-asf");
    server.start();
    MpvMediaPlayer *p = makePlayer();
    p->Open(server.url("/onair/H_1TV.asx"));
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }));
    EXPECT_EQ(p->player()->currentAddress(), good);
    QTest::qWait(1500); // nothing more follows: no entry before it writes the file
    EXPECT_FALSE(QFile::exists(target));
}

// A local file plays without the buffering banner: no Buffering event at
// all, while the position moves.
TEST_F(MpvPlayers, LocalFilePlaysWithoutBuffering)
{
    MpvMediaPlayer *p = makePlayer();
    p->Open(media(QStringLiteral("clip.mpg")));
    ASSERT_TRUE(waitFor([&] { return p->CurrentPosition().value_or(0) > 0.5; }));
    EXPECT_EQ(recorder.count(QStringLiteral("NewStream")), 1);
    EXPECT_EQ(recorder.count(QStringLiteral("Buffering(true)")), 0);
    EXPECT_EQ(recorder.count(QStringLiteral("Buffering(false)")), 0);
}

// A file whose name is in the code page (as old Korean archives unpack,
// "가요.mpg" in CP949 bytes), in a folder whose name is UTF-8, named by
// its text as the jukebox shows it: it plays.
TEST_F(MpvPlayers, AFileNamedInTheCodePagePlays)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/노래-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    // Qt's file classes take names as UTF-8: the file is made by its bytes.
    const QByteArray native = QFile::encodeName(dir.path()) + "/\xB0\xA1\xBF\xE4.mpg";
    QFile from(media(QStringLiteral("clip.mpg")));
    ASSERT_TRUE(from.open(QIODevice::ReadOnly));
    const QByteArray bytes = from.readAll();
    FILE *to = std::fopen(native.constData(), "wb");
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to), size_t(bytes.size()));
    std::fclose(to);
    MpvMediaPlayer *p = makePlayer();
    p->Open(dir.path() + QStringLiteral("/가요.mpg"));
    EXPECT_TRUE(waitFor([&] { return p->CurrentPosition().value_or(0) > 0.3; }, 10000));
    EXPECT_EQ(recorder.count(QStringLiteral("Error")), 0);
}

// Whether what plays has a picture: a clip has, a song has none.
TEST_F(MpvPlayers, APictureOrSoundAlone)
{
    for (const auto &[name, picture] : {std::pair{"clip.mpg", true}, std::pair{"tone.mp3", false}}) {
        SCOPED_TRACE(name);
        MpvMediaPlayer *p = makePlayer();
        p->Open(media(QString::fromLatin1(name)));
        ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }, 10000));
        EXPECT_EQ(p->showsPicture(), picture);
        delete p;
    }
}

// A position before the start plays from the start (mpv would count it
// from the end and end the clip); one past the end goes to the end.
TEST_F(MpvPlayers, SeekIsHeldWithinTheClip)
{
    MpvMediaPlayer *p = makePlayer();
    p->Open(media(QStringLiteral("clip.mpg")));
    ASSERT_TRUE(waitFor([&] { return p->CurrentPosition().value_or(0) > 1.0; }));
    const double before = p->CurrentPosition().value_or(0);
    ASSERT_TRUE(p->setCurrentPosition(-0.3));
    ASSERT_TRUE(waitFor([&] { return p->CurrentPosition().value_or(99) < before; }, 5000)) << "the seek never came";
    EXPECT_EQ(p->PlayState(), MediaPlayerControl::Playing);
    EXPECT_LT(p->CurrentPosition().value_or(99), 2.0);
    ASSERT_TRUE(p->setCurrentPosition(1e6));
    EXPECT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Stopped; }, 5000));
    EXPECT_EQ(recorder.count(QStringLiteral("Error")), 0);
}

// The slider's device value is an amplitude: measured at the output, half
// the value is about -6 dB and the slider's left end about -31 dB, not
// silence.
TEST_F(MpvPlayers, VolumeIsAnAmplitudeAtTheOutput)
{
    QTemporaryDir dir;
    auto levelAt = [&](quint32 deviceVolume) -> double {
        const QString wav = dir.filePath(QStringLiteral("out%1.wav").arg(deviceVolume));
        sound.setVolume(deviceVolume);
        MpvOptions o{.vo = QStringLiteral("null"), .ao = QStringLiteral("pcm")};
        o.extraMpvOptions = {{"ao-pcm-file", wav.toUtf8()}, {"audio-format", "s16"}, {"audio-channels", "mono"}};
        auto *p = new MpvMediaPlayer(window.get(), o, &sound);
        p->setAutoStart(true);
        p->setSourceOrigin(SourceOrigin::Member);
        p->Open(media(QStringLiteral("tone.mp3")));
        waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; });
        waitFor([&] { return p->PlayState() == MediaPlayerControl::Stopped; }, 15000);
        delete p;
        MpvCore::waitForTeardowns();
        QFile f(wav);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray bytes = f.readAll().mid(44); // after the WAV header
        const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
        const qsizetype n = bytes.size() / 2;
        double sum = 0;
        for (qsizetype i = n / 4; i < n * 3 / 4; ++i) // the steady middle of the tone
            sum += double(samples[i]) * samples[i];
        return n > 0 ? 10.0 * std::log10(sum / double(n / 2) + 1e-12) : 0;
    };
    const double full = levelAt(0xFFFFFFFFu);
    const double half = levelAt(0x7FFF7FFFu);
    const double leftEnd = levelAt((1820u << 16) | 1820u);
    std::printf("output levels: full %.1f dB, half %.1f dB, left end %.1f dB\n", full, half, leftEnd);
    ASSERT_GT(full, 40.0); // a tone was heard
    EXPECT_NEAR(half - full, -6.0, 1.0);
    EXPECT_NEAR(leftEnd - full, -31.1, 1.5);
    EXPECT_NEAR(MpvPlayer::volumePercent(0xFFFFFFFFu), 100.0, 1e-9);
}

// Each playlist form is resolved from a local file, detected by content
// whatever its name; entries play in order.
TEST_F(MpvPlayers, LocalPlaylistsOfEachForm)
{
    QTemporaryDir dir;
    const QString clip = media(QStringLiteral("clip.mpg"));
    const QString titled = url(QStringLiteral("/media/titled.wmv"));
    struct Case {
        const char *name;
        QByteArray text;
        QString expectAddress;
    } cases[] = {
        {"standard.txt",
         "<ASX VERSION=\"3.0\">\n <ENTRY><TITLE>Rock & Roll</TITLE><REF HREF=\"" + titled.toUtf8()
             + "\"/></ENTRY>\n</ASX>\n",
         titled},
        {"playplay",
         "<ASX version=\"3\">\r\n<entry> \r\n<ref href = \"" + clip.toUtf8()
             + "\" />\r\n<title>시험</title>\r\n</entry> \r\n</asx>\r\n",
         clip},
        {"ref.asf", "[Reference]\r\nRef1=" + titled.toUtf8() + "\r\n", titled},
        {"list.ram", "# demo\n" + titled.toUtf8() + "\n--stop--\n", titled},
    };
    MpvMediaPlayer *p = makePlayer();
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        recorder.events.clear();
        p->Open(path);
        ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; })) << c.name;
        EXPECT_EQ(p->player()->currentAddress(), c.expectAddress) << c.name;
    }
}

// The clip title is the stream's own, or "" when it carries none (never
// the file name).
TEST_F(MpvPlayers, ClipTitle)
{
    MpvMediaPlayer *p = makePlayer();
    p->Open(url(QStringLiteral("/media/titled.wmv")));
    ASSERT_TRUE(waitFor([&] { return recorder.count(QStringLiteral("NewStream")) == 1; }));
    EXPECT_EQ(p->ClipTitle(), QStringLiteral("Mivona 시험 영상"));
    p->Open(url(QStringLiteral("/media/untitled.wmv")));
    ASSERT_TRUE(waitFor([&] { return recorder.count(QStringLiteral("NewStream")) == 2; }));
    EXPECT_EQ(p->ClipTitle(), QString());
}

// PlayCount 2 plays a 5 s clip twice; mute lasts across sources.
TEST_F(MpvPlayers, PlayCountAndMute)
{
    MpvMediaPlayer *p = makePlayer();
    p->setMute(true);
    p->setPlayCount(2);
    p->Open(media(QStringLiteral("untitled.wmv")));
    ASSERT_TRUE(waitFor([&] { return recorder.count(QStringLiteral("NewStream")) == 2; }, 40000));
    EXPECT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }));
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Stopped; }, 30000));
    EXPECT_EQ(recorder.count(QStringLiteral("NewStream")), 2);
    EXPECT_TRUE(p->player()->mpvMute());
    p->Open(media(QStringLiteral("clip.mpg")));
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }));
    EXPECT_TRUE(p->player()->mpvMute());
    p->setMute(false);
    EXPECT_TRUE(waitFor([&] { return !p->player()->mpvMute(); }));
}

// The program's output volume reaches every player, also one made later,
// and libmpv gets it when it is made, on the first open.
TEST_F(MpvPlayers, SoundDeviceVolume)
{
    MpvMediaPlayer *before = makePlayer();
    sound.setVolume(0x80008000u); // both channels about half
    sound.setVolume(0x0000FFFFu); // left full, right off
    MpvMediaPlayer *after = makePlayer();
    EXPECT_FALSE(before->player()->hasEngine());
    before->Open(media(QStringLiteral("clip.mpg")));
    after->Open(media(QStringLiteral("clip.mpg")));
    const double halfAmplitude = MpvPlayer::volumePercent(0x0000FFFFu);
    EXPECT_NEAR(halfAmplitude, 79.37, 0.01);
    EXPECT_TRUE(waitFor([&] { return std::abs(before->player()->mpvVolume() - halfAmplitude) < 0.1; }));
    EXPECT_TRUE(waitFor([&] { return std::abs(after->player()->mpvVolume() - halfAmplitude) < 0.1; }));
    sound.setVolume(0);
    EXPECT_TRUE(waitFor([&] { return std::abs(after->player()->mpvVolume()) < 0.01; }));
}

// Full screen is asked of the window (which places it); Esc and a
// double-click on the video ask to leave it, and playback goes on.
TEST_F(MpvPlayers, FullScreenIsAskedAndLeft)
{
    MpvMediaPlayer *p = makePlayer();
    QList<bool> asked;
    QObject::connect(p, &ControlBase::fullScreenRequested, p, [&](bool on) { asked.append(on); });
    p->Open(url(QStringLiteral("/media/clip.mpg")));
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }));
    p->setDisplaySize(MediaPlayerControl::FullScreen);
    EXPECT_EQ(asked, (QList<bool>{true}));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(p->widget(), &esc);
    EXPECT_EQ(asked, (QList<bool>{true, false}));
    // Not full screen: a double-click or Esc is the widget's own.
    QTest::mouseDClick(p->widget(), Qt::LeftButton);
    EXPECT_EQ(asked, (QList<bool>{true, false}));

    p->setDisplaySize(MediaPlayerControl::FullScreen);
    QTest::mouseDClick(p->widget(), Qt::LeftButton);
    EXPECT_EQ(asked, (QList<bool>{true, false, true, false}));
    EXPECT_EQ(p->PlayState(), MediaPlayerControl::Playing);
}

// The RealAudio face: source, play, play state 3 while playing, stop.
TEST_F(MpvPlayers, RealAudioFace)
{
    auto *ra = new MpvRealAudio(
        window.get(), MpvOptions{.vo = QStringLiteral("x11"), .ao = QStringLiteral("null"), .connectTimeoutSeconds = 2},
        &sound);
    QList<int> states;
    int buffering = 0;
    QObject::connect(ra, &RealAudioControl::OnPlayStateChange, ra, [&](int s) { states.append(s); });
    QObject::connect(ra, &RealAudioControl::OnBuffering, ra, [&](int, int) { ++buffering; });
    ra->setWidth(295);
    ra->setHeight(223);
    ra->setVisible(true);
    // Play with no clip is a call that fails and is skipped: no event.
    ra->DoPlay();
    QTest::qWait(300); // nothing follows
    EXPECT_EQ(buffering, 0);
    EXPECT_TRUE(states.isEmpty());
    EXPECT_EQ(ra->GetPlayState(), RealAudioControl::Stopped);
    ra->SetSource(url(QStringLiteral("/media/clip.mpg")));
    ra->DoPlay();
    ASSERT_TRUE(waitFor([&] { return ra->GetPlayState() == RealAudioControl::Playing; }));
    EXPECT_EQ(states.last(), RealAudioControl::Playing);
    EXPECT_EQ(buffering, 1);
    ra->SetMute(true);
    EXPECT_TRUE(ra->GetMute());
    ra->DoStop();
    EXPECT_EQ(ra->GetPlayState(), RealAudioControl::Stopped);
    EXPECT_EQ(states.last(), RealAudioControl::Stopped);
}

// mpv ends the player's instance by itself (its "quit") under a clip: the
// player stops rather than stand on "playing" for ever, and the next open
// plays in a new instance.
TEST_F(MpvPlayers, MpvEndingByItselfLeavesThePlayerUsable)
{
    test::WatchedMpv::forget();
    MpvOptions o = options();
    o.api = &test::WatchedMpv::api;
    MpvMediaPlayer *p = makePlayer(o);
    p->Open(media(QStringLiteral("clip.mpg")));
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }));
    ASSERT_EQ(test::WatchedMpv::made().size(), 1);
    ASSERT_TRUE(test::WatchedMpv::command(test::WatchedMpv::made().first(), "quit"));
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Stopped; }));
    EXPECT_FALSE(p->player()->hasEngine());

    p->Open(media(QStringLiteral("clip.mpg")));
    ASSERT_TRUE(waitFor([&] { return p->PlayState() == MediaPlayerControl::Playing; }));
    EXPECT_EQ(test::WatchedMpv::made().size(), 2);
}
