#pragma once

#include <QByteArray>
#include <QString>

// The login and visit-log requests and the login reply.
namespace mivona::startup {

// Service address + login path, ID and password percent-encoded in the
// code page so that "&" or "=" in them cannot change the request.
QString loginUrl(const QString &service, const QString &id, const QString &password, const QByteArray &codePage);

// Service address + visit-log path with the record's 30-byte ID field,
// trailing blanks included.
QString visitLogUrl(const QString &service, const QByteArray &idField);

enum class LoginAnswer {
    Accepted,
    WrongPassword,
    UnknownId,
    Other
};

// Characters 3 and 4 of the reply are the answer code; the first two are
// skipped.
LoginAnswer answerOf(const QString &reply);

} // namespace mivona::startup
