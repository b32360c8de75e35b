// The local service itself: pages in the code page, playlists that point back
// at the host asked, endless channel streams, refusal of the Windows Media
// protocols and of paths outside the content, ranges, the request log, the
// login against the member list and the visit log; and the plain-HTTP mode,
// which streams to the Windows Media protocols' requests or leaves them
// unanswered, as an ordinary web server does.
#include "LocalService.h"
#include "Printers.h"
#include "Wait.h"
#include "protocol/ServicePaths.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace mivona {
namespace {

// One HTTP/1.1 exchange over a bare socket: the request goes out byte for
// byte as written (no client tidies the path first), and the body can be read
// piece by piece, chunked or not, while the connection stays open. Every read
// gives up after ten seconds, so a server that hangs fails the test instead
// of stalling it.
class RawConnection {
public:
    explicit RawConnection(quint16 port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        timeval timeout{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool send(const QByteArray &bytes)
    {
        return connected_
            && ::send(fd_, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    // Reads the status line and the headers (of the next reply, on a
    // connection kept open).
    bool readHead()
    {
        headers_.clear();
        bodyDone_ = false;
        qsizetype end;
        while ((end = buffer_.indexOf("\r\n\r\n")) < 0)
            if (!fill())
                return false;
        const QList<QByteArray> lines = buffer_.left(end).split('\n');
        buffer_.remove(0, end + 4);
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        status_ = statusLine.value(1).toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                headers_.append({lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
        }
        chunked_ = header("transfer-encoding").toLower() == "chunked";
        bool ok = false;
        const qint64 length = header("content-length").toLongLong(&ok);
        left_ = chunked_ ? 0 : ok ? length : -1;
        return true;
    }

    int status() const { return status_; }
    bool hasHeader(const QByteArray &name) const
    {
        return std::any_of(headers_.begin(), headers_.end(), [&](const auto &h) { return h.first == name; });
    }
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers_)
            if (key == name)
                return value;
        return {};
    }

    // Up to `n` bytes of the body; fewer only where the body ends.
    QByteArray readBody(qsizetype n)
    {
        QByteArray out;
        while (out.size() < n && !bodyDone_) {
            if (chunked_ && left_ == 0) {
                qsizetype eol;
                while ((eol = buffer_.indexOf("\r\n")) < 0)
                    if (!fill())
                        return out;
                bool ok = false;
                left_ = buffer_.left(eol).split(';').value(0).trimmed().toLongLong(&ok, 16);
                buffer_.remove(0, eol + 2);
                if (!ok || left_ == 0) {
                    bodyDone_ = true;
                    break;
                }
            }
            if (buffer_.isEmpty() && !fill()) {
                bodyDone_ = !chunked_ && left_ < 0; // a body that ends with the connection
                break;
            }
            qsizetype take = std::min(n - out.size(), buffer_.size());
            if (left_ >= 0)
                take = std::min<qsizetype>(take, left_);
            out.append(buffer_.left(take));
            buffer_.remove(0, take);
            if (left_ >= 0)
                left_ -= take;
            if (left_ == 0 && chunked_) {
                while (buffer_.size() < 2)
                    if (!fill())
                        return out;
                buffer_.remove(0, 2);
            } else if (left_ == 0) {
                bodyDone_ = true;
            }
        }
        return out;
    }

    // True when the server closes the connection without sending anything.
    bool closedWithoutReply()
    {
        char c;
        return ::recv(fd_, &c, 1, 0) == 0;
    }

    // This end's port: the peer's port at the server's end.
    quint16 localPort() const
    {
        sockaddr_in addr{};
        socklen_t length = sizeof addr;
        return ::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &length) == 0 ? ntohs(addr.sin_port) : 0;
    }

    // True when the server has so far neither sent a byte nor closed the
    // connection.
    bool nothingReceived()
    {
        pollfd p{fd_, POLLIN, 0};
        return connected_ && buffer_.isEmpty() && ::poll(&p, 1, 0) == 0;
    }

private:
    bool fill()
    {
        char chunk[16384];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got <= 0)
            return false;
        buffer_.append(chunk, got);
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
    QByteArray buffer_;
    int status_ = 0;
    QList<QPair<QByteArray, QByteArray>> headers_;
    bool chunked_ = false;
    qint64 left_ = -1; // of the body or of the current chunk; -1 until the connection ends
    bool bodyDone_ = false;
};

// What the kernel holds unread at the server's end of the IPv4 TCP sockets
// on `port` (from /proc/net/tcp), by the peer's port: for the listening
// socket (peer port 0) the connections not yet accepted, for an open one
// the bytes the server has not yet read.
std::map<quint16, qint64> unreadAtServer(quint16 port)
{
    constexpr int Established = 0x01, Listening = 0x0A;
    std::map<quint16, qint64> unread;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return unread;
    table.readLine(); // the column names
    while (!table.atEnd()) {
        // "sl local rem st tx_queue:rx_queue ...", addresses as "HEXIP:HEXPORT".
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 5 || fields[1].split(':').value(1).toUShort(nullptr, 16) != port)
            continue;
        const int state = fields[3].toInt(nullptr, 16);
        if (state == Established || state == Listening)
            unread[fields[2].split(':').value(1).toUShort(nullptr, 16)] =
                fields[4].split(':').value(1).toLongLong(nullptr, 16);
    }
    return unread;
}

QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &host,
                   const QByteArray &extraHeaders = {})
{
    return method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extraHeaders + "Connection: close\r\n\r\n";
}

struct Reply {
    int status = 0;
    QByteArray contentType;
    QByteArray contentRange;
    QByteArray body;
};

// True when `bytes` are whole transport packets, each starting with the sync byte.
bool isTransportStream(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() % 188 != 0)
        return false;
    for (qsizetype i = 0; i < bytes.size(); i += 188)
        if (static_cast<unsigned char>(bytes[i]) != 0x47)
            return false;
    return true;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A whole GET of `target` from the service on `port`.
std::pair<int, QByteArray> fetch(quint16 port, const QByteArray &target)
{
    RawConnection c(port);
    if (!c.send(request("GET", target, "127.0.0.1:" + QByteArray::number(port))) || !c.readHead())
        return {0, {}};
    return {c.status(), c.readBody(1 << 20)};
}

// Every built-in channel path.
const char *const channelPaths[] = {
    "/imbclivetv", "/park", "/tv",         "/live/h1tv", "/live/h2tv", "/ebssat1_300k", "/psbraktv", "/tbctv",
    "/sbs_soccer", "/golf", "/sbs_sports", "/catv",      "/kmtv",      "/mbnlive",      "/mbnslive", "/YTNLIVE1"};

// The two marks of MMS over HTTP: the player's agent and its client id.
const QByteArray mmsOverHttpHeaders[] = {
    "User-Agent: NSPlayer/4.1.0.3856\r\n",
    "Pragma: no-cache,rate=1.000000,stream-time=0\r\n"
    "Pragma: xClientGUID={c77e7400-738a-11d2-a7af-00a0c911b7b3}\r\n",
};

// The start of MMS over TCP: binary, without a line end.
const QByteArray mmsOverTcpGreeting = QByteArray::fromHex("01000000cefa0bb0") + QByteArray(32, '\x20');

// "시청자" in CP949 and in UTF-8, percent-encoded.
const QByteArray koreanIdCp949 = "%BD%C3%C3%BB%C0%DA";
const QByteArray koreanIdUtf8 = "%EC%8B%9C%EC%B2%AD%EC%9E%90";

class Service : public test::WithLocalService {
protected:
    static QByteArray hostPort() { return service->hostPort().toLatin1(); }

