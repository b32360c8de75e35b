// The player's state machine over a stand-in of libmpv: rollover, the
// allow-list of what reaches mpv, local lists, late looks at a source, and
// the engine's life. Hosts are real sockets on 127.0.0.1.
#include "CapturedStandardError.h"
#include "FakeMpv.h"
#include "TestHttpServer.h"
#include "Printers.h"
#include "Wait.h"
#include "components/SchemeMemory.h"
#include "components/mpv/MpvPlayer.h"
#include "platform/Diagnostics.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <atomic>

#include <sys/stat.h>

using namespace mivona;
using namespace Qt::Literals::StringLiterals;
using mivona::test::FakeMpv;
using mivona::test::waitFor;

namespace {

class PlayerWithFakeMpv : public ::testing::Test {
protected:
    void TearDown() override
    {
        // libmpv's teardown runs in the background; the next test's fake
        // must not get this one's.
        window.reset();
        ASSERT_TRUE(MpvCore::waitForTeardowns());
    }

    MpvPlayer *makePlayer(int protocolTimeout = 1)
    {
        MpvOptions o;
        o.connectTimeoutSeconds = 1;
        o.networkTimeoutSeconds = 3;
        o.protocolTimeoutSeconds = protocolTimeout;
        o.schemes = schemes;
        o.api = &FakeMpv::api;
        auto *p = new MpvPlayer(window.get(), o, nullptr);
        QObject::connect(p, &MpvPlayer::failed, p, [this] { events.append(u"failed"_s); });
        QObject::connect(p, &MpvPlayer::streamStarted, p, [this] { events.append(u"started"_s); });
        QObject::connect(p, &MpvPlayer::bufferingChanged, p,
                         [this](bool on) { events.append(on ? u"buffering"_s : u"buffered"_s); });
        return p;
    }
    bool settled() const { return events.contains(u"failed"_s) || events.contains(u"started"_s); }

