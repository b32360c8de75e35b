#include "components/SchemeMemory.h"

#include "components/PlayQueue.h"

#include <QUrl>

namespace mivona {

QString SchemeMemory::hostKey(const QString &address)
{
    const QUrl url(address);
    const int port = url.port();
    const QString host = url.host().toLower();
    return port < 0 ? host : host + QLatin1Char(':') + QString::number(port);
}

QString SchemeMemory::endpoint(const QString &address)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https")                  ? 443
        : (scheme == QLatin1String("mmst") || scheme == QLatin1String("mms")) ? 1755
        : scheme == QLatin1String("rtsp")                                     ? 554
                                                                              : 80;
    return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

QStringList SchemeMemory::candidates(const QString &source) const
{
    QStringList list = rolloverCandidates(source);
    if (list.size() < 2)
        return list;
    const QString working = m_workingSchemes.value(hostKey(source));
    if (working != QLatin1String("mmst"))
        list.removeIf([this](const QString &a) {
            return a.startsWith(QLatin1String("mmst://"), Qt::CaseInsensitive) && isWebServer(a);
        });
    if (!working.isEmpty()) {
        const QString prefix = working + QLatin1String("://");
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
    m_workingSchemes.insert(hostKey(address), QUrl(address).scheme().toLower());
}

void SchemeMemory::rememberWebServer(const QString &address) { m_webServers.insert(endpoint(address)); }

bool SchemeMemory::isWorking(const QString &address) const
{
    const auto found = m_workingSchemes.constFind(hostKey(address));
    return found != m_workingSchemes.cend() && found.value() == QUrl(address).scheme().toLower();
}

bool SchemeMemory::knows(const QString &address) const
{
    if (m_workingSchemes.contains(hostKey(address)))
        return true;
    const QStringList all = rolloverCandidates(address);
    return all.size() > 1 && isWebServer(all.last());
}

bool SchemeMemory::isWebServer(const QString &address) const { return m_webServers.contains(endpoint(address)); }

} // namespace mivona
