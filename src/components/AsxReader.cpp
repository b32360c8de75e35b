#include "components/AsxReader.h"

#include "components/PlaylistText.h"

#include <utility>

namespace mivona::playlist::detail {
namespace {

using namespace Qt::Literals::StringLiterals;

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

bool isNameStart(QChar c) { return isAsciiLetter(c) || c == u'_' || c == u':'; }

bool isNameChar(QChar c) { return isAsciiAlnum(c) || c == u'_' || c == u':' || c == u'-' || c == u'.'; }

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
class AsxReader {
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

} // namespace

AsxRead readAsx(QStringView text, const QString &base)
{
    AsxReader reader(text, base);
    reader.run();
    return AsxRead{std::move(reader.entries), reader.malformed()};
}

} // namespace mivona::playlist::detail
