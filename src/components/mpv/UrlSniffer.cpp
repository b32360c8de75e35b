#include "components/mpv/UrlSniffer.h"

#include "components/Playlist.h"

#include <curl/curl.h>

#include <mutex>

namespace mivona {
namespace {

// Enough to recognise any playlist form, and to see binary bytes of media.
constexpr qsizetype DecisionBytes = 4096;

struct Transfer {
    QByteArray body;
    bool decidedMedia = false;
    const std::atomic<bool> *cancelled = nullptr;
};

size_t onData(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->body.append(data, static_cast<qsizetype>(n));
    if (t->body.size() >= DecisionBytes && !t->decidedMedia
        && playlist::detect(t->body.left(DecisionBytes)) == playlist::Kind::Media) {
        t->decidedMedia = true;
        return 0; // enough: it is media
    }
    if (t->body.size() > playlist::MaxPlaylistBytes)
        return 0;
    return n;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *t = static_cast<Transfer *>(user);
    return t->cancelled->load() ? 1 : 0;
}

} // namespace

SniffResult sniffUrl(const QString &url, const SniffOptions &options,
                     const std::shared_ptr<std::atomic<bool>> &cancelled)
{
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    SniffResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("cannot start a transfer");
        return result;
    }
    Transfer t;
    t.cancelled = cancelled.get();
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(options.totalTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mivona");

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    const bool stoppedByUs = rc == CURLE_WRITE_ERROR && (t.decidedMedia || t.body.size() > playlist::MaxPlaylistBytes);
    if (cancelled->load()) {
        result.error = QStringLiteral("cancelled");
    } else if (rc != CURLE_OK && !stoppedByUs) {
        result.error = QString::fromUtf8(curl_easy_strerror(rc));
    } else if (status < 200 || status >= 300) {
        result.error = QStringLiteral("HTTP status %1").arg(status);
    } else {
        result.ok = true;
        result.head = std::move(t.body);
    }
    return result;
}

} // namespace mivona
