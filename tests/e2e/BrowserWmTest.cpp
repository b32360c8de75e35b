// The programme browser with the real components, the local service and a
// real window manager, used with the pointer as a member uses it: a
// category button of the panel, the tree's nodes, the browser's and the
// compact bar's buttons.
#include "components/curl/CurlTransfer.h"
#include "LocalService.h"
#include "Printers.h"
#include "RealProgram.h"
#include "TestHttpServer.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "browse/CategoryPages.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "components/MediaPlayerControl.h"
#include "components/RealAudioControl.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"
#include "protocol/ServicePaths.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <cmath>

using namespace mivona;
using namespace mivona::test;

namespace {

class Browser : public test::PanelUnderWm {
protected:
    bool pressCategory(int index)
    {
        static const QRect faces[] = {{255, 900, 570, 255},  {930, 900, 525, 255},  {1545, 900, 600, 255},
                                      {255, 1320, 570, 255}, {930, 1320, 525, 255}, {1545, 1320, 600, 255},
                                      {405, 1575, 720, 345}, {1230, 1575, 750, 345}};
        return clickAt(skinPoint(panel, faces[index]));
    }
    // Waits until the browser is on the screen with `key`'s node in its tree.
    bool browserShows(const QString &key) const
    {
        return waitFor([&] { return forms->isShown(Form::frmDown) && forms->frmDown()->TreeView1->node(key); }, 10000);
    }
    // A node of the browser's tree, on the screen.
    QPoint nodeAt(TreeNode *node) const
    {
        TreeView *tree = forms->frmDown()->TreeView1;
        tree->scrollToItem(node);
        const QRect r = tree->visualItemRect(node);
        return test::onTheScreen(tree->viewport(), QPoint(r.left() + 40, r.center().y()));
    }
    // The first category of the tree and its first programme, as the
    // service's own pages name them.
    std::pair<QString, QString> firstProgramme(int index) const
    {
        const QString base = service->address();
        CurlTransfer inet{CurlOptions{}};
        const QStringList names = categories::menuNames(inet.get(base + categories::menuPath(index)).text);
        const auto records = categories::listRecords(inet.get(base + categories::listPath(index)).text);
        for (const auto &r : records) {
            if (!names.isEmpty() && r.parent == names.first())
                return {r.parent, r.key};
        }
        return {};
    }

    bool videoShows(QWidget *video) const
    {
        const QRect r = WindowManager::onScreen(xid(video));
        return !r.isEmpty() && test::isPicture(WindowManager::grabScreen(r));
    }
};

} // namespace

// 영화 opens the browser centred under the main window with the service's
// categories and films; a double-click on a film plays it in the Windows
// Media window with a moving picture.
TEST_F(Browser, FilmsCategoryPlaysADoubleClickedFilm)
{
    const auto [category, key] = firstProgramme(2);
    ASSERT_FALSE(key.isEmpty()) << "the service has no film";
    ASSERT_TRUE(pressCategory(2));
    ASSERT_TRUE(
        waitFor([&] { return forms->isShown(Form::frmDown) && forms->frmDown()->TreeView1->count() > 1; }, 10000));
    frmDown *down = forms->frmDown();
    EXPECT_EQ(panel->Ch_Num, 2);
    EXPECT_DOUBLE_EQ(down->Left(), main->Width() / 2 + main->Left() - down->Width() / 2);
    EXPECT_DOUBLE_EQ(down->Top(), main->Top() + 3800 * main->Scale_pre);
    EXPECT_TRUE(waitFor(
        [&] {
            return WindowManager::onScreen(xid(down)).topLeft()
                == QPoint(int(std::nearbyint(down->Left() / 15)), int(std::nearbyint(down->Top() / 15)));
        },
        3000))
        << ::testing::PrintToString(WindowManager::onScreen(xid(down)));
    EXPECT_FALSE(forms->isLoaded(Form::frmDown2) && forms->frmDown2()->isVisible());
    TreeView *tree = down->TreeView1;
    TreeNode *categoryNode = tree->node(category);
    ASSERT_NE(categoryNode, nullptr);
    EXPECT_EQ(tree->tag(categoryNode), QStringLiteral("1"));
    TreeNode *film = tree->node(key);
    ASSERT_NE(film, nullptr);

    // Open the category as a member does, then the film.
    ASSERT_TRUE(clickAt(nodeAt(categoryNode), 2));
    ASSERT_TRUE(waitFor([&] { return categoryNode->isExpanded(); }, 3000));
    test::screenshot("browser-films");
    const QString title = tree->text(film);
    ASSERT_TRUE(clickAt(nodeAt(film), 2));
    EXPECT_TRUE(waitFor([&] { return down->Text1->text() == title; }, 3000)) << down->Text1->text().toStdString();
    MediaPlayerControl *player = forms->frmWM()->MediaPlayer1;
    ASSERT_TRUE(waitFor([&] { return player->PlayState() == MediaPlayerControl::Playing; }, 15000));
    EXPECT_TRUE(waitFor([&] { return videoShows(player->widget()); }, 8000)) << "no picture";
    test::screenshot("browser-film-playing");
}

