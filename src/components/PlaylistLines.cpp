#include "components/PlaylistLines.h"

#include "components/PlaylistText.h"

namespace mivona::playlist::detail {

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

} // namespace mivona::playlist::detail
