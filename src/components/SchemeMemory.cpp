#include "components/SchemeMemory.h"

#include "components/Playlist.h"

#include <QUrl>

namespace mivona {

QString SchemeMemory::hostKey(const QString &address)
{
    const QUrl url(address);
    const int port = url.port();
    const QString host = url.host().toLower();
    return port < 0 ? host : host + QLatin1Char(':') + QString::number(port);
}

QStringList SchemeMemory::candidates(const QString &source) const
{
    QStringList list = playlist::candidates(source);
    if (list.size() < 2)
        return list;
    const auto found = m_hosts.constFind(hostKey(source));
    if (found == m_hosts.constEnd())
        return list;
    const Host &host = *found;
    if (host.webServer && host.workingScheme != QLatin1String("mmst"))
        list.removeIf([](const QString &a) { return a.startsWith(QLatin1String("mmst://"), Qt::CaseInsensitive); });
    if (!host.workingScheme.isEmpty()) {
        const QString prefix = host.workingScheme + QLatin1String("://");
        for (qsizetype i = 1; i < list.size(); ++i) {
            if (list.at(i).startsWith(prefix, Qt::CaseInsensitive)) {
                list.move(i, 0);
                break;
            }
        }
    }
    return list;
}

void SchemeMemory::rememberWorking(const QString &address)
{
    m_hosts[hostKey(address)].workingScheme = QUrl(address).scheme().toLower();
}

void SchemeMemory::rememberWebServer(const QString &address)
{
    m_hosts[hostKey(address)].webServer = true;
}

bool SchemeMemory::knows(const QString &address) const
{
    return m_hosts.contains(hostKey(address));
}

bool SchemeMemory::isWebServer(const QString &address) const
{
    const auto found = m_hosts.constFind(hostKey(address));
    return found != m_hosts.constEnd() && found->webServer;
}

} // namespace mivona