    static Reply get(const QByteArray &target, const QByteArray &extraHeaders = {}, const QByteArray &host = hostPort())
    {
        RawConnection c(service->port());
        Reply r;
        if (!c.send(request("GET", target, host, extraHeaders)) || !c.readHead())
            return r;
        r.status = c.status();
        r.contentType = c.header("content-type");
        r.contentRange = c.header("content-range");
        r.body = c.readBody(8 << 20); // more than any page or medium, less than a stream
        return r;
    }
};

// Pages are stored in UTF-8 but must reach the client in CP949, with a
// Content-Type that names no charset (so the client falls back to its code
// page) and a meta declaration for the browser.
TEST_F(Service, PagesComeInTheCodePageWithoutCharsetParameter)
{
    const struct {
        const char *path;
        const char *file;
    } pages[] = {
        {"/", "index.html"},
        {service_paths::Banner, "mivona/banner/banner.asp"},
        {service_paths::PanelBanner, "mivona/banner/banner2.asp"},
        {service_paths::TermsOfUse, "mivona/whoiwon/yak.htm"},
    };
    for (const auto &page : pages) {
        SCOPED_TRACE(page.path);
        const QByteArray stored = readFile(QStringLiteral(MIVONA_CONTENT_DIR "/") + QString::fromLatin1(page.file));
        ASSERT_FALSE(stored.isEmpty());
        const Reply r = get(page.path);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.contentType, QByteArray("text/html"));
        EXPECT_NE(r.body, stored); // Korean text, so the bytes differ
        EXPECT_EQ(r.body, text::encode(QString::fromUtf8(stored), "CP949"));
        EXPECT_TRUE(r.body.contains("<meta charset=\"euc-kr\">"));
    }
    // "방송을 불러오는 중입니다" as CP949 bytes, written out so the expectation
    // does not rest on the converter.
    EXPECT_TRUE(get(service_paths::Banner)
                    .body.contains(QByteArray::fromHex("b9e6bcdbc0bb20bad2b7afbfc0b4c220c1dfc0d4b4cfb4d9")));
}

