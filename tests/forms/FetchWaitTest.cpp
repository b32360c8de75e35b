// Handlers that wait for the service while the rest of the program goes on:
// the windows with fake components whose replies the test holds back and
// hands over (or never hands over) as it likes.
#include "Fakes.h"
#include "FormHelpers.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "jukebox/ListFile.h"
#include "jukebox/frmJuke.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"
#include "protocol/ServicePaths.h"
#include "remote/frmRemocon.h"
#include "startup/frmLoding.h"
#include "startup/frmLogin.h"
#include "startup/LoginRequest.h"
#include "startup/SavedLogin.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace mivona;
using mivona::test::flushDeletes;
using mivona::test::wmPlayer;

namespace {

class FetchWait : public ::testing::Test {
protected:
    QString url(const QString &pathAndQuery) const { return env.context.settings.service + pathAndQuery; }
    void reply(const QString &pathAndQuery, const QString &text)
    {
        transfer().replies.insert(url(pathAndQuery), FetchResult{true, text, {}, 200});
    }
    void hold(const QString &pathAndQuery) { transfer().held.append(url(pathAndQuery)); }
    bool release(const QString &pathAndQuery) { return transfer().release(url(pathAndQuery)); }
    test::FakeTransfer &transfer() { return env.components.transfer; }
    int requests(const QString &pathAndQuery)
    {
        return static_cast<int>(transfer().requested.count(url(pathAndQuery)));
    }
    bool cancelled(const QString &pathAndQuery) { return transfer().cancelled.contains(url(pathAndQuery)); }

    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    static void key(QWidget *w, QEvent::Type type, int k, Qt::KeyboardModifiers mods)
    {
        QKeyEvent event(type, k, mods);
        QCoreApplication::sendEvent(w->windowHandle(), &event);
    }
    static void stroke(QWidget *w, int k, Qt::KeyboardModifiers mods)
    {
        key(w, QEvent::KeyPress, k, mods);
        key(w, QEvent::KeyRelease, k, mods);
    }
    QByteArray file(const QString &name) const
    {
        QFile f(env.context.settings.dataFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }

    // The main window with its panel, as after a login.
    void startMain()
    {
        main = forms.frmMain1();
        main->show();
        panel = forms.frmRemocon();
        panel->show();
    }

    test::FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
    frmRemocon *panel = nullptr;
};

const QString Menu2 = QLatin1String(service_paths::CategoryMenu) + QStringLiteral("?sub=2");
const QString List2 = QLatin1String(service_paths::CategoryList) + QStringLiteral("?list=2");
const QString Menu3 = QLatin1String(service_paths::CategoryMenu) + QStringLiteral("?sub=3");
const QString List3 = QLatin1String(service_paths::CategoryList) + QStringLiteral("?list=3");

} // namespace

class FetchWaitCategory : public FetchWait {
protected:
    FetchWaitCategory()
    {
        startMain();
        reply(Menu2, QStringLiteral("영화..;.."));
        reply(List2, QStringLiteral("영화#......명화 극장;......src.asfM티$......"));
        reply(Menu3, QStringLiteral("음악..;.."));
        reply(List3, QStringLiteral("음악#......가요 무대;......snd.asfR라$......"));
        hold(Menu2);
        hold(Menu3);
    }
    TreeView *tree() { return forms.frmDown()->TreeView1; }
    QStringList texts()
    {
        QStringList all;
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            all.append((*it)->text(0));
        return all;
    }
};

// While a category's pages are awaited, a channel key plays its channel, a
// Space move and a size key take effect, and the tree says that it loads:
// after a moment, with the busy pointer over it, and not over the panel.
TEST_F(FetchWaitCategory, KeysAndMovesRunWhileATreeIsAwaited)
{
    click(panel->imgCN[2]);
    ASSERT_EQ(transfer().waiting(), QStringList{url(Menu2)});
    EXPECT_EQ(tree()->viewport()->cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(panel->testAttribute(Qt::WA_SetCursor));
    EXPECT_FALSE(tree()->isLoadingNoticeShown());
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree()->isLoadingNoticeShown(); }, 2000));

    stroke(main, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("mms://127.0.0.1:8417/imbclivetv"));
    const double left = main->Left();
    key(main, QEvent::KeyPress, Qt::Key_Space, {});
    stroke(main, Qt::Key_Right, {});
    key(main, QEvent::KeyRelease, Qt::Key_Space, {});
    EXPECT_EQ(main->Left(), left + 200); // on the press and on the release
    stroke(main, Qt::Key_2, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(main->Scale_pre, 1.3f);
    EXPECT_EQ(transfer().waiting(), QStringList{url(Menu2)});

    ASSERT_TRUE(release(Menu2));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("영화"), QStringLiteral("명화 극장")}));
    EXPECT_FALSE(tree()->isLoadingNoticeShown());
    EXPECT_NE(tree()->viewport()->cursor().shape(), Qt::WaitCursor);
}

