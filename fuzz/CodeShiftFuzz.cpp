// The list files' code shift on arbitrary bytes in each kind of page it
// knows: shift and unshift must be exact inverses and keep the length. The
// input is also read as text, put into the default page and shifted: such
// text must come back, and its shift may hold a CR only where the text held
// a form feed. Any crash, sanitizer report or abort is a finding.

#include "Fuzz.h"

#include "jukebox/CodeShift.h"
#include "text/CodePage.h"

#include <QByteArray>
#include <QString>

using namespace mivona;
using mivona::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const pages[] = {"CP949", "CP949", "CP932", "GBK", "ISO-8859-1"};
    const char *page = pages[data[0] % std::size(pages)];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    // Each is undone by the other but for the byte pairs the page has no
    // character for (and the old form of a code, read but not written).
    const QByteArray shifted = jukebox::shift(bytes, page);
    check(shifted.size() == bytes.size(), "shift changed the length");
    check((jukebox::unshift(shifted, page) == bytes) == jukebox::shiftsBack(bytes, page), "unshift(shift(x)) != x");
    const QByteArray unshifted = jukebox::unshift(bytes, page);
    check(unshifted.size() == bytes.size(), "unshift changed the length");
    check((jukebox::shift(unshifted, page) == bytes) == jukebox::unshiftsBack(bytes, page), "shift(unshift(x)) != x");

    const QByteArray plain = text::encode(QString::fromUtf8(bytes), "CP949");
    const QByteArray s = jukebox::shift(plain, "CP949");
    check(jukebox::unshift(s, "CP949") == plain, "text does not come back");
    check(s.count('\r') == plain.count('\f'), "a CR from anything but a form feed");
    return 0;
}