// The playlists must point at the host and port the client used (the
// service runs on any port), and what they point at must stream.
TEST_F(Service, PlaylistPointsAtTheHostAskedAndItsStreamPlays)
{
    const struct {
        const char *path;
        const char *stream;
    } playlists[] = {{"/onair/H_1TV.asx", "/live/h1tv"}, {"/onair/H_2TV.asx", "/live/h2tv"}};
    for (const auto &playlist : playlists) {
        for (const QByteArray &host : {hostPort(), QByteArray("tv.mivona.test:8417")}) {
            SCOPED_TRACE((QByteArray(playlist.path) + " via " + host).constData());
            const Reply r = get(playlist.path, {}, host);
            EXPECT_EQ(r.status, 200);
            EXPECT_EQ(r.contentType, QByteArray("video/x-ms-asf"));
            EXPECT_TRUE(r.body.startsWith("<ASX version=")) << r.body.constData();
            EXPECT_TRUE(r.body.contains("<Ref href=\"http://" + host + playlist.stream + "\"/>")) << r.body.constData();
        }
        RawConnection stream(service->port());
        ASSERT_TRUE(stream.send(request("GET", playlist.stream, hostPort())));
        ASSERT_TRUE(stream.readHead());
        EXPECT_EQ(stream.status(), 200);
        EXPECT_TRUE(isTransportStream(stream.readBody(188 * 16)));
    }
}

// A Host header that is not a plain host cannot put markup into the playlist.
TEST_F(Service, PlaylistIgnoresAHostThatIsNotPlain)
{
    const Reply r = get("/onair/H_1TV.asx", {}, "evil\"/><Ref href=\"http://elsewhere");
    EXPECT_EQ(r.status, 200);
    EXPECT_FALSE(r.body.contains("elsewhere"));
    EXPECT_TRUE(r.body.contains("<Ref href=\"http://" + hostPort() + "/live/h1tv\"/>")) << r.body.constData();
}

// Every built-in channel path answers with a transport stream.
TEST_F(Service, EveryChannelPathIsALiveStream)
{
    for (const char *path : channelPaths) {
        SCOPED_TRACE(path);
        RawConnection c(service->port());
        ASSERT_TRUE(c.send(request("GET", path, hostPort())));
        ASSERT_TRUE(c.readHead());
        EXPECT_EQ(c.status(), 200);
        EXPECT_EQ(c.header("content-type"), QByteArray("video/mp2t"));
        EXPECT_TRUE(isTransportStream(c.readBody(188 * 16)));
    }
}

// A stream does not end and does not block the server: while it plays,
// other requests are answered, and the stream goes on delivering packets.
TEST_F(Service, StreamFlowsOnWhileOtherRequestsAreServed)
{
    RawConnection stream(service->port());
    ASSERT_TRUE(stream.send(request("GET", "/tv", hostPort())));
    ASSERT_TRUE(stream.readHead());
    ASSERT_EQ(stream.status(), 200);
    EXPECT_FALSE(stream.hasHeader("content-length"));
    EXPECT_TRUE(isTransportStream(stream.readBody(188 * 400)));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(get(service_paths::Banner).status, 200);
        // Past the first burst the stream comes at playing speed; it must
        // keep coming, packet-aligned.
        EXPECT_TRUE(isTransportStream(stream.readBody(188 * 100)));
    }
}

// A player that tries MMS over HTTP or MMS over TCP first must be turned
// away at once, so that it moves on to plain HTTP; neither may get the stream.
TEST_F(Service, WindowsMediaProtocolsAreRefused)
{
    for (const QByteArray &headers : mmsOverHttpHeaders) {
        SCOPED_TRACE(headers.constData());
        RawConnection c(service->port()); // the head only: a stream would never end
        ASSERT_TRUE(c.send(request("GET", "/tv", hostPort(), headers)));
        ASSERT_TRUE(c.readHead());
        EXPECT_EQ(c.status(), 400);
        EXPECT_NE(c.header("content-type"), QByteArray("video/mp2t"));
    }

    // The binary greeting of MMS over TCP carries no line end; the server
    // closes without an HTTP answer (a hang would run into the read limit).
    RawConnection mmst(service->port());
    ASSERT_TRUE(mmst.send(mmsOverTcpGreeting));
    EXPECT_TRUE(mmst.closedWithoutReply());
}

