#include "components/curl/CurlTransfer.h"

#include "components/curl/CurlGlobal.h"
#include "platform/Diagnostics.h"
#include "text/Charset.h"
#include "text/CodePage.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace mivona {
namespace {

struct EasyCleanup {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

struct Download {
    QByteArray body;
    qint64 cap = 0;
    bool overCap = false;
};

// Stops the transfer the moment the body would pass the cap, whether or not
// the server announced a length.
size_t onData(char *data, size_t size, size_t count, void *user)
{
    auto *d = static_cast<Download *>(user);
    const size_t n = size * count;
    if (d->body.size() + static_cast<qint64>(n) > d->cap) {
        d->overCap = true;
        return 0; // anything but n aborts the transfer
    }
    d->body.append(data, static_cast<qsizetype>(n));
    return n;
}

bool hasControlCharacter(const QString &s)
{
    return std::any_of(s.cbegin(), s.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

QString curlError(CURLcode rc, const char *detail)
{
    const QString summary = QString::fromUtf8(curl_easy_strerror(rc));
    QString more = QString::fromUtf8(detail).trimmed();
    if (more.isEmpty() || more == summary)
        return summary;
    return summary + QStringLiteral(": ") + more;
}

FetchResult failure(QString error, int status = 0)
{
    FetchResult r;
    r.error = std::move(error);
    r.httpStatus = status;
    return r;
}

} // namespace

namespace {

using Clock = std::chrono::steady_clock;

struct UrlCleanup {
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;

// One part of a parsed address; empty when it has none.
QByteArray urlPart(CURLU *url, CURLUPart part, unsigned int flags = 0)
{
    char *value = nullptr;
    if (curl_url_get(url, part, &value, flags) != CURLUE_OK || !value)
        return {};
    QByteArray result(value);
    curl_free(value);
    return result;
}

// Statuses that send the client on to the address in Location.
bool isRedirect(int status)
{
    return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

QString originOf(const QString &url)
{
    if (url.isEmpty() || hasControlCharacter(url))
        return {};
    UrlHandle handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.toUtf8().constData(), 0) != CURLUE_OK)
        return {};
    const QByteArray scheme = urlPart(handle.get(), CURLUPART_SCHEME).toLower();
    const QByteArray host = urlPart(handle.get(), CURLUPART_HOST).toLower();
    // The scheme's own port when the address names none.
    const QByteArray port = urlPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if ((scheme != "http" && scheme != "https") || host.isEmpty() || port.isEmpty())
        return {};
    return QString::fromUtf8(scheme + "://" + host + ':' + port);
}

CurlTransfer::CurlTransfer(CurlOptions options) : m_options(std::move(options))
{
    // Done by the program's main already; this covers the processes that
    // make a transfer without it (tests, benchmarks), before its first fetch.
    initialiseNetworking();
}

FetchResult CurlTransfer::OpenURL(const QString &url)
{
    FetchResult result = fetch(url);
    if (!result.ok)
        qCInfo(diagnostics::lc).noquote() << "fetch" << url << "failed:" << result.error;
    return result;
}

FetchResult CurlTransfer::fetch(const QString &url)
{
    // curl would stop reading at an embedded NUL and fetch a shorter address.
    if (url.trimmed().isEmpty() || hasControlCharacter(url))
        return failure(QStringLiteral("Malformed address"));

    EasyHandle curl(curl_easy_init());
    if (!curl)
        return failure(QStringLiteral("Cannot start a transfer"));
    CURL *h = curl.get();

    QByteArray address = url.toUtf8();
    Download download;
    download.cap = std::max<qint64>(0, m_options.maxBodyBytes);
    std::array<char, CURL_ERROR_SIZE> detail{};

    // A time-out of 0 would mean "wait for ever" to curl. The total time-out
    // covers every request of the fetch, redirects included.
    const long connectTimeout = std::max(1, m_options.connectTimeoutSeconds);
    const auto deadline = Clock::now() + std::chrono::seconds(std::max(1, m_options.totalTimeoutSeconds));

    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one by one, so that each is checked
    // before anything is sent to where it points.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connectTimeout);
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(download.cap));
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &download);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, detail.data());
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Mivona");

    // Computed when the first redirect comes: most fetches have none.
    std::optional<QString> origin;
    int redirects = 0;
    int httpStatus = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return failure(QStringLiteral("Timeout was reached: the fetch timed out while following redirects"), httpStatus);
        curl_easy_setopt(h, CURLOPT_URL, address.constData());
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
        download.body.clear();
        detail[0] = '\0';

        const CURLcode rc = curl_easy_perform(h);

        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        httpStatus = static_cast<int>(status);

        if (download.overCap || rc == CURLE_FILESIZE_EXCEEDED)
            return failure(QStringLiteral("Reply larger than %1 bytes").arg(download.cap), httpStatus);
        if (rc == CURLE_HTTP_RETURNED_ERROR)
            return failure(QStringLiteral("HTTP status %1").arg(httpStatus), httpStatus);
        if (rc != CURLE_OK)
            return failure(curlError(rc, detail.data()), httpStatus);

        const char *next = nullptr;
        if (!isRedirect(httpStatus) || curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next)
            break;
        // curl gives the Location resolved against the address just fetched.
        const QString target = QString::fromUtf8(next);
        if (!origin)
            origin = originOf(url);
        const QString targetOrigin = originOf(target);
        if (origin->isEmpty() || targetOrigin != *origin) {
            // Named by its origin: the rest of the address may carry what
            // the request did (an ID, a password).
            const QString named = targetOrigin.isEmpty() ? target.section(QLatin1Char('?'), 0, 0) : targetOrigin;
            return failure(QStringLiteral("Redirect to another origin refused: %1").arg(named), httpStatus);
        }
        if (redirects == MaxRedirects)
            return failure(QStringLiteral("More than %1 redirects").arg(MaxRedirects), httpStatus);
        ++redirects;
        address = QByteArray(next);
    }

    // A 3xx that came without an address to follow carries no page.
    if (httpStatus < 200 || httpStatus > 299)
        return failure(QStringLiteral("HTTP status %1").arg(httpStatus), httpStatus);

    const char *contentType = nullptr;
    curl_easy_getinfo(h, CURLINFO_CONTENT_TYPE, &contentType);
    QByteArray codec = text::iconvNameForCharset(text::charsetFromContentType(QByteArray(contentType)));
    if (codec.isEmpty() || !text::isKnownCodePage(codec))
        codec = m_options.codePage;

    FetchResult result;
    result.ok = true;
    result.httpStatus = httpStatus;
    // Decoding drops a leading byte-order mark; callers read by position.
    result.text = text::decode(download.body, codec);
    return result;
}

} // namespace mivona
