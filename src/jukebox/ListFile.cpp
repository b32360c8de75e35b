#include "jukebox/ListFile.h"

#include "platform/Diagnostics.h"
#include "platform/PrivateFiles.h"
#include "text/CodePage.h"
#include "text/Str.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace mivona::jukebox {
namespace {

using namespace Qt::Literals::StringLiterals;

const QByteArray CrLf = QByteArrayLiteral("\r\n");

bool hrefIsKey(int chNum) { return chNum == 5 || chNum == 6; }

// CP949 by tables taken once from the program's own conversion
// (text::encode and text::decode): the same bytes and the same text for
// every input, without iconv's cost per character on lists of thousands of
// entries. Other pages go through text:: itself.
class Cp949Tables {
public:
    static const Cp949Tables *get()
    {
        static const Cp949Tables tables;
        return tables.m_ok ? &tables : nullptr;
    }

    // False when the text has to go through text::encode.
    bool encode(const QString &text, QByteArray &out) const
    {
        out.resize(text.size() * 2);
        auto *dst = reinterpret_cast<std::uint8_t *>(out.data());
        qsizetype k = 0;
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                dst[k++] = static_cast<std::uint8_t>(c.unicode());
                continue;
            }
            const std::uint16_t code = m_encode[c.unicode()];
            if (code == Unknown)
                return false;
            if (code > 0xFF)
                dst[k++] = static_cast<std::uint8_t>(code >> 8);
            dst[k++] = static_cast<std::uint8_t>(code & 0xFF);
        }
        out.truncate(k);
        return true;
    }

    // False when the bytes hold anything but characters of the page: such
    // bytes go through text::decode, whose replacements they then get.
    bool decode(const QByteArray &bytes, QString &out) const
    {
        out.resize(bytes.size());
        QChar *dst = out.data();
        const auto *src = reinterpret_cast<const std::uint8_t *>(bytes.constData());
        const qsizetype n = bytes.size();
        qsizetype i = 0, k = 0;
        while (i < n) {
            const std::uint8_t b = src[i++];
            if (b < 0x80) {
                dst[k++] = QChar(char16_t(b));
                continue;
            }
            char16_t c = m_decode[b];
            if (isLead(b))
                c = i < n ? m_decode[b << 8 | src[i++]] : char16_t(0xFFFD);
            if (c == 0xFFFD)
                return false;
            dst[k++] = QChar(c);
        }
        out.truncate(k);
        return true;
    }

