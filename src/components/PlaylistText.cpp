#include "components/PlaylistText.h"

#include <QDir>
#include <QUrl>

#include <algorithm>

namespace mivona::playlist::detail {
namespace {

QString folderOf(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.left(slash + 1);
}

} // namespace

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

bool hasScheme(QStringView v)
{
    if (v.isEmpty() || !isAsciiLetter(v[0]))
        return false;
    qsizetype i = 1;
    while (i < v.size() && (isAsciiAlnum(v[i]) || v[i] == u'+' || v[i] == u'-' || v[i] == u'.'))
        ++i;
    return i >= 2 && i < v.size() && v[i] == u':';
}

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

} // namespace mivona::playlist::detail