// The same category again while it loads starts no second fetch; another
// category replaces it: the first reply is dropped and the tree is the
// second's; a web category or collapsing the browser ends the load.
TEST_F(FetchWaitCategory, TheNewestCategoryWins)
{
    click(panel->imgCN[2]);
    click(panel->imgCN[2]);
    EXPECT_EQ(requests(Menu2), 1);

    click(panel->imgCN[3]);
    EXPECT_TRUE(cancelled(Menu2));
    EXPECT_FALSE(release(Menu2));
    ASSERT_TRUE(release(Menu3));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("음악"), QStringLiteral("가요 무대")}));
    EXPECT_EQ(requests(List2), 0);

    // Pressed again once loaded, it loads again.
    click(panel->imgCN[3]);
    EXPECT_EQ(requests(Menu3), 2);
    click(panel->imgCN[0]);
    EXPECT_TRUE(cancelled(Menu3));
    EXPECT_TRUE(tree()->isHidden());
    QTest::qWait(TreeView::LoadingNoticeDelayMs + 100);
    EXPECT_FALSE(tree()->isLoadingNoticeShown());
    EXPECT_TRUE(tree()->isHidden());

    // From the web page to a tree that is slow to come: where the page was,
    // the tree says that it loads.
    click(panel->imgCN[3]);
    EXPECT_TRUE(forms.frmDown()->WebBrowser1->widget()->isHidden());
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree()->isVisible() && tree()->isLoadingNoticeShown(); }, 2000));
    ASSERT_TRUE(release(Menu3));

    click(panel->imgCN[2]);
    frmDown *down = forms.frmDown();
    down->imgB_Click(2); // collapse into the compact bar
    EXPECT_EQ(transfer().waiting(), QStringList());
    flushDeletes();
    EXPECT_FALSE(forms.isLoaded(Form::frmDown));
    EXPECT_FALSE(release(Menu2));
}

// The panel (or the browser) going while the tree is awaited, as a
// minimise of the main window unloads both: the fetch is cancelled and
// nothing of either window is touched later; the next press works.
TEST_F(FetchWaitCategory, WindowsThatGoTakeTheirFetchWithThem)
{
    for (const Form gone : {Form::frmRemocon, Form::frmDown}) {
        SCOPED_TRACE(formName(gone).toStdString());
        transfer().cancelled.clear();
        click(forms.frmRemocon()->imgCN[2]);
        ASSERT_EQ(transfer().waiting(), QStringList{url(Menu2)});
        forms.unload(gone);
        EXPECT_TRUE(cancelled(Menu2));
        flushDeletes();
        EXPECT_FALSE(release(Menu2));
    }
    transfer().held.clear();
    click(forms.frmRemocon()->imgCN[2]);
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("영화"), QStringLiteral("명화 극장")}));
}

class FetchWaitLogin : public FetchWait {
protected:
    FetchWaitLogin()
    {
        login = forms.frmLogin();
        login->show();
        login->txtUserName->setText(QStringLiteral("demo"));
        login->txtPassword->setText(QStringLiteral("pw"));
    }
    QString loginPath() const { return QLatin1String(service_paths::Login) + QStringLiteral("?id=demo&password=pw"); }
    frmLogin *login = nullptr;
};

