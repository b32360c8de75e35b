#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace mivona {

// What the program has learnt about the hosts of "mms://" addresses: the
// scheme that carried them last time, and whether a plain web server
// answers on that host and port. An "mms://" address rolls over to
// "mmsh://", "mmst://" and "http://"; with this memory a later zap to the
// same host tries the working scheme first, and MMS over TCP is not tried
// where a web server sits on the port (it would only wait there).
// Shared by the players of the program; UI thread only.
class SchemeMemory {
public:
    // The addresses to try for `source`, best first.
    QStringList candidates(const QString &source) const;

    // `address` (one of the candidates) carried the stream.
    void rememberWorking(const QString &address);
    // An HTTP server that is no MMS server answered on the host and port
    // of `address`.
    void rememberWebServer(const QString &address);

    bool knows(const QString &address) const;
    bool isWebServer(const QString &address) const;

    // The key the memory is kept under: host and port as written, lower case.
    static QString hostKey(const QString &address);

private:
    struct Host {
        QString workingScheme;
        bool webServer = false;
    };
    QHash<QString, Host> m_hosts;
};

} // namespace mivona
