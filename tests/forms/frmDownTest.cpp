// The programme browser, the compact bar and the panel's category buttons
// with fake components: the click paths of the three windows.
#include "Fakes.h"
#include "FormHelpers.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/WindowOrder.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"
#include "protocol/ServicePaths.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

using namespace mivona;
using mivona::test::flushDeletes;
using mivona::test::raPlayer;
using mivona::test::wmPlayer;

namespace {

QString menuOf(const QStringList &names)
{
    QString text;
    for (const QString &n : names)
        text += n + QStringLiteral("\r\n;\r\n");
    return text;
}

QString record(const QString &parent, const QString &title, const QString &key)
{
    return parent + QStringLiteral("#......") + title + QStringLiteral(";......") + key + QStringLiteral("$......");
}

class Browser : public ::testing::Test {
protected:
    Browser()
    {
        main = forms.frmMain1();
        main->show();
        panel = forms.frmRemocon();
    }

    QString url(const QString &path) const { return env.context.settings.service + path; }
    void reply(const QString &path, const QString &text)
    {
        env.components.transfer.replies.insert(url(path), FetchResult{true, text, {}, 200});
    }
    qsizetype fetches(const QString &path) const { return env.components.transfer.requested.count(url(path)); }

    // The films' pages: two categories, four programmes (one of them under
    // a category the menu does not have, one under no category name).
    void serveFilms()
    {
        reply(QLatin1String(service_paths::CategoryMenu) + QStringLiteral("?sub=2"),
              menuOf({QStringLiteral("명화"), QStringLiteral("애니")}));
        reply(QLatin1String(service_paths::CategoryList) + QStringLiteral("?list=2"),
              record(QStringLiteral("명화"), QStringLiteral("로마의 휴일"), QStringLiteral("http://h/roma.mpgM티"))
                  + record(QStringLiteral("애니"), QStringLiteral("토토로"), QStringLiteral("http://h/toto.wmvM티"))
                  + record(QStringLiteral("없음"), QStringLiteral("고아"), QStringLiteral("http://h/x.mpgM티"))
                  + record(QString(), QStringLiteral("떠돌이"), QStringLiteral("http://h/drift.mpgM티")));
    }

    TreeView *tree() { return forms.frmDown()->TreeView1; }
    test::FakeWebBrowser *webView() { return static_cast<test::FakeWebBrowser *>(forms.frmDown()->WebBrowser1); }

    test::FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
    frmRemocon *panel = nullptr;
};

} // namespace

// A tree category opens the browser centred under the main window at its
// scale, closes the compact bar and builds the tree from the two pages:
// categories (tag "1", images 1 and 2) and their programmes (the key of the
// record, the category's images). Pressed again, the same tree.
TEST_F(Browser, TreeCategoryBuildsTheTreeUnderTheMainWindow)
{
    serveFilms();
    main->FormReSize(1.3f);
    ASSERT_TRUE(forms.frmDown2()->isVisible());
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        panel->imgCN_Click(2);
        flushDeletes();
        EXPECT_EQ(panel->Ch_Num, 2);
        frmDown *down = forms.frmDown();
        ASSERT_TRUE(down->isVisible());
        EXPECT_FALSE(forms.isLoaded(Form::frmDown2));
        EXPECT_DOUBLE_EQ(down->Left(), main->Width() / 2 + main->Left() - down->Width() / 2);
        EXPECT_DOUBLE_EQ(down->Top(), main->Top() + 3800 * main->Scale_pre);
        EXPECT_FALSE(down->WebBrowser1->isVisible());
        EXPECT_FALSE(tree()->isHidden());
        EXPECT_EQ(tree()->count(), 4);
        TreeNode *category = tree()->node(QStringLiteral("명화"));
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(tree()->tag(category), QStringLiteral("1"));
        EXPECT_EQ(tree()->text(category), QStringLiteral("명화"));
        TreeNode *film = tree()->node(QStringLiteral("http://h/roma.mpgM티"));
        ASSERT_NE(film, nullptr);
        EXPECT_EQ(tree()->text(film), QStringLiteral("로마의 휴일"));
        EXPECT_EQ(tree()->tag(film), QString());
        EXPECT_EQ(tree()->node(QStringLiteral("로마의 휴일")), nullptr) << "the title stays the key";
        EXPECT_EQ(tree()->node(QStringLiteral("http://h/x.mpgM티")), nullptr) << "a record of no category";
        EXPECT_EQ(tree()->node(QStringLiteral("http://h/drift.mpgM티")), nullptr) << "a record of no category name";
        EXPECT_EQ(tree()->roots().size(), 2);
    }
}

