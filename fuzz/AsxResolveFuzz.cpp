// Entries' addresses resolved against the address of their list: an
// absolute address stays exactly as written; a relative one in a list from
// the network stays on the network (never a file of this machine) and, when
// it names no host of its own, on the list's host; a relative one in a local
// list is taken from the list's folder as a clean path. The same hrefs in an
// ASX text come out of the reader resolved the same way. Any crash, hang,
// sanitizer report or abort is a finding.
//
// Input: UTF-8 text cut at U+0001 into the href and the base.

#include "Fuzz.h"

#include "components/AsxReader.h"
#include "components/PlaylistText.h"

#include <QDir>
#include <QUrl>

using namespace mivona::playlist;
using namespace mivona::playlist::detail;
using mivona::fuzz::check;

namespace {

void resolves(const QString &href, const QString &base)
{
    const QString resolved = resolveHref(href, base);
    if (href.isEmpty() || base.isEmpty() || hasScheme(href) || isWindowsDrivePath(href)) {
        check(resolved == href, "an absolute address changed");
        return;
    }
    if (hasScheme(base)) {
        if (resolved == href)
            return; // an address that does not parse is left as written, and so not played from a network list
        check(hasScheme(resolved), "resolved against an URL without a scheme");
        const QUrl b(base), r(resolved);
        check(r.scheme() == b.scheme(), "a relative address changed the scheme");
        if (!href.startsWith(u"//") && !href.startsWith(u"\\\\") && !href.startsWith(u"/\\")
            && !href.startsWith(u"\\/"))
            check(r.host() == b.host() && r.port() == b.port(), "a relative address left the list's host");
        if (classifyAddress(base) == AddressKind::Network)
            check(classifyAddress(resolved) != AddressKind::Local, "a network list's entry became a local file");
        return;
    }
    if (href.startsWith(u'/') || href.startsWith(u'\\')) {
        check(resolved == href, "a rooted path changed");
        return;
    }
    const qsizetype slash = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    if (slash < 0) {
        check(resolved == href, "resolved against a base without a folder");
        return;
    }
    // Qt's cleaning may keep a "./" before a first segment with a colon
    // (from "a//:b"), so that it does not read as a scheme; a second
    // cleaning drops it. The same file either way: what follows must be clean.
    const QString rest = resolved.startsWith(u"./") ? resolved.mid(2) : resolved;
    check(rest == QDir::cleanPath(rest), "not a clean path");
}

QString escaped(QString s)
{
    return s.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'"', QStringLiteral("&quot;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = mivona::fuzz::pieces(data, size);
    const QString href = parts[0], base = parts.value(1);
    static const QString bases[] = {QStringLiteral("http://127.0.0.1:8417/lists/play.asx"),
                                    QStringLiteral("mms://media.example:1755/a/b/"),
                                    QStringLiteral("/tmp/mivona/lists/playplay"), QStringLiteral("C:\\lists\\a.asx")};
    for (const QString &b : bases)
        resolves(href, b);
    resolves(href, base);

    // The markup reader hands each href to the resolver as it was written.
    if (href.contains(u'\r') || href.contains(u'\n') || href.contains(u'\0'))
        return 0;
    const AsxRead read = readAsx(QStringLiteral("<asx version=\"3\"><entry><ref href=\"") + escaped(href)
                                     + QStringLiteral("\"/></entry></asx>"),
                                 base);
    const QString t = trimmed(href).toString();
    if (!t.isEmpty() && read.entries.size() == 1)
        check(read.entries[0].href == resolveHref(t, base), "the reader resolved otherwise");
    return 0;
}