// The arrow keys, after a click on a film, select the next film and the
// one before: the titles and the film a double-click plays follow them.
TEST_F(Browser, ArrowKeysSelectTheNextFilm)
{
    const auto [category, key] = firstProgramme(2);
    ASSERT_FALSE(key.isEmpty()) << "the service has no film";
    ASSERT_TRUE(pressCategory(2));
    ASSERT_TRUE(browserShows(key));
    frmDown *down = forms->frmDown();
    TreeView *tree = down->TreeView1;
    TreeNode *categoryNode = tree->node(category);
    ASSERT_TRUE(clickAt(nodeAt(categoryNode), 2));
    ASSERT_TRUE(waitFor([&] { return categoryNode->isExpanded(); }, 3000));
    TreeNode *film = tree->node(key);
    ASSERT_GE(categoryNode->childCount(), 2);
    ASSERT_EQ(categoryNode->child(0), film);
    auto *next = static_cast<TreeNode *>(categoryNode->child(1));
    ASSERT_TRUE(clickAt(nodeAt(film)));
    ASSERT_TRUE(waitFor([&] { return down->selectedKey() == key; }, 3000));

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Down")}));
    EXPECT_TRUE(waitFor([&] { return down->selectedKey() == tree->key(next); }, 3000))
        << down->selectedKey().toStdString();
    EXPECT_EQ(down->Text1->text(), tree->text(next));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Up")}));
    EXPECT_TRUE(waitFor([&] { return down->selectedKey() == key; }, 3000)) << down->selectedKey().toStdString();
    EXPECT_EQ(down->Text1->text(), tree->text(film));
}

// 라디오 plays its programme in the RealAudio window.
TEST_F(Browser, RadioCategoryPlaysInTheRealAudioWindow)
{
    const auto [category, key] = firstProgramme(3);
    ASSERT_FALSE(key.isEmpty()) << "the service has no radio programme";
    ASSERT_TRUE(pressCategory(3));
    ASSERT_TRUE(browserShows(key));
    TreeView *tree = forms->frmDown()->TreeView1;
    ASSERT_TRUE(clickAt(nodeAt(tree->node(category)), 2));
    ASSERT_TRUE(waitFor([&] { return tree->node(category)->isExpanded(); }, 3000));
    ASSERT_TRUE(clickAt(nodeAt(tree->node(key)), 2));
    RealAudioControl *radio = forms->frmRP()->RealAudio1;
    EXPECT_TRUE(waitFor([&] { return radio->GetPlayState() == RealAudioControl::Playing; }, 15000));
    EXPECT_TRUE(forms->frmRP()->isVisible());
}