// The plain mode: the service as the ordinary web servers and CDNs that
// host channels today, which know nothing of the Windows Media protocols.
class PlainHttpService : public test::WithPlainHttpService {
protected:
    static QByteArray hostPort() { return service->hostPort().toLatin1(); }
};

// MMS over HTTP is a GET like any other, and every channel streams to it.
TEST_F(PlainHttpService, MmsOverHttpRequestsGetTheStream)
{
    for (const char *path : channelPaths) {
        for (const QByteArray &headers : mmsOverHttpHeaders) {
            SCOPED_TRACE((path + QByteArray(" with ") + headers).constData());
            RawConnection c(service->port());
            ASSERT_TRUE(c.send(request("GET", path, hostPort(), headers)));
            ASSERT_TRUE(c.readHead());
            EXPECT_EQ(c.status(), 200);
            EXPECT_EQ(c.header("content-type"), QByteArray("video/mp2t"));
            EXPECT_TRUE(isTransportStream(c.readBody(188 * 16)));
        }
    }
}

// A connection that brings no whole request head is neither answered nor
// closed, whatever it sent: a player that tries MMS over TCP gets nothing
// until its own time limit.
TEST_F(PlainHttpService, ConnectionsWithoutARequestHeadGetNoAnswer)
{
    const struct {
        const char *what;
        QByteArray bytes;
    } openings[] = {
        {"nothing", {}},
        {"the MMS over TCP greeting", mmsOverTcpGreeting},
        // Length, seal and chunk count, the last a line feed.
        {"a greeting with a line end", QByteArray::fromHex("01000000cefa0bb0480000004d4d53200a000000")},
        {"an unfinished head", "GET /tv HTTP/1.1\r\nHost: " + hostPort() + "\r\n"},
    };
    std::vector<std::unique_ptr<RawConnection>> connections;
    for (const auto &opening : openings) {
        connections.push_back(std::make_unique<RawConnection>(service->port()));
        if (!opening.bytes.isEmpty()) {
            ASSERT_TRUE(connections.back()->send(opening.bytes)) << opening.what;
        }
    }
    // Well past the default mode's limits (half a second for a request,
    // one for the first byte).
    QThread::sleep(3);
    for (std::size_t i = 0; i < connections.size(); ++i)
        EXPECT_TRUE(connections[i]->nothingReceived()) << openings[i].what;
    // Meanwhile the service answers others.
    EXPECT_EQ(fetch(service->port(), service_paths::VisitLog), std::make_pair(200, QByteArray("ok")));
}

// Everything but the channels is answered as in the default mode, also
// one request after another on a connection kept open.
TEST_F(PlainHttpService, PagesMediaAndLoginAnswerAsInTheDefaultMode)
{
    const QByteArray index = readFile(QStringLiteral(MIVONA_CONTENT_DIR "/index.html"));
    const QByteArray clip = readFile(QStringLiteral(MIVONA_MEDIA_DIR "/clip.mpg"));
    ASSERT_FALSE(index.isEmpty());
    ASSERT_GT(clip.size(), 1000);
    const QByteArray host = "Host: " + hostPort() + "\r\n";
    RawConnection c(service->port());

    ASSERT_TRUE(c.send("GET / HTTP/1.1\r\n" + host + "\r\n"));
    ASSERT_TRUE(c.readHead());
    EXPECT_EQ(c.status(), 200);
    EXPECT_EQ(c.header("content-type"), QByteArray("text/html"));
    EXPECT_EQ(c.readBody(1 << 20), text::encode(QString::fromUtf8(index), "CP949"));

    ASSERT_TRUE(c.send("GET /media/clip.mpg HTTP/1.1\r\n" + host + "Range: bytes=100-199\r\n\r\n"));
    ASSERT_TRUE(c.readHead());
    EXPECT_EQ(c.status(), 206);
    EXPECT_EQ(c.readBody(1 << 20), clip.mid(100, 100));

    ASSERT_TRUE(
        c.send("GET " + QByteArray(service_paths::Login) + "?id=demo&password=mivona123 HTTP/1.1\r\n" + host + "\r\n"));
    ASSERT_TRUE(c.readHead());
    EXPECT_EQ(c.status(), 200);
    EXPECT_EQ(c.readBody(1 << 20), QByteArray("\r\nok\r\n"));

    ASSERT_TRUE(c.send(request("GET", "/nope.html", hostPort())));
    ASSERT_TRUE(c.readHead());
    EXPECT_EQ(c.status(), 404);
    c.readBody(1 << 20);
    EXPECT_TRUE(c.closedWithoutReply()); // as asked, after the reply
    EXPECT_TRUE(service->requestLog().contains(QStringLiteral("GET ") + QLatin1String(service_paths::Login)
                                               + QStringLiteral("?id=demo&password=***")));
}

