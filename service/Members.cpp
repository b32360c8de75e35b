#include "Members.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <array>

namespace mivona::service {
namespace {

constexpr qsizetype saltDigits = 32;
constexpr qsizetype digestDigits = 64;

bool isHex(const QByteArray &s, qsizetype digits)
{
    if (s.size() != digits)
        return false;
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

QByteArray digestOf(const QByteArray &salt, const QString &password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return hash.result();
}

// Every byte is looked at whatever the first difference, so that the time
// taken says nothing about how much of a guess was right.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

void Members::load(const std::filesystem::path &file, std::vector<std::string> *warnings)
{
    members_.clear();
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) {
        warnings->push_back("no member list " + file.string() + "; every login answers \"no\"");
        return;
    }
    int number = 0;
    for (QByteArray line : in.readAll().split('\n')) {
        ++number;
        while (line.endsWith('\r') || line.endsWith(' ') || line.endsWith('\t'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype digestColon = line.lastIndexOf(':');
        const qsizetype saltColon = digestColon > 0 ? line.lastIndexOf(':', digestColon - 1) : -1;
        const QByteArray salt = saltColon > 0 ? line.mid(saltColon + 1, digestColon - saltColon - 1) : QByteArray();
        const QByteArray digest = line.mid(digestColon + 1);
        const std::string where = file.string() + ':' + std::to_string(number);
        if (saltColon <= 0 || !isHex(salt, saltDigits) || !isHex(digest, digestDigits)) {
            warnings->push_back(where + ": not ID:SALT:DIGEST; skipped");
            continue;
        }
        const QString id = QString::fromUtf8(line.left(saltColon));
        if (members_.contains(id)) {
            warnings->push_back(where + ": the ID is listed before; skipped");
            continue;
        }
        members_.insert(id, Secret{salt, QByteArray::fromHex(digest)});
    }
}

Members::Verdict Members::check(const QString &id, const QString &password) const
{
    const auto member = members_.constFind(id);
    if (member == members_.constEnd())
        return Verdict::UnknownId;
    return sameBytes(digestOf(member->salt, password), member->digest) ? Verdict::Accepted : Verdict::WrongPassword;
}

QString memberLine(const QString &id, const QString &password)
{
    if (id.isEmpty() || id.startsWith(u'#') || id.contains(u'\n') || id.contains(u'\r'))
        return {};
    std::array<quint32, saltDigits / 8> random;
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    const QByteArray salt = QByteArray(reinterpret_cast<const char *>(random.data()), sizeof random).toHex();
    return id + u':' + QString::fromLatin1(salt) + u':' + QString::fromLatin1(digestOf(salt, password).toHex());
}

} // namespace mivona::service
