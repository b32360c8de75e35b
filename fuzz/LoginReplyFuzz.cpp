// The login request and its reply: the answer is read from characters 3
// and 4 of any reply, and the ID and password put in the login address come
// back, decoded from its query, as their bytes in the code page; nothing in
// them adds a parameter or changes the path. The same for the visit log's ID
// field. Any crash, sanitizer report or abort is a finding.
//
// Input: UTF-8 text cut at U+0001 into the reply, the ID and the password;
// the reply's bytes are also the ID field of the visit log.

#include "Fuzz.h"

#include "startup/LoginRequest.h"
#include "text/CodePage.h"

#include <QUrl>
#include <QUrlQuery>

using namespace mivona;
using namespace mivona::startup;
using mivona::fuzz::check;

namespace {

const QString service = QStringLiteral("http://127.0.0.1:8417");

// The query after `path`, as name=value pairs; the values' bytes decoded.
QList<QPair<QString, QByteArray>> queryOf(const QString &url, const QString &path)
{
    check(url.startsWith(service + path + u'?'), "not the service's page");
    const QString query = url.mid(service.size() + path.size() + 1);
    for (const QChar c : query)
        check(c.unicode() > 0x20 && c.unicode() < 0x7f && c != u'#', "a query character not encoded");
    QList<QPair<QString, QByteArray>> pairs;
    for (const QString &part : query.split(u'&')) {
        const QStringList nameValue = part.split(u'=');
        check(nameValue.size() == 2, "a parameter without its one \"=\"");
        pairs.append({nameValue[0], QByteArray::fromPercentEncoding(nameValue[1].toLatin1())});
    }
    // What a web server makes of the address gives the same.
    const QUrl parsed(url, QUrl::StrictMode);
    check(parsed.isValid() && parsed.path() == path, "the address does not parse to the page");
    check(QUrlQuery(parsed).queryItems().size() == pairs.size(), "the server sees other parameters");
    return pairs;
}

LoginAnswer expected(const QString &reply)
{
    const QString code = reply.mid(2, 2);
    if (code == u"ok")
        return LoginAnswer::Accepted;
    if (code == u"pa")
        return LoginAnswer::WrongPassword;
    if (code == u"no")
        return LoginAnswer::UnknownId;
    return LoginAnswer::Other;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = fuzz::pieces(data, size);
    const QString reply = parts.value(0);
    check(answerOf(reply) == expected(reply), "not the answer of characters 3 and 4");
    check(answerOf(QStringLiteral("\r\nok") + reply) == LoginAnswer::Accepted, "an accepting reply not taken");

    const QString id = parts.value(1), password = parts.value(2);
    for (const QByteArray &codePage : {QByteArray("CP949"), QByteArray("UTF-8")}) {
        const auto pairs =
            queryOf(loginUrl(service, id, password, codePage), QStringLiteral("/mivona/whoiwon/login.asp"));
        check(pairs.size() == 2 && pairs[0].first == u"id" && pairs[1].first == u"password", "not the two parameters");
        check(pairs[0].second == text::encode(id, codePage), "the ID does not come back");
        check(pairs[1].second == text::encode(password, codePage), "the password does not come back");
    }

    const QByteArray idField = fuzz::bytesOf(data, size).left(30);
    const auto log = queryOf(visitLogUrl(service, idField), QStringLiteral("/mivona/log/log.asp"));
    check(log.size() == 1 && log[0].first == u"id" && log[0].second == idField, "the ID field does not come back");
    return 0;
}