// A record that adds nothing changes nothing: one under a category the menu
// lacks, titled as a category, leaves that category its key, so that the
// records after it still find it. Two programmes of one title are both
// there, each with its own address.
TEST_F(Browser, ARecordThatAddsNothingRekeysNothing)
{
    reply(QLatin1String(service_paths::CategoryMenu) + QStringLiteral("?sub=2"),
          menuOf({QStringLiteral("명화"), QStringLiteral("애니")}));
    reply(QLatin1String(service_paths::CategoryList) + QStringLiteral("?list=2"),
          record(QStringLiteral("없음"), QStringLiteral("명화"), QStringLiteral("http://h/x.mpgM티"))
              + record(QStringLiteral("명화"), QStringLiteral("로마의 휴일"), QStringLiteral("http://h/roma.mpgM티"))
              + record(QStringLiteral("애니"), QStringLiteral("로마의 휴일"), QStringLiteral("http://h/other.mpgM티")));
    panel->imgCN_Click(2);
    flushDeletes();
    TreeNode *category = tree()->node(QStringLiteral("명화"));
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(tree()->tag(category), QStringLiteral("1"));
    EXPECT_EQ(tree()->node(QStringLiteral("http://h/x.mpgM티")), nullptr);
    EXPECT_NE(tree()->node(QStringLiteral("http://h/roma.mpgM티")), nullptr);
    EXPECT_NE(tree()->node(QStringLiteral("http://h/other.mpgM티")), nullptr);
    EXPECT_EQ(tree()->count(), 4);
}

// A list page over its size cap gives the categories and says why there is
// nothing in them; the next load takes the word away.
TEST_F(Browser, AListOverItsCapIsSaidUnderTheTree)
{
    reply(QLatin1String(service_paths::CategoryMenu) + QStringLiteral("?sub=2"),
          menuOf({QStringLiteral("명화"), QStringLiteral("애니")}));
    env.components.transfer.replies.insert(url(QLatin1String(service_paths::CategoryList) + QStringLiteral("?list=2")),
                                           FetchResult{false, {}, QStringLiteral("reply too large"), 200, true});
    panel->imgCN_Click(2);
    flushDeletes();
    EXPECT_EQ(tree()->roots().size(), 2);
    EXPECT_EQ(tree()->notice(), TreeView::ListTooLargeText());

    serveFilms();
    panel->imgCN_Click(1);
    flushDeletes();
    panel->imgCN_Click(2);
    flushDeletes();
    EXPECT_EQ(tree()->notice(), QString());
    EXPECT_NE(tree()->node(QStringLiteral("http://h/roma.mpgM티")), nullptr);
}

// A failed fetch gives no text: a failed menu leaves the tree empty, a
// failed list leaves only the categories; the tree is shown either way.
TEST_F(Browser, FailedFetchesShowWhatThereIs)
{
    panel->imgCN_Click(3);
    EXPECT_EQ(fetches(QLatin1String(service_paths::CategoryMenu) + QStringLiteral("?sub=3")), 1);
    EXPECT_EQ(fetches(QLatin1String(service_paths::CategoryList) + QStringLiteral("?list=3")), 1);
    EXPECT_EQ(tree()->count(), 0);
    EXPECT_FALSE(tree()->isHidden());

    // A menu whose text also reads as a record of one of its categories
    // ("P"): with the list's fetch failing, only the two categories.
    reply(QLatin1String(service_paths::CategoryMenu) + QStringLiteral("?sub=7"),
          QStringLiteral("P#123456T;12Pxx;12KEYM$123456"));
    panel->imgCN_Click(7);
    EXPECT_NE(tree()->node(QStringLiteral("P")), nullptr);
    EXPECT_EQ(tree()->node(QStringLiteral("12KEYM")), nullptr) << "the list was read out of the menu's reply";
    EXPECT_EQ(tree()->count(), 2);
}

// The web categories show their page in the web view and hide the tree,
// which keeps its nodes until the next tree category; an index outside the
// buttons opens the browser and loads nothing.
TEST_F(Browser, WebCategoriesAndOtherIndices)
{
    serveFilms();
    panel->imgCN_Click(2);
    const struct {
        qint16 index;
        const char *page;
    } pages[] = {
        {0, service_paths::BroadcastTv},
        {1, service_paths::CableTv},
        {5, service_paths::MusicVideos},
        {6, service_paths::LiveMusic},
    };
    for (const auto &p : pages) {
        panel->imgCN_Click(p.index);
        EXPECT_TRUE(tree()->isHidden()) << p.index;
        EXPECT_TRUE(forms.frmDown()->WebBrowser1->isVisible()) << p.index;
        EXPECT_EQ(webView()->calls.last(), QStringLiteral("Navigate ") + url(QLatin1String(p.page)));
    }
    EXPECT_EQ(tree()->count(), 4);

    forms.unload(Form::frmDown);
    flushDeletes();
    const qsizetype asked = env.components.transfer.requested.size();
    for (qint16 index : {qint16(8), qint16(-1), qint16(9)}) {
        panel->imgCN_Click(index);
        EXPECT_EQ(panel->Ch_Num, index);
        EXPECT_TRUE(forms.frmDown()->isVisible());
        EXPECT_TRUE(webView()->calls.isEmpty());
        EXPECT_EQ(tree()->count(), 0);
    }
    EXPECT_EQ(env.components.transfer.requested.size(), asked);
}

