#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// What the playlist readers share: characters as markup and line formats
// see them, lines, and addresses written in a playlist. Internal to the
// playlist readers; callers include components/Playlist.h.
namespace mivona::playlist::detail {

inline bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\f' || u == u'\v';
}

inline bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

inline bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

inline bool isAsciiAlnum(QChar c) { return isAsciiLetter(c) || isAsciiDigit(c); }

QStringView trimmed(QStringView v);

inline bool equalsNoCase(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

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

inline bool isWindowsDrivePath(QStringView v) { return v.size() >= 2 && isAsciiLetter(v[0]) && v[1] == u':'; }

// A scheme of two letters or more, so that "C:\..." is a path.
bool hasScheme(QStringView v);

// Absolute addresses and paths stay exactly as written; a relative one is
// taken against the playlist's URL or against the folder of its file.
QString resolveHref(const QString &href, const QString &base);

} // namespace mivona::playlist::detail
