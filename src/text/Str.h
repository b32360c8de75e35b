#pragma once

#include <QString>

// String helpers that count characters from 1, so that cutting rules can be
// written with the positions the formats are described in. Out-of-range
// arguments clip instead of failing.
namespace mivona::text {

// `length` characters from 1-based `start`; all the rest when length < 0.
QString Mid(const QString &s, qsizetype start, qsizetype length = -1);
QString Left(const QString &s, qsizetype length);
QString Right(const QString &s, qsizetype length);
// 1-based position of `needle` in `s` at or after `start`, 0 when absent.
qsizetype InStr(qsizetype start, const QString &s, const QString &needle);

} // namespace mivona::text
