// The browser's web view completing a page of the service: the command the
// page carries, carried out through the program's windows (fake
// components, real list files in a temporary program folder).
#include "Fakes.h"
#include "FormHelpers.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "browse/TreeView.h"
#include "jukebox/ListFile.h"
#include "jukebox/frmJuke.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "protocol/ServicePaths.h"
#include "remote/frmRemocon.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTest>

using namespace mivona;
using mivona::test::FetchWait;
using mivona::test::flushDeletes;
using mivona::test::wmPlayer;

namespace {

// A document text with `marker` at `at` (1-based) and `fields` after it.
QString document(int at, const QString &marker, const QString &fields, int tail = 30)
{
    return QString(at - 1, QLatin1Char('x')) + marker + fields + QString(tail, QLatin1Char('z'));
}

class LinkDispatch : public ::testing::Test {
protected:
    LinkDispatch()
    {
        main = forms.frmMain1();
        main->show();
        panel = forms.frmRemocon();
        panel->imgCN_Click(6); // the music page in the browser's web view
        down = forms.frmDown();
    }

    QString url(const QString &path) const { return env.context.settings.service + path; }
    void reply(const QString &pathAndQuery, const QString &text)
    {
        env.components.transfer.replies.insert(url(pathAndQuery), FetchResult{true, text, {}, 200});
    }
    QStringList fetched() const { return env.components.transfer.requested; }
    test::FakeWebBrowser *view() { return static_cast<test::FakeWebBrowser *>(down->WebBrowser1); }
    // The web view completes `address` with `text` as its document.
    void complete(const QString &address, const QString &text)
    {
        view()->Navigate(address);
        view()->completeNavigation(text);
    }

    test::FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
    frmRemocon *panel = nullptr;
    frmDown *down = nullptr;
};

} // namespace

// A channel link: both titles show the channel, the reply's source plays
// with the kind and mark of its tail, and the channel index comes back.
TEST_F(LinkDispatch, ChannelLinkTunesAndShowsTheIndexAgain)
{
    const QString value = QStringLiteral("KBS 1");
    const QString page = QString(47, QLatin1Char('x')) + QStringLiteral("!!") + value + QString(22, QLatin1Char('z'));
    reply(QLatin1String(service_paths::ChannelSource) + QStringLiteral("?db=tv&List=")
              + text::queryValue(value, "CP949"),
          QStringLiteral("http://h/live/h1tv...M...티..."));
    const qsizetype before = fetched().size();
    complete(url(QStringLiteral("/mivona/brod/tv1.asp")), page);
    EXPECT_EQ(fetched().size(), before + 1);
    EXPECT_EQ(down->Text1->text(), value);
    EXPECT_EQ(forms.frmDown2()->Text1->text(), value);
    EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("http://h/live/h1tv"));
    EXPECT_EQ(main->str라티, ContentMark::Tv);
    EXPECT_EQ(view()->calls.last(), QStringLiteral("Navigate ") + url(QLatin1String(service_paths::BroadcastTv)));
}

// The same page from another site, or from the service's host on another
// port or scheme, does nothing at all.
TEST_F(LinkDispatch, PagesOfOtherOriginsDoNothing)
{
    const QString page =
        QString(47, QLatin1Char('x')) + QStringLiteral("!!") + QStringLiteral("KBS") + QString(22, QLatin1Char('z'));
    const QUrl service(env.context.settings.service);
    const QString others[] = {
        QStringLiteral("http://evil.example/x"),
        QStringLiteral("http://%1:%2/x").arg(service.host()).arg(service.port() + 1),
        QStringLiteral("https://%1:%2/x").arg(service.host()).arg(service.port()),
    };
    const qsizetype before = fetched().size();
    const qsizetype navigations = view()->calls.size();
    for (const QString &other : others) {
        complete(other, page);
        EXPECT_EQ(fetched().size(), before) << other.toStdString();
    }
    EXPECT_EQ(view()->calls.size(), navigations + 3); // only the test's own
    EXPECT_FALSE(forms.isLoaded(Form::frmWM));
    EXPECT_TRUE(down->Text1->text().isEmpty());
}

