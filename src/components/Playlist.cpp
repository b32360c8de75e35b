#include "components/Playlist.h"

#include "text/CodePage.h"

#include <QDir>
#include <QStringView>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace mivona::playlist {
namespace {

using namespace Qt::Literals::StringLiterals;

// ---------------------------------------------------------------- characters

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\f' || u == u'\v';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c);
}

QStringView trimmed(QStringView v)
{
    qsizetype b = 0;
    qsizetype e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

bool equalsNoCase(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Characters that no text file holds: NUL and the other C0 controls except
// the blanks and the DOS end-of-file mark, and DEL.
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    if (u == 0x7F)
        return true;
    if (u >= 0x20)
        return false;
    return !(u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r' || u == 0x1A);
}

// ---------------------------------------------------------------------- bytes

bool hasPrefix(QByteArrayView bytes, QByteArrayView prefix, qsizetype at = 0)
{
    return bytes.size() >= at + prefix.size() && bytes.sliced(at, prefix.size()) == prefix;
}

const QByteArrayView Utf8Bom("\xEF\xBB\xBF", 3);
const QByteArrayView Utf16LeBom("\xFF\xFE", 2);
const QByteArrayView Utf16BeBom("\xFE\xFF", 2);

bool hasUtf16Bom(QByteArrayView bytes)
{
    return hasPrefix(bytes, Utf16LeBom) || hasPrefix(bytes, Utf16BeBom);
}

// Container and stream signatures at the very start of a media file.
bool hasMediaSignature(QByteArrayView h)
{
    static const QByteArrayView signatures[] = {
        QByteArrayView("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8), // ASF header object
        QByteArrayView("\x00\x00\x01\xBA", 4),                 // MPEG program stream
        QByteArrayView("\x00\x00\x01\xB3", 4),                 // MPEG video sequence
        QByteArrayView("ID3", 3),
        QByteArrayView("RIFF", 4),                             // AVI, WAV
        QByteArrayView(".RMF", 4),                             // RealMedia
        QByteArrayView(".ra\xFD", 4),                          // RealAudio 1.0 to 4.0
        QByteArrayView("OggS", 4),
        QByteArrayView("fLaC", 4),
        QByteArrayView("FLV\x01", 4),
        QByteArrayView("\x1A\x45\xDF\xA3", 4),                 // Matroska, WebM
    };
    for (const QByteArrayView &s : signatures) {
        if (hasPrefix(h, s))
            return true;
    }
    if (hasPrefix(h, "ftyp", 4)) // MP4, 3GP, M4A
        return true;
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(h[i]); };
    // MPEG transport stream: sync bytes one packet apart.
    if (h.size() > 188 && byte(0) == 0x47 && byte(188) == 0x47)
        return true;
    // MPEG audio frame header: eleven set sync bits.
    if (h.size() >= 2 && byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0)
        return true;
    return false;
}

QString fromUtf16(QByteArrayView bytes, bool littleEndian)
{
    const qsizetype n = bytes.size() / 2;
    QString s(n, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(s.data());
    for (qsizetype i = 0; i < n; ++i) {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        out[i] = littleEndian ? static_cast<char16_t>(a | b << 8) : static_cast<char16_t>(a << 8 | b);
    }
    // A surrogate without its partner is not a character.
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(out[i]) && i + 1 < n && QChar::isLowSurrogate(out[i + 1]))
            ++i;
        else if (QChar::isSurrogate(out[i]))
            out[i] = QChar::ReplacementCharacter;
    }
    return s;
}

struct Utf8Check {
    bool valid = true;      // every sequence is well formed, except perhaps the last
    bool cutTail = false;   // the bytes end inside a sequence that was well formed so far
    qsizetype complete = 0; // bytes up to the end of the last complete sequence
};

Utf8Check checkUtf8(QByteArrayView v)
{
    Utf8Check r;
    const qsizetype n = v.size();
    qsizetype i = 0;
    while (i < n) {
        const auto b = static_cast<unsigned char>(v[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0)
                lo = 0xA0; // no overlong forms
            else if (b == 0xED)
                hi = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            r.valid = false;
            r.complete = i;
            return r;
        }
        for (int k = 1; k < len; ++k) {
            if (i + k >= n) {
                r.cutTail = true;
                r.complete = i;
                return r;
            }
            const auto c = static_cast<unsigned char>(v[i + k]);
            if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) {
                r.valid = false;
                r.complete = i;
                return r;
            }
        }
        i += len;
    }
    r.complete = n;
    return r;
}

