#include "text/FileName.h"

#include "text/CodePage.h"

#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>

namespace mivona::text {
namespace {

bool exists(const QByteArray &native)
{
    struct stat st {};
    return ::lstat(native.constData(), &st) == 0;
}

bool statOf(const QByteArray &native, struct stat &st) { return ::stat(native.constData(), &st) == 0; }

} // namespace

QString fileNameText(const QByteArray &name, const QByteArray &codePage)
{
    const QString utf8 = QString::fromUtf8(name);
    if (utf8.toUtf8() == name)
        return utf8;
    const QString paged = decode(name, codePage);
    return encode(paged, codePage) == name ? paged : QString();
}

QByteArray nativePath(const QString &path, const QByteArray &codePage)
{
    const QByteArray whole = path.toUtf8();
    if (!path.startsWith(u'/') || exists(whole))
        return whole;
    QByteArray native;
    bool found = true; // every part so far is there
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QByteArray utf8 = native + '/' + part.toUtf8();
        if (!found || exists(utf8)) {
            native = utf8;
            continue;
        }
        const QByteArray paged = native + '/' + encode(part, codePage);
        if (encode(part, codePage) != part.toUtf8() && exists(paged)) {
            native = paged;
            continue;
        }
        found = false;
        native = utf8;
    }
    if (native.isEmpty() || path.endsWith(u'/'))
        native += '/';
    return native;
}

QList<FolderItem> folderItems(const QString &folder, const QByteArray &codePage)
{
    QList<FolderItem> items;
    if (folder.isEmpty())
        return items;
    QByteArray base = nativePath(folder, codePage);
    DIR *dir = ::opendir(base.constData());
    if (!dir)
        return items;
    if (!base.endsWith('/'))
        base += '/';
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.'))
            continue; // hidden, and "." and ".."
        const QString text = fileNameText(name, codePage);
        if (text.isEmpty())
            continue;
        struct stat st {};
        if (!statOf(base + name, st))
            continue;
        FolderItem item{text, S_ISREG(st.st_mode), S_ISDIR(st.st_mode)};
        if (item.isFile || item.isFolder)
            items.append(item);
    }
    ::closedir(dir);
    return items;
}

bool isFolder(const QString &path, const QByteArray &codePage)
{
    struct stat st {};
    return !path.isEmpty() && statOf(nativePath(path, codePage), st) && S_ISDIR(st.st_mode);
}

bool isRegularFile(const QString &path, const QByteArray &codePage)
{
    struct stat st {};
    return !path.isEmpty() && statOf(nativePath(path, codePage), st) && S_ISREG(st.st_mode);
}

} // namespace mivona::text