// A click on a programme shows its title in both browser windows and
// selects its key; on a category it selects nothing and leaves the titles.
// A double-click plays the selected key: the source, the player kind, the
// mark; with the links it opens web addresses only, and nothing else.
TEST_F(Browser, ClickAndDoubleClickPlayOrOpen)
{
    serveFilms();
    panel->imgCN_Click(2);
    frmDown *down = forms.frmDown();
    down->TreeView1_NodeClick(tree()->node(QStringLiteral("http://h/roma.mpgM티")));
    EXPECT_EQ(down->Text1->text(), QStringLiteral("로마의 휴일"));
    EXPECT_EQ(forms.frmDown2()->Text1->text(), QStringLiteral("로마의 휴일"));
    EXPECT_EQ(down->selectedKey(), QStringLiteral("http://h/roma.mpgM티"));
    down->TreeView1_DblClick();
    EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("http://h/roma.mpg"));
    EXPECT_EQ(main->str라티, ContentMark::Tv);

    down->TreeView1_NodeClick(tree()->node(QStringLiteral("명화")));
    EXPECT_EQ(down->selectedKey(), QString());
    EXPECT_EQ(down->Text1->text(), QStringLiteral("로마의 휴일"));
    const QStringList before = wmPlayer(forms)->calls;
    down->TreeView1_DblClick();
    EXPECT_EQ(wmPlayer(forms)->calls, before) << "a double-click after a category played";

    struct Case {
        qint16 ch;
        const char *key;
        const char *played;
        const char *opened;
    } cases[] = {
        {3, "http://h/tone.mp3R라", "R http://h/tone.mp3", nullptr},
        {2, "x", nullptr, nullptr},
        {4, "https://example.com/a", nullptr, "https://example.com/a"},
        {4, "HTTP://h/", nullptr, "HTTP://h/"},
        {4, "file:///bin/sh", nullptr, nullptr},
        {4, "C:\\Windows\\notepad.exe", nullptr, nullptr},
        {4, "mailto:a@b", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        TreeView *t = tree();
        t->clearNodes();
        t->add(QString(), QStringLiteral("c"), QStringLiteral("c"), 1, 2);
        TreeNode *n = t->add(QStringLiteral("c"), QStringLiteral("t"), QStringLiteral("t"), 5, 6);
        t->setKey(n, QString::fromUtf8(c.key));
        panel->Ch_Num = c.ch;
        env.shell.opened.clear();
        const qsizetype raCalls = raPlayer(forms)->calls.size();
        down->TreeView1_NodeClick(n);
        down->TreeView1_DblClick();
        EXPECT_EQ(env.shell.opened, c.opened ? QStringList{QString::fromUtf8(c.opened)} : QStringList());
        if (c.played)
            EXPECT_EQ(QStringLiteral("R ") + raPlayer(forms)->source, QString::fromUtf8(c.played));
        else
            EXPECT_EQ(raPlayer(forms)->calls.size(), raCalls);
    }
}

// A programme selected with the arrow keys is the one shown and played: the
// titles and the selected key follow the keyboard as they follow a click.
TEST_F(Browser, ArrowKeysSelectAsAClickDoes)
{
    serveFilms();
    panel->imgCN_Click(2);
    frmDown *down = forms.frmDown();
    TreeView *t = tree();
    t->expandAll();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
                      t->visualItemRect(t->node(QStringLiteral("http://h/roma.mpgM티"))).center());
    EXPECT_EQ(down->selectedKey(), QStringLiteral("http://h/roma.mpgM티"));
    QTest::keyClick(t, Qt::Key_Down); // 애니
    EXPECT_EQ(down->selectedKey(), QString());
    EXPECT_EQ(down->Text1->text(), QStringLiteral("로마의 휴일"));
    QTest::keyClick(t, Qt::Key_Down); // 토토로
    EXPECT_EQ(down->selectedKey(), QStringLiteral("http://h/toto.wmvM티"));
    EXPECT_EQ(down->Text1->text(), QStringLiteral("토토로"));
    EXPECT_EQ(forms.frmDown2()->Text1->text(), QStringLiteral("토토로"));
    down->TreeView1_DblClick();
    EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("http://h/toto.wmv"));
}