// 로그인 pressed twice (or Enter) while the answer is awaited sends one
// request; the window takes keys meanwhile; 종료 ends the program at once
// and cancels the fetch.
TEST_F(FetchWaitLogin, PressedAgainOrQuitWhileAwaited)
{
    hold(loginPath());
    click(login->cmdOK);
    QTest::keyClick(login->txtPassword, Qt::Key_Return);
    click(login->cmdOK);
    EXPECT_EQ(requests(loginPath()), 1);
    EXPECT_EQ(login->cursor().shape(), Qt::WaitCursor);
    QTest::keyClicks(login->txtUserName, QStringLiteral("x"));
    EXPECT_EQ(login->txtUserName->text(), QStringLiteral("demox"));

    click(login->cmdCanCel);
    EXPECT_TRUE(forms.hasEnded());
    EXPECT_TRUE(cancelled(loginPath()));
    EXPECT_FALSE(forms.isLoaded(Form::frmMain1));
}

// The desktop's close of the login window (Alt + F4) ends the program as
// its quit button does, also while its login waits.
TEST_F(FetchWaitLogin, ClosedByTheDesktopItEndsTheProgram)
{
    hold(loginPath());
    click(login->cmdOK);
    login->close();
    EXPECT_TRUE(forms.hasEnded());
    EXPECT_TRUE(cancelled(loginPath()));
    EXPECT_FALSE(forms.isLoaded(Form::frmLogin));
}

// A message box is awaited: what follows it (the password emptied and
// focused) comes when the member closes it, over the login window; a window
// that goes while its box is up takes the box and the rest with it.
TEST_F(FetchWaitLogin, WhatFollowsAMessageBoxWaitsForIt)
{
    reply(loginPath(), QStringLiteral("..pa"));
    env.messageBox.holdOpen = true;
    click(login->cmdOK);
    ASSERT_EQ(env.messageBox.open(), 1);
    EXPECT_EQ(env.messageBox.parents.last(), login);
    EXPECT_EQ(login->txtPassword->text(), QStringLiteral("pw"));
    EXPECT_TRUE(env.messageBox.close());
    EXPECT_EQ(login->txtPassword->text(), QString());

    login->txtPassword->setText(QStringLiteral("pw"));
    click(login->cmdOK);
    ASSERT_EQ(env.messageBox.open(), 1);
    forms.unload(Form::frmLogin);
    EXPECT_EQ(env.messageBox.open(), 0);
    flushDeletes();
    EXPECT_FALSE(env.messageBox.close());
}

// An accepted login whose visit log is awaited: a second press sends
// nothing; once the log answers (or fails), the main window opens.
TEST_F(FetchWaitLogin, VisitLogAwaitedThenTheMainWindow)
{
    reply(loginPath(), QStringLiteral("..ok"));
    const QString visit = startup::visitLogUrl(QString(), startup::recordFor(QStringLiteral("demo"), ' ', "CP949").id);
    hold(visit);
    click(login->cmdOK);
    click(login->cmdOK);
    EXPECT_EQ(requests(loginPath()), 1);
    EXPECT_EQ(requests(visit), 1);
    EXPECT_FALSE(forms.isLoaded(Form::frmMain1));
    ASSERT_TRUE(release(visit));
    EXPECT_FALSE(forms.isLoaded(Form::frmLogin));
    EXPECT_TRUE(forms.isShown(Form::frmMain1));
}

// The automatic start waits for its visit log with the loading window up;
// the program's end meanwhile cancels it and opens no main window.
TEST_F(FetchWait, AutomaticStartAwaitsItsVisitLog)
{
    QFile saved(env.context.settings.dataFile(QStringLiteral("\\login")));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    const startup::LoginRecord record = startup::recordFor(QStringLiteral("demo"), 'Y', "CP949");
    saved.write(startup::writeRecord({}, record));
    saved.close();
    const QString visit = startup::visitLogUrl(QString(), record.id);
    hold(visit);
    for (const bool ended : {true, false}) {
        SCOPED_TRACE(ended);
        Forms program(env.context);
        program.window(Form::frmspl);
        EXPECT_TRUE(program.isShown(Form::frmLoding));
        EXPECT_FALSE(program.isLoaded(Form::frmMain1));
        if (ended) {
            program.End();
            EXPECT_TRUE(cancelled(visit));
            EXPECT_FALSE(program.isLoaded(Form::frmMain1));
        } else {
            ASSERT_TRUE(release(visit));
            EXPECT_TRUE(program.isShown(Form::frmMain1));
            EXPECT_FALSE(program.isLoaded(Form::frmLogin));
        }
        flushDeletes();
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
