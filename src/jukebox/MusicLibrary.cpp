#include "jukebox/MusicLibrary.h"

#include "text/CodePage.h"
#include "text/FileName.h"
#include "text/Str.h"

#include <QFile>
#include <QSet>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mivona::jukebox {

namespace {

// Layout of the tag: the marker, then the title (artist, album, year,
// comment and genre follow; the list shows only the title).
constexpr qsizetype MarkerBytes = 3;
constexpr qsizetype TitleBytes = 30;

// The last TagBytes bytes of a regular file, or nothing. Opened without
// blocking, so that a pipe or a device named like a music file cannot hold
// the window; a file too short for a tag is not read at all.
std::optional<QByteArray> tailOf(const QString &path, const QByteArray &codePage)
{
    const int fd = ::open(text::nativePath(path, codePage).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> tail;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= TagBytes) {
        QByteArray bytes(TagBytes, Qt::Uninitialized);
        const ssize_t got = ::pread(fd, bytes.data(), TagBytes, st.st_size - TagBytes);
        if (got == TagBytes)
            tail = bytes;
    }
    ::close(fd);
    return tail;
}

// Whether `byte` alone is a character of the page.
bool isCharacter(char byte, const QByteArray &codePage)
{
    const QString c = text::decode(QByteArray(1, byte), codePage);
    return c.size() == 1 && c.at(0) != QChar(QChar::ReplacementCharacter);
}

bool isPseudoFileSystem(const QByteArray &type)
{
    // Kernel interfaces and memory-backed file systems: nothing a member
    // keeps music on.
    static const QSet<QByteArray> pseudo = {
        "proc",        "sysfs",       "devtmpfs", "devpts",   "tmpfs",      "ramfs",   "cgroup",    "cgroup2",
        "securityfs",  "pstore",      "debugfs",  "tracefs",  "configfs",   "fusectl", "mqueue",    "hugetlbfs",
        "bpf",         "binfmt_misc", "autofs",   "efivarfs", "rpc_pipefs", "nsfs",    "selinuxfs", "fuse.gvfsd-fuse",
        "fuse.portal",
    };
    return pseudo.contains(type);
}

bool isUnder(const QString &path, const QString &root)
{
    return path.size() > root.size() && path.startsWith(root) && path.at(root.size()) == u'/';
}

// Where a member's own file systems are mounted.
bool isMemberPlace(const QString &mountPoint)
{
    if (mountPoint == u"/home")
        return true;
    for (const QString &root :
         {QStringLiteral("/home"), QStringLiteral("/media"), QStringLiteral("/mnt"), QStringLiteral("/run/media")}) {
        if (isUnder(mountPoint, root))
            return true;
    }
    return false;
}

// The mounts file writes a blank, a tab, a line end and a backslash in a
// path as three octal digits after a backslash.
QString unescapeMountPath(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && value < 256) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QFile::decodeName(out);
}

} // namespace

const QStringList &acceptedTypes()
{
    static const QStringList types = {
        QStringLiteral("MP3"), QStringLiteral("ASF"), QStringLiteral("WMA"),
        QStringLiteral("MID"), QStringLiteral("CDA"), QStringLiteral("WAV"),
    };
    return types;
}

bool isAcceptedType(const QString &path) { return acceptedTypes().contains(text::Right(path, 3).toUpper()); }

std::optional<QString> tagTitle(const QByteArray &tail, const QByteArray &codePage)
{
    if (tail.size() < TagBytes)
        return std::nullopt;
    const QByteArray tag = tail.right(TagBytes);
    if (tag.left(MarkerBytes).toUpper() != "TAG")
        return std::nullopt;
    QByteArray title = tag.mid(MarkerBytes, TitleBytes);
    // Some taggers pad the field with 0xFF. In a page where that byte is no
    // character (the double-byte pages) a run of it at the end is padding,
    // not text: shown as replacement marks, it would be saved as "?".
    if (title.endsWith('\xFF') && !isCharacter(0xFF, codePage)) {
        while (title.endsWith('\xFF'))
            title.chop(1);
    }
    return text::decode(title, codePage);
}

QString fileNameOf(const QString &path) { return path.mid(path.lastIndexOf(u'/') + 1); }

QString bareName(const QString &path)
{
    const QString name = fileNameOf(path);
    return text::Left(name, name.size() - 4);
}

QString joinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

QString titleOf(const QString &path, const QByteArray &codePage)
{
    if (text::Right(path, 3).toUpper() == u"MP3") {
        if (const std::optional<QByteArray> tail = tailOf(path, codePage)) {
            if (std::optional<QString> title = tagTitle(*tail, codePage))
                return *title;
        }
    }
    return bareName(path);
}

Entry libraryEntry(const QString &path, const QByteArray &codePage)
{
    // A list holds its texts as the desktop's text controls do, up to the
    // first zero character: a tag padded with zero bytes is shown by its
    // title, not by a row of empty boxes. Blank padding stays.
    QString text = titleOf(path, codePage);
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0)
        text.truncate(end);
    return Entry{path + QStringLiteral("p3"), text};
}

void sortByName(QStringList &names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int r = a.compare(b, Qt::CaseInsensitive);
        return r != 0 ? r < 0 : a < b;
    });
}

QStringList folderFiles(const QString &folder, const QByteArray &codePage)
{
    // Read by the names' bytes: Qt's own listing leaves out every name
    // that is not UTF-8. No dot files, no pipes, sockets, devices or
    // broken links.
    QStringList names;
    for (const text::FolderItem &item : text::folderItems(folder, codePage)) {
        if (item.isFile)
            names.append(item.name);
    }
    sortByName(names);
    return names;
}

QList<Entry> folderEntries(const QString &folder, const QByteArray &codePage)
{
    QList<Entry> entries;
    for (const QString &name : folderFiles(folder, codePage)) {
        const QString path = joinPath(folder, name);
        if (isAcceptedType(path))
            entries.append(libraryEntry(path, codePage));
    }
    return entries;
}

QStringList drivesOf(const QByteArray &mounts)
{
    QStringList drives{QStringLiteral("/")};
    for (const QByteArray &line : mounts.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        const QString mountPoint = unescapeMountPath(fields.at(1));
        if (isMemberPlace(mountPoint) && !isPseudoFileSystem(fields.at(2)) && !drives.contains(mountPoint))
            drives.append(mountPoint);
    }
    std::sort(drives.begin() + 1, drives.end());
    return drives;
}

QString driveOf(const QString &folder, const QStringList &drives)
{
    QString best;
    for (const QString &drive : drives) {
        const bool holds = drive == u"/" || folder == drive || isUnder(folder, drive);
        if (holds && drive.size() > best.size())
            best = drive;
    }
    return best;
}

} // namespace mivona::jukebox
