// The jukebox window with fake components and real list files in a
// temporary program folder: the pad's buttons, the toolbar, the tree.
#include "Fakes.h"
#include "FormHelpers.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "browse/frmDown2.h"
#include "jukebox/ListFile.h"
#include "jukebox/frmJuke.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/WindowOrder.h"
#include "mainwindow/frmMain1.h"
#include "playback/frmWM.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>

using namespace mivona;
using mivona::test::flushDeletes;
using mivona::test::wmPlayer;

namespace {

class Jukebox : public ::testing::Test {
protected:
    Jukebox()
    {
        main = forms.frmMain1();
        main->show();
        panel = forms.frmRemocon();
    }

    // The jukebox as a pad button opens it (1: live music, 2: MP3).
    frmJuke *openWith(int padButton)
    {
        panel->imgS_Click(padButton);
        flushDeletes();
        return forms.frmJuke();
    }
    QStringList keys(frmJuke *juke) const
    {
        QStringList k;
        for (const auto &e : juke->entries())
            k.append(e.key);
        return k;
    }
    QString file(const char *name) const { return env.context.settings.dataFile(QString::fromLatin1(name)); }

    test::FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
    frmRemocon *panel = nullptr;
};

} // namespace

// The pad's jukebox and MP3 buttons open the jukebox anew on their list,
// left of the main window and on top; the MP3 list alone may add files.
TEST_F(Jukebox, PadButtonsOpenItAnewOnTheirList)
{
    struct Case { int pad; qint16 ch; const char *label; bool adding; } cases[] = {
        {2, 9, "(MP3)", true}, {1, 6, "(Live음악)", false}, {2, 9, "(MP3)", true},
    };
    QPointer<frmJuke> before;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        frmJuke *juke = openWith(c.pad);
        EXPECT_TRUE(before.isNull()) << "the jukebox was not made anew";
        before = juke;
        EXPECT_EQ(panel->Ch_Num, c.ch);
        EXPECT_TRUE(juke->isVisible());
        EXPECT_TRUE(juke->isKeptOnTop());
        EXPECT_EQ(juke->Label1->text(), QString::fromUtf8(c.label));
        EXPECT_DOUBLE_EQ(juke->Left(), main->Left() - juke->Width() - 50);
        EXPECT_DOUBLE_EQ(juke->Top(), main->Top() + 700);
        EXPECT_EQ(juke->Toolbar1[3]->isEnabled(), c.adding);
        EXPECT_EQ(juke->Toolbar1[4]->isEnabled(), c.adding);
        EXPECT_EQ(juke->Toolbar1[3]->ToolTipText(), c.adding ? QStringLiteral("추가") : QStringLiteral("MP3에서만 됩니다."));
        EXPECT_EQ(juke->Toolbar1[4]->ToolTipText(), c.adding ? QStringLiteral("폴더추가") : QStringLiteral("MP3에서만 됩니다."));
    }
}

// Switching lists saves the one shown and loads the other: both come back
// unchanged; closing writes first, and the jukebox opens on the same list.
TEST_F(Jukebox, ListsSwitchAndSurviveClosing)
{
    frmJuke *juke = openWith(2);
    juke->addEntry(QStringLiteral("/music/a.mp3p3"), QStringLiteral("가을 편지"));
    juke->addEntry(QStringLiteral("/music/b.mp3p3"), QStringLiteral("b"));
    juke->addEntry(QStringLiteral("/music/a.mp3p3"), QStringLiteral("again")); // the same key: not added
    EXPECT_EQ(keys(juke).size(), 2);

    juke->Toolbar1_Click(1);
    EXPECT_EQ(panel->Ch_Num, 6);
    EXPECT_EQ(juke->Label1->text(), QStringLiteral("(Live 음악)"));
    EXPECT_FALSE(juke->Toolbar1[3]->isEnabled());
    EXPECT_TRUE(keys(juke).isEmpty());
    EXPECT_TRUE(QFile::exists(file("\\playlist")));
    juke->addEntry(QStringLiteral("http://h/live.wma"), QStringLiteral("라이브"));

    juke->Toolbar1_Click(2);
    EXPECT_EQ(panel->Ch_Num, 9);
    EXPECT_EQ(juke->Label1->text(), QStringLiteral("(MP3)"));
    // Read back, an MP3 key ends in the quote and the blank of its line.
    const QString tail = QStringLiteral("\" ");
    EXPECT_EQ(keys(juke), (QStringList{QStringLiteral("/music/a.mp3") + tail, QStringLiteral("/music/b.mp3") + tail}));
    EXPECT_EQ(juke->entries().first().text, QStringLiteral("가을 편지"));

    juke->Toolbar1_Click(1);
    EXPECT_EQ(keys(juke), QStringList{QStringLiteral("http://h/live.wma")});

    juke->Toolbar1_Click(7);
    flushDeletes();
    EXPECT_FALSE(forms.isLoaded(Form::frmJuke));
    frmJuke *again = forms.frmJuke();
    EXPECT_EQ(keys(again), QStringList{QStringLiteral("http://h/live.wma")});

    again->Toolbar1_Click(5);
    EXPECT_TRUE(keys(again).isEmpty());
    again->Toolbar1_Click(7);
    flushDeletes();
    EXPECT_TRUE(keys(forms.frmJuke()).isEmpty());
}