// UTF-16 with its byte-order mark, else UTF-8 when the bytes are valid
// UTF-8 (a UTF-8 mark is skipped), else the code page. `cut` says that the
// bytes were cut off, so a sequence broken at the end does not count
// against UTF-8.
QString decodeText(QByteArrayView bytes, const QByteArray &codePage, bool cut)
{
    if (hasPrefix(bytes, Utf16LeBom))
        return fromUtf16(bytes.sliced(2), true);
    if (hasPrefix(bytes, Utf16BeBom))
        return fromUtf16(bytes.sliced(2), false);
    const bool bom = hasPrefix(bytes, Utf8Bom);
    if (bom)
        bytes = bytes.sliced(3);
    const Utf8Check utf8 = checkUtf8(bytes);
    if (utf8.valid && (!utf8.cutTail || cut))
        return QString::fromUtf8(bytes.first(utf8.complete));
    if (bom)
        return QString::fromUtf8(bytes);
    return text::decode(bytes.toByteArray(), codePage.isEmpty() ? QByteArrayLiteral("CP949") : codePage);
}

// ------------------------------------------------------------ recognition

QStringView skipBlanks(QStringView v)
{
    qsizetype i = 0;
    while (i < v.size() && (isBlank(v[i]) || v[i] == QChar::ByteOrderMark))
        ++i;
    return v.sliced(i);
}

// Skips an XML declaration, comments and a document type before the root.
QStringView skipProlog(QStringView v)
{
    for (;;) {
        v = skipBlanks(v);
        qsizetype end = -1;
        if (v.startsWith(u"<!--"))
            end = v.indexOf(u"-->", 4) + 3;
        else if (v.startsWith(u"<?") || v.startsWith(u"<!"))
            end = v.indexOf(u'>', 2) + 1;
        else
            return v;
        if (end <= 0)
            return v;
        v = v.sliced(end);
    }
}

QStringView firstLine(QStringView v)
{
    qsizetype i = 0;
    while (i < v.size() && v[i] != u'\r' && v[i] != u'\n')
        ++i;
    return v.first(i);
}

bool isAsxStart(QStringView v)
{
    if (v.size() < 4 || !equalsNoCase(v.first(4), u"<asx"))
        return false;
    return v.size() == 4 || isBlank(v[4]) || v[4] == u'>' || v[4] == u'/';
}

bool isWindowsDrivePath(QStringView v)
{
    return v.size() >= 2 && isAsciiLetter(v[0]) && v[1] == u':';
}

// A scheme of two letters or more, so that "C:\..." is a path.
bool hasScheme(QStringView v)
{
    if (v.isEmpty() || !isAsciiLetter(v[0]))
        return false;
    qsizetype i = 1;
    while (i < v.size() && (isAsciiAlnum(v[i]) || v[i] == u'+' || v[i] == u'-' || v[i] == u'.'))
        ++i;
    return i >= 2 && i < v.size() && v[i] == u':';
}

// A stream address or an absolute path to a media file: what the lines of
// a RealAudio list hold, and what prose or a web page does not start with.
bool looksLikeAddress(QStringView t)
{
    static const QStringView schemes[] = {u"rtsp://", u"pnm://", u"http://", u"https://", u"file://",
                                          u"mms://",  u"mmsh://", u"mmst://", u"rtmp://", u"ftp://"};
    for (const QStringView s : schemes) {
        if (t.size() > s.size() && t.startsWith(s, Qt::CaseInsensitive))
            return !isBlank(t[s.size()]);
    }
    const bool absolute = (t.startsWith(u'/') && !t.startsWith(u"//"))
        || (isWindowsDrivePath(t) && t.size() > 2 && (t[2] == u'\\' || t[2] == u'/'))
        || t.startsWith(u"\\\\");
    if (!absolute)
        return false;
    // ... ending in a file extension.
    qsizetype i = t.size();
    while (i > 0 && isAsciiAlnum(t[i - 1]) && t.size() - i < 5)
        --i;
    return i < t.size() && i > 1 && t[i - 1] == u'.' && t[i - 2] != u'/' && t[i - 2] != u'\\';
}

