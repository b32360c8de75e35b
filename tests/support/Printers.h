#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <iosfwd>

// gtest printers for Qt value types, found by ADL.
QT_BEGIN_NAMESPACE
void PrintTo(const QString &s, std::ostream *os);
void PrintTo(const QByteArray &b, std::ostream *os);
void PrintTo(const QStringList &l, std::ostream *os);
QT_END_NAMESPACE
