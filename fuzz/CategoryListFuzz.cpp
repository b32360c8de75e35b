// Scans arbitrary text as a list page and checks the records against the
// page's three-state loop run character by character as written, against
// what can be counted in the text, and against the records written back as
// a list page and scanned again. Any crash, hang, sanitizer report or abort
// is a finding.

#include "Fuzz.h"

#include "browse/CategoryPages.h"

using namespace mivona;
using namespace mivona::categories;

namespace {

// The scanner as the page is described: 1-based, its end fixed at the
// start, each field grown one character at a time.
QList<ProgrammeRecord> literalRecords(const QString &reply)
{
    QList<ProgrammeRecord> records;
    QString parent, title, key;
    int state = 0;
    const qsizetype end = reply.size();
    for (qsizetype i = 1; i <= end; ++i) {
        const QChar c = reply.at(i - 1);
        switch (state) {
        case 0:
            if (c == u'#') {
                state = 1;
                i += 6;
            } else {
                parent.append(c);
            }
            break;
        case 1:
            if (c == u';') {
                state = 2;
                i += 6;
            } else {
                title.append(c);
            }
            break;
        default:
            if (c == u'$') {
                state = 0;
                i += 6;
                // A record of no category belongs nowhere.
                if (!parent.isEmpty())
                    records.append({parent, title, key});
                parent.clear();
                title.clear();
                key.clear();
            } else {
                key.append(c);
            }
            break;
        }
    }
    return records;
}

void scan(const QString &reply)
{
    const QList<ProgrammeRecord> records = listRecords(reply);
    fuzz::check(records == literalRecords(reply), "differs from the literal loop");
    fuzz::check(records.size() <= reply.count(u'$'), "more records than record separators");
    QString written;
    qsizetype total = 0;
    for (const ProgrammeRecord &r : records) {
        fuzz::check(!r.parent.contains(u'#'), "a category holds its separator");
        fuzz::check(!r.title.contains(u';'), "a title holds its separator");
        fuzz::check(!r.key.contains(u'$'), "a key holds its separator");
        total += r.parent.size() + r.title.size() + r.key.size();
        written += r.parent + QStringLiteral("#<br>\r\n") + r.title + QStringLiteral(";<br>\r\n") + r.key
            + QStringLiteral("$<br>\r\n");
    }
    fuzz::check(total + 21 * records.size() <= reply.size() + 6, "records longer than the reply");
    fuzz::check(listRecords(written) == records, "written records do not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    scan(fuzz::asUtf8(data, size));
    scan(fuzz::asUtf16Units(data, size));
    return 0;
}
