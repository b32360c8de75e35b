// The local service itself: pages in the code page, playlists that point back
// at the host asked, endless channel streams, refusal of the Windows Media
// protocols and of paths outside the content, ranges, the request log.
#include "LocalService.h"
#include "Printers.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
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
        return connected_ && ::send(fd_, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    // Reads the status line and the headers.
    bool readHead()
    {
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

QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &host,
                   const QByteArray &extraHeaders = {})
{
    return method + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n" + extraHeaders
         + "Connection: close\r\n\r\n";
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

class Service : public test::WithLocalService {
protected:
    static QByteArray hostPort() { return service->hostPort().toLatin1(); }

    static Reply get(const QByteArray &target, const QByteArray &extraHeaders = {},
                     const QByteArray &host = hostPort())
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
        {"/mivona/banner/banner.asp", "mivona/banner/banner.asp"},
        {"/mivona/banner/banner2.asp", "mivona/banner/banner2.asp"},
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
    EXPECT_TRUE(get("/mivona/banner/banner.asp")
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
    const char *paths[] = {"/imbclivetv", "/park", "/tv", "/ebssat1_300k", "/psbraktv", "/tbctv", "/sbs_soccer",
                           "/golf", "/sbs_sports", "/catv", "/kmtv", "/mbnlive", "/mbnslive", "/YTNLIVE1"};
    for (const char *path : paths) {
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
        EXPECT_EQ(get("/mivona/banner/banner.asp").status, 200);
        // Past the first burst the stream comes at playing speed; it must
        // keep coming, packet-aligned.
        EXPECT_TRUE(isTransportStream(stream.readBody(188 * 100)));
    }
}

// A player that tries MMS over HTTP or MMS over TCP first must be turned
// away at once, so that it moves on to plain HTTP; neither may get the stream.
TEST_F(Service, WindowsMediaProtocolsAreRefused)
{
    const QByteArray mmshHeaders[] = {
        "User-Agent: NSPlayer/4.1.0.3856\r\n",
        "Pragma: no-cache,rate=1.000000,stream-time=0\r\n"
        "Pragma: xClientGUID={c77e7400-738a-11d2-a7af-00a0c911b7b3}\r\n",
    };
    for (const QByteArray &headers : mmshHeaders) {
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
    ASSERT_TRUE(mmst.send(QByteArray::fromHex("01000000cefa0bb0") + QByteArray(32, '\x20')));
    EXPECT_TRUE(mmst.closedWithoutReply());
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
    ASSERT_TRUE(QFile::link(content.filePath(QStringLiteral("page.txt")),
                            content.filePath(QStringLiteral("alias.txt"))));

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
    for (const QByteArray target : {"/nope.html", "/mivona/banner/", "/mivona/banner/none.asp?x=1", "/media/none.mpg"}) {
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
    get("/mivona/log/log.asp?id=abc%20&pw=%ED%95%9C");
    RawConnection mmsh(service->port());
    ASSERT_TRUE(mmsh.send(request("GET", "/tv", hostPort(), "User-Agent: NSPlayer/4.1.0.3856\r\n")));
    ASSERT_TRUE(mmsh.readHead());
    RawConnection head(service->port());
    ASSERT_TRUE(head.send(request("HEAD", "/nope?x=1+2", hostPort())));
    ASSERT_TRUE(head.readHead());

    const QStringList log = service->requestLog();
    EXPECT_TRUE(log.contains(QStringLiteral("GET /mivona/log/log.asp?id=abc%20&pw=%ED%95%9C"))) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("GET /tv")));
    EXPECT_TRUE(log.contains(QStringLiteral("HEAD /nope?x=1+2")));
}

} // namespace
} // namespace mivona