// A list page loads the live music into the jukebox, shown, written to its
// list file and the working playlist; loaded again, nothing is added twice.
TEST_F(LinkDispatch, ListPageFillsTheJukeboxOnce)
{
    const QString page =
        document(46, QStringLiteral("숫자"), QStringLiteral("a") + QStringLiteral("11-22-") + QStringLiteral("<"));
    reply(QLatin1String(service_paths::TrackList) + QStringLiteral("?list=11&sel=a"),
          QStringLiteral("봄;spring$..여름;summer$.."));
    reply(QLatin1String(service_paths::TrackList) + QStringLiteral("?list=22&sel=a"), QStringLiteral("가을;autumn$.."));
    for (int round = 0; round < 2; ++round) {
        complete(url(QStringLiteral("/mivona/musicasp/list.asp")), page);
        flushDeletes();
        EXPECT_EQ(panel->Ch_Num, 6);
        frmJuke *juke = forms.frmJuke();
        EXPECT_TRUE(juke->isVisible());
        EXPECT_EQ(juke->windowTitle(), QStringLiteral("    쥬  크  박  스 (Live 음악)"));
        const QString prefix = QStringLiteral("mms://") + env.context.settings.musicHost + QStringLiteral("/music/");
        ASSERT_EQ(juke->entries().size(), 3) << round;
        EXPECT_EQ(juke->entries().at(0).key, prefix + QStringLiteral("spring.wma"));
        EXPECT_EQ(juke->entries().at(2).text, QStringLiteral("가을"));
    }
    EXPECT_TRUE(QFile::exists(env.context.settings.dataFile(QStringLiteral("\\music"))));
    EXPECT_TRUE(QFile::exists(env.context.settings.dataFile(QStringLiteral("\\playplay"))));
}

// "전체 담기" on the music-video page while the jukebox shows the live
// music: the jukebox then shows the music videos under their own label and
// the adding buttons stay off; the clips go to the music-video file, and
// the live list keeps what the member did to it (a ticked entry removed).
// A list command that opens the jukebox names its list too.
TEST_F(LinkDispatch, AListCommandShowsItsListUnderItsLabel)
{
    reply(QLatin1String(service_paths::TrackList) + QStringLiteral("?list=11&sel=a"),
          QStringLiteral("봄;spring$..여름;summer$.."));
    complete(url(QStringLiteral("/mivona/musicasp/list.asp")),
             document(46, QStringLiteral("숫자"), QStringLiteral("a11-<")));
    flushDeletes();
    frmJuke *juke = forms.frmJuke();
    EXPECT_EQ(juke->Label1->text(), QStringLiteral("(Live 음악)"));
    ASSERT_EQ(juke->entries().size(), 2);
    juke->TreeView1->roots().first()->setCheckState(0, Qt::Checked);
    juke->TreeView1_Click(); // "spring" goes, in the tree only
    panel->imgS_Click(2);    // the MP3 list: its buttons on
    flushDeletes();
    juke = forms.frmJuke();
    ASSERT_TRUE(juke->Toolbar1[4]->isEnabled());
    juke->Toolbar1_Click(1);
    ASSERT_EQ(juke->entries().size(), 1);
    juke->TreeView1->roots().first()->setCheckState(0, Qt::Checked);
    juke->TreeView1_Click(); // "summer" goes as well: the live list is empty

    reply(QLatin1String(service_paths::VideoList) + QStringLiteral("?list=7&sel=b"),
          QStringLiteral("뮤비;http://h/mv.asf$.."));
    complete(url(QLatin1String(service_paths::MusicVideos)),
             document(46, QStringLiteral("넘버"), QStringLiteral("b7-<")));
    flushDeletes();
    EXPECT_EQ(panel->Ch_Num, 5);
    EXPECT_EQ(juke->Label1->text(), QStringLiteral("(뮤직비디오)"));
    EXPECT_FALSE(juke->Toolbar1[3]->isEnabled());
    EXPECT_FALSE(juke->Toolbar1[4]->isEnabled());
    EXPECT_EQ(juke->entries(), (QList<jukebox::Entry>{{QStringLiteral("http://h/mv.asf"), QStringLiteral("뮤비")}}));
    const Settings &settings = env.context.settings;
    EXPECT_EQ(jukebox::openList(settings, QStringLiteral("\\mvlist"), 5), juke->entries());
    EXPECT_TRUE(jukebox::openList(settings, QStringLiteral("\\music"), 6).isEmpty());
}

