#pragma once

#include "protocol/ServicePaths.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// The two plain-text pages from which a tree category is built: the menu
// page names the categories, the list page holds the programmes under them.
// Both are read as the service writes them, separators and filler included;
// every character is one UTF-16 unit.
namespace mivona::categories {

// The category names of a menu page, in page order, one per ";" (a name may
// repeat; duplicates are the tree's business). A pending text shorter than
// two characters at a ";" gives no name (a pending text of exactly two gives "").
QStringList menuNames(QStringView reply);

struct ProgrammeRecord {
    QString parent, title, key;
    friend bool operator==(const ProgrammeRecord &, const ProgrammeRecord &) = default;
};

// The complete records of a list page, in page order; an incomplete last
// record gives nothing, nor does one whose category name is empty.
QList<ProgrammeRecord> listRecords(QStringView reply);

// The menu page's path + "?sub=" + index, the list page's + "?list=" + index
// (plain decimal; the caller only asks for the tree categories 2, 3, 4, 7).
QString menuPath(int index);
QString listPath(int index);
// What every list path starts with (inline: the transfer's configuration
// reads it without linking the scanners).
inline QString listPathPrefix() { return QLatin1String(service_paths::CategoryList) + QStringLiteral("?list="); }

} // namespace mivona::categories
