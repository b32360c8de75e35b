#include "Fakes.h"
#include "FormHelpers.h"
#include "Printers.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/KeyHook.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"
#include "protocol/ServicePaths.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace mivona;
using mivona::test::FetchWait;
using mivona::test::flushDeletes;
using mivona::test::play;
using mivona::test::raPlayer;
using mivona::test::sendMouse;
using mivona::test::wmPlayer;

namespace {

class Remote : public ::testing::Test {
protected:
    Remote()
    {
        main = forms.frmMain1();
        main->show();
        panel = forms.frmRemocon();
        panel->Move(4500, 1500); // whole pixels, so twips positions are exact
    }

    // A pointer move over the skin at (x, y) twips from its corner.
    void hover(double x, double y)
    {
        sendMouse(panel->imgMain(), QEvent::MouseMove, Qt::NoButton,
                  QPointF((panel->Left() + x) / 15, (panel->Top() + y) / 15));
    }
    QList<ImageControl *> faces() const
    {
        return QList<ImageControl *>{panel->imgPower} + panel->imgCN + panel->imgR + panel->imgS;
    }
    QStringList lit() const
    {
        QStringList names;
        for (ImageControl *f : faces())
            if (f->isVisible())
                names.append(f->objectName());
        return names;
    }

    test::FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
    frmRemocon *panel = nullptr;
};

} // namespace

// A rectangle includes its edges; between buttons nothing is lit; from one
// button to the next exactly one stays lit.
TEST_F(Remote, HighlightRectanglesEdgesAndGaps)
{
    struct Case {
        double x, y;
        const char *lit;
    } cases[] = {
        {180, 105, "imgPower"},
        {495, 405, "imgPower"},
        {600, 300, ""},
        {255, 900, "imgCN(0)"},
        {825, 1155, "imgCN(0)"},
        {870, 1000, ""},
        {930, 900, "imgCN(1)"},
        {2145, 1155, "imgCN(2)"},
        {2160, 1000, ""},
        {255, 1320, "imgCN(3)"},
        {1455, 1560, "imgCN(4)"},
        {1200, 1700, ""},
        {405, 1920, "imgCN(6)"},
        {1980, 1590, "imgCN(7)"},
        {1000, 2175, "imgS(0)"},
        {780, 3630, "imgS(1)"},
        {375, 3000, "imgS(2)"},
        {1410, 3120, "imgS(3)"},
        {1890, 2565, "imgS(4)"},
        {1500, 2600, ""},
        {225, 3825, "imgR(0)"},
        {690, 4035, "imgR(1)"},
        {615, 4305, "imgR(2)"},
        {2100, 4125, "imgR(5)"},
        {1200, 4305, "imgR(4)"},
        {1650, 4200, ""},
        {60, 60, ""},
        // Where faces share an edge or overlap only one is lit: the one the
        // pointer is inside rather than on the edge of, else the later.
        {600, 1575, "imgCN(6)"},
        {1300, 1575, "imgCN(7)"},
        {825, 1575, "imgCN(6)"},
        {700, 2500, "imgS(2)"},
        {795, 2520, "imgS(2)"},
    };
    for (const Case &c : cases) {
        hover(c.x, c.y);
        const QStringList expected = *c.lit ? QStringList{QString::fromLatin1(c.lit)} : QStringList();
        EXPECT_EQ(lit(), expected) << c.x << "," << c.y;
    }
    // Tooltips are those of the design.
    EXPECT_EQ(panel->imgPower->ToolTipText(), QStringLiteral("전원"));
    EXPECT_EQ(panel->imgCN[5]->ToolTipText(), QStringLiteral("뮤직비디오"));
    EXPECT_EQ(panel->imgS[1]->ToolTipText(), QStringLiteral("쥬크박스 열기"));
    EXPECT_EQ(panel->imgR[5]->ToolTipText(), QStringLiteral("6배화면"));
    EXPECT_EQ(panel->imgEnd->ToolTipText(), QStringLiteral("리모콘 없애기"));
    EXPECT_EQ(panel->imgVolOff->ToolTipText(), QStringLiteral("음재생"));
}