// Calls `f(line, terminated)` for each line (ended by CR LF, CR or LF) until
// it returns false.
template <typename F>
void forEachLine(QStringView text, F f)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype e = i;
        while (e < n && text[e] != u'\r' && text[e] != u'\n')
            ++e;
        const QStringView line = text.sliced(i, e - i);
        const bool terminated = e < n;
        if (e < n && text[e] == u'\r' && e + 1 < n && text[e + 1] == u'\n')
            ++e;
        i = e + 1;
        if (!f(line, terminated))
            return;
    }
}

// The first line that is not blank or a comment must be an address.
bool looksLikeRam(QStringView text)
{
    bool found = false;
    forEachLine(text, [&](QStringView line, bool) {
        const QStringView t = trimmed(line);
        if (t.isEmpty() || t.startsWith(u'#'))
            return true;
        found = looksLikeAddress(t);
        return false;
    });
    return found;
}

Kind classify(QByteArrayView bytes, bool *binary)
{
    *binary = false;
    const QByteArrayView head = bytes.first(std::min(bytes.size(), DecisionBytes));
    const bool wide = hasUtf16Bom(head);
    if (!wide && hasMediaSignature(head)) {
        *binary = true;
        return Kind::Media;
    }
    // Only ASCII marks decide, so any single- or multibyte page reads alike
    // as Latin-1 here.
    QString text;
    if (hasPrefix(head, Utf16LeBom))
        text = fromUtf16(head.sliced(2), true);
    else if (hasPrefix(head, Utf16BeBom))
        text = fromUtf16(head.sliced(2), false);
    else
        text = QString::fromLatin1(hasPrefix(head, Utf8Bom) ? head.sliced(3) : head);

    const QStringView lead = skipBlanks(text);
    if (isAsxStart(skipProlog(lead)))
        return Kind::Asx;
    if (equalsNoCase(trimmed(firstLine(lead)), u"[reference]"))
        return Kind::Reference;
    for (const QChar c : std::as_const(text)) {
        if (isControl(c)) {
            *binary = true;
            return Kind::Media;
        }
    }
    return looksLikeRam(text) ? Kind::Ram : Kind::Media;
}

// --------------------------------------------------------------- addresses

QString folderOf(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.left(slash + 1);
}

// Absolute addresses and paths stay exactly as written; a relative one is
// taken against the playlist's URL or against the folder of its file.
QString resolveHref(const QString &href, const QString &base)
{
    if (href.isEmpty() || base.isEmpty() || hasScheme(href) || isWindowsDrivePath(href))
        return href;
    if (hasScheme(base)) {
        const QUrl baseUrl(base);
        const QUrl relative(href);
        if (!baseUrl.isValid() || !relative.isValid())
            return href;
        const QString resolved = baseUrl.resolved(relative).toString();
        return hasScheme(resolved) ? resolved : href;
    }
    if (href.startsWith(u'/') || href.startsWith(u'\\'))
        return href;
    const QString folder = folderOf(base);
    if (folder.isEmpty())
        return href;
    return QDir::cleanPath(folder + href);
}

// ------------------------------------------------------------------ ASX

// &amp; &lt; &gt; &quot; &apos; and numeric references; anything else that
// starts with "&" (a bare ampersand in a title) stays as written.
QString decodeEntities(QStringView v)
{
    if (!v.contains(u'&'))
        return v.toString();
    QString out;
    out.reserve(v.size());
    const qsizetype n = v.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (v[i] != u'&') {
            out.append(v[i]);
            continue;
        }
        // The longest reference is "&#x0010FFFF;"; look no further.
        qsizetype semi = -1;
        for (qsizetype k = i + 1; k < n && k <= i + 12; ++k) {
            if (v[k] == u';') {
                semi = k;
                break;
            }
        }
        if (semi > i + 1) {
            const QStringView name = v.sliced(i + 1, semi - i - 1);
            QChar plain;
            if (name == u"amp")
                plain = u'&';
            else if (name == u"lt")
                plain = u'<';
            else if (name == u"gt")
                plain = u'>';
            else if (name == u"quot")
                plain = u'"';
            else if (name == u"apos")
                plain = u'\'';
            if (!plain.isNull()) {
                out.append(plain);
                i = semi;
                continue;
            }
            if (name.size() >= 2 && name[0] == u'#') {
                const bool hex = name[1] == u'x' || name[1] == u'X';
                const QStringView digits = name.sliced(hex ? 2 : 1);
                bool ok = !digits.isEmpty();
                char32_t code = 0;
                for (const QChar d : digits) {
                    const char16_t lower = d.unicode() | 0x20;
                    int value = -1;
                    if (isAsciiDigit(d))
                        value = d.unicode() - u'0';
                    else if (hex && lower >= u'a' && lower <= u'f')
                        value = lower - u'a' + 10;
                    if (value < 0) {
                        ok = false;
                        break;
                    }
                    code = code * (hex ? 16 : 10) + static_cast<char32_t>(value);
                    if (code > 0x10FFFF) {
                        ok = false;
                        break;
                    }
                }
                if (ok && code != 0 && !QChar::isSurrogate(code)) {
                    if (QChar::requiresSurrogates(code)) {
                        out.append(QChar(QChar::highSurrogate(code)));
                        out.append(QChar(QChar::lowSurrogate(code)));
                    } else {
                        out.append(QChar(static_cast<char16_t>(code)));
                    }
                    i = semi;
                    continue;
                }
            }
        }
        out.append(u'&');
    }
    return out;
}

