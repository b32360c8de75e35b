#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

namespace mivona {

struct SniffOptions {
    int connectTimeoutSeconds = 5;
    int totalTimeoutSeconds = 15;
};

struct SniffResult {
    bool ok = false;     // a 2xx reply arrived
    QByteArray head;     // the whole body if it may be a playlist, else its first bytes
    QString error;
};

// Fetches the start of an HTTP(S) resource to tell a playlist from media by
// its content. Stops reading as soon as the bytes cannot be a playlist, and
// never reads more than the largest playlist looked at. Blocking; meant for
// a worker thread. Setting `cancelled` aborts the transfer.
SniffResult sniffUrl(const QString &url, const SniffOptions &options,
                     const std::shared_ptr<std::atomic<bool>> &cancelled);

} // namespace mivona
