#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <iosfwd>

// gtest printers for Qt value types, found by ADL.
QT_BEGIN_NAMESPACE
void PrintTo(const QString &s, std::ostream *os);
void PrintTo(const QByteArray &b, std::ostream *os);
void PrintTo(const QStringList &l, std::ostream *os);
void PrintTo(const QPoint &p, std::ostream *os); // 10,20
void PrintTo(const QSize &s, std::ostream *os);  // 321x257
void PrintTo(const QRect &r, std::ostream *os);  // 10,20 321x257
QT_END_NAMESPACE

namespace mivona {
struct FetchResult;
// {ok=…, status=…, error="…", text="…"}, the text cut to its first 80 characters.
void PrintTo(const FetchResult &r, std::ostream *os);
} // namespace mivona