// A category pressed on the panel while the jukebox shows a list changes
// the panel's current category, not the list's: switching lists then saves
// the list shown into its own file, and its entries play as its own.
TEST_F(Jukebox, APanelCategoryPressedMeanwhileLosesNoList)
{
    frmJuke *juke = openWith(1);
    juke->addEntry(QStringLiteral("http://h/live.wma"), QStringLiteral("라이브"));
    juke->Toolbar1_Click(2);
    QFile live(file("\\music"));
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    const QByteArray liveBytes = live.readAll();
    live.close();
    juke->addEntry(QStringLiteral("/music/a.mp3p3"), QStringLiteral("a"));

    panel->imgCN_Click(6); // the live-music page, with the MP3 list shown
    EXPECT_EQ(panel->Ch_Num, 6);
    juke->TreeView1_NodeClick(juke->TreeView1->roots().first());
    juke->TreeView1_DblClick();
    EXPECT_EQ(main->lastSource, QStringLiteral("/music/a.mp3")) << "the MP3 entry plays without its two trailing characters";

    juke->Toolbar1_Click(1);
    ASSERT_TRUE(live.open(QIODevice::ReadOnly));
    EXPECT_EQ(live.readAll(), liveBytes) << "the MP3 list was written over the live-music list";
    EXPECT_EQ(keys(juke), QStringList{QStringLiteral("http://h/live.wma")});
    juke->Toolbar1_Click(2);
    EXPECT_EQ(keys(juke), QStringList{QStringLiteral("/music/a.mp3\" ")});
}

// Play sets the play count by the repeat box and plays the working
// playlist, marked by the list; an entry's click shows its title in both
// browser windows, its double-click plays it.
TEST_F(Jukebox, PlayAndEntryClicks)
{
    frmJuke *juke = openWith(2);
    juke->addEntry(QStringLiteral("/music/a.mp3p3"), QStringLiteral("가을 편지"));
    juke->Check1->setChecked(true);
    juke->Toolbar1_Click(6);
    EXPECT_EQ(wmPlayer(forms)->playCount, 100);
    EXPECT_EQ(wmPlayer(forms)->source, file("\\playplay"));
    EXPECT_EQ(main->str라티, QStringLiteral("라"));
    // Random order makes the player window anew; the repeat goes with it.
    juke->Check2->setChecked(true);
    juke->Toolbar1_Click(6);
    flushDeletes();
    EXPECT_EQ(wmPlayer(forms)->playCount, 100);
    EXPECT_EQ(wmPlayer(forms)->source, file("\\playplay"));
    juke->Check2->setChecked(false);
    juke->Check1->setChecked(false);
    juke->Toolbar1_Click(6);
    EXPECT_EQ(wmPlayer(forms)->playCount, 1);

    juke->TreeView1_DblClick(); // nothing clicked yet
    const QStringList calls = wmPlayer(forms)->calls;
    juke->TreeView1_DblClick();
    EXPECT_EQ(wmPlayer(forms)->calls, calls);

    TreeNode *entry = juke->TreeView1->roots().first();
    juke->TreeView1_NodeClick(entry);
    EXPECT_EQ(forms.frmDown()->Text1->text(), QStringLiteral("가을 편지"));
    EXPECT_EQ(forms.frmDown2()->Text1->text(), QStringLiteral("가을 편지"));
    juke->TreeView1_DblClick();
    EXPECT_EQ(wmPlayer(forms)->source, juke->lastClickedKey().chopped(2));

    // The music videos are marked as television.
    juke->Toolbar1_Click(0);
    juke->addEntry(QStringLiteral("http://h/mv.asf"), QStringLiteral("뮤비"));
    juke->TreeView1_NodeClick(juke->TreeView1->roots().first());
    juke->TreeView1_DblClick();
    EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("http://h/mv.asf"));
    EXPECT_EQ(main->str라티, QStringLiteral("티"));
}

