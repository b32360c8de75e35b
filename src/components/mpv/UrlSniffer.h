#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

namespace mivona {

struct SniffOptions {
    int connectTimeoutSeconds = 5;
    int totalTimeoutSeconds = 15;
    // Seconds from the start to the reply's status line; 0 = the total.
    int answerTimeoutSeconds = 0;
};

struct SniffResult {
    bool ok = false; // a 2xx reply arrived
    int status = 0;  // the HTTP status, 0 when no HTTP reply came
    QByteArray contentType;
    QByteArray head; // the whole body if it may be a playlist, else its first bytes
    QString error;

    // An HTTP server answered, whatever it said.
    bool answered() const { return status > 0; }
    // The reply is a Windows Media stream of an MMS server.
    bool isMmsStream() const;
};

// A reply to a local file, a list or a probe, read without blocking the UI
// thread: only regular files are read, never a pipe, a device or a socket.
struct LocalReadResult {
    bool ok = false;
    QString path;      // absolute
    QByteArray native; // the path's own bytes on this machine (a name may be in the code page)
    QByteArray head;   // the start that decides; a playlist up to the cap, and one byte more
    QString error;
};
LocalReadResult readLocalHead(const QString &path, const QByteArray &codePage = QByteArrayLiteral("CP949"));

// Fetches the start of an HTTP(S) resource to tell a playlist from media by
// its content. Stops reading as soon as the bytes cannot be a playlist, and
// never reads more than the largest playlist looked at. Blocking; meant for
// a worker thread, after initialiseNetworking() (the player calls it when
// it is made). Setting `cancelled` aborts the transfer.
SniffResult sniffUrl(const QString &url, const SniffOptions &options,
                     const std::shared_ptr<std::atomic<bool>> &cancelled);

} // namespace mivona
