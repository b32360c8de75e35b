// Scans arbitrary text as a menu page and checks the names against the
// page's loop run character by character as written, against what can be
// counted in the text, and against the names written back as a menu page
// and scanned again. Any crash, hang, sanitizer report or abort is a finding.

#include "Fuzz.h"

#include "browse/CategoryPages.h"

#include <QStringList>

using namespace mivona;
using namespace mivona::categories;

namespace {

// The loop as the page is described: 1-based, its end fixed at the start,
// the pending text grown one character at a time.
QStringList literalNames(const QString &reply)
{
    QStringList names;
    QString pending;
    const qsizetype end = reply.size();
    for (qsizetype i = 1; i <= end; ++i) {
        const QChar c = reply.at(i - 1);
        if (c != u';') {
            pending.append(c);
            continue;
        }
        if (pending.size() >= 2)
            names.append(pending.left(pending.size() - 2));
        pending.clear();
        i += 2;
    }
    return names;
}

void scan(const QString &reply)
{
    const QStringList names = menuNames(reply);
    fuzz::check(names == literalNames(reply), "differs from the literal loop");
    fuzz::check(names.size() <= reply.count(u';'), "more names than separators");
    QString written;
    qsizetype total = 0;
    for (const QString &name : names) {
        fuzz::check(!name.contains(u';'), "a name holds the separator");
        total += name.size();
        written += name + QStringLiteral("\r\n;\r\n");
    }
    fuzz::check(total + 5 * names.size() <= reply.size() + 2, "names longer than the reply");
    fuzz::check(menuNames(written) == names, "written names do not read back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    scan(fuzz::asUtf8(data, size));
    scan(fuzz::asUtf16Units(data, size));
    return 0;
}