// Connections held without an answer do not hold up a stop, and get no
// answer then either.
TEST(ServicePlainHttp, StopsWhileConnectionsAreHeld)
{
    test::LocalService service;
    ASSERT_TRUE(service.startPlainHttp());
    RawConnection mmst(service.port());
    ASSERT_TRUE(mmst.send(mmsOverTcpGreeting));
    RawConnection silent(service.port());
    // Taken: none is left to accept, and the greeting has been read.
    ASSERT_TRUE(test::waitFor(
        [&] {
            const std::map<quint16, qint64> unread = unreadAtServer(service.port());
            return unread.count(0) && unread.at(0) == 0 && unread.count(mmst.localPort())
                && unread.at(mmst.localPort()) == 0 && unread.count(silent.localPort());
        },
        10000))
        << "the service has not taken both connections";
    ASSERT_TRUE(mmst.nothingReceived());
    ASSERT_TRUE(silent.nothingReceived());
    EXPECT_TRUE(service.stop()) << "killed after five seconds";
    EXPECT_TRUE(mmst.closedWithoutReply());
    EXPECT_TRUE(silent.closedWithoutReply());
}

// Nothing outside the content folder can be read: not by "..", not encoded,
// not through the media folder.
TEST_F(Service, PathsOutsideTheContentAreRefused)
{
    // The content folder's parent holds the service's CMakeLists.txt.
    const QByteArray targets[] = {
        "/../CMakeLists.txt",
        "/%2e%2e/CMakeLists.txt",
        "/..%2fCMakeLists.txt",
        "/mivona/../../CMakeLists.txt",
        "/media/../../service/CMakeLists.txt",
        "/media/%2E%2E/%2E%2E/service/CMakeLists.txt",
        "/..\\CMakeLists.txt",
        "/%5c..%5cCMakeLists.txt",
    };
    for (const QByteArray &target : targets) {
        SCOPED_TRACE(target.constData());
        const Reply r = get(target);
        EXPECT_EQ(r.status, 403);
        EXPECT_FALSE(r.body.contains("add_executable"));
    }
}

// A link inside the content folder that leads out of it is refused too,
// while a link within the folder still works.
TEST(ServiceContent, LinksLeadingOutOfTheContentAreRefused)
{
    QTemporaryDir content;
    ASSERT_TRUE(content.isValid());
    QFile page(content.filePath(QStringLiteral("page.txt")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("inside");
    page.close();
    ASSERT_TRUE(QFile::link(QStringLiteral(MIVONA_CONTENT_DIR "/../CMakeLists.txt"),
                            content.filePath(QStringLiteral("leak.txt"))));
    ASSERT_TRUE(
        QFile::link(content.filePath(QStringLiteral("page.txt")), content.filePath(QStringLiteral("alias.txt"))));

    test::LocalService service;
    ASSERT_TRUE(service.start(content.path()));
    auto fetch = [&](const QByteArray &target) {
        RawConnection c(service.port());
        EXPECT_TRUE(c.send(request("GET", target, service.hostPort().toLatin1())));
        EXPECT_TRUE(c.readHead());
        return std::make_pair(c.status(), c.readBody(1 << 20));
    };
    const auto [leakStatus, leakBody] = fetch("/leak.txt");
    EXPECT_EQ(leakStatus, 403);
    EXPECT_FALSE(leakBody.contains("add_executable"));
    EXPECT_EQ(fetch("/alias.txt"), std::make_pair(200, QByteArray("inside")));
}

// A missing page, folder page or media file is a plain 404.
TEST_F(Service, MissingFilesAre404)
{
    for (const QByteArray target :
         {"/nope.html", "/mivona/banner/", "/mivona/banner/none.asp?x=1", "/media/none.mpg"}) {
        SCOPED_TRACE(target.constData());
        EXPECT_EQ(get(target).status, 404);
    }
}

// Media files answer ranges exactly, also a range that runs past the end
// (clamped) and one that starts past it (416).
TEST_F(Service, MediaFilesAnswerRanges)
{
    const QByteArray file = readFile(QStringLiteral(MIVONA_MEDIA_DIR "/clip.mpg"));
    ASSERT_GT(file.size(), 1000);
    const QByteArray size = QByteArray::number(file.size());

    const Reply whole = get("/media/clip.mpg");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.contentType, QByteArray("video/mpeg"));
    EXPECT_EQ(whole.body, file);

    const struct {
        QByteArray range;
        int status;
        qsizetype from;
        qsizetype length;
        QByteArray contentRange;
    } cases[] = {
        {"bytes=100-199", 206, 100, 100, "bytes 100-199/" + size},
        {"bytes=-500", 206, file.size() - 500, 500,
         "bytes " + QByteArray::number(file.size() - 500) + '-' + QByteArray::number(file.size() - 1) + '/' + size},
        {"bytes=" + QByteArray::number(file.size() - 10) + '-' + QByteArray::number(file.size() + 1000), 206,
         file.size() - 10, 10,
         "bytes " + QByteArray::number(file.size() - 10) + '-' + QByteArray::number(file.size() - 1) + '/' + size},
        {"bytes=" + size + '-', 416, 0, 0, "bytes */" + size},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.range.constData());
        const Reply r = get("/media/clip.mpg", "Range: " + c.range + "\r\n");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.contentRange, c.contentRange);
        EXPECT_EQ(r.body, file.mid(c.from, c.length));
    }
}

