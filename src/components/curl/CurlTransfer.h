#pragma once

#include "components/InternetTransfer.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace mivona {

struct CurlOptions {
    int connectTimeoutSeconds = 5;
    int totalTimeoutSeconds = 15;
    qint64 maxBodyBytes = 8 * 1024 * 1024;
    // Decodes replies that name no charset, or one iconv does not know.
    QByteArray codePage = "CP949";
};

// The internet-transfer component over libcurl's easy interface: a blocking
// GET of http(s) addresses only, with time-outs and a cap on the body so
// that a slow or runaway server cannot hold the caller for long or fill the
// memory.
//
// Redirects are followed only within the origin of the address asked for
// (see originOf), at most MaxRedirects of them; any other redirect fails the
// fetch with its 3xx status, and nothing is sent to where it points. The
// total time-out covers the whole fetch, redirects included.
//
// Each call makes its own curl handle and only reads the options, so calls
// may run on any thread, also side by side.
class CurlTransfer final : public InternetTransfer {
public:
    static constexpr int MaxRedirects = 5;

    explicit CurlTransfer(CurlOptions options);

    FetchResult OpenURL(const QString &url) override;

private:
    FetchResult fetch(const QString &url);

    CurlOptions m_options;
};

// The origin of an http(s) address, "scheme://host:port" with the scheme and
// host in lower case and the scheme's default port written out
// ("HTTP://Example.com/x" gives "http://example.com:80"); empty for any
// other scheme, an address without a host or one that does not parse. Two
// addresses are of one origin when their origins are equal strings: another
// name of the same machine ("localhost" for "127.0.0.1") is another origin.
QString originOf(const QString &url);

} // namespace mivona