// Markup white space: runs of blanks and line breaks read as one space.
QString collapseBlanks(QStringView v)
{
    QString out;
    out.reserve(v.size());
    bool pendingSpace = false;
    for (const QChar c : v) {
        if (isBlank(c)) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out.append(u' ');
        pendingSpace = false;
        out.append(c);
    }
    return out;
}

bool isNameStart(QChar c)
{
    return isAsciiLetter(c) || c == u'_' || c == u':';
}

bool isNameChar(QChar c)
{
    return isAsciiAlnum(c) || c == u'_' || c == u':' || c == u'-' || c == u'.';
}

bool isAttributeNameChar(QChar c)
{
    return !isBlank(c) && c != u'=' && c != u'>' && c != u'<' && c != u'/' && c != u'"' && c != u'\'';
}

// One pass over the text, forgiving like a browser: case is ignored, a tag
// left open ends at the next "<", a quote left open ends at its line, and
// an entry left open ends at the next entry. Every loop moves forward, so
// the time is linear and no nesting is tracked beyond one entry.
//
// Lines that have exactly the shape the jukebox writes (an "<entry> " line,
// a "<ref href = "..." />" line, a "<title>...</title>" line and an
// "</entry> " line, each ended by CR) are read by cutting at their ends, as
// the jukebox itself reads them: it escapes nothing, so its titles may hold
// "&" or "</title>" and its hrefs a double quote.
class AsxReader
{
public:
    AsxReader(QStringView text, const QString &base) : m_s(text), m_n(text.size()), m_base(base) {}

    void run()
    {
        while (m_p < m_n && !m_closed) {
            if (atLineStart() && takeJukeboxEntry())
                continue;
            if (m_s[m_p] == u'<')
                markup();
            else
                characterData();
        }
        if (m_inEntry) {
            m_malformed = true;
            flushEntry();
        }
        if (!m_closed)
            m_malformed = true;
    }

    QList<Entry> entries;
    bool malformed() const { return m_malformed; }

private:
    struct Tag {
        bool complete = true; // false when the text ends inside the tag
        bool selfClosing = false;
        bool hasHref = false;
        QString href;
        qsizetype end = 0;
    };

    // A line as the jukebox reads it: up to a CR; an LF right after the CR
    // belongs to the line break, any other LF to the line.
    bool atLineStart() const
    {
        if (m_p == 0)
            return true;
        if (m_s[m_p - 1] == u'\r')
            return m_s[m_p] != u'\n';
        return m_s[m_p - 1] == u'\n' && m_p >= 2 && m_s[m_p - 2] == u'\r';
    }

    QStringView crLine(qsizetype &q) const
    {
        qsizetype e = m_s.indexOf(u'\r', q);
        if (e < 0)
            e = m_n;
        const QStringView line = m_s.sliced(q, e - q);
        q = e;
        if (q < m_n) {
            ++q;
            if (q < m_n && m_s[q] == u'\n')
                ++q;
        }
        return line;
    }

