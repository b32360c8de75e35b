#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace mivona {

// What the program has learnt about the hosts of "mms://" addresses: the
// scheme that carried them last time, and on which host and port a web
// server that is no MMS server answers. An "mms://" address rolls over to
// "mmsh://", "mmst://" and "http://"; with this memory a later zap to the
// same host tries the working scheme first, and MMS over TCP is not tried
// where such a web server sits on its port (it would only wait there).
// Shared by the players of the program; UI thread only.
class SchemeMemory {
public:
    // The addresses to try for `source`, best first.
    QStringList candidates(const QString &source) const;

    // `address` (one of the candidates) carried the stream.
    void rememberWorking(const QString &address);
    // An HTTP server that is no MMS server answered on the host and port
    // that `address` goes to.
    void rememberWebServer(const QString &address);

    // `address` (one of the candidates) goes by the scheme that carried its
    // host's stream last time.
    bool isWorking(const QString &address) const;
    // Something is known of the host of the source `address`.
    bool knows(const QString &address) const;
    // A web server answered where `address` goes (its scheme's own port
    // when it names none: 80 for mmsh and http, 1755 for mmst).
    bool isWebServer(const QString &address) const;

    // Host and port as written, lower case: the working scheme's key.
    static QString hostKey(const QString &address);
    // Host and the port the address goes to.
    static QString endpoint(const QString &address);

private:
    QHash<QString, QString> m_workingSchemes;
    QSet<QString> m_webServers;
};

} // namespace mivona
