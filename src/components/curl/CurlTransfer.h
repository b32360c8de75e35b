#pragma once

#include "components/InternetTransfer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace mivona {

struct CurlOptions {
    int connectTimeoutSeconds = 5;
    int totalTimeoutSeconds = 15;
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    // Decodes replies that name no charset, or one iconv does not know.
    QByteArray codePage = "CP949";
    // Pages known to grow large (a whole catalogue in one reply): an
    // address that starts with `prefix` may bring up to `maxBodyBytes`.
    // The first rule that matches holds.
    struct LargerCap {
        QString prefix;
        qint64 maxBodyBytes = 0;
    };
    QList<LargerCap> largerCaps = {};
};

// The internet-transfer component over libcurl: a GET of http(s) addresses
// only, with time-outs and a cap on the body so that a slow or runaway
// server cannot hold anything for long or fill the memory.
//
// Redirects are followed only within the origin of the address asked for
// (see originOf), at most MaxRedirects of them; any other redirect fails the
// fetch with its 3xx status, and nothing is sent to where it points. The
// total time-out covers the whole fetch, redirects included.
//
// OpenURL runs each fetch on a thread of its own and hands the result to the
// UI thread; a fetch whose Async goes is stopped at once (curl is woken from
// its wait), whatever it waits for, but for a name lookup. The object may go
// while its fetches run.
class CurlTransfer final : public InternetTransfer {
public:
    static constexpr int MaxRedirects = 5;

    explicit CurlTransfer(CurlOptions options);

    Async<FetchResult> OpenURL(const QString &url) override;
    // The same fetch on the calling thread, over when it returns (tools,
    // tests and benchmarks that measure the fetch itself). Any thread.
    FetchResult get(const QString &url);

private:
    CurlOptions m_options;
};

// The origin of an http(s) address, "scheme://host:port" with the scheme and
// host in lower case and the scheme's default port written out
// ("HTTP://Example.com/x" gives "http://example.com:80"); empty for any
// other scheme, an address without a host or one that does not parse. Two
// addresses are of one origin when their origins are equal strings: another
// name of the same machine ("localhost" for "127.0.0.1") is another origin.
QString originOf(const QString &url);

// The largest body a fetch of `url` accepts under `options`.
qint64 bodyCapFor(const CurlOptions &options, const QString &url);

} // namespace mivona
