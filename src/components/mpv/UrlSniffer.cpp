#include "components/mpv/UrlSniffer.h"

#include "components/Playlist.h"
#include "text/FileName.h"

#include <curl/curl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivona {
namespace {

struct Transfer {
    QByteArray body;
    QByteArray contentType;
    bool decidedMedia = false;
    bool statusSeen = false;
    bool answerTimedOut = false;
    const std::atomic<bool> *cancelled = nullptr;
    std::chrono::steady_clock::time_point answerDeadline = std::chrono::steady_clock::time_point::max();
};

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        t->statusSeen = true;
        t->contentType.clear(); // a reply after a redirect has its own
    } else if (line.size() > 13 && line.first(13).toLower() == "content-type:") {
        t->contentType = line.sliced(13).trimmed().toLower();
    }
    return n;
}

size_t onData(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t n = size * count;
    t->body.append(data, static_cast<qsizetype>(n));
    if (t->body.size() >= playlist::DecisionBytes && !t->decidedMedia && !playlist::startsPlaylist(t->body)) {
        t->decidedMedia = true;
        return 0; // enough: it is media
    }
    if (t->body.size() > playlist::MaxPlaylistBytes)
        return 0;
    return n;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto *t = static_cast<Transfer *>(user);
    if (t->cancelled->load())
        return 1;
    if (!t->statusSeen && std::chrono::steady_clock::now() >= t->answerDeadline) {
        t->answerTimedOut = true;
        return 1;
    }
    return 0;
}

} // namespace

bool SniffResult::isMmsStream() const
{
    // What MMS servers send to players over HTTP.
    return contentType.startsWith("application/x-mms-framed")
        || contentType.startsWith("application/vnd.ms.wms-hdr.asfv1");
}

LocalReadResult readLocalHead(const QString &path, const QByteArray &codePage)
{
    LocalReadResult result;
    result.path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // A name unpacked from an old archive is in the code page, not UTF-8.
    const QByteArray native = text::nativePath(result.path, codePage);
    result.native = native;
    // O_NONBLOCK: opening a FIFO must not wait for a writer. Whatever the
    // name turns out to be, only a regular file is read.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.error = QStringLiteral("cannot open");
        return result;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.error = QStringLiteral("not a regular file");
        return result;
    }
    qsizetype got = 0;
    auto readUpTo = [&](qsizetype want) {
        result.head.resize(want);
        while (got < want) {
            const ssize_t n = ::read(fd, result.head.data() + got, static_cast<size_t>(want - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        result.head.truncate(got);
    };
    // The start decides; only a playlist is read on, to the size cap.
    readUpTo(playlist::DecisionBytes);
    if (got == playlist::DecisionBytes && playlist::startsPlaylist(result.head))
        readUpTo(playlist::MaxPlaylistBytes + 1);
    ::close(fd);
    result.ok = true;
    return result;
}

SniffResult sniffUrl(const QString &url, const SniffOptions &options,
                     const std::shared_ptr<std::atomic<bool>> &cancelled)
{
    SniffResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("cannot start a transfer");
        return result;
    }
    Transfer t;
    t.cancelled = cancelled.get();
    if (options.answerTimeoutSeconds > 0)
        t.answerDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.answerTimeoutSeconds);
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
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mivona");

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);

    const bool stoppedByUs = rc == CURLE_WRITE_ERROR && (t.decidedMedia || t.body.size() > playlist::MaxPlaylistBytes);
    if (t.statusSeen)
        result.status = static_cast<int>(status);
    result.contentType = t.contentType;
    if (cancelled->load()) {
        result.error = QStringLiteral("cancelled");
    } else if (t.answerTimedOut) {
        result.error = QStringLiteral("no answer");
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