    bool takeJukeboxEntry()
    {
        static constexpr QStringView entryLine = u"<entry> ";
        static constexpr QStringView refHead = u"<ref href = \"";
        static constexpr QStringView refTail = u"\" />";
        static constexpr QStringView titleHead = u"<title>";
        static constexpr QStringView titleTail = u"</title>";
        static constexpr QStringView entryEndLine = u"</entry> ";

        // Cheap tests first, so each line is scanned a bounded number of times.
        const QStringView rest = m_s.sliced(m_p);
        if (!rest.startsWith(entryLine) || (rest.size() > entryLine.size() && rest[entryLine.size()] != u'\r'))
            return false;
        qsizetype q = m_p;
        crLine(q);
        if (!m_s.sliced(q).startsWith(refHead))
            return false;
        const QStringView ref = crLine(q);
        if (ref.size() < refHead.size() + refTail.size() || !ref.endsWith(refTail))
            return false;
        if (!m_s.sliced(q).startsWith(titleHead))
            return false;
        const QStringView title = crLine(q);
        if (title.size() < titleHead.size() + titleTail.size() || !title.endsWith(titleTail))
            return false;
        if (crLine(q) != entryEndLine)
            return false;

        if (m_inEntry) {
            m_malformed = true;
            flushEntry();
        }
        add(ref.sliced(refHead.size(), ref.size() - refHead.size() - refTail.size()).toString(),
            title.sliced(titleHead.size(), title.size() - titleHead.size() - titleTail.size()).toString());
        m_p = q;
        return true;
    }

    // Text up to the next tag or line break.
    void characterData()
    {
        qsizetype q = m_p;
        while (q < m_n) {
            const QChar c = m_s[q];
            if (c == u'<')
                break;
            ++q;
            if (c == u'\r') {
                if (q < m_n && m_s[q] == u'\n')
                    ++q;
                break;
            }
            if (c == u'\n')
                break;
        }
        if (m_inTitle)
            m_title.append(m_s.sliced(m_p, q - m_p));
        m_p = q;
    }

    // Skips to just past `terminator`; false (and the text ends) when none follows.
    bool skipPast(QStringView terminator, qsizetype from)
    {
        const qsizetype end = m_s.indexOf(terminator, from);
        if (end < 0) {
            m_malformed = true;
            m_p = m_n;
            return false;
        }
        m_p = end + terminator.size();
        return true;
    }

    void markup()
    {
        const QStringView rest = m_s.sliced(m_p);
        if (rest.startsWith(u"<!--")) {
            skipPast(u"-->", m_p + 4);
            return;
        }
        if (rest.startsWith(u"<![CDATA[", Qt::CaseInsensitive)) {
            const qsizetype from = m_p + 9;
            if (skipPast(u"]]>", from) && m_inTitle) {
                // The title is decoded as a whole later; keep this part literal.
                QString literal = m_s.sliced(from, m_p - 3 - from).toString();
                m_title.append(literal.replace(u'&', u"&amp;"_s));
            }
            return;
        }
        if (rest.size() > 1 && (rest[1] == u'!' || rest[1] == u'?')) {
            skipPast(u">", m_p + 2);
            return;
        }
        const bool closing = rest.size() > 1 && rest[1] == u'/';
        qsizetype q = m_p + (closing ? 2 : 1);
        if (q >= m_n || !isNameStart(m_s[q])) {
            // "a < b": a plain character.
            if (m_inTitle)
                m_title.append(u'<');
            ++m_p;
            return;
        }
        const qsizetype nameStart = q;
        while (q < m_n && isNameChar(m_s[q]))
            ++q;
        const QStringView name = m_s.sliced(nameStart, q - nameStart);
        const Tag tag = readAttributes(q);
        if (!tag.complete) {
            m_malformed = true;
            m_p = m_n;
            return;
        }
        m_p = tag.end;
        if (closing)
            endTag(name);
        else
            startTag(name, tag);
    }

