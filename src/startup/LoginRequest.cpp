#include "startup/LoginRequest.h"

#include "protocol/ServicePaths.h"
#include "text/CodePage.h"
#include "text/Str.h"

namespace mivona::startup {

QString loginUrl(const QString &service, const QString &id, const QString &password, const QByteArray &codePage)
{
    return service + QLatin1String(service_paths::Login) + QStringLiteral("?id=") + text::queryValue(id, codePage)
        + QStringLiteral("&password=") + text::queryValue(password, codePage);
}

QString visitLogUrl(const QString &service, const QByteArray &idField)
{
    return service + QLatin1String(service_paths::VisitLog) + QStringLiteral("?id=") + text::queryValueOfBytes(idField);
}

LoginAnswer answerOf(const QString &reply)
{
    const QString code = text::Mid(reply, 3, 2);
    if (code == QLatin1String("ok"))
        return LoginAnswer::Accepted;
    if (code == QLatin1String("pa"))
        return LoginAnswer::WrongPassword;
    if (code == QLatin1String("no"))
        return LoginAnswer::UnknownId;
    return LoginAnswer::Other;
}

} // namespace mivona::startup