    FakeMpv mpv;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::shared_ptr<SchemeMemory> schemes = std::make_shared<SchemeMemory>();
    QStringList events;
};

FakeMpv::Outcome byScheme(const QString &address, FakeMpv::Outcome mmsh, FakeMpv::Outcome mmst, FakeMpv::Outcome http)
{
    if (address.startsWith(u"mmsh://"_s))
        return mmsh;
    if (address.startsWith(u"mmst://"_s))
        return mmst;
    return http;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Bytes that no playlist starts with.
const QByteArray media = QByteArray(8192, '\x47');

} // namespace

// An mms:// address on each kind of host: the attempts made, in order, and
// how it ends. A web server that is no MMS server (whatever it answers)
// never gets MMS over TCP; a host that says nothing gets every attempt,
// each but the last cut by the protocol time-out, and the source fails.
TEST_F(PlayerWithFakeMpv, RolloverByKindOfHost)
{
    struct Case {
        const char *name;
        int status; // of the host's plain HTTP answer; 0 = no HTTP server
        const char *contentType;
        FakeMpv::Outcome mmsh, mmst, http;
        QStringList schemesTried;
        bool plays;
    } cases[] = {
        {"plain web server",
         200,
         "video/mp2t",
         FakeMpv::Fails,
         FakeMpv::Plays,
         FakeMpv::Plays,
         {u"mmsh"_s, u"http"_s},
         true},
        {"web server refusing MMS",
         400,
         "text/html",
         FakeMpv::Fails,
         FakeMpv::Plays,
         FakeMpv::Plays,
         {u"mmsh"_s, u"http"_s},
         true},
        {"web server, nothing plays",
         404,
         "text/html",
         FakeMpv::Fails,
         FakeMpv::Plays,
         FakeMpv::Fails,
         {u"mmsh"_s, u"http"_s},
         false},
        {"MMS server over HTTP",
         200,
         "application/x-mms-framed",
         FakeMpv::Plays,
         FakeMpv::Plays,
         FakeMpv::Plays,
         {u"mmsh"_s},
         true},
        {"MMS over TCP only", 0, "", FakeMpv::Fails, FakeMpv::Plays, FakeMpv::Plays, {u"mmsh"_s, u"mmst"_s}, true},
        {"silent host",
         -1,
         "",
         FakeMpv::Hangs,
         FakeMpv::Hangs,
         FakeMpv::Hangs,
         {u"mmsh"_s, u"mmst"_s, u"http"_s},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<test::TestHttpServer> web;
        std::unique_ptr<test::ClosedPort> closed;
        std::unique_ptr<test::RawTcpServer> silent;
        QString host;
        if (c.status > 0) {
            web = std::make_unique<test::TestHttpServer>();
            web->reply("/tv", c.status, c.status == 200 ? media.toStdString() : std::string("no"), c.contentType);
            web->start();
            host = u"127.0.0.1:%1"_s.arg(web->port());
        } else if (c.status == 0) {
            closed = std::make_unique<test::ClosedPort>();
            host = u"127.0.0.1:%1"_s.arg(closed->port());
        } else {
            silent = std::make_unique<test::RawTcpServer>(test::RawTcpServer::neverAnswer(30));
            host = u"127.0.0.1:%1"_s.arg(silent->port());
        }
        mpv.loads.clear();
        events.clear();
        mpv.script = [&c](const QString &a) { return byScheme(a, c.mmsh, c.mmst, c.http); };
        MpvPlayer *p = makePlayer();
        p->open(u"mms://%1/tv"_s.arg(host));
        ASSERT_TRUE(waitFor([&] { return settled(); }, 15000));
        QTest::qWait(200); // nothing more follows
        QStringList tried;
        for (const QString &load : mpv.loads) {
            tried.append(load.section(u"://"_s, 0, 0));
            EXPECT_TRUE(load.endsWith(host + u"/tv"_s)) << load.toStdString();
        }
        EXPECT_EQ(tried, c.schemesTried);
        EXPECT_EQ(events.contains(u"started"_s), c.plays) << events.join(u' ').toStdString();
        EXPECT_EQ(events.count(u"failed"_s), c.plays ? 0 : 1);
        EXPECT_EQ(p->state() == MpvPlayer::State::Stopped, !c.plays);
        if (c.plays) {
            // The next zap to the host goes straight to what worked.
            mpv.loads.clear();
            events.clear();
            p->open(u"mms://%1/other"_s.arg(host));
            ASSERT_TRUE(waitFor([&] { return settled(); }));
            EXPECT_EQ(mpv.loads, QStringList{u"%1://%2/other"_s.arg(c.schemesTried.last(), host)});
        }
        delete p;
    }
}

// Every entry of a list from the network that names anything but a
// network address is refused without reaching mpv, and the next entry
// plays; in each of the list forms.
TEST_F(PlayerWithFakeMpv, RemoteListsNameOnlyNetworkAddresses)
{
    test::TestHttpServer server;
    const QString good = server.url("/good.ts");
    const QStringList hostile = {
        u"av://lavfi:sine=f=440:d=1,astats=metadata=1:reset=1,ametadata=mode=print:key=lavfi.astats.Overall.Peak_level:file=/tmp/mivona-overwritten"_s,
        u"lavfi://sine"_s,
        u"fd://3"_s,
        u"memory://abc"_s,
        u"edl://clip.mpg,0,1"_s,
        u"file:///etc/passwd"_s,
        u"file:///proc/self/fd/3"_s,
        u"C:\\media\\x.mpg"_s,
    };
    QByteArray asx = "<ASX version=\"3.0\">\r\n";
    QByteArray ref = "[Reference]\r\n";
    QByteArray ram;
    int n = 1;
    for (const QString &h : hostile + QStringList{good}) {
        asx += "<Entry><Ref href=\"" + h.toUtf8() + "\"/></Entry>\r\n";
        ref += "Ref" + QByteArray::number(n++) + "=" + h.toUtf8() + "\r\n";
        ram += h.toUtf8() + "\n";
    }
    asx += "</ASX>\r\n";
    ram.prepend("rtsp://127.0.0.1:1/first.rm\n");
    server.reply("/list.asx", 200, asx.toStdString(), "video/x-ms-asf");
    server.reply("/list.asf", 200, ref.toStdString(), "video/x-ms-asf");
    server.reply("/list.ram", 200, ram.toStdString(), "audio/x-pn-realaudio");
    server.reply("/good.ts", 200, media.toStdString(), "video/mp2t");
    server.start();
    // mpv cannot read the lists (it waits on them); the look at their content does.
    mpv.script = [](const QString &a) {
        if (a.startsWith(u"rtsp"_s))
            return FakeMpv::Fails;
        return a.contains(u"/list."_s) ? FakeMpv::Hangs : FakeMpv::Plays;
    };
    for (const char *list : {"/list.asx", "/list.asf", "/list.ram"}) {
        SCOPED_TRACE(list);
        mpv.loads.clear();
        events.clear();
        MpvPlayer *p = makePlayer();
        p->open(server.url(list));
        ASSERT_TRUE(waitFor([&] { return mpv.loads.contains(good); }));
        for (const QString &load : mpv.loads)
            EXPECT_TRUE(load.startsWith(u"http://"_s) || load.startsWith(u"rtsp://"_s)) << load.toStdString();
        delete p;
    }
    EXPECT_FALSE(QFile::exists(u"/tmp/mivona-overwritten"_s));
}

// Catches a player's failure that passes unseen: with the diagnostics on,
// each address of a rollover is told as it is tried and as it fails, then
// the end of the source, and an address refused before mpv; the ID in the
// query is masked in all of them.
TEST_F(PlayerWithFakeMpv, DiagnosticsTellEachAttempt)
{
    test::ClosedPort closed;
    const QString host = u"127.0.0.1:%1"_s.arg(closed.port());
    mpv.script = [](const QString &) { return FakeMpv::Fails; };
    test::CapturedStandardError captured;
    diagnostics::setEnabled(true);
    MpvPlayer *p = makePlayer();
    p->open(u"mms://%1/tv?id=demo"_s.arg(host));
    ASSERT_TRUE(waitFor([&] { return settled(); }, 20000));
    events.clear();
    p->open(u"lavfi://sine"_s);
    ASSERT_TRUE(waitFor([&] { return settled(); }));
    diagnostics::setEnabled(false);

    const QString text = captured.text();
    const QString source = u"mms://%1/tv?id=***"_s.arg(host);
    int n = 0;
    for (const char *scheme : {"mmsh", "mmst", "http"}) {
        const QString address = u"%1://%2/tv?id=***"_s.arg(QLatin1String(scheme), host);
        EXPECT_TRUE(text.contains(u"mivona: play %1 rolls over: trying %2 (%3 of 3)\n"_s.arg(source, address).arg(++n)))
            << scheme << "\n"
            << text.toStdString();
        EXPECT_TRUE(text.contains(u"mivona: play %1 failed to open\n"_s.arg(address))) << scheme;
    }
    const QString end = u"mivona: play: nothing of the source could be played\n"_s;
    EXPECT_TRUE(
        text.contains(u"(3 of 3)\n"_s + u"mivona: play http://%1/tv?id=*** failed to open\n"_s.arg(host) + end));
    EXPECT_TRUE(text.endsWith(
        u"mivona: play lavfi://sine refused: not a media address, or a local file named by a list from the network\n"_s
        + end))
        << text.toStdString();
    EXPECT_FALSE(text.contains(u"id=demo"_s));
}

// A local list may name local files, but only regular files are read: a
// FIFO or a device is refused at once (reading it would wait for ever),
// and the next entry plays.
TEST_F(PlayerWithFakeMpv, LocalListsReadOnlyRegularFiles)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"pipe.mpg"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString clip = dir.filePath(u"clip.mpg"_s);
    writeFile(clip, media);
    const QString list = dir.filePath(u"list.ram"_s);
    writeFile(list, (fifo + u"\n/dev/zero\n/proc/self/fd/0\n"_s + dir.path() + u"\n"_s + clip + u"\n"_s).toUtf8());
    MpvPlayer *p = makePlayer();
    p->open(list);
    ASSERT_TRUE(waitFor([&] { return settled(); }, 10000));
    EXPECT_EQ(mpv.loads, QStringList{clip});
    EXPECT_TRUE(events.contains(u"started"_s));
}

// A list of thousands of entries that all fail at once ends as one
// failure, without exhausting anything; one that works at its end plays.
TEST_F(PlayerWithFakeMpv, LongListOfMissingFiles)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath(u"clip.mpg"_s);
    writeFile(clip, media);
    QByteArray lines;
    for (int i = 0; i < 30000; ++i)
        lines += "/no/such/folder/" + QByteArray::number(i) + ".rm\r\n";
    writeFile(dir.filePath(u"missing.ram"_s), lines);
    writeFile(dir.filePath(u"last.ram"_s), lines + clip.toUtf8() + "\r\n");