// Collapse and expand keep the title and load the category again; a web
// category shows its page in the browser's web view.
TEST_F(Browser, CollapseExpandAndAWebCategory)
{
    ASSERT_TRUE(pressCategory(2));
    ASSERT_TRUE(
        waitFor([&] { return forms->isShown(Form::frmDown) && forms->frmDown()->TreeView1->count() > 1; }, 10000));
    frmDown *down = forms->frmDown();
    down->Text1->setText(QStringLiteral("명화 극장"));
    const qsizetype menus = service->requestLog().filter(QStringLiteral("new_ramenu.asp?sub=2")).size();

    const QRect collapse(3930, 3465, 240, 120);
    ASSERT_TRUE(clickAt(skinPoint(down, collapse)));
    ASSERT_TRUE(waitFor([&] { return !forms->isLoaded(Form::frmDown) && forms->isShown(Form::frmDown2); }, 5000));
    frmDown2 *bar = forms->frmDown2();
    EXPECT_EQ(bar->Text1->text(), QStringLiteral("명화 극장"));
    EXPECT_DOUBLE_EQ(bar->Top(), main->Top() + 3840 * main->Scale_pre);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    settle(300);
    // The expand face lit under the pointer.
    const QRect expand(3945, 240, 195, 120);
    ASSERT_TRUE(pointerTo(skinPoint(bar, expand)));
    EXPECT_TRUE(waitFor([&] { return !bar->imgB[2]->isHidden(); }, 3000));
    test::screenshot("compact-bar-face-lit");
    ASSERT_TRUE(clickAt(skinPoint(bar, expand)));
    ASSERT_TRUE(waitFor([&] { return forms->isShown(Form::frmDown) && !forms->isLoaded(Form::frmDown2); }, 5000));
    EXPECT_EQ(forms->frmDown()->Text1->text(), QStringLiteral("명화 극장"));
    EXPECT_TRUE(waitFor(
        [&] { return service->requestLog().filter(QStringLiteral("new_ramenu.asp?sub=2")).size() == menus + 1; },
        5000));
    EXPECT_TRUE(waitFor([&] { return forms->frmDown()->TreeView1->count() > 1; }, 5000));

    ASSERT_TRUE(pressCategory(5));
    down = forms->frmDown();
    EXPECT_TRUE(waitFor(
        [&] { return down->WebBrowser1->LocationURL().endsWith(QLatin1String(service_paths::MusicVideos)); }, 15000))
        << down->WebBrowser1->LocationURL().toStdString();
    EXPECT_TRUE(down->TreeView1->isHidden());
    // The page drawn in the view's place (the view has no X window of its own).
    QWidget *view = down->WebBrowser1->widget();
    EXPECT_TRUE(waitFor(
        [&] {
            return test::isPicture(
                WindowManager::grabScreen(QRect(test::onTheScreen(view, QPoint(0, 0)), view->size())));
        },
        10000))
        << "the page shows nothing";
    settle(500);
    test::screenshot("browser-web-category");
}

// Against a host that takes the connection and never answers, a tree
// category ends within the fetch time-outs with an empty tree shown; the
// click returns at once, the tree says that it loads, and the windows paint
// meanwhile.
TEST_F(Browser, SilentServiceGivesAnEmptyTreeInTime)
{
    test::RawTcpServer silent(test::RawTcpServer::neverAnswer(30));
    real.context.settings.service = silent.url("");
    real.context.settings.fetchTimeoutSeconds = 1;
    real.remakeComponents();
    int painted = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++painted; });
    ticks.start(100);
    QElapsedTimer took;
    took.start();
    QTest::mouseClick(panel->imgCN[2], Qt::LeftButton, {}, panel->imgCN[2]->rect().center());
    EXPECT_LT(took.elapsed(), 1000) << "the click waited for the service";
    frmDown *down = forms->frmDown();
    EXPECT_TRUE(waitFor([&] { return down->TreeView1->isLoadingNoticeShown(); }, 1500));
    ASSERT_TRUE(waitFor([&] { return !down->TreeView1->isLoadingNoticeShown(); }, 6000))
        << "the two fetches held the tree for " << took.elapsed() << " ms";
    EXPECT_GE(took.elapsed(), 1500) << "the fetches did not wait for the service";
    EXPECT_GT(painted, 5) << "the event loop did not run while the fetches waited";
    EXPECT_TRUE(down->isVisible());
    EXPECT_FALSE(down->TreeView1->isHidden());
    EXPECT_EQ(down->TreeView1->count(), 0);
}

