#include "components/curl/CurlTransfer.h"

#include "components/curl/CurlGlobal.h"
#include "platform/Diagnostics.h"
#include "text/Charset.h"
#include "text/CodePage.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace mivona {
namespace {

struct EasyCleanup {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;
struct MultiCleanup {
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiCleanup>;

// One fetch, shared by the thread that runs it and the Async that awaits it.
struct FetchJob {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    CURLM *multi = nullptr;             // under `mutex`, while the transfer runs
    Async<FetchResult>::Completer done; // the UI thread's only

    // From the UI thread: the transfer stops at once, and no result is
    // handed over after this returns.
    void cancel()
    {
        std::lock_guard<std::mutex> lock(mutex);
        cancelled = true;
        if (multi)
            curl_multi_wakeup(multi);
    }
};

// The threads that run fetches, counted so that the program's end can wait
// for them.
struct FetchThreads {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
};
FetchThreads &fetchThreads()
{
    static FetchThreads *threads = new FetchThreads; // outlives every thread
    return *threads;
}
class FetchThreadCount {
public:
    FetchThreadCount()
    {
        std::lock_guard<std::mutex> lock(fetchThreads().mutex);
        ++fetchThreads().running;
    }
    ~FetchThreadCount()
    {
        std::lock_guard<std::mutex> lock(fetchThreads().mutex);
        if (--fetchThreads().running == 0)
            fetchThreads().idle.notify_all();
    }
    FetchThreadCount(const FetchThreadCount &) = delete;
    FetchThreadCount &operator=(const FetchThreadCount &) = delete;
};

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

// One request of the fetch on its own multi handle, so that a cancel can
// wake curl from its wait: like curl_easy_perform, but it gives up as soon
// as `cancelled` is set.
CURLcode perform(CURLM *multi, CURL *h, const std::atomic<bool> &cancelled)
{
    if (curl_multi_add_handle(multi, h) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode rc = CURLE_OK;
    for (;;) {
        if (cancelled) {
            rc = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            rc = CURLE_RECV_ERROR; // replaced by the transfer's own code
            int left = 0;
            while (const CURLMsg *message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == h)
                    rc = message->data.result;
            }
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi, h);
    return rc;
}

FetchResult fetch(const CurlOptions &options, const QString &url, FetchJob &job);

} // namespace

bool waitForFetchThreads(std::chrono::milliseconds limit)
{
    FetchThreads &threads = fetchThreads();
    std::unique_lock<std::mutex> lock(threads.mutex);
    return threads.idle.wait_for(lock, limit, [&threads] { return threads.running == 0; });
}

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

qint64 bodyCapFor(const CurlOptions &options, const QString &url)
{
    for (const CurlOptions::LargerCap &rule : options.largerCaps) {
        if (!rule.prefix.isEmpty() && url.startsWith(rule.prefix))
            return rule.maxBodyBytes;
    }
    return options.maxBodyBytes;
}

CurlTransfer::CurlTransfer(CurlOptions options) : m_options(std::move(options))
{
    // Done by the program's main already; this covers the processes that
    // make a transfer without it (tests, benchmarks), before its first fetch.
    initialiseNetworking();
}

namespace {

FetchResult fetchAndTell(const CurlOptions &options, const QString &url, FetchJob &job)
{
    FetchResult result = fetch(options, url, job);
    if (job.cancelled)
        qCInfo(diagnostics::lc).noquote() << "fetch" << url << "cancelled";
    else if (!result.ok)
        qCInfo(diagnostics::lc).noquote() << "fetch" << url << "failed:" << result.error;
    return result;
}

} // namespace

FetchResult CurlTransfer::get(const QString &url)
{
    FetchJob job;
    return fetchAndTell(m_options, url, job);
}

Async<FetchResult> CurlTransfer::OpenURL(const QString &url)
{
    auto [async, done] = Async<FetchResult>::make();
    auto job = std::make_shared<FetchJob>();
    job->done = std::move(done);
    try {
        std::thread([job, options = m_options, url] {
            const FetchThreadCount counted;
            FetchResult result = fetchAndTell(options, url, *job);
            // Under the lock: once cancel() has returned, nothing is posted.
            std::lock_guard<std::mutex> lock(job->mutex);
            QCoreApplication *app = QCoreApplication::instance();
            if (job->cancelled || !app)
                return;
            QMetaObject::invokeMethod(
                app, [job, result = std::move(result)]() mutable { job->done(std::move(result)); },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error &error) {
        FetchResult failed;
        failed.error =
            QStringLiteral("Cannot start a transfer: no thread: %1").arg(QString::fromLocal8Bit(error.what()));
        qCInfo(diagnostics::lc).noquote() << "fetch" << url << "failed:" << failed.error;
        return Async<FetchResult>::ready(std::move(failed));
    }
    async.onCancel([job] { job->cancel(); });
    return std::move(async);
}

namespace {

FetchResult fetch(const CurlOptions &options, const QString &url, FetchJob &job)
{
    // curl would stop reading at an embedded NUL and fetch a shorter address.
    if (url.trimmed().isEmpty() || hasControlCharacter(url))
        return failure(QStringLiteral("Malformed address"));

    EasyHandle curl(curl_easy_init());
    MultiHandle multi(curl_multi_init());
    if (!curl || !multi)
        return failure(QStringLiteral("Cannot start a transfer"));
    CURL *h = curl.get();
    {
        std::lock_guard<std::mutex> lock(job.mutex);
        if (job.cancelled)
            return failure(QStringLiteral("Cancelled"));
        job.multi = multi.get();
    }
    // Whatever way the fetch ends, the multi handle is not woken any more
    // (before it goes, as this is declared after it).
    const auto unregister = qScopeGuard([&job] {
        std::lock_guard<std::mutex> lock(job.mutex);
        job.multi = nullptr;
    });

    QByteArray address = url.toUtf8();
    Download download;
    download.cap = std::max<qint64>(0, bodyCapFor(options, url));
    std::array<char, CURL_ERROR_SIZE> detail{};

    // A time-out of 0 would mean "wait for ever" to curl. The total time-out
    // covers every request of the fetch, redirects included.
    const long connectTimeout = std::max(1, options.connectTimeoutSeconds);
    const auto deadline = Clock::now() + std::chrono::seconds(std::max(1, options.totalTimeoutSeconds));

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
            return failure(QStringLiteral("Timeout was reached: the fetch timed out while following redirects"),
                           httpStatus);
        curl_easy_setopt(h, CURLOPT_URL, address.constData());
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
        download.body.clear();
        detail[0] = '\0';

        const CURLcode rc = perform(multi.get(), h, job.cancelled);
        if (job.cancelled)
            return failure(QStringLiteral("Cancelled"), httpStatus);

        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        httpStatus = static_cast<int>(status);

        if (download.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
            FetchResult tooLarge = failure(QStringLiteral("Reply larger than %1 bytes").arg(download.cap), httpStatus);
            tooLarge.tooLarge = true;
            return tooLarge;
        }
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
        if (redirects == CurlTransfer::MaxRedirects)
            return failure(QStringLiteral("More than %1 redirects").arg(CurlTransfer::MaxRedirects), httpStatus);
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
        codec = options.codePage;

    FetchResult result;
    result.ok = true;
    result.httpStatus = httpStatus;
    // Decoding drops a leading byte-order mark; callers read by position.
    result.text = text::decode(download.body, codec);
    return result;
}

} // namespace

} // namespace mivona