    MpvPlayer *p = makePlayer();
    p->setPlayCount(100);
    p->open(dir.filePath(u"missing.ram"_s));
    ASSERT_TRUE(waitFor([&] { return settled(); }, 60000));
    EXPECT_EQ(events.count(u"failed"_s), 1);
    EXPECT_TRUE(mpv.loads.isEmpty());

    events.clear();
    p->open(dir.filePath(u"last.ram"_s));
    ASSERT_TRUE(waitFor([&] { return settled(); }, 60000));
    EXPECT_EQ(mpv.loads, QStringList{clip});
}

// Only a network source raises the buffering banner; a local file plays
// without it.
TEST_F(PlayerWithFakeMpv, BufferingOnlyForNetworkSources)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath(u"clip.mpg"_s);
    writeFile(clip, media);
    test::TestHttpServer server;
    server.reply("/clip.ts", 200, media.toStdString(), "video/mp2t");
    server.start();
    MpvPlayer *p = makePlayer();
    p->open(clip);
    ASSERT_TRUE(waitFor([&] { return p->state() == MpvPlayer::State::Playing; }));
    EXPECT_EQ(events, QStringList{u"started"_s});
    events.clear();
    p->open(server.url("/clip.ts"));
    ASSERT_TRUE(waitFor([&] { return p->state() == MpvPlayer::State::Playing; }));
    EXPECT_EQ(events, (QStringList{u"buffering"_s, u"started"_s, u"buffered"_s}));
}

