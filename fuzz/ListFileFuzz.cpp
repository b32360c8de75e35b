// Reads arbitrary bytes as a jukebox list file under each category, writes
// the entries read as a list file again and reads that: the second write
// must give the same bytes and the same number of entries, the written file
// must be one line, and for the music-video and live-music lists the keys
// and titles that the page holds must come back unchanged. Both directions
// must convert as the program's code page conversion does. Any crash, hang,
// sanitizer report or abort is a finding.

#include "Fuzz.h"

#include "jukebox/ListFile.h"
#include "text/CodePage.h"

#include <QByteArray>
#include <QString>

using namespace mivona;
using namespace mivona::jukebox;
using mivona::fuzz::check;

namespace {

// Text that goes through the file as it is: held by the page, no CR or form feed.
bool keptAsIs(const QString &s, const QByteArray &page)
{
    return !s.contains(u'\r') && !s.contains(u'\f') && text::decode(text::encode(s, page), page) == s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const int categories[] = {5, 6, 9, 0};
    static const char *const pages[] = {"CP949", "CP949", "CP949", "CP932"};
    const int chNum = categories[data[0] & 3];
    const QByteArray page = pages[(data[0] >> 2) & 3];
    const QByteArray file(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    // The reader's conversion is the program's code page conversion.
    const qsizetype cr = file.indexOf('\r');
    const QByteArray plain = unshift(cr < 0 ? file : file.left(cr), page);
    const QList<Entry> first = readListFile(file, page, chNum);
    check(first == (plain.isEmpty() ? QList<Entry>() : readAsx(text::decode(plain + "\r\n", page), chNum)),
          "not the entries of the text as the code page gives it");
    const QByteArray written = listFileBytes(first, chNum, page);
    check(written == shift(text::encode(asxText(first, chNum), page), page) + "\r\n",
          "not the bytes of the text as the code page gives them");
    check(written.endsWith("\r\n"), "no CR LF at the end");
    // One line: a tab shifts to an LF, which a line may hold, but nothing to a CR.
    check(written.count('\r') == 1, "the list file is not one line");

    const QList<Entry> second = readListFile(written, page, chNum);
    check(second.size() == first.size(), "entry count changed");
    check(listFileBytes(second, chNum, page) == written, "a second write changed the bytes");
    for (qsizetype i = 0; i < first.size(); ++i) {
        const Entry &a = first.at(i), &b = second.at(i);
        if (keptAsIs(a.text, page))
            check(b.text == a.text, "title changed");
        if ((chNum == 5 || chNum == 6) && keptAsIs(a.key, page))
            check(b.key == a.key, "key changed");
    }

    // The same bytes as the plain text of "\playplay", in any category.
    readAsx(text::decode(file, page), chNum);
    return 0;
}