// A click in the tree removes every ticked entry, also two side by side.
TEST_F(Jukebox, TickedEntriesGoOnAClick)
{
    frmJuke *juke = openWith(1);
    for (const char *k : {"a", "b", "c", "d"})
        juke->addEntry(QString::fromLatin1(k), QString::fromLatin1(k));
    const QList<TreeNode *> nodes = juke->TreeView1->roots();
    nodes[1]->setCheckState(0, Qt::Checked);
    nodes[2]->setCheckState(0, Qt::Checked);
    juke->TreeView1_Click();
    EXPECT_EQ(keys(juke).join(u' '), QStringLiteral("a d"));
    EXPECT_EQ(juke->TreeView1->node(QStringLiteral("b")), nullptr);
}

// The toolbar faces light by their hover areas, edges included; a disabled
// face shows but runs nothing.
TEST_F(Jukebox, ToolbarFacesAndTheirAreas)
{
    frmJuke *juke = openWith(1);
    ImageControl *skin = juke->imgMain();
    auto moveTo = [&](double x, double y) {
        test::sendMouse(skin, QEvent::MouseMove, Qt::NoButton, QPointF(skin->mapToGlobal(QPoint(0, 0))) + QPointF(x, y) / 15.0);
    };
    struct Case { double x, y; int lit; } cases[] = {
        {210, 570, 0}, {465, 765, 0}, {585, 600, 1}, {3975, 700, 7}, {3120, 570, 6}, {500, 600, -1}, {300, 780, -1},
    };
    for (const Case &c : cases) {
        moveTo(c.x, c.y);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(!juke->Toolbar1[i]->isHidden(), i == c.lit) << c.x << "," << c.y << " face " << i;
    }
    moveTo(1600, 600);
    EXPECT_FALSE(juke->Toolbar1[3]->isHidden());
    emit juke->Toolbar1[3]->Click();
    EXPECT_FALSE(forms.isLoaded(Form::frmList)) << "a disabled button ran its command";
}

// A minimise of the main window closes the jukebox.
TEST_F(Jukebox, MinimiseClosesIt)
{
    openWith(2);
    main->imgMini_Click();
    flushDeletes();
    EXPECT_FALSE(forms.isLoaded(Form::frmJuke));
}

// A list holds at most its bound, however the entries come: added one by
// one, or read back from a list file that holds more (one another program
// wrote, or an older one).
TEST_F(Jukebox, AListHoldsNoMoreThanItsBound)
{
    frmJuke *juke = openWith(1);
    QList<jukebox::Entry> many;
    for (int i = 0; i < jukebox::MaxEntries + 10; ++i)
        many.append({QStringLiteral("mms://h/%1.wma").arg(i), QStringLiteral("곡 %1").arg(i)});
    for (const jukebox::Entry &e : std::as_const(many))
        juke->addEntry(e.key, e.text);
    EXPECT_EQ(juke->entries().size(), jukebox::MaxEntries);
    EXPECT_TRUE(juke->isFull());
    EXPECT_EQ(juke->entries().last().key, many.at(jukebox::MaxEntries - 1).key);

    QFile list(file("\\music"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(jukebox::listFileBytes(many, 6, "CP949"));
    list.close();
    juke->OpenList(QStringLiteral("\\music"));
    EXPECT_EQ(juke->entries().size(), jukebox::MaxEntries);
}
