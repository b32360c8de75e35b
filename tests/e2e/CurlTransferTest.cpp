#include "components/curl/CurlTransfer.h"

#include "../support/Printers.h"
#include "../support/TestHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <QUrl>

namespace mivona {

namespace {

using test::ClosedPort;
using test::RawTcpServer;
using test::TestHttpServer;
using ::testing::HasSubstr;

constexpr qint64 kCap = 1000;
// The misbehaving servers give up after this long; a fetch that waited for
// them instead of timing out ends late and with the wrong error.
constexpr int kStallSeconds = 20;
constexpr auto kEndedByTimeOut = std::chrono::seconds(10);

// The server most tests share, made once for the suite.
TestHttpServer *server = nullptr;

std::string bytes(const QByteArray &b) { return b.toStdString(); }

const QByteArray helloCp949 = QByteArray::fromHex("bec8b3e7c7cfbcbcbfe4"); // 안녕하세요
// 똠 is only in CP949's extension, not in strict EUC-KR.
const QByteArray helloTtomCp949 = helloCp949 + QByteArray::fromHex("8c63");

// Every failure must come back as an error with no text, so that no caller
// can mistake an error page or half a reply for the service's answer.
void expectFailure(const FetchResult &r, const std::string &fragment)
{
    EXPECT_FALSE(r.ok) << ::testing::PrintToString(r);
    EXPECT_TRUE(r.text.isEmpty()) << ::testing::PrintToString(r);
    EXPECT_THAT(r.error.toStdString(), HasSubstr(fragment)) << ::testing::PrintToString(r);
}

class CurlTransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new TestHttpServer;
        auto &s = *server;
        s.reply("/plain", 200, "hello");
        s.reply("/empty", 204, "");
        s.reply("/status404", 404, "<html>not found</html>", "text/html");
        s.reply("/status500", 500, "<html>server error</html>", "text/html");
        s.reply("/exact-cap", 200, std::string(kCap, 'x'));
        s.reply("/over-cap-with-length", 200, std::string(kCap + 1, 'x'));
        s.route("/over-cap-chunked", [](const httplib::Request &, httplib::Response &res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink &sink) {
                const std::string chunk(500, 'x');
                for (int i = 0; i < 10; ++i)
                    sink.write(chunk.data(), chunk.size());
                sink.done();
                return true;
            });
        });
        s.endlessBody("/endless");
        s.stallAfterHeaders("/stall", kStallSeconds);
        s.route("/redirect", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/plain"); });
        // /hop/N takes N redirects to reach "arrived".
        for (int n = 0; n <= 6; ++n) {
            s.route("/hop/" + std::to_string(n), [n](const httplib::Request &, httplib::Response &res) {
                if (n == 0)
                    res.set_content("arrived", "text/plain");
                else
                    res.set_redirect("/hop/" + std::to_string(n - 1));
            });
        }
        s.route("/to-file",
                [](const httplib::Request &, httplib::Response &res) { res.set_redirect("file:///etc/hostname"); });
        // Sends the client to the Location given as ?to=, as it is written.
        s.route("/redirect-to", [](const httplib::Request &req, httplib::Response &res) {
            res.set_redirect(req.get_param_value("to"));
        });
        s.route("/loop", [](const httplib::Request &, httplib::Response &res) { res.set_redirect("/loop"); });
        s.route("/dir/relative",
                [](const httplib::Request &, httplib::Response &res) { res.set_redirect("../plain"); });
        // /slow-hop/N takes N redirects of 600 ms each to reach "arrived".
        for (int n = 0; n <= 3; ++n) {
            s.route("/slow-hop/" + std::to_string(n), [n](const httplib::Request &, httplib::Response &res) {
                if (n == 0) {
                    res.set_content("arrived", "text/plain");
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                res.set_redirect("/slow-hop/" + std::to_string(n - 1));
            });
        }
        s.start();
    }

    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    static CurlOptions smallCap()
    {
        CurlOptions o;
        o.maxBodyBytes = kCap;
        return o;
    }
};

struct SuccessCase {
    const char *name;
    std::string path;
    QString text; // the whole body, as text
    int status;
};

void PrintTo(const SuccessCase &c, std::ostream *os) { *os << c.name; }

class CurlTransferSuccess : public CurlTransferTest, public ::testing::WithParamInterface<SuccessCase> {};