private:
    static bool isLead(std::uint8_t b) { return b >= 0x81 && b <= 0xFE; }

    Cp949Tables() : m_encode(0x10000, Unknown), m_decode(0x10000, 0xFFFD)
    {
        const QByteArray page = QByteArrayLiteral("CP949");
        // Single bytes, then every lead byte with every byte after it, each
        // pair followed by an LF: a pair of the page gives one character.
        for (int b = 0; b < 0x100; ++b) {
            if (isLead(static_cast<std::uint8_t>(b)))
                continue;
            const QString one = text::decode(QByteArray(1, static_cast<char>(b)), page);
            if (one.size() == 1 && !one.at(0).isSurrogate())
                m_decode[b] = one.at(0).unicode();
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            decodeRow(lead, page);

        // The bytes of every character that some code decodes to, each
        // followed by an LF, which no character's bytes hold in this page.
        // Any other character sends its text through text::encode, so that
        // characters the page lacks are lost exactly as there.
        std::vector<char16_t> chars;
        std::vector<bool> seen(0x10000);
        for (const char16_t c : m_decode) {
            if (c != 0xFFFD && c != u'\n' && !seen[c]) {
                seen[c] = true;
                chars.push_back(c);
            }
        }
        QString all;
        all.reserve(static_cast<qsizetype>(chars.size()) * 2);
        for (const char16_t c : chars) {
            all.append(QChar(c));
            all.append(u'\n');
        }
        const QByteArray encoded = text::encode(all, page);
        qsizetype pos = 0;
        for (const char16_t c : chars) {
            const qsizetype end = encoded.indexOf('\n', pos);
            if (end < 0 || end - pos < 1 || end - pos > 2)
                return;
            const auto *p = reinterpret_cast<const std::uint8_t *>(encoded.constData() + pos);
            m_encode[c] = static_cast<std::uint16_t>(end - pos == 1 ? p[0] : p[0] << 8 | p[1]);
            pos = end + 1;
        }
        if (text::encode(u"\n"_s, page) != "\n")
            return;
        m_encode[u'\n'] = '\n';
        // ASCII is taken as it is in both directions.
        for (char16_t c = 0; c < 0x80; ++c) {
            if (m_encode[c] != c || m_decode[c] != c)
                return;
        }
        m_ok = true;
    }

    static constexpr std::uint16_t Unknown = 0xFFFF;

    // The pairs of one lead byte, each followed by an LF: a pair of the page
    // gives one character. When the row does not split into its 256 pieces,
    // each pair is decoded on its own.
    void decodeRow(int lead, const QByteArray &page)
    {
        auto pair = [lead](int trail) {
            QByteArray b(2, static_cast<char>(lead));
            b[1] = static_cast<char>(trail);
            return b;
        };
        auto take = [&](int trail, const QString &piece) {
            if (piece.size() == 1 && piece.at(0) != QChar(0xFFFD) && !piece.at(0).isSurrogate())
                m_decode[lead << 8 | trail] = piece.at(0).unicode();
        };
        QByteArray row;
        row.reserve(0x100 * 3);
        for (int trail = 0; trail < 0x100; ++trail)
            row.append(pair(trail == '\n' ? 0 : trail)).append('\n');
        const QStringList pieces = text::decode(row, page).split(u'\n');
        if (pieces.size() == 0x100 + 1) {
            for (int trail = 0; trail < 0x100; ++trail) {
                if (trail != '\n')
                    take(trail, pieces.at(trail));
            }
            return;
        }
        for (int trail = 0; trail < 0x100; ++trail)
            take(trail, text::decode(pair(trail), page));
    }

    std::vector<std::uint16_t> m_encode; // character -> byte, or lead << 8 | trail
    std::vector<char16_t> m_decode;      // byte, or lead << 8 | trail -> character
    bool m_ok = false;
};

QByteArray encodeText(const QString &text, const QByteArray &codePage)
{
    if (codePage == "CP949") {
        QByteArray out;
        if (const Cp949Tables *tables = Cp949Tables::get(); tables && tables->encode(text, out))
            return out;
    }
    return text::encode(text, codePage);
}

QString decodeText(const QByteArray &bytes, const QByteArray &codePage)
{
    if (codePage == "CP949") {
        QString out;
        if (const Cp949Tables *tables = Cp949Tables::get(); tables && tables->decode(bytes, out))
            return out;
    }
    return text::decode(bytes, codePage);
}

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
    QString text = decodeText(plain, codePage);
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

QString playplayPath(const Settings &settings) { return settings.dataFile(u"\\playplay"_s); }

} // namespace

QString listFileName(int chNum)
{
    switch (chNum) {
    case 5:
        return u"\\mvlist"_s;
    case 6:
        return u"\\music"_s;
    case 9:
        return u"\\playlist"_s;
    default:
        return {};
    }
}

int listCategory(const QString &name)
{
    for (int chNum : {5, 6, 9}) {
        if (name == listFileName(chNum))
            return chNum;
    }
    return 0;
}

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
    return shift(encodeText(asxText(entries, chNum), codePage), codePage) + CrLf;
}

QList<Entry> readAsx(const QString &playlistText, int chNum)
{
    // Both cuts leave out the line's first 13 characters ("<ref href = " and
    // Q); the key's cut also leaves out the last 4 (Q and " />") for 5 and 6,
    // and only the last 2 ("/>") for the others, whose key keeps Q and the
    // blank in place of the two characters that were dropped on writing.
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
    const QByteArray plain = encodeText(asxText(entries, chNum), settings.codePage);
    if (what != Written::ListOnly)
        writeLine(playplayPath(settings), plain);
    const QString name = listFileName(chNum);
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