// The program's hotkeys are no action of the member on a page. With the
// keyboard in the browser's web view, on a page that opens a window on
// every key it is given: Space + Right and Space + Left move the windows,
// and the page, which is given Space's own press (and Alt's before the
// second move), opens nothing. A key meant for the page opens one window.
TEST_F(Browser, HotkeysOpenNoWindowOfAPage)
{
    test::TestHttpServer server;
    server.reply("/keys", 200,
                 "<html><body><script>"
                 "document.onkeydown = e => { window.open('/down?' + encodeURIComponent(e.key));"
                 " document.title = 'down ' + e.code; };"
                 "document.onkeyup = e => window.open('/up?' + encodeURIComponent(e.key));"
                 "document.title = 'ready';"
                 "</script></body></html>",
                 "text/html");
    server.start();
    QTest::mouseClick(panel->imgCN[5], Qt::LeftButton, {}, panel->imgCN[5]->rect().center());
    frmDown *down = forms->frmDown();
    ASSERT_TRUE(waitFor(
        [&] { return down->WebBrowser1->LocationURL().endsWith(QLatin1String(service_paths::MusicVideos)); }, 15000));
    auto *view = qobject_cast<QWebEngineView *>(down->WebBrowser1->widget());
    ASSERT_TRUE(view);
    down->WebBrowser1->Navigate(server.url("/keys"));
    ASSERT_TRUE(waitFor([&] { return view->title() == QLatin1String("ready"); }, 10000));

    // The keyboard to the view without a click, which would be an action.
    ASSERT_TRUE(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(xid(down))}));
    view->setFocus();
    ASSERT_TRUE(waitFor([&] { return down->isActiveWindow(); }, 5000));
    bool pageHasFocus = false;
    ASSERT_TRUE(waitFor(
        [&] {
            view->page()->runJavaScript(QStringLiteral("document.hasFocus()"),
                                        [&](const QVariant &v) { pageHasFocus = v.toBool(); });
            return pageHasFocus;
        },
        5000))
        << "the page never has the keyboard";
    settle(300);

    // The engine now and then drops the first key after the focus came; a
    // page that was not given Space proves nothing, so the move is made
    // again until it was.
    const double left = main->Left();
    int moves = 0;
    while (moves < 3 && view->title() != QLatin1String("down Space")) {
        ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("space")}));
        ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Right")}));
        ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("space")}));
        ++moves;
        waitFor([&] { return view->title() == QLatin1String("down Space"); }, 2000);
    }
    ASSERT_EQ(view->title(), QLatin1String("down Space")) << "the page was never given Space";
    EXPECT_TRUE(waitFor([&] { return main->Left() == left + 200 * moves; }, 5000)) << main->Left() - left;
    // Alt, which opens nothing here, before the next window move.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt")}));
    EXPECT_TRUE(waitFor([&] { return view->title() == QLatin1String("down AltLeft"); }, 5000))
        << view->title().toStdString();
    ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("space")}));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Left")}));
    ASSERT_TRUE(xdotool({QStringLiteral("keyup"), QStringLiteral("space")}));
    EXPECT_TRUE(waitFor([&] { return main->Left() == left + 200 * (moves - 1); }, 5000)) << main->Left() - left;
    settle(700);
    EXPECT_EQ(real.shell.opened, QStringList{});

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("a")}));
    ASSERT_TRUE(waitFor([&] { return !real.shell.opened.isEmpty(); }, 5000));
    settle(500);
    EXPECT_EQ(real.shell.opened, QStringList{server.url("/down?a")});
}
