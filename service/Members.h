#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace mivona::service {

// The member list that the login page checks, read once at start from a
// file of the content folder's private part (never served).
//
// The file is UTF-8, one member a line: `ID:SALT:DIGEST`, where SALT is 32
// hexadecimal digits picked at random for that member and DIGEST is the
// SHA-256 of SALT (as written, its 32 ASCII digits) followed by the password
// in UTF-8, as 64 lower-case hexadecimal digits. The two fields after the
// last two colons are SALT and DIGEST, so an ID may itself hold colons.
// Lines that are empty or start with "#" are skipped. IDs are compared
// exactly, case included; passwords are never stored.
class Members {
public:
    enum class Verdict {
        Accepted,
        WrongPassword,
        UnknownId
    };

    // Replaces the list with the file's members. A missing file leaves no
    // members (every login is an unknown ID); a malformed or repeated line
    // is skipped. Each is described in `warnings`.
    void load(const std::filesystem::path &file, std::vector<std::string> *warnings);

    // The password is compared in constant time.
    Verdict check(const QString &id, const QString &password) const;

private:
    struct Secret {
        QByteArray salt;   // the 32 hexadecimal digits, as stored
        QByteArray digest; // 32 bytes
    };
    QHash<QString, Secret> members_;
};

// A line of the member list for `id` and `password`, with a fresh random
// salt; empty when `id` cannot be stored (empty, starting with "#", or
// holding a line break).
QString memberLine(const QString &id, const QString &password);

} // namespace mivona::service