// A reply of the service comes back whole as text, with its status and no
// error.
TEST_P(CurlTransferSuccess, GivesTheWholeBodyAsText)
{
    CurlTransfer transfer(smallCap());
    const FetchResult r = transfer.get(server->url(GetParam().path));
    EXPECT_TRUE(r.ok) << ::testing::PrintToString(r);
    EXPECT_EQ(r.text, GetParam().text);
    EXPECT_EQ(r.httpStatus, GetParam().status);
    EXPECT_TRUE(r.error.isEmpty()) << ::testing::PrintToString(r);
}

INSTANTIATE_TEST_SUITE_P(Replies, CurlTransferSuccess,
                         ::testing::Values(SuccessCase{"ReturnsTheBodyAsText", "/plain", QStringLiteral("hello"), 200},
                                           SuccessCase{"EmptyReplyIsEmptyText", "/empty", QString(), 204},
                                           // The cap is a limit, not a size the reply must stay under: a body
                                           // of exactly the cap is whole.
                                           SuccessCase{"BodyOfExactlyTheCapIsAccepted", "/exact-cap",
                                                       QString(kCap, QLatin1Char('x')), 200}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- redirects ----------------------------------------------------------------

// The shared server's /redirect-to, sending the client on to `location`.
QString redirectTo(const QString &location)
{
    return server->url("/redirect-to?to=") + QString::fromLatin1(QUrl::toPercentEncoding(location));
}

QString serverPort() { return QString::number(server->port()); }

struct SameOriginCase {
    const char *name;
    std::function<QString()> url; // an address of the shared server that redirects
    const char *expected;
};

void PrintTo(const SameOriginCase &c, std::ostream *os) { *os << c.name; }

class CurlTransferSameOrigin : public CurlTransferTest, public ::testing::WithParamInterface<SameOriginCase> {};

// Within the origin of the address asked for, redirects are followed
// however the Location is written.
TEST_P(CurlTransferSameOrigin, IsFollowed)
{
    CurlTransfer transfer(smallCap());
    const FetchResult r = transfer.get(GetParam().url());
    EXPECT_TRUE(r.ok) << ::testing::PrintToString(r);
    EXPECT_EQ(r.text, QString::fromUtf8(GetParam().expected));
    EXPECT_EQ(r.httpStatus, 200);
}

INSTANTIATE_TEST_SUITE_P(
    Redirects, CurlTransferSameOrigin,
    ::testing::Values(SameOriginCase{"AbsolutePath", [] { return server->url("/redirect"); }, "hello"},
                      SameOriginCase{"RelativePath", [] { return server->url("/dir/relative"); }, "hello"},
                      SameOriginCase{"AbsoluteAddress", [] { return redirectTo(server->url("/plain")); }, "hello"},
                      SameOriginCase{"SchemeAndHostInCapitals",
                                     [] {
                                         return redirectTo(QStringLiteral("HTTP://127.0.0.1:") + serverPort()
                                                           + QStringLiteral("/plain"));
                                     },
                                     "hello"},
                      SameOriginCase{"FiveHops", [] { return server->url("/hop/5"); }, "arrived"}),
    [](const auto &info) { return std::string(info.param.name); });

struct OtherOriginCase {
    const char *name;
    // Where the redirect points, given the witness's port: a server that
    // would answer if the redirect were followed.
    std::function<QString(int witnessPort)> location;
    const char *witnessHost;
};

void PrintTo(const OtherOriginCase &c, std::ostream *os) { *os << c.name; }

class CurlTransferOtherOrigin : public CurlTransferTest, public ::testing::WithParamInterface<OtherOriginCase> {};

// A redirect out of the origin is an error of the fetch, with the redirect's
// status, and the server it points at is not even connected to: whatever
// it would answer (a login decided elsewhere) never reaches the caller.
TEST_P(CurlTransferOtherOrigin, IsRefusedAndNothingIsSentThere)
{
    RawTcpServer witness(RawTcpServer::closeAfterRequest("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nelsewhere"),
                         GetParam().witnessHost);
    CurlTransfer transfer(smallCap());
    const FetchResult r = transfer.get(redirectTo(GetParam().location(witness.port())));
    expectFailure(r, "Redirect to another origin refused");
    EXPECT_EQ(r.httpStatus, 302);
    EXPECT_EQ(witness.connections(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Redirects, CurlTransferOtherOrigin,
    ::testing::Values(
        OtherOriginCase{"AnotherPort", [](int port) { return QStringLiteral("http://127.0.0.1:%1/plain").arg(port); },
                        "127.0.0.1"},
        OtherOriginCase{"AnotherAddress",
                        [](int port) { return QStringLiteral("http://127.0.0.2:%1/plain").arg(port); }, "127.0.0.2"},
        // The same machine by another name is another origin.
        OtherOriginCase{"AnotherHostName",
                        [](int port) { return QStringLiteral("http://localhost:%1/plain").arg(port); }, "127.0.0.1"},
        OtherOriginCase{"AnotherScheme",
                        [](int port) { return QStringLiteral("https://127.0.0.1:%1/plain").arg(port); }, "127.0.0.1"},
        OtherOriginCase{"ProtocolRelative", [](int port) { return QStringLiteral("//127.0.0.2:%1/plain").arg(port); },
                        "127.0.0.2"}),
    [](const auto &info) { return std::string(info.param.name); });

// The total time-out holds for the whole chain, not for each request of it.
TEST_F(CurlTransferTest, TimeOutCoversEveryRedirect)
{
    CurlOptions options = smallCap();
    options.totalTimeoutSeconds = 1;
    CurlTransfer transfer(options);
    expectFailure(transfer.get(server->url("/slow-hop/3")), "timed out");
}

struct OriginCase {
    const char *url;
    const char *origin;
};

void PrintTo(const OriginCase &c, std::ostream *os) { *os << c.url; }

class OriginOf : public ::testing::TestWithParam<OriginCase> {};

TEST_P(OriginOf, IsSchemeHostAndPortNormalised)
{
    EXPECT_EQ(originOf(QString::fromUtf8(GetParam().url)), QString::fromUtf8(GetParam().origin));
}

INSTANTIATE_TEST_SUITE_P(
    Urls, OriginOf,
    ::testing::Values(OriginCase{"http://127.0.0.1:8417/mivona/whoiwon/login.asp?id=a", "http://127.0.0.1:8417"},
                      OriginCase{"HTTP://Example.COM/x", "http://example.com:80"},
                      OriginCase{"http://example.com:80/", "http://example.com:80"},
                      OriginCase{"https://example.com", "https://example.com:443"},
                      OriginCase{"https://example.com:80/", "https://example.com:80"},
                      OriginCase{"http://user:secret@example.com/x", "http://example.com:80"},
                      OriginCase{"http://[::1]:81/x", "http://[::1]:81"},
                      OriginCase{"http://localhost:8417/", "http://localhost:8417"},
                      OriginCase{"file:///etc/hostname", ""}, OriginCase{"ftp://example.com/", ""},
                      OriginCase{"/relative/path", ""}, OriginCase{"http://example.com/\nx", ""}, OriginCase{"", ""}));

// --- charsets ---------------------------------------------------------------

struct CharsetCase {
    const char *name;
    std::string contentType; // empty: no Content-Type header
    QByteArray body;
    QByteArray codePage;
    const char *expected; // UTF-8
};

void PrintTo(const CharsetCase &c, std::ostream *os) { *os << c.name; }

class CurlTransferCharset : public ::testing::TestWithParam<CharsetCase> {};

// A charset the reply names wins over the code page; a missing or unknown
// one falls back to it. Each row uses a code page that would garble the
// body, so a charset that is ignored shows.
TEST_P(CurlTransferCharset, DecodesWithTheRepliesCharsetElseTheCodePage)
{
    const CharsetCase &c = GetParam();
    TestHttpServer page;
    page.reply("/page", 200, bytes(c.body), c.contentType);
    page.start();
    CurlOptions options;
    options.codePage = c.codePage;
    CurlTransfer transfer(options);
    const FetchResult r = transfer.get(page.url("/page"));
    ASSERT_TRUE(r.ok) << ::testing::PrintToString(r);
    EXPECT_EQ(r.text, QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CurlTransferCharset,
    ::testing::Values(
        CharsetCase{"NoCharsetFallsBackToCodePage", "text/plain", helloCp949, "CP949", "안녕하세요"},
        CharsetCase{"NoContentTypeFallsBackToCodePage", "", helloCp949, "CP949", "안녕하세요"},
        CharsetCase{"UnknownCharsetFallsBackToCodePage", "text/plain; charset=x-no-such-charset", helloCp949, "CP949",
                    "안녕하세요"},
        CharsetCase{"Utf8Honoured", "text/html; charset=utf-8", QByteArray("안녕하세요"), "CP949", "안녕하세요"},
        CharsetCase{"QuotedUpperCaseEucKrHonoured", "text/plain; Charset=\"EUC-KR\"", helloTtomCp949, "UTF-8",
                    "안녕하세요똠"},
        CharsetCase{"KsC5601LabelHonoured", "text/html;charset=ks_c_5601-1987", helloCp949, "UTF-8", "안녕하세요"},
        CharsetCase{"Latin1Honoured", "text/plain; charset=ISO-8859-1", QByteArray("caf\xE9"), "CP949", "café"},
        CharsetCase{"ByteOrderMarkDropped", "text/plain; charset=utf-8", QByteArray("\xEF\xBB\xBFok"), "CP949", "ok"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- failures from the service ----------------------------------------------

struct HttpFailureCase {
    const char *name;
    std::string path;
    std::string fragment;
    int status; // the status reported with the error
};

void PrintTo(const HttpFailureCase &c, std::ostream *os) { *os << c.name; }

class CurlTransferHttpFailure : public CurlTransferTest, public ::testing::WithParamInterface<HttpFailureCase> {};

TEST_P(CurlTransferHttpFailure, IsAnErrorNotText)
{
    CurlTransfer transfer(smallCap());
    const FetchResult r = transfer.get(server->url(GetParam().path));
    expectFailure(r, GetParam().fragment);
    EXPECT_EQ(r.httpStatus, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CurlTransferHttpFailure,
    ::testing::Values(HttpFailureCase{"NotFound", "/status404", "HTTP status 404", 404},
                      HttpFailureCase{"ServerError", "/status500", "HTTP status 500", 500},
                      // Content-Length says too much: refused before the body is read.
                      HttpFailureCase{"OverCapWithLength", "/over-cap-with-length", "larger than 1000 bytes", 200},
                      // No length announced: stopped while reading.
                      HttpFailureCase{"OverCapChunked", "/over-cap-chunked", "larger than 1000 bytes", 200},
                      // Would run until the time-out if the cap did not stop it.
                      HttpFailureCase{"EndlessBody", "/endless", "larger than 1000 bytes", 200},
                      HttpFailureCase{"SixRedirects", "/hop/6", "More than 5 redirects", 302},
                      // Ends after the cap instead of running until the time-out.
                      HttpFailureCase{"RedirectLoop", "/loop", "More than 5 redirects", 302},
                      // A redirect must not read a local file.
                      HttpFailureCase{"RedirectToFile", "/to-file", "Redirect to another origin refused: file:", 302}),
    [](const auto &info) { return std::string(info.param.name); });

struct TimeOutCase {
    const char *name;
    // The address fetched; a server of the case's own is kept in `own` for
    // the length of the call.
    std::function<QString(std::unique_ptr<RawTcpServer> &own)> address;
    int status; // the status reported with the error
};

void PrintTo(const TimeOutCase &c, std::ostream *os) { *os << c.name; }

class CurlTransferTimeOut : public CurlTransferTest, public ::testing::WithParamInterface<TimeOutCase> {};

// The call must end at the total time-out however long the server keeps the
// connection open without finishing its reply.
TEST_P(CurlTransferTimeOut, EndsAtTheTotalTimeOut)
{
    std::unique_ptr<RawTcpServer> own;
    const QString url = GetParam().address(own);
    CurlOptions options = smallCap();
    options.totalTimeoutSeconds = 1;
    CurlTransfer transfer(options);
    const auto started = std::chrono::steady_clock::now();
    const FetchResult r = transfer.get(url);
    const auto took = std::chrono::steady_clock::now() - started;
    expectFailure(r, "timed out");
    EXPECT_EQ(r.httpStatus, GetParam().status);
    EXPECT_LT(took, kEndedByTimeOut) << "did not end at the time-out";
}

INSTANTIATE_TEST_SUITE_P(
    Servers, CurlTransferTimeOut,
    ::testing::Values(
        // Headers sent, then nothing more on an open connection.
        TimeOutCase{"ServerThatStallsAfterHeadersTimesOut", [](auto &) { return server->url("/stall"); }, 200},
        // The request taken, no reply at all.
        TimeOutCase{"ServerThatNeverAnswersTimesOut",
                    [](auto &own) {
                        own = std::make_unique<RawTcpServer>(RawTcpServer::neverAnswer(kStallSeconds));
                        return own->url("/x");
                    },
                    0}),
    [](const auto &info) { return std::string(info.param.name); });

// --- failures of the connection ---------------------------------------------

TEST(CurlTransferConnection, RefusedConnectionIsAnError)
{
    ClosedPort closed;
    CurlTransfer transfer(CurlOptions{});
    const FetchResult r = transfer.get(closed.url("/x"));
    expectFailure(r, "Couldn't connect");
    EXPECT_EQ(r.httpStatus, 0);
}

struct BrokenServerCase {
    const char *name;
    std::function<RawTcpServer::Session()> session;
    std::string fragment;
};

void PrintTo(const BrokenServerCase &c, std::ostream *os) { *os << c.name; }

class CurlTransferBrokenServer : public ::testing::TestWithParam<BrokenServerCase> {};

// A reply cut short must never pass for a whole one.
TEST_P(CurlTransferBrokenServer, IsAnErrorNotText)
{
    RawTcpServer raw(GetParam().session());
    CurlTransfer transfer(CurlOptions{});
    expectFailure(transfer.get(raw.url("/x")), GetParam().fragment);
}

const std::string kPartialReply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\npartial";

INSTANTIATE_TEST_SUITE_P(
    Raw, CurlTransferBrokenServer,
    ::testing::Values(
        BrokenServerCase{"ResetBeforeReply", [] { return RawTcpServer::resetAfterRequest(); }, "reset"},
        BrokenServerCase{"ResetInBody", [] { return RawTcpServer::resetAfterRequest(kPartialReply); }, "reset"},
        BrokenServerCase{"ClosedInBody", [] { return RawTcpServer::closeAfterRequest(kPartialReply); },
                         "Transferred a partial file"},
        BrokenServerCase{"ClosedWithoutReply", [] { return RawTcpServer::closeAfterRequest(""); },
                         "Server returned nothing"},
        BrokenServerCase{"NotHttp", [] { return RawTcpServer::closeAfterRequest("hello there\r\n\r\n"); }, "HTTP/0.9"}),
    [](const auto &info) { return std::string(info.param.name); });

// --- addresses ----------------------------------------------------------------

struct AddressCase {
    const char *name;
    std::function<QString()> url;
    std::string fragment;
};

void PrintTo(const AddressCase &c, std::ostream *os) { *os << c.name; }

class CurlTransferAddress : public CurlTransferTest, public ::testing::WithParamInterface<AddressCase> {};

// Only http and https are fetched; anything else is refused up front, and a
// malformed address is an error rather than a crash or a different request.
TEST_P(CurlTransferAddress, IsRefused)
{
    CurlTransfer transfer(smallCap());
    expectFailure(transfer.get(GetParam().url()), GetParam().fragment);
}

// The shared server's address with another scheme, so that a scheme that
// slipped through would reach a live port.
QString withScheme(const char *scheme, const char *path)
{
    return server->url(path).replace(QStringLiteral("http://"), QString::fromLatin1(scheme) + QStringLiteral("://"));
}

INSTANTIATE_TEST_SUITE_P(
    Urls, CurlTransferAddress,
    ::testing::Values(
        AddressCase{"Ftp", [] { return withScheme("ftp", "/plain"); }, "Unsupported protocol"},
        AddressCase{"Telnet", [] { return withScheme("telnet", "/plain"); }, "Unsupported protocol"},
        AddressCase{"File", [] { return QStringLiteral("file:///etc/hostname"); }, "Unsupported protocol"},
        AddressCase{"SpaceInPath", [] { return server->url("/pl ain"); }, "URL"},
        AddressCase{"NoHost", [] { return QStringLiteral("http://"); }, "URL"},
        AddressCase{"Empty", [] { return QString(); }, "Malformed address"},
        // Cut at the NUL, this would be a valid address of another page.
        AddressCase{"EmbeddedNul", [] { return server->url("/plain") + QChar(0) + QStringLiteral("x"); },
                    "Malformed address"},
        AddressCase{"LineBreakInPath", [] { return server->url("/plain") + QStringLiteral("\r\nX-Injected: 1"); },
                    "Malformed address"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace mivona
