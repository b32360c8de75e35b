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
// GET of http(s) addresses only (redirects included), with time-outs and a
// cap on the body so that a slow or runaway server cannot hold the window
// for long or fill the memory. One transfer at a time per instance.
class CurlTransfer final : public InternetTransfer {
public:
    explicit CurlTransfer(CurlOptions options);

    FetchResult OpenURL(const QString &url) override;

private:
    CurlOptions m_options;
};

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
