#pragma once

#include <QByteArray>
#include <QString>

// The saved-login file "\login": one record of 61 bytes — the member ID
// (30 bytes), the password field (30 bytes) and the remember flag (1 byte),
// text in the code page, fields left-aligned and padded with blanks.
//
// The password is never written: its field is stored as blanks. Nothing
// reads it back, and the automatic login does not use it.
namespace mivona::startup {

inline constexpr int IdFieldBytes = 30;
inline constexpr int PasswordFieldBytes = 30;
inline constexpr int RecordBytes = IdFieldBytes + PasswordFieldBytes + 1;

struct LoginRecord {
    QByteArray id = QByteArray(IdFieldBytes, ' ');
    QByteArray password = QByteArray(PasswordFieldBytes, ' ');
    char flag = ' ';

    bool remembers() const { return flag == 'Y'; }
    // An ID field of blanks only names nobody.
    bool hasId() const;
};

// Left-aligns `value` (text in the code page) in a field of `width` bytes:
// blanks after a shorter value, a longer one cut — never inside a
// double-byte character, whose place is then padded too.
QByteArray fitField(const QString &value, int width, const QByteArray &codePage);

// Record 1 of a file's bytes. A file shorter than one record has no record
// 1: `previous` is returned unchanged.
LoginRecord readRecord(const QByteArray &file, const LoginRecord &previous);

// The file's bytes with record 1 replaced; whatever follows it is kept.
QByteArray writeRecord(const QByteArray &file, const LoginRecord &record);

// A record for `id` that may be written: the password field stays blank.
LoginRecord recordFor(const QString &id, char flag, const QByteArray &codePage);

} // namespace mivona::startup