// The log holds each request as it arrived: method, path and query with
// their escapes untouched, refused and missing ones included.
TEST_F(Service, LogRecordsRequestsAsReceived)
{
    get(QByteArray(service_paths::VisitLog) + "?id=abc%20&pw=%ED%95%9C");
    RawConnection mmsh(service->port());
    ASSERT_TRUE(mmsh.send(request("GET", "/tv", hostPort(), "User-Agent: NSPlayer/4.1.0.3856\r\n")));
    ASSERT_TRUE(mmsh.readHead());
    RawConnection head(service->port());
    ASSERT_TRUE(head.send(request("HEAD", "/nope?x=1+2", hostPort())));
    ASSERT_TRUE(head.readHead());

    const QStringList log = service->requestLog();
    EXPECT_TRUE(log.contains(QStringLiteral("GET ") + QLatin1String(service_paths::VisitLog)
                             + QStringLiteral("?id=abc%20&pw=%ED%95%9C")))
        << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("GET /tv")));
    EXPECT_TRUE(log.contains(QStringLiteral("HEAD /nope?x=1+2")));
}

// The answer code is characters 3 and 4 of the reply, after a line break.
// Values are percent-encoded bytes of the code page; IDs match exactly.
TEST_F(Service, LoginAnswersTheCodeOfTheMemberList)
{
    const struct {
        QByteArray query;
        const char *code;
    } cases[] = {
        {"id=demo&password=mivona123", "ok"},
        {"id=demo&password=mivona12%33", "ok"}, // an escape of a plain letter
        {"id=demo&password=wrong", "pa"},
        {"id=demo&password=mivona123%20", "pa"},
        {"id=demo&password=MIVONA123", "pa"},
        {"id=demo&password=", "pa"},
        {"id=" + koreanIdCp949 + "&password=tv2026", "ok"},
        {"id=" + koreanIdCp949 + "&password=tv2025", "pa"},
        {"id=" + koreanIdUtf8 + "&password=tv2026", "no"}, // not the code page
        {"id=Demo&password=mivona123", "no"},
        {"id=demo%20%20&password=mivona123", "no"},
        {"id=nobody&password=mivona123", "no"},
        {"id=&password=", "no"},
        {"id=demo", "no"},
        {"password=mivona123", "no"},
        {"", "no"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query.constData());
        const Reply r = get(QByteArray(service_paths::Login) + "?" + c.query);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, "\r\n" + QByteArray(c.code) + "\r\n");
    }
}

