#include "browse/LinkCommands.h"
#include "protocol/ServicePaths.h"
#include "task/Async.h"

#include "../support/Printers.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

namespace mivona::links {
namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

// A document whose text from position `at` is `rest`: filler before it.
QString at(qsizetype position, const QString &rest) { return QString(position - 1, u'.') + rest; }
QString at(qsizetype position, const char *rest) { return at(position, u8(rest)); }

// A channel page: the marker at 48, the value from 50, the 22-character end.
QString channelPage(const char *marker, const QString &value) { return at(48, u8(marker) + value + QString(22, u'z')); }

const QString prefix = QStringLiteral("mms://media.example/music/");
const QByteArray cp949 = "CP949";

// Records every call in order; replies come from a table, anything else
// fails. A held path's reply waits until release().
class FakeHost final : public LinkHost {
public:
    QMap<QString, QString> replies;
    QSet<QString> held;
    QStringList calls;
    QStringList progress;
    QSet<QString> keys; // the tree refuses a repeated key
    bool shown = true;  // the jukebox still shows the list
    int full = 1 << 30; // entries the jukebox holds at most

    Task<QString> fetch(QString pathAndQuery) override
    {
        calls << u8("fetch ") + pathAndQuery;
        if (held.contains(pathAndQuery)) {
            auto [async, done] = Async<>::make();
            m_waiting.append(done);
            co_await std::move(async);
        }
        co_return replies.value(pathAndQuery);
    }
    // Hands the oldest wait still wanted its reply.
    bool release()
    {
        while (!m_waiting.isEmpty()) {
            const Async<>::Completer done = m_waiting.takeFirst();
            if (done.isWanted()) {
                done();
                return true;
            }
        }
        return false;
    }
    bool listStillShown() override { return shown; }
    bool jukeboxFull() override { return static_cast<int>(keys.size()) >= full; }
    void showListProgress(int current, int total) override { progress << u8("%1/%2").arg(current).arg(total); }
    void endListProgress() override { progress << u8("end"); }
    void playCH(const PlayRequest &r) override
    {
        calls << u8("play ") + r.source + u'|' + letterOf(r.kind) + u'|' + textOf(r.mark);
    }
    void openJukeboxList(qint16 chNum, const QString &listFile, const QString &caption) override
    {
        calls << u8("open %1 ").arg(chNum) + listFile + u'|' + caption;
    }
    void showJukeboxIfHidden() override { calls << u8("show"); }
    void addJukeboxEntry(const QString &key, const QString &text) override
    {
        calls << u8("add ") + key + u'|' + text;
        keys.insert(key);
    }
    void writeJukeboxList() override { calls << u8("write"); }
    void setTitles(const QString &title) override { calls << u8("titles ") + title; }
    void navigate(const QString &path) override { calls << u8("navigate ") + path; }

private:
    QList<Async<>::Completer> m_waiting;
};

QStringList run(const QString &document, FakeHost &host, TaskScope &scope)
{
    scope.start(dispatch(document, host, prefix, cp949));
    return host.calls;
}

QStringList run(const QString &document, FakeHost &host)
{
    TaskScope scope;
    return run(document, host, scope);
}

// --- which commands a document carries --------------------------------------

TEST(LinkCommands, MarkersAreFoundOnlyAtTheirPositions)
{
    using C = Command;
    const struct {
        QString document;
        QList<Command> expected;
    } cases[] = {
        {at(46, "정인s3abc"), {C::PlayTrack}},
        {at(45, "정인s3abc"), {}},
        {at(47, "정인s3abc"), {}},
        {at(46, "마시"), {C::PlayVideo}}, // exactly long enough
        {at(46, "숫"), {}},               // the marker cut by the end
        {at(46, "숫자sa-<"), {C::LoadMusicLists}},
        {at(46, "넘버sa-<"), {C::LoadVideoLists}},
        {at(48, "!!"), {C::TuneTv}},
        {at(47, "!!"), {}},
        {at(49, "!!"), {}},
        {at(48, "@@v"), {C::TuneCable}},
        {at(48, "!"), {}},
        {at(46, "정인!!x"), {C::PlayTrack, C::TuneTv}}, // each test on its own
        {at(46, "넘버@@x"), {C::LoadVideoLists, C::TuneCable}},
        {u8("<html><body>정인 마시 숫자 넘버 !! @@</body></html>"), {}},
        {QString(), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(commandsOf(c.document), c.expected) << c.document.toStdString();
}

// --- the fields ------------------------------------------------------------

TEST(LinkCommands, SinglePlayTakesTheDigitsCountOfCharacters)
{
    const struct {
        QString document;
        std::optional<QString> selection, listId;
    } cases[] = {
        {at(46, "정인s3abcdef"), u8("s"), u8("abc")},
        {at(46, "정인s0abc"), u8("s"), u8("")},
        {at(46, "정인s9ab"), u8("s"), u8("ab")},            // n past the end: what is there
        {at(46, "정인가2곡명x"), u8("가"), u8("곡명")},     // one unit per Korean character
        {at(46, "정인sxabc"), std::nullopt, std::nullopt},  // no digit at 49
        {at(46, "정인s３abc"), std::nullopt, std::nullopt}, // a full-width digit is none
        {at(46, "정인s"), std::nullopt, std::nullopt},      // shorter than 49
    };
    for (const auto &c : cases) {
        const std::optional<SinglePlay> play = singlePlay(c.document);
        ASSERT_EQ(play.has_value(), c.selection.has_value()) << c.document.toStdString();
        if (play) {
            EXPECT_EQ(play->selection, *c.selection);
            EXPECT_EQ(play->listId, *c.listId);
        }
    }
}

TEST(LinkCommands, ListLoadTakesIdsEndedByDashBeforeTheAngle)
{
    const struct {
        QString document;
        QString selection;
        QStringList ids;
    } cases[] = {
        {at(46, "숫자s12-345-6-<-7-"), u8("s"), {u8("12"), u8("345"), u8("6")}},
        {at(46, "숫자s12-34<"), u8("s"), {u8("12")}}, // "34" never ended
        {at(46, "숫자s12-34"), u8("s"), {u8("12")}},  // the end of the text ends the scan
        {at(46, "숫자s<12-"), u8("s"), {}},
        {at(46, "숫자s가나-다-"), u8("s"), {u8("가나"), u8("다")}},
        {at(46, "숫자s--"), u8("s"), {u8(""), u8("")}},
        {at(46, "숫자s"), u8("s"), {}},
        {at(46, "숫자"), u8(""), {}},
    };
    for (const auto &c : cases) {
        const ListLoad load = listLoad(c.document);
        EXPECT_EQ(load.selection, c.selection) << c.document.toStdString();
        EXPECT_EQ(load.listIds, c.ids) << c.document.toStdString();
    }
}

TEST(LinkCommands, ListRecordsKeepTheTitleAndSkipTwoAfterTheAddress)
{
    auto records = [](const char *reply) {
        QStringList out;
        for (const ListRecord &r : listRecords(u8(reply)))
            out << r.title + u'=' + r.address;
        return out;
    };
    EXPECT_EQ(records("첫곡;a1$\r\n둘째;a2$\r\n"), (QStringList{u8("첫곡=a1"), u8("둘째=a2")}));
    // The two characters after "$" are skipped whatever they are.
    EXPECT_EQ(records("t;a1$;$b2$xx"), (QStringList{u8("t=a1"), u8("t=b2")}));
    // A record without ";" reuses the previous title; before any, it is "".
    EXPECT_EQ(records("a0$..t;a1$..a2$.."), (QStringList{u8("=a0"), u8("t=a1"), u8("t=a2")}));
    // Text after the last "$" adds nothing; a skip past the end is harmless.
    EXPECT_EQ(records("t;a1$..t2;a2"), QStringList{u8("t=a1")});
    EXPECT_EQ(records("t;a1$"), QStringList{u8("t=a1")});
    EXPECT_TRUE(records("").isEmpty());
}

TEST(LinkCommands, ChannelValueEndsTwentyTwoBeforeTheEnd)
{
    EXPECT_EQ(channelValue(channelPage("!!", u8("KBS 1 채널"))), u8("KBS 1 채널"));
    const QString one = channelPage("!!", u8("7"));
    ASSERT_EQ(one.size(), 72);
    EXPECT_EQ(channelValue(one), u8("7"));
    EXPECT_EQ(channelValue(one.chopped(1)), u8(""));  // m = 71
    EXPECT_EQ(channelValue(at(48, "!!abc")), u8("")); // shorter than 71
    EXPECT_EQ(channelValue(QString()), u8(""));
    const QString longer = channelPage("@@", QString(29, u'v'));
    EXPECT_EQ(channelValue(longer).size(), longer.size() - 71);
}

TEST(LinkCommands, ChannelReplySplitsAnElevenCharacterTail)
{
    EXPECT_FALSE(channelReply(u8("123R567라90")).has_value()); // 10 characters

    const std::optional<ChannelReply> eleven = channelReply(u8("123R567라901"));
    ASSERT_TRUE(eleven);
    EXPECT_EQ(eleven->source, u8(""));
    EXPECT_EQ(eleven->kind, PlayerKind::RealAudio);
    EXPECT_EQ(eleven->mark, ContentMark::Radio);

    const std::optional<ChannelReply> twelve = channelReply(u8("x123M567티901"));
    ASSERT_TRUE(twelve);
    EXPECT_EQ(twelve->source, u8("x"));
    EXPECT_EQ(twelve->kind, PlayerKind::Media);
    EXPECT_EQ(twelve->mark, ContentMark::Tv);
}

// --- the dispatch ----------------------------------------------------------

TEST(LinkCommandsDispatch, AnOrdinaryPageDoesNothing)
{
    FakeHost host;
    EXPECT_TRUE(run(u8("<HTML><HEAD><TITLE>편성표</TITLE></HEAD><BODY>정인 !! @@ 숫자</BODY></HTML>"), host).isEmpty());
    EXPECT_TRUE(run(QString(), host).isEmpty());
}

TEST(LinkCommandsDispatch, SinglePlaysFetchTheEncodedQueryAndPlay)
{
    FakeHost host;
    host.replies[QLatin1String(service_paths::OneTrack) + u8("?list=%B0%A1%B3%AA%20%26%3D&sel=%B0%EE")] =
        u8("가수/노래");
    EXPECT_EQ(run(at(46, "정인곡5가나 &=끝"), host),
              (QStringList{u8("fetch ") + QLatin1String(service_paths::OneTrack)
                               + u8("?list=%B0%A1%B3%AA%20%26%3D&sel=%B0%EE"),
                           u8("play mms://media.example/music/가수/노래.wma|M|라")}));

    FakeHost video;
    video.replies[QLatin1String(service_paths::OneVideo) + u8("?list=a%2Fb%3F&sel=1")] =
        u8("mms://media.example/mv/v.wmv");
    EXPECT_EQ(run(at(46, "마시14a/b?"), video),
              (QStringList{u8("fetch ") + QLatin1String(service_paths::OneVideo) + u8("?list=a%2Fb%3F&sel=1"),
                           u8("play mms://media.example/mv/v.wmv|M|티")}));
}

TEST(LinkCommandsDispatch, SinglePlayWithoutAReplyOrADigitPlaysNothing)
{
    FakeHost failed;
    EXPECT_EQ(run(at(46, "정인s2ab"), failed),
              QStringList{u8("fetch ") + QLatin1String(service_paths::OneTrack) + u8("?list=ab&sel=s")});
    FakeHost failedVideo;
    EXPECT_EQ(run(at(46, "마시s2ab"), failedVideo),
              QStringList{u8("fetch ") + QLatin1String(service_paths::OneVideo) + u8("?list=ab&sel=s")});
    FakeHost noDigit;
    EXPECT_TRUE(run(at(46, "정인s-ab"), noDigit).isEmpty());
}

TEST(LinkCommandsDispatch, ListLoadGoesOnPastAFailedIdAndWritesOnce)
{
    FakeHost host;
    const QString path = QLatin1String(service_paths::TrackList) + u8("?list=%1&sel=7");
    host.replies[path.arg(u8("11"))] = u8("노래 하나;s1$\r\n노래 둘;s2$\r\n");
    host.replies[path.arg(u8("33"))] = u8("노래 셋;s3$\r\n");
    EXPECT_EQ(run(at(46, "숫자711-22-33-<44-"), host),
              (QStringList{u8("open 6 \\music|    쥬  크  박  스 (Live 음악)"), u8("fetch ") + path.arg(u8("11")),
                           u8("show"), u8("add mms://media.example/music/s1.wma|노래 하나"),
                           u8("add mms://media.example/music/s2.wma|노래 둘"), u8("fetch ") + path.arg(u8("22")),
                           u8("fetch ") + path.arg(u8("33")), u8("show"),
                           u8("add mms://media.example/music/s3.wma|노래 셋"), u8("write")}));
}

// A list load that is cancelled while it waits (the jukebox closed, another
// list command, the program's end) asks for no further list and writes what
// it has loaded, once; one whose jukebox shows another list meanwhile adds
// nothing more and writes nothing over that list.
TEST(LinkCommandsDispatch, ListLoadEndedEarlyWritesWhatItLoadedOnce)
{
    const QString path = QLatin1String(service_paths::TrackList) + u8("?list=%1&sel=s");
    const QString page = at(46, "숫자s1-2-3-<");
    {
        FakeHost host;
        host.replies[path.arg(1)] = u8("하나;a$..");
        host.replies[path.arg(2)] = u8("둘;b$..");
        host.held = {path.arg(2)};
        TaskScope scope;
        run(page, host, scope);
        EXPECT_TRUE(scope.isBusy());
        EXPECT_EQ(host.progress, (QStringList{u8("1/3"), u8("2/3")}));
        scope.cancel();
        EXPECT_FALSE(scope.isBusy());
        EXPECT_FALSE(host.release()); // the wait went with the task
        EXPECT_EQ(
            host.calls,
            (QStringList{u8("open 6 \\music|    쥬  크  박  스 (Live 음악)"), u8("fetch ") + path.arg(1), u8("show"),
                         u8("add mms://media.example/music/a.wma|하나"), u8("fetch ") + path.arg(2), u8("write")}));
        EXPECT_EQ(host.progress.last(), u8("end"));
    }
    {
        FakeHost host;
        host.replies[path.arg(1)] = u8("하나;a$..");
        host.held = {path.arg(1)};
        TaskScope scope;
        run(page, host, scope);
        host.shown = false; // the member chose another list meanwhile
        ASSERT_TRUE(host.release());
        EXPECT_FALSE(scope.isBusy());
        EXPECT_EQ(host.calls,
                  (QStringList{u8("open 6 \\music|    쥬  크  박  스 (Live 음악)"), u8("fetch ") + path.arg(1)}));
    }
}

// A full jukebox takes no more: the load adds nothing past it, asks for no
// further list, and writes what it holds.
TEST(LinkCommandsDispatch, ListLoadStopsWhenTheJukeboxIsFull)
{
    FakeHost host;
    host.full = 2;
    const QString path = QLatin1String(service_paths::TrackList) + u8("?list=%1&sel=s");
    host.replies[path.arg(1)] = u8("하나;a$..둘;b$..셋;c$..");
    host.replies[path.arg(2)] = u8("넷;d$..");
    run(at(46, "숫자s1-2-<"), host);
    EXPECT_EQ(host.calls.filter(u8("add ")).size(), 2);
    EXPECT_EQ(host.calls.filter(u8("fetch ")), QStringList{u8("fetch ") + path.arg(1)});
    EXPECT_EQ(host.calls.last(), u8("write"));
}

TEST(LinkCommandsDispatch, VideoListKeysAreTheAddressesAsSent)
{
    FakeHost host;
    host.replies[QLatin1String(service_paths::VideoList) + u8("?list=%C3%A4&sel=v")] = u8("뮤비;mms://h/mv/1.wmv$..");
    EXPECT_EQ(run(at(46, "넘버v채-"), host),
              (QStringList{u8("open 5 \\mvlist|    쥬  크  박  스 (뮤직비디오)"),
                           u8("fetch ") + QLatin1String(service_paths::VideoList) + u8("?list=%C3%A4&sel=v"),
                           u8("show"), u8("add mms://h/mv/1.wmv|뮤비"), u8("write")}));
}

TEST(LinkCommandsDispatch, ListWithNoEndedIdOpensAndWritesWithoutFetching)
{
    FakeHost host;
    EXPECT_EQ(run(at(46, "숫자s12<"), host),
              (QStringList{u8("open 6 \\music|    쥬  크  박  스 (Live 음악)"), u8("write")}));
}

TEST(LinkCommandsDispatch, ARepeatedTrackMakesTheSameKey)
{
    FakeHost host;
    host.replies[QLatin1String(service_paths::TrackList) + u8("?list=1&sel=s")] =
        u8("곡;same$..곡;same$..다른;other$..");
    const QString page = at(46, "숫자s1-");
    run(page, host);
    run(page, host);
    EXPECT_EQ(host.calls.filter(u8("add ")).size(), 6);
    EXPECT_EQ(host.keys, (QSet<QString>{prefix + u8("same.wma"), prefix + u8("other.wma")}));
    EXPECT_EQ(host.calls.filter(u8("write")).size(), 2);
}

TEST(LinkCommandsDispatch, ChannelTunesPlaysAndReturnsToTheIndex)
{
    const QString tail = u8("...M...라...");
    const struct {
        const char *marker;
        QString value;
        QString query;
        QString returnPage;
    } cases[] = {
        {"!!", u8("채널 7+"), QLatin1String(service_paths::ChannelSource) + u8("?db=tv&List=%C3%A4%B3%CE%207%2B"),
         QLatin1String(service_paths::BroadcastTv)},
        {"@@", u8("a&b=c"), QLatin1String(service_paths::ChannelSource) + u8("?db=ca&List=a%26b%3Dc"),
         QLatin1String(service_paths::CableTv)},
    };
    for (const auto &c : cases) {
        FakeHost host;
        host.replies[c.query] = u8("mms://tv.example/live") + tail;
        EXPECT_EQ(run(channelPage(c.marker, c.value), host),
                  (QStringList{u8("titles ") + c.value, u8("fetch ") + c.query, u8("play mms://tv.example/live|M|라"),
                               u8("navigate ") + c.returnPage}));
    }
}

TEST(LinkCommandsDispatch, ChannelReplyTooShortOrEmptySourceStillReturns)
{
    const QString query = QLatin1String(service_paths::ChannelSource) + u8("?db=tv&List=5");
    const struct {
        QString reply;
        bool plays;
    } cases[] = {
        {u8(""), false},             // the fetch failed
        {u8("...M...라.."), false},  // 10 characters
        {u8("...M...라..."), false}, // 11: an empty source
        {u8("s...R...티..."), true}, // 12
        {u8("s...X...티..."), false}, // a letter that names no player
    };
    for (const auto &c : cases) {
        FakeHost host;
        host.replies[query] = c.reply;
        const QStringList calls = run(channelPage("!!", u8("5")), host);
        QStringList expected{u8("titles 5"), u8("fetch ") + query};
        if (c.plays)
            expected << u8("play s|R|티");
        expected << u8("navigate ") + QLatin1String(service_paths::BroadcastTv);
        EXPECT_EQ(calls, expected) << c.reply.toStdString();
    }
}

TEST(LinkCommandsDispatch, ShortChannelPageTunesAnEmptyValue)
{
    FakeHost host;
    EXPECT_EQ(
        run(at(48, "@@x"), host),
        (QStringList{u8("titles "), u8("fetch ") + QLatin1String(service_paths::ChannelSource) + u8("?db=ca&List="),
                     u8("navigate ") + QLatin1String(service_paths::CableTv)}));
}

TEST(LinkCommandsDispatch, CommandsRunInTheirOrder)
{
    // A list load at 46 and a channel marker at 48 on one page: the list
    // first, then the channel.
    FakeHost host;
    const QString page = at(46, u8("숫자!!") + QString(30, u'c'));
    EXPECT_EQ(run(page, host),
              (QStringList{u8("open 6 \\music|    쥬  크  박  스 (Live 음악)"), u8("write"), u8("titles cccccccc"),
                           u8("fetch ") + QLatin1String(service_paths::ChannelSource) + u8("?db=tv&List=cccccccc"),
                           u8("navigate ") + QLatin1String(service_paths::BroadcastTv)}));
}

} // namespace
} // namespace mivona::links