// Play and stop go to both players; collapse keeps the title and puts the
// compact bar 3840 twips (at the scale) under the main window's top, on top
// when the main window is.
TEST_F(Browser, ButtonsOfTheBrowser)
{
    main->imgTv_Click(); // always on top (it closes an open browser)
    panel->imgCN_Click(5);
    frmDown *down = forms.frmDown();
    down->imgB_Click(0);
    EXPECT_EQ(wmPlayer(forms)->calls.last(), QStringLiteral("Play"));
    EXPECT_EQ(raPlayer(forms)->calls.last(), QStringLiteral("DoPlay"));
    down->imgB_Click(1);
    EXPECT_EQ(wmPlayer(forms)->calls.last(), QStringLiteral("Stop"));
    EXPECT_EQ(raPlayer(forms)->calls.last(), QStringLiteral("DoStop"));

    down->Text1->setText(QStringLiteral("명화 극장"));
    down->imgB_Click(2);
    flushDeletes();
    EXPECT_FALSE(forms.isLoaded(Form::frmDown));
    frmDown2 *bar = forms.frmDown2();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->Text1->text(), QStringLiteral("명화 극장"));
    EXPECT_DOUBLE_EQ(bar->Left(), main->Width() / 2 + main->Left() - bar->Width() / 2);
    EXPECT_DOUBLE_EQ(bar->Top(), main->Top() + 3840 * main->Scale_pre);
    EXPECT_TRUE(bar->isKeptOnTop());
}

// Expand brings the browser back with the title, shows the panel beside
// the main window when it was closed, and loads the category again.
TEST_F(Browser, ExpandReloadsTheCategory)
{
    serveFilms();
    panel->imgCN_Click(2);
    forms.frmDown()->Text1->setText(QStringLiteral("토토로"));
    forms.frmDown()->imgB_Click(2);
    flushDeletes();
    forms.unload(Form::frmRemocon);
    flushDeletes();
    const qsizetype menus = fetches(QLatin1String(service_paths::CategoryMenu) + QStringLiteral("?sub=2"));

    forms.frmDown2()->imgB_Click(2);
    flushDeletes();
    EXPECT_FALSE(forms.isLoaded(Form::frmDown2));
    frmDown *down = forms.frmDown();
    EXPECT_TRUE(down->isVisible());
    EXPECT_EQ(down->Text1->text(), QStringLiteral("토토로"));
    frmRemocon *shown = forms.frmRemocon();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_DOUBLE_EQ(shown->Left(), main->Left() + main->Width() + 300);
    EXPECT_DOUBLE_EQ(shown->Top(), main->Top() - 500);
    // A new panel's category is 0 (공중파): its page, not the films.
    EXPECT_EQ(fetches(QLatin1String(service_paths::CategoryMenu) + QStringLiteral("?sub=2")), menus);
    EXPECT_EQ(webView()->calls.last(), QStringLiteral("Navigate ") + url(QLatin1String(service_paths::BroadcastTv)));

    // With the panel still there, its category comes back.
    shown->imgCN_Click(2);
    down->imgB_Click(2);
    flushDeletes();
    forms.frmDown2()->imgB_Click(2);
    EXPECT_EQ(fetches(QLatin1String(service_paths::CategoryMenu) + QStringLiteral("?sub=2")), menus + 2);
    EXPECT_EQ(tree()->count(), 4);
}

// The faces light by their rectangles, edges included, one at a time.
TEST_F(Browser, FacesLightByTheirRectangles)
{
    struct Case {
        FormWindow *w;
        QList<ImageControl *> faces;
        QList<QPointF> inside;
        QPointF outside;
    };
    frmDown *down = forms.frmDown();
    frmDown2 *bar = forms.frmDown2();
    const Case cases[] = {
        {down, down->imgB, {{2835, 3465}, {3795, 3585}, {4170, 3525}}, {3300, 3525}},
        {bar, bar->imgB, {{2895, 240}, {3795, 360}, {4140, 300}}, {3330, 300}},
    };
    for (const Case &c : cases) {
        auto *skinned = static_cast<SkinnedWindow *>(c.w);
        ImageControl *skin = skinned->imgMain();
        auto moveTo = [&](QPointF twips) {
            const QPointF global = QPointF(skin->mapToGlobal(QPoint(0, 0))) + twips / 15.0;
            test::sendMouse(skin, QEvent::MouseMove, Qt::NoButton, global);
        };
        for (int i = 0; i < 3; ++i) {
            moveTo(c.inside[i]);
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(!c.faces[j]->isHidden(), i == j)
                    << c.w->objectName().toStdString() << " at " << i << " face " << j;
        }
        moveTo(c.outside);
        for (ImageControl *f : c.faces)
            EXPECT_TRUE(f->isHidden());
    }
}
