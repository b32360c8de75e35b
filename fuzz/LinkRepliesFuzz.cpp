// The replies of the command pages' requests: a list reply's records and a
// channel reply's source and tail, read from arbitrary text, checked against
// what the text holds and written back; and the request paths, whose values
// must come back from the query as their bytes in the code page. Any crash,
// hang, sanitizer report or abort is a finding.
//
// Input: UTF-8 text cut at U+0001 into the reply, a value and a selection
// for the paths (in CP949 for an input of even length, else UTF-8); the
// whole input is also read as raw UTF-16 units.

#include "Fuzz.h"

#include "browse/LinkCommands.h"
#include "text/CodePage.h"

using namespace mivona;
using namespace mivona::links;
using mivona::fuzz::check;

namespace {

void listReply(const QString &reply)
{
    const QList<ListRecord> records = listRecords(reply);
    check(records.size() <= reply.count(u'$'), "more records than record ends");
    QString written;
    qsizetype total = 0;
    for (const ListRecord &r : records) {
        check(!r.title.contains(u';') && !r.title.contains(u'$'), "a title holds a separator");
        check(!r.address.contains(u';') && !r.address.contains(u'$'), "an address holds a separator");
        check(reply.contains(r.address), "an address the reply does not hold");
        total += r.address.size();
        written += r.title + u';' + r.address + QStringLiteral("$\r\n");
    }
    check(total <= reply.size(), "addresses longer than the reply");
    const QList<ListRecord> again = listRecords(written);
    check(again.size() == records.size(), "written records do not read back");
    for (qsizetype i = 0; i < records.size(); ++i)
        check(again[i].title == records[i].title && again[i].address == records[i].address, "a record changed");
}

void channel(const QString &reply)
{
    const std::optional<ChannelReply> r = channelReply(reply);
    const qsizetype n = reply.size();
    check(r.has_value() == (n >= 11), "a tail found in a short reply, or missed");
    if (!r)
        return;
    check(r->source == reply.left(n - 11), "the source is not all before the tail");
    const QString kind = reply.mid(n - 8, 1), mark = reply.mid(n - 4, 1);
    check(r->kind == playerKindOf(kind) && r->mark == contentMarkOf(mark), "kind or mark from elsewhere");
    // The source comes back whatever it holds.
    const QString tail = QStringLiteral("   ") + kind + QStringLiteral("   ") + mark + QStringLiteral("   ");
    const std::optional<ChannelReply> again = channelReply(r->source + tail);
    check(again && again->source == r->source && again->kind == r->kind && again->mark == r->mark,
          "a channel reply written back reads otherwise");
}

// Every value of the path's query gives back its bytes in the code page.
void encoded(const QString &path, const QStringList &values, const QByteArray &codePage)
{
    const qsizetype q = path.indexOf(u'?');
    check(q > 0, "a path without its query");
    for (const QChar c : path)
        check(c.unicode() > 0x20 && c.unicode() < 0x7f && c != u'#', "a character not encoded");
    const QStringList parts = path.mid(q + 1).split(u'&');
    check(parts.size() == values.size(), "a value added or dropped a parameter");
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringList nameValue = parts[i].split(u'=');
        check(nameValue.size() == 2, "a parameter without its one \"=\"");
        if (values[i].isNull())
            continue; // a fixed value
        check(QByteArray::fromPercentEncoding(nameValue[1].toLatin1()) == text::encode(values[i], codePage),
              "a value does not come back");
    }
}

void paths(const QString &value, const QString &selection, const QByteArray &codePage)
{
    for (const Command c : {Command::PlayTrack, Command::PlayVideo})
        encoded(singlePlayPath(c, SinglePlay{selection, value}, codePage), {value, selection}, codePage);
    for (const Command c : {Command::LoadMusicLists, Command::LoadVideoLists})
        encoded(listPath(c, value, selection, codePage), {value, selection}, codePage);
    for (const Command c : {Command::TuneTv, Command::TuneCable})
        encoded(channelPath(c, value, codePage), {QString(), value}, codePage);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList parts = fuzz::pieces(data, size);
    for (const QString &reply : {parts[0], fuzz::asUtf16Units(data, size)}) {
        listReply(reply);
        channel(reply);
    }
    paths(parts.value(1), parts.value(2), size % 2 ? QByteArrayLiteral("UTF-8") : QByteArrayLiteral("CP949"));
    return 0;
}