// A look at a source that comes back after another source was opened is
// dropped: the entries of the first source's list are never played.
TEST_F(PlayerWithFakeMpv, LateLookAtAnEarlierSourceIsDropped)
{
    test::TestHttpServer server;
    std::atomic<bool> answered{false};
    // The list's entry is on the host the look went to.
    server.route("/slow.asx", [&server, &answered](const httplib::Request &req, httplib::Response &res) {
        server.hold();
        res.set_content("<ASX version=\"3.0\"><Entry><Ref href=\"http://" + req.get_header_value("Host")
                            + "/late.ts\"/></Entry></ASX>",
                        "video/x-ms-asf");
        answered = true;
    });
    server.reply("/next.ts", 200, media.toStdString(), "video/mp2t");
    server.start();
    mpv.script = [](const QString &a) { return a.endsWith(u".asx"_s) ? FakeMpv::Hangs : FakeMpv::Plays; };
    MpvPlayer *p = makePlayer();
    p->open(server.url("/slow.asx"));
    // The look at the first source waits at the server while the second
    // source is opened and plays; only then does the list come.
    ASSERT_TRUE(waitFor([&] { return server.held() == 1; }));
    p->open(server.url("/next.ts"));
    ASSERT_TRUE(waitFor([&] { return p->state() == MpvPlayer::State::Playing; }));
    server.release();
    ASSERT_TRUE(waitFor([&] { return answered.load(); }));
    QTest::qWait(500); // nothing more follows
    EXPECT_EQ(mpv.loads, (QStringList{server.url("/slow.asx"), server.url("/next.ts")}));
    EXPECT_EQ(p->currentAddress(), server.url("/next.ts"));
    EXPECT_EQ(p->state(), MpvPlayer::State::Playing);
}

