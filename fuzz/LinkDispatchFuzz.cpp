// Dispatches arbitrary text as a command page against a host that serves
// the rest of the input as its replies, and checks what the program is asked
// to do: every fetch is one of the command pages with its values encoded,
// nothing plays without a source, the jukebox is opened and written once per
// list load, and a page without a marker does nothing. Any crash, hang,
// sanitizer report or abort is a finding.
//
// Input: a first byte choosing the frame (a marker written at its position,
// or the text as it is) and the code page, then the document, then the
// replies, each part ended by a 0x01 byte, all read as UTF-8.

#include "Fuzz.h"

#include "browse/LinkCommands.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cctype>

using namespace mivona::links;
using mivona::fuzz::check;

namespace {

const QString prefix = QStringLiteral("mms://media.example/music/");

bool isQueryValue(QStringView value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'%') {
            if (i + 2 >= value.size())
                return false;
            if (!std::isxdigit(static_cast<unsigned char>(value[i + 1].toLatin1()))
                || !std::isxdigit(static_cast<unsigned char>(value[i + 2].toLatin1())))
                return false;
            i += 2;
        } else if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'.' && c != u'_' && c != u'~') {
            return false;
        }
    }
    return true;
}

class Host final : public LinkHost {
public:
    QStringList replies;
    qsizetype nextReply = 0;
    QStringList fetched;
    int plays = 0, opens = 0, writes = 0, shows = 0, adds = 0, titles = 0, navigations = 0;
    QList<qint16> chNums;
    QString lastNavigation;

    mivona::Task<QString> fetch(QString pathAndQuery) override
    {
        fetched << pathAndQuery;
        co_return nextReply < replies.size() ? replies[nextReply++] : QString();
    }
    bool listStillShown() override { return true; }
    bool jukeboxFull() override { return false; }
    void showListProgress(int current, int total) override
    {
        check(current >= 1 && current <= total, "progress out of its range");
    }
    void endListProgress() override {}
    void playCH(const mivona::PlayRequest &request) override
    {
        check(!request.source.isEmpty(), "playCH with an empty source");
        check(request.origin == mivona::SourceOrigin::Service, "a page of the service played as another origin");
        ++plays;
    }
    void openJukeboxList(qint16 chNum, const QString &listFile, const QString &) override
    {
        check((chNum == 6 && listFile == QLatin1String("\\music"))
                  || (chNum == 5 && listFile == QLatin1String("\\mvlist")),
              "list number and file disagree");
        chNums << chNum;
        ++opens;
    }
    void showJukeboxIfHidden() override
    {
        check(opens > writes, "jukebox shown outside a list load");
        ++shows;
    }
    void addJukeboxEntry(const QString &key, const QString &) override
    {
        check(shows > 0 && opens > writes, "entry added before the jukebox was shown");
        if (chNums.last() == 6)
            check(key.startsWith(prefix) && key.endsWith(QLatin1String(".wma")), "music key not made from the prefix");
        ++adds;
    }
    void writeJukeboxList() override
    {
        check(opens == writes + 1, "write without its open");
        ++writes;
    }
    void setTitles(const QString &) override { ++titles; }
    void navigate(const QString &path) override
    {
        check(path == QLatin1String("/mivona/brod/new_brod.html")
                  || path == QLatin1String("/mivona/brod/new_cabl.html"),
              "navigation to another page");
        lastNavigation = path;
        ++navigations;
    }
};

// The page a fetch names, and the values of its query.
void checkFetch(const QString &path, const QList<Command> &commands)
{
    struct Page {
        Command command;
        const char *start;
        const char *firstKey;
        const char *secondKey;
    };
    static const Page pages[] = {
        {Command::PlayTrack, "/mivona/musicasp/jukeone.asp?", "list=", "sel="},
        {Command::PlayVideo, "/mivona/musicasp/mvjukeone.asp?", "list=", "sel="},
        {Command::LoadMusicLists, "/mivona/musicasp/jukelist.asp?", "list=", "sel="},
        {Command::LoadVideoLists, "/mivona/musicasp/mvjukelist.asp?", "list=", "sel="},
        {Command::TuneTv, "/mivona/tv/new_tvdo.asp?", "db=tv", "List="},
        {Command::TuneCable, "/mivona/tv/new_tvdo.asp?", "db=ca", "List="},
    };
    for (const Page &page : pages) {
        if (!path.startsWith(QLatin1String(page.start)))
            continue;
        const QString query = path.mid(qstrlen(page.start));
        const QStringList parts = query.split(u'&');
        if (parts.size() != 2 || !parts[0].startsWith(QLatin1String(page.firstKey))
            || !parts[1].startsWith(QLatin1String(page.secondKey)))
            continue; // the other page at the same path
        check(commands.contains(page.command), "fetch of a page no marker asked for");
        for (const QString &part : parts)
            check(isQueryValue(QStringView(part).mid(part.indexOf(u'=') + 1)), "a query value not encoded");
        return;
    }
    check(false, "fetch of an unknown page");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t frame = data[0];
    const QByteArray codePage = (frame & 0x80) ? QByteArray("UTF-8") : QByteArray("CP949");
    const QStringList parts =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1))
            .split(QChar(0x01));

    // Markers are hard to reach by chance at their positions: the frame
    // writes one there over the document's own text.
    QString document = parts[0];
    static const char16_t *const markers[] = {u"정인", u"마시", u"숫자", u"넘버", u"!!", u"@@"};
    const int choice = (frame & 0x7f) % 8;
    if (choice < 6) {
        const qsizetype position = choice < 4 ? 45 : 47;
        if (document.size() < position)
            document += QString(position - document.size(), u'.');
        document.replace(position, 2, QString::fromUtf16(markers[choice]));
    }

    Host host;
    host.replies = parts.mid(1);
    {
        mivona::TaskScope scope;
        scope.start(dispatch(document, host, prefix, codePage));
        check(!scope.isBusy(), "the dispatch waited with every reply there");
    }

    const QList<Command> commands = commandsOf(document);
    if (commands.isEmpty()) {
        check(host.fetched.isEmpty() && host.plays == 0 && host.opens == 0 && host.titles == 0 && host.navigations == 0,
              "an ordinary page did something");
        return 0;
    }
    for (const QString &path : host.fetched)
        checkFetch(path, commands);

    const bool lists = commands.contains(Command::LoadMusicLists) || commands.contains(Command::LoadVideoLists);
    const bool channel = commands.contains(Command::TuneTv) || commands.contains(Command::TuneCable);
    check(host.opens == (lists ? 1 : 0) && host.writes == host.opens, "list load not opened and written once");
    check(host.titles == (channel ? 1 : 0) && host.navigations == (channel ? 1 : 0), "channel tune not run once");
    if (channel)
        check(host.lastNavigation.endsWith(commands.contains(Command::TuneTv) ? QLatin1String("new_brod.html")
                                                                              : QLatin1String("new_cabl.html")),
              "the other index page");
    qsizetype expectedFetches = channel ? 1 : 0;
    if (lists)
        expectedFetches += listLoad(document).listIds.size();
    if (commands.contains(Command::PlayTrack) || commands.contains(Command::PlayVideo))
        expectedFetches += singlePlay(document) ? 1 : 0;
    check(host.fetched.size() == expectedFetches, "fetches not one per id or command");
    check(host.plays <= 2, "more plays than commands");
    check(channelValue(document).size() == qMax<qsizetype>(0, document.size() - 71), "channel value length");
    return 0;
}