// The member list lies in the content folder but no spelling of its path
// fetches it; the folder itself is as missing as the file.
TEST_F(Service, MemberListIsNeverServed)
{
    const QByteArray stored = readFile(QStringLiteral(MIVONA_CONTENT_DIR "/_private/users.txt"));
    ASSERT_TRUE(stored.contains("\ndemo:")) << "the demo member is missing";
    const QByteArray demoLine = stored.mid(stored.indexOf("\ndemo:") + 1, 40);
    const struct {
        QByteArray target;
        int status;
    } targets[] = {
        {"/_private/users.txt", 404},
        {"/_private/users.txt?x=1", 404},
        {"/%5Fprivate/users.txt", 404},
        {"/%5fprivate%2fusers%2Etxt", 404},
        {"/_private/./users.txt", 404},
        {"/./_private/users.txt", 404},
        {"//_private/users.txt", 404},
        {"/_private/users.txt/", 404},
        {"/_private/", 404},
        {"/_private", 404}, // not redirected to the folder
        {"/mivona/../_private/users.txt", 403},
        {"/mivona/%2E%2E/_private/users.txt", 403},
    };
    for (const auto &t : targets) {
        SCOPED_TRACE(t.target.constData());
        const Reply r = get(t.target);
        EXPECT_EQ(r.status, t.status);
        EXPECT_FALSE(r.body.contains(demoLine));
    }
}