// libmpv is made on the first open, not with the player (whose window is
// touched early and often), and torn down away from the UI thread.
TEST_F(PlayerWithFakeMpv, EngineIsMadeOnFirstOpenAndEndsOffTheUiThread)
{
    MpvPlayer *p = makePlayer();
    p->setMute(true);
    EXPECT_EQ(mpv.created, 0);
    EXPECT_EQ(p->state(), MpvPlayer::State::Stopped);
    EXPECT_FALSE(p->position().has_value());
    p->play();
    p->stop();
    EXPECT_EQ(mpv.created, 0);
    p->open(u"http://127.0.0.1:9/x.ts"_s);
    EXPECT_EQ(mpv.created, 1);
    // What was set before is given to libmpv when it is made.
    EXPECT_EQ(mpv.options.value(u"mute"_s), u"yes"_s);
    EXPECT_EQ(mpv.options.value(u"vo"_s), u"gpu,xv,x11"_s);
    // The sound server shows the program's name for its streams.
    EXPECT_EQ(mpv.options.value(u"audio-client-name"_s), u"Mivona"_s);
    EXPECT_EQ(mpv.options.value(u"title"_s), u"Mivona"_s);
    window.reset();
    ASSERT_TRUE(MpvCore::waitForTeardowns());
    EXPECT_EQ(mpv.destroyed.load(), 1);
    EXPECT_TRUE(mpv.destroyedOffUiThread.load());
}

// A new stream is announced with its title already known: whoever hears of
// it reads the title at once, also when the title comes after the event
// that says the file is open.
TEST_F(PlayerWithFakeMpv, NewStreamCarriesItsTitle)
{
    test::TestHttpServer server;
    server.reply("/titled.ts", 200, media.toStdString(), "video/mp2t");
    server.reply("/untitled.ts", 200, media.toStdString(), "video/mp2t");
    server.start();
    mpv.titles.insert(server.url("/titled.ts"), u"시험 방송"_s);
    MpvPlayer *p = makePlayer();
    QStringList heard;
    QObject::connect(p, &MpvPlayer::streamStarted, p, [&] { heard.append(p->title()); });
    p->open(server.url("/titled.ts"));
    ASSERT_TRUE(waitFor([&] { return p->state() == MpvPlayer::State::Playing; }));
    p->open(server.url("/untitled.ts"));
    ASSERT_TRUE(waitFor([&] { return heard.size() == 2 && p->state() == MpvPlayer::State::Playing; }));
    EXPECT_EQ(heard, (QStringList{u"시험 방송"_s, QString()}));
}