// Moved a pixel at a time from a face into the one below it, the pointer
// moves over a lit face, not over the skin: after every step exactly one
// face is lit, and at the end the lower one.
TEST_F(Remote, OneFaceLitWhileCrossingIntoTheNextRow)
{
    struct Walk {
        int column, fromRow, toRow;
        const char *from, *to;
    } walks[] = {
        {40, 95, 115, "imgCN(3)", "imgCN(6)"}, // 라디오 into MUSIC
        {90, 95, 115, "imgCN(4)", "imgCN(7)"}, // 링크 into 외국방송
        {40, 115, 95, "imgCN(6)", "imgCN(3)"}, // and back up
        {50, 150, 166, "imgS(0)", "imgS(2)"},  // into the overlap, still over 동영상's face
    };
    const QPoint corner = panel->mapToGlobal(QPoint(0, 0));
    for (const Walk &w : walks) {
        hover(w.column * 15, w.fromRow * 15);
        ASSERT_EQ(lit(), QStringList{QString::fromLatin1(w.from)});
        const int step = w.toRow > w.fromRow ? 1 : -1;
        for (int row = w.fromRow; row != w.toRow + step; row += step) {
            // As the platform does: the move goes to the topmost visible
            // control under the pointer.
            const QPoint local(w.column, row);
            QWidget *under = panel->childAt(local);
            ASSERT_NE(under, nullptr);
            sendMouse(under, QEvent::MouseMove, Qt::NoButton, QPointF(corner + local));
            EXPECT_EQ(lit().size(), 1) << w.from << " row " << row << ": "
                                       << lit().join(QLatin1Char(' ')).toStdString();
        }
        EXPECT_EQ(lit(), QStringList{QString::fromLatin1(w.to)});
    }
}

// A window at a fractional pixel position stands on the rounded pixel; the
// pointer's twips are its pixels from the skin's corner times 15.
TEST_F(Remote, PointerTwipsAtAFractionalWindowPosition)
{
    panel->Move(10115, 1507); // 674.33, 100.47 pixels: placed at 674, 100
    QPointF got(-1, -1);
    QObject::connect(panel->imgMain(), &ImageControl::MouseMove, panel,
                     [&](Qt::MouseButtons, Qt::KeyboardModifiers, double x, double y) { got = QPointF(x, y); });
    sendMouse(panel->imgMain(), QEvent::MouseMove, Qt::NoButton, QPointF(674 + 17, 100 + 60));
    EXPECT_EQ(got, QPointF(255, 900));
    EXPECT_EQ(lit(), QStringList{QStringLiteral("imgCN(0)")}); // 공중파's left edge
}

// Dropped beyond any edge the panel is put back on the screen; a press on a
// lit button face does not drag it.
TEST_F(Remote, ClampAndNoDragFromAButton)
{
    const double screenW = env.screen.size.width(), screenH = env.screen.size.height();
    struct Case {
        QPointF to;
        QPointF expected;
    } cases[] = {
        {{-900, 1500}, {0, 1500}},
        {{4500, -900}, {4500, 0}},
        {{screenW, 1500}, {screenW - 2355, 1500}},
        {{4500, screenH}, {4500, screenH - 5505}},
    };
    for (const Case &c : cases) {
        panel->Move(4500, 1500);
        const QPointF start((4500 + 1200.0) / 15, (1500 + 4800.0) / 15); // over the banner area of the skin
        sendMouse(panel->imgMain(), QEvent::MouseButtonPress, Qt::LeftButton, start);
        sendMouse(panel->imgMain(), QEvent::MouseMove, Qt::LeftButton, start + (c.to - QPointF(4500, 1500)) / 15);
        sendMouse(panel->imgMain(), QEvent::MouseButtonRelease, Qt::LeftButton,
                  start + (c.to - QPointF(4500, 1500)) / 15);
        EXPECT_EQ(QPointF(panel->Left(), panel->Top()), c.expected) << c.to.x() << "," << c.to.y();
    }
    panel->Move(4500, 1500);
    hover(300, 250);
    ASSERT_TRUE(panel->imgPower->isVisible());
    const QPointF onPower((4500 + 300.0) / 15, (1500 + 250.0) / 15);
    sendMouse(panel->imgPower, QEvent::MouseButtonPress, Qt::LeftButton, onPower);
    sendMouse(panel->imgPower, QEvent::MouseMove, Qt::LeftButton, onPower + QPointF(40, 40));
    EXPECT_EQ(QPointF(panel->Left(), panel->Top()), QPointF(4500, 1500));
}

// The slider: 63700 per channel at the right end, 1820 at the left; a fast
// drag past an end stops there; muted players stay muted while it moves.
TEST_F(Remote, VolumeSlider)
{
    auto drag = [&](double fromLeft, double pixels) {
        panel->imgVol->setLeft(fromLeft);
        panel->imgVol_MouseDown(Qt::LeftButton, {}, 30, 0); // Vol_X = 2
        panel->imgVol_MouseMove(Qt::LeftButton, {}, 30 + pixels * 15, 0);
    };
    drag(120, 19); // to 139
    EXPECT_EQ(env.sound.volume(), 0xF8D4F8D4u);
    drag(120, -15); // to 105
    EXPECT_EQ(env.sound.volume(), (1820u << 16) | 1820u);

    env.sound.history.clear();
    drag(130, 30); // flung to 160
    panel->imgVol_MouseMove(Qt::LeftButton, {}, 30, 0);
    EXPECT_DOUBLE_EQ(panel->imgVol->Left(), 139);
    EXPECT_EQ(panel->Vol_flag, 0);
    EXPECT_EQ(env.sound.history, QList<quint32>{0xF8D4F8D4u});
    panel->imgVol_MouseMove(Qt::LeftButton, {}, 500, 0); // no drag any more
    EXPECT_DOUBLE_EQ(panel->imgVol->Left(), 139);

    drag(120, -40); // flung past the left end
    panel->imgVol_MouseMove(Qt::LeftButton, {}, 30, 0);
    EXPECT_DOUBLE_EQ(panel->imgVol->Left(), 105);

    play(main, "M");
    panel->imgVolOn_Click();
    drag(110, 10);
    panel->imgVol_MouseUp(Qt::LeftButton, {}, 0, 0);
    EXPECT_TRUE(wmPlayer(forms)->mute);
    EXPECT_TRUE(raPlayer(forms)->mute);
    EXPECT_FALSE(panel->imgVolOn->isVisible());
    EXPECT_TRUE(panel->imgVolOff->isVisible());
}

