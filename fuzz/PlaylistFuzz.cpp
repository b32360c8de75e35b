// Parses arbitrary bytes as a playlist; for an ASX result, writes the
// entries back in the jukebox's text form and checks that they read back
// unchanged. The input is also cut into (href, title) pieces that are
// written in that form directly, since the jukebox escapes nothing: they
// must come back exactly. Any crash, hang, sanitizer report or abort is a
// finding.

#include "Fuzz.h"

#include "components/PlayQueue.h"
#include "components/Playlist.h"

#include <QByteArray>
#include <QString>

using namespace mivona::playlist;
using namespace Qt::Literals::StringLiterals;
using mivona::fuzz::check;

namespace {

// The jukebox's playlist text, nothing escaped, lines ended by CR LF.
QString jukeboxText(const QList<Entry> &entries)
{
    QString text = u"<ASX version=\"3\">\r\n"_s;
    for (const Entry &e : entries)
        text +=
            u"<entry> \r\n<ref href = \""_s + e.href + u"\" />\r\n<title>"_s + e.title + u"</title>\r\n</entry> \r\n"_s;
    return text + u"</asx>"_s;
}

// The form is line-based: an entry with a CR in it cannot be written.
bool writable(const Entry &e) { return !e.href.isEmpty() && !e.href.contains(u'\r') && !e.title.contains(u'\r'); }

void readsBack(const QList<Entry> &writable, const QString &base)
{
    const QByteArray bytes = jukeboxText(writable).toUtf8() + "\r\n";
    if (bytes.size() > MaxPlaylistBytes)
        return;
    const Result again = parse(bytes, base, QByteArrayLiteral("CP949"));
    check(again.kind == Kind::Asx, "written text is not ASX");
    check(again.status == Status::Ok, "written text does not read back cleanly");
    check(again.entries.size() == writable.size(), "entry count changed");
    for (qsizetype i = 0; i < writable.size(); ++i) {
        check(again.entries.at(i).href == writable.at(i).href, "href changed");
        check(again.entries.at(i).title == writable.at(i).title, "title changed");
    }
}

void roundTrip(const Result &first, const QString &base)
{
    QList<Entry> entries;
    for (const Entry &e : first.entries) {
        if (writable(e))
            entries.append(e);
    }
    readsBack(entries, base);
}

// Pieces separated by U+0001, taken in pairs; an absolute href stays as written.
void writtenDirectly(const QByteArray &bytes, const QString &base)
{
    const QStringList pieces = QString::fromUtf8(bytes).split(QChar(1));
    QList<Entry> entries;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        const Entry e{u"http://h/"_s + pieces.at(i), pieces.at(i + 1)};
        if (writable(e))
            entries.append(e);
    }
    readsBack(entries, base);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    static const QString bases[] = {u"http://127.0.0.1:8417/lists/play.asx"_s, u"/tmp/mivona/lists/playplay"_s};
    for (const QString &base : bases) {
        const Result r = parse(bytes, base, QByteArrayLiteral("CP949"));
        check(r.kind == detect(bytes), "parse and detect disagree");
        check(r.kind != Kind::Media || r.entries.isEmpty(), "media with entries");
        for (const Entry &e : r.entries) {
            check(!e.href.isEmpty(), "empty href");
            const QStringList c = mivona::rolloverCandidates(e.href);
            check(!c.isEmpty() && (c.size() == 3 || c.first() == e.href), "bad candidates");
        }
        if (r.kind == Kind::Asx)
            roundTrip(r, base);
    }
    writtenDirectly(bytes, bases[0]);
    return 0;
}