// Going from a stream that plays to another opens the new one in an
// instance of its own, as set (mute), with the events of any open; the old
// one goes off the UI thread once the new one shows, and the next zap
// takes the instance kept at hand. A file that ends by itself leaves its
// instance to the next entry.
TEST_F(PlayerWithFakeMpv, ZapOpensTheNewStreamInAnInstanceOfItsOwn)
{
    test::TestHttpServer server;
    for (const char *path : {"/a.ts", "/b.ts", "/c.ts"})
        server.reply(path, 200, media.toStdString(), "video/mp2t");
    server.start();
    MpvPlayer *p = makePlayer();
    auto playing = [&] { return p->state() == MpvPlayer::State::Playing; };
    p->open(server.url("/a.ts"));
    ASSERT_TRUE(waitFor(playing));
    EXPECT_EQ(mpv.created, 1);

    events.clear();
    p->open(server.url("/b.ts"));
    EXPECT_EQ(mpv.created, 2);
    ASSERT_TRUE(waitFor(playing));
    EXPECT_EQ(events, (QStringList{u"buffering"_s, u"started"_s, u"buffered"_s}));
    // The old one was silenced on its way out; the new one is not.
    EXPECT_FALSE(p->mpvMute());
    ASSERT_TRUE(waitFor([&] { return mpv.destroyed == 1; }));
    EXPECT_TRUE(mpv.destroyedOffUiThread.load());
    // One made at hand, idle, for the next zap.
    ASSERT_TRUE(waitFor([&] { return mpv.created == 3; }));

    p->setMute(true);
    events.clear();
    p->open(server.url("/c.ts"));
    ASSERT_TRUE(waitFor(playing));
    EXPECT_EQ(mpv.loads.last(), server.url("/c.ts"));
    EXPECT_EQ(mpv.created, 3);
    EXPECT_TRUE(p->mpvMute());
    EXPECT_EQ(events, (QStringList{u"buffering"_s, u"started"_s, u"buffered"_s}));

    // Entries that end by themselves play one after another in one instance.
    QTemporaryDir dir;
    const QString one = dir.filePath(u"one.mpg"_s), two = dir.filePath(u"two.mpg"_s);
    writeFile(one, media);
    writeFile(two, media);
    writeFile(dir.filePath(u"list.ram"_s), (one + u"\n"_s + two + u"\n"_s).toUtf8());
    mpv.script = [](const QString &) { return FakeMpv::Ends; };
    window = std::make_unique<QWidget>();
    MpvPlayer *list = makePlayer();
    const int made = mpv.created;
    list->open(dir.filePath(u"list.ram"_s));
    ASSERT_TRUE(waitFor([&] { return list->state() == MpvPlayer::State::Stopped && mpv.loads.last() == two; }));
    EXPECT_EQ(mpv.loads.mid(mpv.loads.size() - 2), (QStringList{one, two}));
    EXPECT_EQ(mpv.created, made + 1);
}

// An address that held a playlist when last looked at is not given to mpv
// (which cannot play it) while it is looked at again: its entry is the
// first thing mpv gets. Should it hold media the next time, mpv gets it.
TEST_F(PlayerWithFakeMpv, AddressKnownAsPlaylistIsLookedAtBeforeMpvGetsIt)
{
    test::TestHttpServer server;
    const QString entry = server.url("/entry.ts");
    auto asList = std::make_shared<std::atomic<bool>>(true);
    server.route("/channel.asx", [entry, asList](const httplib::Request &, httplib::Response &res) {
        if (*asList)
            res.set_content("<ASX version=\"3.0\"><Entry><Ref href=\"" + entry.toStdString() + "\"/></Entry></ASX>",
                            "video/x-ms-asf");
        else
            res.set_content(media.toStdString(), "video/mp2t");
    });
    server.reply("/entry.ts", 200, media.toStdString(), "video/mp2t");
    server.reply("/other.ts", 200, media.toStdString(), "video/mp2t");
    server.start();
    const QString channel = server.url("/channel.asx");
    mpv.script = [](const QString &) { return FakeMpv::Plays; };
    MpvPlayer *p = makePlayer();
    auto plays = [&](const QString &address) {
        return waitFor([&] { return p->state() == MpvPlayer::State::Playing && p->currentAddress() == address; });
    };

    p->open(channel);
    ASSERT_TRUE(plays(entry));
    EXPECT_EQ(mpv.loads, (QStringList{channel, entry}));
    for (int again = 0; again < 2; ++again) {
        p->open(server.url("/other.ts"));
        ASSERT_TRUE(plays(server.url("/other.ts")));
        mpv.loads.clear();
        events.clear();
        p->open(channel);
        ASSERT_TRUE(plays(entry));
        EXPECT_EQ(mpv.loads, QStringList{entry});
        EXPECT_EQ(events, (QStringList{u"buffering"_s, u"started"_s, u"buffered"_s}));
    }

    *asList = false;
    p->open(server.url("/other.ts"));
    ASSERT_TRUE(plays(server.url("/other.ts")));
    mpv.loads.clear();
    p->open(channel);
    ASSERT_TRUE(plays(channel));
    EXPECT_EQ(mpv.loads, QStringList{channel});
}