// A single track plays through the music prefix; a failed fetch plays nothing.
TEST_F(LinkDispatch, SingleTrackPlaysAndAFailedFetchDoesNot)
{
    const QString page = document(46, QStringLiteral("정인"), QStringLiteral("b2") + QStringLiteral("77"));
    reply(QLatin1String(service_paths::OneTrack) + QStringLiteral("?list=77&sel=b"), QStringLiteral("autumn"));
    complete(url(QStringLiteral("/mivona/musicasp/one.asp")), page);
    EXPECT_EQ(wmPlayer(forms)->source,
              QStringLiteral("mms://") + env.context.settings.musicHost + QStringLiteral("/music/autumn.wma"));
    EXPECT_EQ(main->str라티, ContentMark::Radio);

    const QStringList calls = wmPlayer(forms)->calls;
    complete(url(QStringLiteral("/mivona/musicasp/one.asp")),
             document(46, QStringLiteral("정인"), QStringLiteral("b288")));
    EXPECT_EQ(wmPlayer(forms)->calls, calls) << "a failed fetch started a playback";
}

// The other command paths through the windows: a music video plays as
// television, a video list fills the music-video list, a cable channel
// returns to the cable index; a channel reply too short plays nothing but
// the index still comes back.
TEST_F(LinkDispatch, VideoAndCablePaths)
{
    reply(QLatin1String(service_paths::OneVideo) + QStringLiteral("?list=5&sel=c"), QStringLiteral("http://h/mv.wmv"));
    complete(url(QStringLiteral("/mv/one.asp")), document(46, QStringLiteral("마시"), QStringLiteral("c15")));
    EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("http://h/mv.wmv"));
    EXPECT_EQ(main->str라티, ContentMark::Tv);

    reply(QLatin1String(service_paths::VideoList) + QStringLiteral("?list=v1&sel=c"),
          QStringLiteral("첫눈;http://h/a.wmv$..비;http://h/b.wmv$.."));
    complete(url(QStringLiteral("/mv/list.asp")), document(46, QStringLiteral("넘버"), QStringLiteral("cv1-<")));
    flushDeletes();
    EXPECT_EQ(panel->Ch_Num, 5);
    frmJuke *juke = forms.frmJuke();
    EXPECT_EQ(juke->windowTitle(), QStringLiteral("    쥬  크  박  스 (뮤직비디오)"));
    ASSERT_EQ(juke->entries().size(), 2);
    EXPECT_EQ(juke->entries().at(1).key, QStringLiteral("http://h/b.wmv"));
    EXPECT_TRUE(QFile::exists(env.context.settings.dataFile(QStringLiteral("\\mvlist"))));

    const QString cable =
        QString(47, QLatin1Char('x')) + QStringLiteral("@@") + QStringLiteral("ytn") + QString(22, QLatin1Char('z'));
    reply(QLatin1String(service_paths::ChannelSource) + QStringLiteral("?db=ca&List=ytn"),
          QStringLiteral("http://h/catv...M...티..."));
    complete(url(QStringLiteral("/mivona/brod/ca.asp")), cable);
    EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("http://h/catv"));
    EXPECT_EQ(view()->calls.last(), QStringLiteral("Navigate ") + url(QLatin1String(service_paths::CableTv)));

    const QStringList calls = wmPlayer(forms)->calls;
    reply(QLatin1String(service_paths::ChannelSource) + QStringLiteral("?db=ca&List=ytn"), QStringLiteral("M...티..."));
    complete(url(QStringLiteral("/mivona/brod/ca.asp")), cable);
    EXPECT_EQ(wmPlayer(forms)->calls, calls) << "a short channel reply started a playback";
    EXPECT_EQ(view()->calls.last(), QStringLiteral("Navigate ") + url(QLatin1String(service_paths::CableTv)));
}