// The visit log answers, and its request, blank-padded ID and all, is in the
// request log exactly as sent. Passwords never reach the request log.
TEST_F(Service, VisitLogIsRecordedAsSentAndPasswordsAreNot)
{
    QByteArray blanks;
    for (int i = 0; i < 26; ++i)
        blanks += "%20";
    const QByteArray visits[] = {
        QByteArray(service_paths::VisitLog) + "?id=demo" + blanks,
        QByteArray(service_paths::VisitLog) + "?id=" + koreanIdCp949 + blanks.left(24 * 3),
    };
    for (const QByteArray &target : visits) {
        SCOPED_TRACE(target.constData());
        const Reply r = get(target);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body, QByteArray("ok"));
    }

    const QByteArray login = service_paths::Login;
    const struct {
        QByteArray target;
        QByteArray logged;
    } logins[] = {
        {login + "?id=demo&password=mivona123", login + "?id=demo&password=***"},
        // Unencoded, the rest of a password still stays out.
        {login + "?id=a&b=c&password=sec&ret=x", login + "?id=a&b=c&password=***"},
        {login + "?password=secret&id=demo", login + "?password=***"},
        // The name as the server reads it: encoded, or in another case.
        {login + "?id=demo&pass%77ord=s3cret1", login + "?id=demo&pass%77ord=***"},
        {login + "?id=demo&PassWord=s3cret2", login + "?id=demo&PassWord=***"},
        {login + "?%70assword=s3cret3", login + "?%70assword=***"},
    };
    for (const auto &login : logins)
        get(login.target);

    const QStringList log = service->requestLog();
    const QString all = log.join(u'\n');
    for (const QByteArray &target : visits)
        EXPECT_TRUE(log.contains(QStringLiteral("GET ") + QString::fromLatin1(target))) << all.toStdString();
    for (const auto &login : logins)
        EXPECT_TRUE(log.contains(QStringLiteral("GET ") + QString::fromLatin1(login.logged))) << all.toStdString();
    for (const char *secret : {"mivona123", "secret", "ret=x", "s3cret"})
        EXPECT_FALSE(all.contains(QLatin1String(secret))) << secret;
    // The IDs in it are no one else's to read.
    EXPECT_EQ(QFile::permissions(service->requestLogPath()),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// A content folder of its own, with a member list made by the service's
// own --hash-password.
class ServiceMembers : public ::testing::Test {
protected:
    // The member-list line for `id`, the password given as an argument or,
    // when `onStdin`, on standard input.
    static QString memberLine(const QString &id, const QString &password, bool onStdin = false)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral("--hash-password"), id};
        if (!onStdin)
            arguments << password;
        p.start(QStringLiteral(MIVONA_SERVICE_BIN), arguments);
        if (onStdin) {
            p.write(password.toUtf8() + '\n');
            p.closeWriteChannel();
        }
        if (!p.waitForFinished(10000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    static bool writeMembers(const QTemporaryDir &content, const QStringList &lines)
    {
        return QDir(content.path()).mkdir(QStringLiteral("_private"))
            && writeFile(content.filePath(QStringLiteral("_private/users.txt")), lines.join(u'\n').toUtf8() + '\n');
    }
};

// A line is ID:SALT:DIGEST with DIGEST = SHA-256 of the salt's digits and the
// password; each line gets a new salt.
TEST_F(ServiceMembers, HashPasswordPrintsASaltedLine)
{
    static const QRegularExpression form(QStringLiteral("^(.+):([0-9a-f]{32}):([0-9a-f]{64})$"));
    const struct {
        QString id;
        QString password;
        bool onStdin;
    } members[] = {
        {QStringLiteral("demo"), QStringLiteral("mivona123"), false},
        {QStringLiteral("x:y"), QStringLiteral("비밀 번호"), true},
    };
    for (const auto &m : members) {
        SCOPED_TRACE(m.id.toStdString());
        const QString line = memberLine(m.id, m.password, m.onStdin);
        const QRegularExpressionMatch match = form.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        EXPECT_EQ(match.captured(1), m.id);
        const QByteArray digest =
            QCryptographicHash::hash(match.captured(2).toLatin1() + m.password.toUtf8(), QCryptographicHash::Sha256);
        EXPECT_EQ(match.captured(3).toLatin1(), digest.toHex());
        EXPECT_NE(form.match(memberLine(m.id, m.password, m.onStdin)).captured(2), match.captured(2));
    }
    for (const QString &bad : {QString(), QStringLiteral("#x"), QStringLiteral("a\nb")})
        EXPECT_TRUE(memberLine(bad, QStringLiteral("pw")).isEmpty()) << bad.toStdString();
}

// "&", "=", ":" and blanks inside an ID or password are read back exactly
// when percent-encoded; unencoded, "&" ends the value. A bad line of the
// list does not cost the members after it.
TEST_F(ServiceMembers, EncodedIdsAndPasswordsAreReadBackExactly)
{
    QTemporaryDir content;
    ASSERT_TRUE(content.isValid());
    const QStringList lines = {
        memberLine(QStringLiteral("a&b=c"), QStringLiteral("p&w=d")),
        QStringLiteral("not a member line"),
        memberLine(QStringLiteral("x:y"), QStringLiteral("pass:word")),
        memberLine(QStringLiteral("한글 회원"), QStringLiteral("비밀 번호")),
    };
    ASSERT_FALSE(lines.contains(QString()));
    ASSERT_TRUE(writeMembers(content, lines));
    test::LocalService service;
    ASSERT_TRUE(service.start(content.path()));

    const QByteArray korean = text::encode(QStringLiteral("한글 회원"), "CP949").toPercentEncoding();
    const QByteArray koreanPassword = text::encode(QStringLiteral("비밀 번호"), "CP949").toPercentEncoding();
    const struct {
        QByteArray query;
        const char *code;
    } cases[] = {
        {"id=a%26b%3Dc&password=p%26w%3Dd", "ok"},
        {"id=a%26b%3Dc&password=p", "pa"},
        {"id=a&b=c&password=p&w=d", "no"}, // the ID read is "a"
        {"id=a%26b&password=p%26w%3Dd", "no"},
        {"id=x%3Ay&password=pass%3Aword", "ok"},
        {"id=x:y&password=pass:word", "ok"},
        {"id=" + korean + "&password=" + koreanPassword, "ok"},
        {"id=" + korean + "&password=" + koreanPassword.left(koreanPassword.size() - 6), "pa"},
        {"id=demo&password=mivona123", "no"}, // not in this list
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query.constData());
        EXPECT_EQ(fetch(service.port(), QByteArray(service_paths::Login) + "?" + c.query),
                  std::make_pair(200, "\r\n" + QByteArray(c.code) + "\r\n"));
    }
    EXPECT_TRUE(service.requestLog().contains(QStringLiteral("GET ") + QLatin1String(service_paths::Login)
                                              + QStringLiteral("?id=a%26b%3Dc&password=***")));
}

// Links elsewhere in the content that lead into the private folder do not
// open it either.
TEST_F(ServiceMembers, LinksIntoThePrivateFolderAreMissing)
{
    QTemporaryDir content;
    ASSERT_TRUE(content.isValid());
    ASSERT_TRUE(writeMembers(content, {memberLine(QStringLiteral("demo"), QStringLiteral("pw"))}));
    ASSERT_TRUE(QFile::link(content.filePath(QStringLiteral("_private/users.txt")),
                            content.filePath(QStringLiteral("users.txt"))));
    ASSERT_TRUE(QFile::link(content.filePath(QStringLiteral("_private")), content.filePath(QStringLiteral("open"))));
    test::LocalService service;
    ASSERT_TRUE(service.start(content.path()));
    for (const QByteArray target : {"/users.txt", "/open/users.txt", "/open/", "/open"}) {
        SCOPED_TRACE(target.constData());
        const auto [status, body] = fetch(service.port(), target);
        EXPECT_EQ(status, 404);
        EXPECT_FALSE(body.contains("demo:"));
    }
    EXPECT_EQ(fetch(service.port(), QByteArray(service_paths::Login) + "?id=demo&password=pw").second,
              QByteArray("\r\nok\r\n"));
}

} // namespace
} // namespace mivona
