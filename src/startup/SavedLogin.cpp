#include "startup/SavedLogin.h"

#include "text/CodePage.h"

namespace mivona::startup {

bool LoginRecord::hasId() const
{
    for (char c : id)
        if (c != ' ')
            return true;
    return false;
}

QByteArray fitField(const QString &value, int width, const QByteArray &codePage)
{
    QByteArray field;
    // Character by character, so that a cut never splits one.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const qsizetype len = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const QByteArray bytes = text::encode(value.mid(i, len), codePage);
        i += len - 1;
        if (field.size() + bytes.size() > width)
            break;
        field += bytes;
    }
    field.append(QByteArray(width - field.size(), ' '));
    return field;
}

LoginRecord readRecord(const QByteArray &file, const LoginRecord &previous)
{
    if (file.size() < RecordBytes)
        return previous;
    LoginRecord record;
    record.id = file.left(IdFieldBytes);
    record.password = file.mid(IdFieldBytes, PasswordFieldBytes);
    record.flag = file.at(IdFieldBytes + PasswordFieldBytes);
    return record;
}

QByteArray writeRecord(const QByteArray &file, const LoginRecord &record)
{
    QByteArray out = record.id.leftJustified(IdFieldBytes, ' ', true);
    out += record.password.leftJustified(PasswordFieldBytes, ' ', true);
    out += record.flag;
    if (file.size() > RecordBytes)
        out += file.mid(RecordBytes);
    return out;
}

LoginRecord recordFor(const QString &id, char flag, const QByteArray &codePage)
{
    LoginRecord record;
    record.id = fitField(id, IdFieldBytes, codePage);
    record.flag = flag;
    return record;
}

} // namespace mivona::startup