// A page of the service that another site led the view to (its script, its
// redirect) carries out nothing; one the member, the program or a page of
// the service led to does.
TEST_F(LinkDispatch, OnlyPagesLedToByTheMemberOrTheServiceCarryCommands)
{
    const QString page =
        QString(47, QLatin1Char('x')) + QStringLiteral("!!") + QStringLiteral("KBS") + QString(22, QLatin1Char('z'));
    reply(QLatin1String(service_paths::ChannelSource) + QStringLiteral("?db=tv&List=KBS"),
          QStringLiteral("http://h/live/kbs...M...티..."));
    const struct {
        QString initiator;
        bool runs;
    } cases[] = {
        {QStringLiteral("http://evil.example/page"), false},
        {QStringLiteral("http://127.0.0.1:8418/page"), false}, // the service's host, another port
        {QString(), true},
        {url(QLatin1String(service_paths::BroadcastTv)), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.initiator.toStdString());
        const qsizetype before = fetched().size();
        view()->initiator = c.initiator;
        complete(url(QStringLiteral("/mivona/brod/tv1.asp")), page);
        EXPECT_EQ(fetched().size(), before + (c.runs ? 1 : 0));
    }
}

class FetchWaitLists : public FetchWait {
protected:
    FetchWaitLists()
    {
        startMain();
        panel->imgCN_Click(6);
        down = forms.frmDown();
        for (int i = 1; i <= 30; ++i) {
            reply(listPath(i), QStringLiteral("곡 %1;s%1$..").arg(i));
            hold(listPath(i));
        }
    }
    static QString listPath(int id)
    {
        return QLatin1String(service_paths::TrackList) + QStringLiteral("?list=%1&sel=1").arg(id);
    }
    // A list command of the ids `first` to `last`.
    void open(int first, int last)
    {
        QString ids;
        for (int i = first; i <= last; ++i)
            ids += QString::number(i) + u'-';
        auto *view = static_cast<test::FakeWebBrowser *>(down->WebBrowser1);
        view->Navigate(url(QLatin1String(service_paths::TrackJukeboxPage)));
        view->completeNavigation(QString(45, u'x') + QStringLiteral("숫자1") + ids + QStringLiteral("<")
                                 + QString(30, u'z'));
    }
    QStringList keysInFile()
    {
        QStringList keys;
        for (const jukebox::Entry &e : jukebox::openList(env.context.settings, QStringLiteral("\\music"), 6))
            keys.append(e.key);
        return keys;
    }
    QString track(int i) const { return QStringLiteral("mms://127.0.0.1:8417/music/s%1.wma").arg(i); }
    frmDown *down = nullptr;
};

// A load of 30 lists, one after another: the jukebox shows the progress;
// closing it asks for no further list and leaves a whole list file with
// what was loaded, written once.
TEST_F(FetchWaitLists, ClosingTheJukeboxEndsTheLoadAndKeepsWhatCame)
{
    open(1, 30);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(release(listPath(i)));
    frmJuke *juke = forms.frmJuke();
    EXPECT_EQ(juke->Label1->text(), QStringLiteral("불러오는 중 4/30"));
    EXPECT_TRUE(keysInFile().isEmpty()); // what came is not written yet

    click(juke->Toolbar1[7]); // the jukebox's close button
    EXPECT_TRUE(cancelled(listPath(4)));
    flushDeletes();
    EXPECT_EQ(keysInFile(), (QStringList{track(1), track(2), track(3)}));
    EXPECT_EQ(requests(listPath(5)), 0);
    EXPECT_EQ(transfer().waiting(), QStringList());
}

