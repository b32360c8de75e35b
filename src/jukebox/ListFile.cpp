#include "jukebox/ListFile.h"

#include "jukebox/Categories.h"
#include "platform/Diagnostics.h"
#include "platform/PrivateFiles.h"
#include "text/CodePage.h"
#include "text/Str.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace mivona::jukebox {
namespace {

using namespace Qt::Literals::StringLiterals;

const QByteArray CrLf = QByteArrayLiteral("\r\n");

bool hrefIsKey(int chNum) { return categories::keysAreAddresses(categories::ofNumber(static_cast<qint16>(chNum))); }

// Keeps a key or title on its line (see asxText).
QString oneLine(QString s)
{
    if (s.contains(u'\r') || s.contains(u'\f')) {
        s.replace(u"\r\n"_s, u" "_s);
        s.replace(u'\r', u' ');
        s.replace(u'\f', u' ');
    }
    return s;
}

QString hrefOf(const QString &key, int chNum)
{
    if (hrefIsKey(chNum))
        return key;
    return key.size() >= 2 ? key.chopped(2) : QString();
}

// The plain text of a list file: its first line (up to the first CR), unshifted.
QByteArray plainOfListFile(const QByteArray &fileBytes, const QByteArray &codePage)
{
    const qsizetype cr = fileBytes.indexOf('\r');
    return unshift(cr < 0 ? fileBytes : fileBytes.left(cr), codePage);
}

QList<Entry> readPlain(const QByteArray &plain, const QByteArray &codePage, int chNum)
{
    if (plain.isEmpty())
        return {};
    // Read as the file holds it, with the CR LF of the write.
    QString text = text::decodeFast(plain, codePage);
    text.append(u"\r\n");
    return readAsx(text, chNum);
}

// Replaces the file at `path` whole with one line and CR LF: written
// beside it, renamed over it.
bool writeLine(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.setPermissions(platform::PrivateFile)
        && file.write(bytes) == bytes.size() && file.write(CrLf) == CrLf.size() && file.commit())
        return true;
    const QString why = file.errorString();
    file.cancelWriting();
    qCInfo(diagnostics::lc).noquote() << "file" << path << "not written:" << why;
    return false;
}

} // namespace

QString playplayPath(const Settings &settings) { return settings.dataFile(QString::fromUtf16(PlayplayName)); }

QString asxText(const QList<Entry> &entries, int chNum)
{
    QString text = u"<ASX version=\"3\">\r\n"_s;
    text.reserve(text.size() + entries.size() * 96);
    for (const Entry &e : entries) {
        text += u"<entry> \r\n<ref href = \""_s;
        text += oneLine(hrefOf(e.key, chNum));
        text += u"\" />\r\n<title>"_s;
        text += oneLine(e.text);
        text += u"</title>\r\n</entry> \r\n"_s;
    }
    text += u"</asx>"_s;
    return text;
}

QByteArray listFileBytes(const QList<Entry> &entries, int chNum, const QByteArray &codePage)
{
    return shift(text::encodeFast(asxText(entries, chNum), codePage), codePage) + CrLf;
}

QList<Entry> readAsx(const QString &playlistText, int chNum)
{
    // Both cuts leave out the line's first 13 characters ("<ref href = " and
    // Q); the key's cut also leaves out the last 4 (Q and " />") where the
    // keys are the addresses, and only the last 2 ("/>") for the others,
    // whose key keeps Q and the blank in place of the two characters that
    // were dropped on writing.
    const qsizetype keyTail = hrefIsKey(chNum) ? 17 : 15;
    QList<Entry> entries;
    QString key;
    const qsizetype size = playlistText.size();
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype end = playlistText.indexOf(u'\r', pos);
        qsizetype next = end + 1;
        if (end < 0)
            end = next = size;
        else if (next < size && playlistText.at(next) == u'\n')
            ++next;
        const QStringView line = QStringView(playlistText).sliced(pos, end - pos);
        pos = next;

        if (line.startsWith(u"<ref")) {
            if (line.size() < keyTail)
                break;
            key = text::Mid(line.toString(), 14, line.size() - keyTail);
        } else if (line.startsWith(u"<tit")) {
            if (line.size() < 15)
                break;
            entries.append({key, text::Mid(line.toString(), 8, line.size() - 15)});
            if (entries.size() == MaxEntries)
                break; // a list holds no more
        } else if (line == u"</asx>") {
            break;
        }
    }
    return entries;
}

QList<Entry> readListFile(const QByteArray &fileBytes, const QByteArray &codePage, int chNum)
{
    return readPlain(plainOfListFile(fileBytes, codePage), codePage, chNum);
}

void writeList(const Settings &settings, const QList<Entry> &entries, int chNum, Written what)
{
    const QByteArray plain = text::encodeFast(asxText(entries, chNum), settings.codePage);
    if (what != Written::ListOnly)
        writeLine(playplayPath(settings), plain);
    const QString name = categories::listFile(categories::ofNumber(static_cast<qint16>(chNum)));
    if (!name.isEmpty() && what != Written::PlaylistOnly)
        writeLine(settings.dataFile(name), shift(plain, settings.codePage));
}

QList<Entry> openList(const Settings &settings, const QString &name, int chNum, bool *unreadable)
{
    if (unreadable)
        *unreadable = false;
    QByteArray fileBytes;
    const QString path = settings.dataFile(name);
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            fileBytes = file.readAll();
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            qCInfo(diagnostics::lc).noquote() << "file" << path << "not read, and left as it is:" << file.errorString();
            if (unreadable)
                *unreadable = true;
            return {};
        }
    }
    const QByteArray plain = plainOfListFile(fileBytes, settings.codePage);
    writeLine(playplayPath(settings), plain);
    return readPlain(plain, settings.codePage, chNum);
}

} // namespace mivona::jukebox