// Mute while only RealAudio plays mutes the Windows Media player too (made
// hidden for it), so its next stream starts muted; unmute undoes both.
TEST_F(Remote, MuteReachesBothPlayers)
{
    play(main, "R");
    forms.unload(Form::frmWM);
    flushDeletes();
    panel->imgVolOn_Click();
    ASSERT_TRUE(forms.isLoaded(Form::frmWM));
    EXPECT_FALSE(forms.frmWM()->isVisible());
    EXPECT_TRUE(wmPlayer(forms)->mute);
    EXPECT_TRUE(raPlayer(forms)->mute);
    panel->imgVolOff_Click();
    EXPECT_FALSE(wmPlayer(forms)->mute);
    EXPECT_FALSE(raPlayer(forms)->mute);
    EXPECT_TRUE(panel->imgVolOn->isVisible());
    EXPECT_FALSE(panel->imgVolOff->isVisible());
}

// ×1 to ×6 lay the main window out at 1.0 to 2.5, each the float nearest
// its decimal (×4 is 1.9f, not 1.9000001f).
TEST_F(Remote, SizeButtons)
{
    const float expected[] = {1.0f, 1.3f, 1.6f, 1.9f, 2.2f, 2.5f};
    for (int i = 0; i < 6; ++i) {
        forms.frmRemocon()->imgR_Click(i);
        EXPECT_EQ(main->Scale_pre, expected[i]) << i;
    }
}

// Power ends the program while a stream plays; close unloads only the panel.
TEST_F(Remote, PowerAndClose)
{
    play(main, "M");
    panel->imgEnd_Click();
    EXPECT_FALSE(forms.isLoaded(Form::frmRemocon));
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(forms.frmWM()->isVisible());
    EXPECT_FALSE(wmPlayer(forms)->calls.contains(QStringLiteral("Stop")));
    EXPECT_FALSE(forms.hasEnded());

    forms.frmRemocon()->imgPower_Click();
    EXPECT_TRUE(forms.hasEnded());
    EXPECT_FALSE(forms.keyHook().isInstalled());
}

// The pad: the file dialog with its seven entries, the first selected;
// playable files by their last three characters; others refused.
TEST_F(Remote, PadOpenFilePlayAndStop)
{
    env.fileDialog.answer.clear();
    panel->imgS_Click(0);
    EXPECT_EQ(env.fileDialog.lastFilters.size(), 9);
    EXPECT_EQ(env.fileDialog.lastSelectedFilter, env.fileDialog.lastFilters.first());
    EXPECT_TRUE(env.messageBox.shown.isEmpty());
    EXPECT_FALSE(forms.isLoaded(Form::frmWM));

    env.fileDialog.answer = QStringLiteral("/videos/CLIP.MPEG");
    panel->imgS_Click(0);
    EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("/videos/CLIP.MPEG"));
    EXPECT_EQ(main->str라티, ContentMark::Film);

    env.fileDialog.answer = QStringLiteral("/videos/a.rm");
    panel->imgS_Click(0);
    EXPECT_EQ(raPlayer(forms)->source, QStringLiteral("/videos/a.rm"));
    EXPECT_EQ(main->str라티, ContentMark::Tv);

    for (const char *refused : {"/m/a.wma", "/m/a.mp3"}) {
        env.messageBox.shown.clear();
        env.fileDialog.answer = QString::fromLatin1(refused);
        panel->imgS_Click(0);
        EXPECT_EQ(env.messageBox.shown, QStringList{QStringLiteral("열수 없는 형식의 파일입니다.")});
    }

    wmPlayer(forms)->calls.clear();
    raPlayer(forms)->calls.clear();
    panel->imgS_Click(3);
    panel->imgS_Click(4);
    EXPECT_EQ(wmPlayer(forms)->calls, (QStringList{QStringLiteral("Stop"), QStringLiteral("Play")}));
    EXPECT_EQ(raPlayer(forms)->calls, (QStringList{QStringLiteral("DoStop"), QStringLiteral("DoPlay")}));
}

namespace {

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