// What a source may name follows where it came from. The member's own may
// name local files, and so may the entries of a local list of theirs;
// whatever the service sent names network addresses only, in every form a
// local file can take, also as the entries of the program's own list file
// of a service list, which plays only as a list.
TEST_F(PlayerWithFakeMpv, WhereASourceCameFromDecidesWhatItMayName)
{
    QTemporaryDir dir;
    const QString clip = dir.filePath(u"clip.mpg"_s);
    writeFile(clip, media);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path())); // a relative path names a file here
    struct Back {
        QString to;
        ~Back() { QDir::setCurrent(to); }
    } back{before};
    test::TestHttpServer web;
    web.reply("/clip.mpg", 200, media.toStdString(), "video/mpeg");
    web.start();
    const QString network = web.url("/clip.mpg");
    const QString list = dir.filePath(u"playplay"_s);
    const auto listOf = [&](const QString &entry) {
        writeFile(
            list,
            (u"<ASX version = \"3.0\">\r\n<entry>\r\n<ref href = \""_s + entry + u"\" />\r\n</entry>\r\n</asx>\r\n"_s)
                .toUtf8());
        return list;
    };
    const QStringList localForms = {clip, u"file://"_s + clip, u"clip.mpg"_s, u"./clip.mpg"_s,
                                    u"../"_s + QFileInfo(dir.path()).fileName() + u"/clip.mpg"_s};
    struct Case {
        SourceOrigin origin;
        bool asListEntry;
        bool localPlays;
    } cases[] = {
        {SourceOrigin::Member, false, true},      {SourceOrigin::Member, true, true},
        {SourceOrigin::Service, false, false},    {SourceOrigin::Service, true, false},
        {SourceOrigin::ServiceList, true, false},
    };
    MpvPlayer *p = makePlayer();
    for (const Case &c : cases) {
        for (const QString &local : localForms) {
            SCOPED_TRACE(u"origin %1, %2, %3"_s.arg(int(c.origin))
                             .arg(c.asListEntry ? u"in a list"_s : u"alone"_s, local)
                             .toStdString());
            events.clear();
            mpv.loads.clear();
            p->open(c.asListEntry ? listOf(local) : local, c.origin);
            ASSERT_TRUE(waitFor([&] { return settled(); }, 10000));
            // Loaded as the file itself (mpv is given its absolute path).
            EXPECT_EQ(!mpv.loads.isEmpty() && QFileInfo(mpv.loads.first()) == QFileInfo(clip), c.localPlays)
                << mpv.loads.join(u' ').toStdString();
        }
    }
    // A network address plays whatever its origin; the program's list file
    // of a service list plays as a list, never as a clip of its own.
    for (const SourceOrigin origin : {SourceOrigin::Member, SourceOrigin::Service, SourceOrigin::ServiceList}) {
        events.clear();
        mpv.loads.clear();
        p->open(origin == SourceOrigin::ServiceList ? listOf(network) : network, origin);
        ASSERT_TRUE(waitFor([&] { return settled(); }, 10000));
        EXPECT_EQ(mpv.loads, QStringList{network}) << int(origin);
    }
    events.clear();
    mpv.loads.clear();
    p->open(clip, SourceOrigin::ServiceList);
    ASSERT_TRUE(waitFor([&] { return settled(); }, 10000));
    EXPECT_TRUE(mpv.loads.isEmpty());
}
