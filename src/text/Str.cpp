#include "text/Str.h"

namespace mivona::text {

QString Mid(const QString &s, qsizetype start, qsizetype length)
{
    if (start < 1)
        start = 1;
    if (start > s.size())
        return {};
    return length < 0 ? s.mid(start - 1) : s.mid(start - 1, length);
}

QString Left(const QString &s, qsizetype length) { return length <= 0 ? QString() : s.left(length); }

QString Right(const QString &s, qsizetype length) { return length <= 0 ? QString() : s.right(length); }

qsizetype InStr(qsizetype start, const QString &s, const QString &needle)
{
    if (start < 1)
        start = 1;
    if (start > s.size() + 1)
        return 0;
    const qsizetype at = s.indexOf(needle, start - 1);
    return at < 0 ? 0 : at + 1;
}

} // namespace mivona::text
