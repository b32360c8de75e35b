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
    CurlOptions m_options;
};

// The origin of an http(s) address, "scheme://host:port" with the scheme and
// host in lower case and the scheme's default port written out
// ("HTTP://Example.com/x" gives "http://example.com:80"); empty for any
// other scheme, an address without a host or one that does not parse. Two
// addresses are of one origin when their origins are equal strings: another
// name of the same machine ("localhost" for "127.0.0.1") is another origin.
QString originOf(const QString &url);

// The charset parameter of a Content-Type header value, unquoted, as the
// server wrote it (`text/html; charset="EUC-KR"` gives "EUC-KR"); empty when
// there is none. The parameter name is matched without regard to case.
QByteArray charsetFromContentType(const QByteArray &contentType);

// The iconv name to decode a charset label with. Korean servers label their
// pages "euc-kr" or "ks_c_5601-1987" but write the code page's extended
// syllables too, so every label of that family decodes as CP949, as web
// browsers do. Other labels are returned unchanged.
QByteArray iconvNameForCharset(const QByteArray &label);

} // namespace mivona
