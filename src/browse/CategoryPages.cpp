#include "CategoryPages.h"

namespace mivona::categories {
namespace {

// A field is everything appended since it was last emptied, which is always
// one unbroken run of the reply: it is cut out whole instead of being grown
// a character at a time.
QString cut(QStringView reply, qsizetype from, qsizetype to) { return reply.sliced(from, to - from).toString(); }

} // namespace

QStringList menuNames(QStringView reply)
{
    constexpr qsizetype dropped = 2; // before each ";"
    constexpr qsizetype skipped = 2; // after it
    QStringList names;
    const qsizetype end = reply.size();
    qsizetype pending = 0; // where the pending text starts
    // Characters that are not ";" only grow the pending text: jump to the next ";".
    for (qsizetype i = reply.indexOf(u';'); i >= 0; i = reply.indexOf(u';', i + 1)) {
        if (i - pending >= dropped)
            names.append(cut(reply, pending, i - dropped));
        i += skipped;
        pending = i + 1;
        if (pending >= end)
            break;
    }
    return names;
}

QList<ProgrammeRecord> listRecords(QStringView reply)
{
    constexpr qsizetype skipped = 6; // after each separator
    static constexpr char16_t separator[] = {u'#', u';', u'$'};
    QList<ProgrammeRecord> records;
    const qsizetype end = reply.size();
    int state = 0; // 0 parent, 1 title, 2 key
    qsizetype fieldStart = 0;
    ProgrammeRecord record;
    // Within a state every other character grows the field: jump to the
    // state's own separator.
    for (qsizetype i = reply.indexOf(separator[0]); i >= 0; i = reply.indexOf(separator[state], i + 1)) {
        const QString field = cut(reply, fieldStart, i);
        switch (state) {
        case 0:
            record.parent = field;
            break;
        case 1:
            record.title = field;
            break;
        default:
            record.key = field;
            // A record without a category name belongs under no category:
            // no menu name finds it, and the tree never makes it a root.
            if (!record.parent.isEmpty())
                records.append(std::move(record));
            record = {};
            break;
        }
        state = (state + 1) % 3;
        i += skipped;
        fieldStart = i + 1;
        if (fieldStart >= end)
            break;
    }
    return records;
}

QString menuPath(int index)
{
    return QLatin1String(service_paths::CategoryMenu) + QStringLiteral("?sub=") + QString::number(index);
}

QString listPath(int index) { return listPathPrefix() + QString::number(index); }

} // namespace mivona::categories