// The exit button while a list load waits: the lists that came are written,
// and the working playlist is still gone when the program has ended.
TEST_F(FetchWaitLists, TheProgramsEndKeepsWhatCameAndItsEndSteps)
{
    open(1, 30);
    ASSERT_TRUE(release(listPath(1)));
    main->imgEnd_Click();
    EXPECT_TRUE(forms.hasEnded());
    EXPECT_TRUE(cancelled(listPath(2)));
    EXPECT_FALSE(QFile::exists(env.context.settings.dataFile(QStringLiteral("\\playplay"))));
    EXPECT_EQ(keysInFile(), QStringList{track(1)}); // (reading it keeps a working playlist again)
}

// Another list command while one loads replaces it: the first's lists so
// far are written, and the second reads them back before it goes on.
TEST_F(FetchWaitLists, AnotherListCommandReplacesTheLoad)
{
    open(1, 10);
    ASSERT_TRUE(release(listPath(1)));
    open(11, 12);
    EXPECT_TRUE(cancelled(listPath(2)));
    EXPECT_EQ(keysInFile(), QStringList{track(1)});
    ASSERT_TRUE(release(listPath(11)));
    ASSERT_TRUE(release(listPath(12)));
    EXPECT_EQ(keysInFile(), (QStringList{track(1), track(11), track(12)}));
    EXPECT_EQ(forms.frmJuke()->Label1->text(), QStringLiteral("(Live 음악)"));
    EXPECT_EQ(requests(listPath(3)), 0);
}

// The member's own choice of another list in the jukebox ends the load:
// nothing more is fetched, and the other list's file keeps its entries.
TEST_F(FetchWaitLists, AnotherListChosenInTheJukeboxEndsTheLoad)
{
    open(1, 5);
    ASSERT_TRUE(release(listPath(1)));
    frmJuke *juke = forms.frmJuke();
    click(juke->Toolbar1[0]); // the music-video list
    ASSERT_TRUE(release(listPath(2)));
    EXPECT_EQ(requests(listPath(3)), 0);
    EXPECT_TRUE(juke->entries().isEmpty());
    EXPECT_EQ(keysInFile(), QStringList{track(1)}); // written by the switch
}

// A channel page completed again while its reply is awaited (the page or a
// frame of it) asks once; another channel page drops the first reply and
// tunes its own.
TEST_F(FetchWaitLists, TheSameCommandPageAgainAsksOnce)
{
    auto *view = static_cast<test::FakeWebBrowser *>(down->WebBrowser1);
    const auto tunePage = [](const QString &value) {
        return QString(47, u'x') + QStringLiteral("!!") + value + QString(22, u'z');
    };
    const QString first = QLatin1String(service_paths::ChannelSource) + QStringLiteral("?db=tv&List=KBS");
    const QString second = QLatin1String(service_paths::ChannelSource) + QStringLiteral("?db=tv&List=MBC");
    reply(first, QStringLiteral("http://h/kbs...M...티..."));
    reply(second, QStringLiteral("http://h/mbc...M...티..."));
    hold(first);
    hold(second);
    view->Navigate(url(QStringLiteral("/mivona/brod/tv.asp")));
    view->completeNavigation(tunePage(QStringLiteral("KBS")));
    view->completeNavigation(tunePage(QStringLiteral("KBS")));
    EXPECT_EQ(requests(first), 1);
    view->completeNavigation(tunePage(QStringLiteral("MBC")));
    EXPECT_TRUE(cancelled(first));
    ASSERT_TRUE(release(second));
    EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("http://h/mbc"));
    EXPECT_EQ(down->Text1->text(), QStringLiteral("MBC"));
}
