#include "components/PlayQueue.h"
#include "components/SchemeMemory.h"

#include "../support/Printers.h"

#include <gtest/gtest.h>

namespace mivona {
namespace {

using namespace Qt::Literals::StringLiterals;

PlayQueue::Item item(const QString &source, bool local = true) { return PlayQueue::Item{source, QString(), 1, local}; }

// Walks the queue as a player whose every address fails at once would:
// each item's single address tried, then the next item.
QStringList walkFailing(PlayQueue &q, PlayQueue::Next *end)
{
    QStringList tried;
    for (;;) {
        q.setCandidates({q.item().source});
        tried.append(q.candidate());
        const bool more = q.nextCandidate();
        EXPECT_FALSE(more);
        const PlayQueue::Next next = q.advance();
        if (next != PlayQueue::Next::Item) {
            *end = next;
            return tried;
        }
    }
}

// A playlist's entries take its place in order, nested lists included, and
// the items after it follow.
TEST(PlayQueue, ExpansionKeepsTheOrder)
{
    PlayQueue q;
    q.open(u"list.asx"_s);
    q.expand({item(u"a"_s), item(u"inner.asx"_s), item(u"d"_s)});
    ASSERT_EQ(q.item().source, u"a"_s);
    EXPECT_EQ(q.advance(), PlayQueue::Next::Item);
    q.expand({item(u"b"_s), item(u"c"_s)});
    QStringList order;
    for (;;) {
        order.append(q.item().source);
        q.markPlayed();
        if (q.advance() != PlayQueue::Next::Item)
            break;
    }
    EXPECT_EQ(order, (QStringList{u"b"_s, u"c"_s, u"d"_s}));
    // An empty playlist just goes: the next item is current.
    q.open(u"x"_s);
    q.expand({});
    EXPECT_FALSE(q.atItem());
    EXPECT_EQ(q.advance(), PlayQueue::Next::Failed);
}

// Passes: a list that played is played PlayCount times in all; one whose
// every entry failed ends at once, whatever the count; each new open or
// replay starts the passes anew.
TEST(PlayQueue, PassesOfThePlayCount)
{
    struct Case {
        int count;
        bool plays;
        int expectPasses;
        PlayQueue::Next end;
    } cases[] = {{1, true, 1, PlayQueue::Next::Finished},
                 {3, true, 3, PlayQueue::Next::Finished},
                 {100, false, 1, PlayQueue::Next::Failed},
                 {0, true, 1, PlayQueue::Next::Finished}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        PlayQueue q;
        q.setPlayCount(c.count);
        q.open(u"l"_s);
        q.expand({item(u"a"_s), item(u"b"_s)});
        int firsts = 0;
        PlayQueue::Next next;
        do {
            if (q.index() == 0)
                ++firsts;
            if (c.plays)
                q.markPlayed();
            next = q.advance();
        } while (next == PlayQueue::Next::Item);
        EXPECT_EQ(firsts, c.expectPasses);
        EXPECT_EQ(next, c.end);
        EXPECT_TRUE(q.atItem()); // ready to play again from the first
        EXPECT_EQ(q.index(), 0);
    }
}

// Play after Stop takes up the current item again; after the end, the first.
TEST(PlayQueue, ReplayAfterStop)
{
    PlayQueue q;
    q.open(u"l"_s);
    q.expand({item(u"a"_s), item(u"b"_s), item(u"c"_s)});
    q.markPlayed();
    ASSERT_EQ(q.advance(), PlayQueue::Next::Item);
    q.replay();
    EXPECT_EQ(q.item().source, u"b"_s);
    EXPECT_FALSE(q.anyPlayed());
}

// A huge list whose every entry fails is walked to its end by a loop, in
// order, and ends as a failure.
TEST(PlayQueue, LongFailingListEndsAsAFailure)
{
    PlayQueue q;
    q.setPlayCount(100);
    q.open(u"big.ram"_s);
    QList<PlayQueue::Item> entries;
    for (int i = 0; i < 30000; ++i)
        entries.append(item(u"/missing/%1.rm"_s.arg(i)));
    q.expand(entries);
    PlayQueue::Next end = PlayQueue::Next::Item;
    const QStringList tried = walkFailing(q, &end);
    EXPECT_EQ(end, PlayQueue::Next::Failed);
    ASSERT_EQ(tried.size(), 30000);
    EXPECT_EQ(tried.first(), u"/missing/0.rm"_s);
    EXPECT_EQ(tried.last(), u"/missing/29999.rm"_s);
}

// Candidates of an item: the rollover in order, later ones dropped on demand.
TEST(PlayQueue, CandidatesOfAnItem)
{
    PlayQueue q;
    q.open(u"mms://h/tv"_s);
    q.setCandidates({u"mmsh://h/tv"_s, u"mmst://h/tv"_s, u"http://h/tv"_s});
    EXPECT_EQ(q.candidate(), u"mmsh://h/tv"_s);
    q.dropLaterCandidates([](const QString &a) { return a.startsWith(u"mmst"_s); });
    ASSERT_TRUE(q.nextCandidate());
    EXPECT_EQ(q.candidate(), u"http://h/tv"_s);
    EXPECT_FALSE(q.nextCandidate());
    EXPECT_EQ(q.candidate(), QString());
}

struct CandidatesCase {
    const char *source;
    QStringList expected;
};

class RolloverCandidates : public ::testing::TestWithParam<CandidatesCase> {};

// Catches the roll-over applied to other schemes, a case-sensitive scheme
// test, and the host, port, path or query lost on the way.
TEST_P(RolloverCandidates, MmsRollsOverOthersAsIs)
{
    EXPECT_EQ(rolloverCandidates(QString::fromUtf8(GetParam().source)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sources, RolloverCandidates,
                         ::testing::Values(CandidatesCase{"mms://h:1755/live?x=1",
                                                          {u"mmsh://h:1755/live?x=1"_s, u"mmst://h:1755/live?x=1"_s,
                                                           u"http://h:1755/live?x=1"_s}},
                                           CandidatesCase{"MMS://H/Live",
                                                          {u"mmsh://H/Live"_s, u"mmst://H/Live"_s, u"http://H/Live"_s}},
                                           CandidatesCase{"mmsh://h/x", {u"mmsh://h/x"_s}},
                                           CandidatesCase{"http://h/onair/H_1TV.asx", {u"http://h/onair/H_1TV.asx"_s}},
                                           CandidatesCase{"/home/u/mms.mp3", {u"/home/u/mms.mp3"_s}}));

// What is learnt of a host changes the rollover of later addresses there,
// and only there: the working scheme first, MMS over TCP never where a web
// server answers (unless that is what worked).
TEST(SchemeMemory, RolloverOrderByWhatIsKnown)
{
    SchemeMemory m;
    const QStringList fresh{u"mmsh://h:8417/tv"_s, u"mmst://h:8417/tv"_s, u"http://h:8417/tv"_s};
    EXPECT_EQ(m.candidates(u"mms://h:8417/tv"_s), fresh);
    EXPECT_FALSE(m.knows(u"mms://h:8417/tv"_s));

    m.rememberWebServer(u"http://h:8417/tv"_s);
    EXPECT_EQ(m.candidates(u"mms://H:8417/other"_s), (QStringList{u"mmsh://H:8417/other"_s, u"http://H:8417/other"_s}));
    m.rememberWorking(u"http://h:8417/tv"_s);
    EXPECT_EQ(m.candidates(u"mms://h:8417/tv"_s), (QStringList{u"http://h:8417/tv"_s, u"mmsh://h:8417/tv"_s}));
    // The working scheme is the host's, whatever the path; another scheme is not.
    EXPECT_TRUE(m.isWorking(u"http://H:8417/other"_s));
    EXPECT_FALSE(m.isWorking(u"mmsh://h:8417/tv"_s));
    EXPECT_FALSE(m.isWorking(u"http://h:9000/tv"_s));
    // Another port of the same host is another server.
    EXPECT_EQ(m.candidates(u"mms://h:9000/tv"_s).size(), 3);
    EXPECT_FALSE(m.isWebServer(u"mms://h/tv"_s));

    // Without a port MMS over TCP goes to 1755, where no web server was seen.
    SchemeMemory portless;
    portless.rememberWebServer(u"http://w/tv"_s);
    EXPECT_TRUE(portless.knows(u"mms://w/tv"_s));
    EXPECT_EQ(portless.candidates(u"mms://w/tv"_s).size(), 3);
    portless.rememberWebServer(u"http://w:1755/tv"_s);
    EXPECT_EQ(portless.candidates(u"mms://w/tv"_s), (QStringList{u"mmsh://w/tv"_s, u"http://w/tv"_s}));

    SchemeMemory tcp;
    tcp.rememberWebServer(u"http://g/tv"_s);
    tcp.rememberWorking(u"mmst://g/tv"_s);
    EXPECT_EQ(tcp.candidates(u"mms://g/x"_s), (QStringList{u"mmst://g/x"_s, u"mmsh://g/x"_s, u"http://g/x"_s}));
    // Other schemes are not rolled over at all.
    EXPECT_EQ(tcp.candidates(u"http://g/x.asx"_s), (QStringList{u"http://g/x.asx"_s}));
}

} // namespace
} // namespace mivona