    Tag readAttributes(qsizetype q)
    {
        Tag tag;
        for (;;) {
            while (q < m_n && isBlank(m_s[q]))
                ++q;
            if (q >= m_n) {
                tag.complete = false;
                return tag;
            }
            const QChar c = m_s[q];
            if (c == u'>') {
                tag.end = q + 1;
                return tag;
            }
            if (c == u'/' && q + 1 < m_n && m_s[q + 1] == u'>') {
                tag.selfClosing = true;
                tag.end = q + 2;
                return tag;
            }
            if (c == u'<') {
                m_malformed = true;
                tag.end = q;
                return tag;
            }
            const qsizetype nameStart = q;
            while (q < m_n && isAttributeNameChar(m_s[q]))
                ++q;
            if (q == nameStart) {
                ++q; // a stray quote, slash or equals sign
                continue;
            }
            const QStringView name = m_s.sliced(nameStart, q - nameStart);
            qsizetype r = q;
            while (r < m_n && isBlank(m_s[r]))
                ++r;
            if (r >= m_n || m_s[r] != u'=') {
                q = r; // an attribute without a value
                continue;
            }
            ++r;
            while (r < m_n && isBlank(m_s[r]))
                ++r;
            if (r >= m_n) {
                tag.complete = false;
                return tag;
            }
            QStringView value;
            const QChar quote = m_s[r];
            if (quote == u'"' || quote == u'\'') {
                const qsizetype v = r + 1;
                qsizetype e = v;
                while (e < m_n && m_s[e] != quote && m_s[e] != u'<' && m_s[e] != u'\r' && m_s[e] != u'\n')
                    ++e;
                if (e >= m_n) {
                    tag.complete = false;
                    return tag;
                }
                if (m_s[e] == quote) {
                    value = m_s.sliced(v, e - v);
                    q = e + 1;
                } else {
                    // The quote is not closed on its line: the value ends at the
                    // tag's last ">" there, if any.
                    m_malformed = true;
                    value = m_s.sliced(v, e - v);
                    const qsizetype gt = value.lastIndexOf(u'>');
                    if (gt >= 0) {
                        value = value.first(gt);
                        if (value.endsWith(u'/'))
                            value.chop(1);
                        q = v + gt;
                    } else {
                        q = e;
                    }
                }
            } else {
                const qsizetype v = r;
                while (r < m_n && !isBlank(m_s[r]) && m_s[r] != u'>' && m_s[r] != u'<')
                    ++r;
                qsizetype e = r;
                if (e > v && m_s[e - 1] == u'/' && e < m_n && m_s[e] == u'>')
                    --e; // "/>" ends the tag
                value = m_s.sliced(v, e - v);
                q = e;
            }
            if (!tag.hasHref && equalsNoCase(name, u"href")) {
                tag.hasHref = true;
                tag.href = trimmed(decodeEntities(value)).toString();
            }
        }
    }

    void startTag(QStringView name, const Tag &tag)
    {
        if (equalsNoCase(name, u"entry")) {
            if (m_inEntry) {
                m_malformed = true;
                flushEntry();
            }
            m_inEntry = true;
            return;
        }
        if (equalsNoCase(name, u"ref") || equalsNoCase(name, u"entryref")) {
            endTitle();
            if (!tag.hasHref)
                return;
            if (!m_inEntry) {
                // An entry reference, or a reference outside any entry: an
                // entry of its own.
                add(tag.href, QString());
                return;
            }
            if (equalsNoCase(name, u"entryref"))
                m_malformed = true;
            // Further references of an entry are fall-backs; the first is played.
            if (!m_hasHref) {
                m_hasHref = true;
                m_href = tag.href;
            }
            return;
        }
        if (equalsNoCase(name, u"title")) {
            if (m_inEntry && !m_hasTitle && !tag.selfClosing) {
                m_inTitle = true;
                m_hasTitle = true;
            }
            return;
        }
        // ASX, Repeat, Param, Banner, MoreInfo, Abstract and the rest carry
        // nothing that is played.
    }

    void endTag(QStringView name)
    {
        if (equalsNoCase(name, u"title")) {
            m_inTitle = false;
        } else if (equalsNoCase(name, u"entry")) {
            endTitle();
            if (m_inEntry)
                flushEntry();
        } else if (equalsNoCase(name, u"asx")) {
            endTitle();
            if (m_inEntry) {
                m_malformed = true;
                flushEntry();
            }
            m_closed = true;
        }
    }

    void endTitle()
    {
        if (m_inTitle) {
            m_malformed = true;
            m_inTitle = false;
        }
    }

    void flushEntry()
    {
        if (m_hasHref)
            add(m_href, decodeEntities(collapseBlanks(m_title)));
        m_inEntry = false;
        m_inTitle = false;
        m_hasHref = false;
        m_hasTitle = false;
        m_href.clear();
        m_title.clear();
    }

    void add(const QString &href, const QString &title)
    {
        if (!href.isEmpty())
            entries.append(Entry{resolveHref(href, m_base), title});
    }

    QStringView m_s;
    qsizetype m_n;
    const QString &m_base;
    qsizetype m_p = 0;
    bool m_malformed = false;
    bool m_closed = false;

    bool m_inEntry = false;
    bool m_hasHref = false;
    bool m_hasTitle = false;
    bool m_inTitle = false;
    QString m_href;
    QString m_title; // as written, decoded when the entry ends
};

// ------------------------------------------------------- line-based forms

// A line cut off by the size limit may be a cut address: it is dropped.
QList<Entry> readReference(QStringView text, const QString &base, bool cut)
{
    QList<Entry> entries;
    bool inSection = false;
    forEachLine(text, [&](QStringView line, bool terminated) {
        if (cut && !terminated)
            return false;
        const QStringView t = trimmed(line);
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            inSection = equalsNoCase(t, u"[reference]");
            return true;
        }
        const qsizetype eq = t.indexOf(u'=');
        if (!inSection || eq < 0)
            return true;
        const QStringView key = trimmed(t.first(eq));
        bool numbered = key.size() > 3 && equalsNoCase(key.first(3), u"ref");
        for (qsizetype i = 3; numbered && i < key.size(); ++i)
            numbered = isAsciiDigit(key[i]);
        const QStringView value = trimmed(t.sliced(eq + 1));
        if (numbered && !value.isEmpty())
            entries.append(Entry{resolveHref(value.toString(), base), QString()});
        return true;
    });
    return entries;
}

QList<Entry> readRam(QStringView text, const QString &base, bool cut)
{
    QList<Entry> entries;
    forEachLine(text, [&](QStringView line, bool terminated) {
        if (cut && !terminated)
            return false;
        const QStringView t = trimmed(line);
        if (t.isEmpty() || t.startsWith(u'#'))
            return true;
        if (t == u"--stop--")
            return false;
        entries.append(Entry{resolveHref(t.toString(), base), QString()});
        return true;
    });
    return entries;
}

} // namespace

Kind detect(const QByteArray &head)
{
    bool binary = false;
    return classify(head, &binary);
}

Result parse(const QByteArray &bytes, const QString &base, const QByteArray &codePage)
{
    Result result;
    bool binary = false;
    result.kind = classify(bytes, &binary);
    if (result.kind == Kind::Media) {
        result.status = binary ? Status::NotText : Status::Ok;
        return result;
    }
    const bool cut = bytes.size() > MaxPlaylistBytes;
    const QString text = decodeText(QByteArrayView(bytes).first(std::min(bytes.size(), MaxPlaylistBytes)),
                                    codePage, cut);
    bool malformed = false;
    switch (result.kind) {
    case Kind::Asx: {
        AsxReader reader(text, base);
        reader.run();
        result.entries = std::move(reader.entries);
        malformed = reader.malformed();
        break;
    }
    case Kind::Reference:
        result.entries = readReference(text, base, cut);
        break;
    case Kind::Ram:
        result.entries = readRam(text, base, cut);
        break;
    case Kind::Media:
        break;
    }
    result.status = (cut || malformed) ? Status::Truncated : Status::Ok;
    return result;
}

AddressKind classifyAddress(const QString &address)
{
    const QStringView v(address);
    if (v.isEmpty() || v.contains(QChar(0)))
        return AddressKind::Refused;
    if (!hasScheme(v))
        return AddressKind::Local; // a path, a drive path included
    const qsizetype colon = v.indexOf(u':');
    const QStringView scheme = v.first(colon);
    static const QStringView network[] = {u"http", u"https", u"mms", u"mmsh", u"mmst", u"rtsp"};
    for (const QStringView s : network) {
        if (equalsNoCase(scheme, s))
            return v.sliced(colon).startsWith(u"://") ? AddressKind::Network : AddressKind::Refused;
    }
    if (equalsNoCase(scheme, u"file"))
        return v.sliced(colon).startsWith(u"://") ? AddressKind::Local : AddressKind::Refused;
    return AddressKind::Refused;
}

bool mayPlay(const QString &address, bool fromLocalList)
{
    switch (classifyAddress(address)) {
    case AddressKind::Network: return true;
    case AddressKind::Local: return fromLocalList;
    case AddressKind::Refused: return false;
    }
    return false;
}

QStringList candidates(const QString &source)
{
    if (source.startsWith(u"mms://", Qt::CaseInsensitive)) {
        const QString rest = source.mid(3);
        return {u"mmsh"_s + rest, u"mmst"_s + rest, u"http"_s + rest};
    }
    return {source};
}

} // namespace mivona::playlist
