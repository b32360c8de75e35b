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
#include <QTest>

#include <functional>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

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
    struct Case {
        int pad;
        qint16 ch;
        const char *label;
        bool adding;
    } cases[] = {
        {2, 9, "(MP3)", true},
        {1, 6, "(Live 음악)", false},
        {2, 9, "(MP3)", true},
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
        EXPECT_EQ(juke->Toolbar1[3]->ToolTipText(),
                  c.adding ? QStringLiteral("추가") : QStringLiteral("MP3에서만 됩니다."));
        EXPECT_EQ(juke->Toolbar1[4]->ToolTipText(),
                  c.adding ? QStringLiteral("폴더추가") : QStringLiteral("MP3에서만 됩니다."));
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
    EXPECT_EQ(main->lastSource, QStringLiteral("/music/a.mp3"))
        << "the MP3 entry plays without its two trailing characters";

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
    EXPECT_EQ(main->str라티, ContentMark::Radio);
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
    EXPECT_EQ(main->str라티, ContentMark::Tv);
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
        test::sendMouse(skin, QEvent::MouseMove, Qt::NoButton,
                        QPointF(skin->mapToGlobal(QPoint(0, 0))) + QPointF(x, y) / 15.0);
    };
    struct Case {
        double x, y;
        int lit;
    } cases[] = {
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

    juke->Unload();
    flushDeletes();
    QFile list(file("\\music"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(jukebox::listFileBytes(many, 6, "CP949"));
    list.close();
    EXPECT_EQ(openWith(1)->entries().size(), jukebox::MaxEntries);
}

namespace {

void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

} // namespace

// However the jukebox goes, the list shown is saved to its own file and to
// no other: after a folder import, the pad's buttons, the desktop's close
// (Alt + F4), the main window's minimise and its own close button all keep
// the MP3 list, and the live-music list keeps its own.
TEST_F(Jukebox, EveryWayOfClosingKeepsTheListShown)
{
    frmJuke *live = openWith(1);
    live->addEntry(QStringLiteral("http://h/live.wma"), QStringLiteral("라이브"));
    click(live->Toolbar1[2]); // saves the live list, shows the MP3 list
    const QByteArray liveFile = bytesOf(file("\\music"));
    ASSERT_TRUE(liveFile.size() > 40);

    struct Way {
        const char *what;
        std::function<void(frmJuke *)> close;
    } ways[] = {
        {"the pad's MP3 button", [&](frmJuke *) { click(panel->imgS[2]); }},
        {"the pad's jukebox button", [&](frmJuke *) { click(panel->imgS[1]); }},
        {"the desktop's close", [](frmJuke *juke) { juke->close(); }},
        {"its close button", [](frmJuke *juke) { click(juke->Toolbar1[7]); }},
        {"the main window's minimise", [&](frmJuke *) { click(main->imgMini); }}, // last: the panel goes too
    };
    int n = 0;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        frmJuke *juke = openWith(2);
        ++n;
        juke->addEntry(QStringLiteral("/music/%1.mp3p3").arg(n), QStringLiteral("곡 %1").arg(n));
        way.close(juke);
        flushDeletes();
        QStringList inFile;
        for (const jukebox::Entry &e : jukebox::openList(env.context.settings, QStringLiteral("\\playlist"), 9))
            inFile.append(e.key);
        QStringList wanted;
        for (int i = 1; i <= n; ++i)
            wanted.append(QStringLiteral("/music/%1.mp3\" ").arg(i));
        EXPECT_EQ(inFile, wanted);
        EXPECT_EQ(bytesOf(file("\\music")), liveFile);
        EXPECT_EQ(bytesOf(file("\\mvlist")), QByteArray("(none)"));
        forms.unload(Form::frmJuke);
        flushDeletes();
    }
}

// The program's end (the exit button) keeps the list shown too, and still
// takes the working playlist with it.
TEST_F(Jukebox, TheProgramsEndKeepsTheListShown)
{
    frmJuke *juke = openWith(2);
    juke->addEntry(QStringLiteral("/music/a.mp3p3"), QStringLiteral("a"));
    click(main->imgEnd);
    EXPECT_TRUE(forms.hasEnded());
    EXPECT_FALSE(QFile::exists(file("\\playplay")));
    EXPECT_EQ(jukebox::readListFile(bytesOf(file("\\playlist")), "CP949", 9),
              (QList<jukebox::Entry>{{QStringLiteral("/music/a.mp3\" "), QStringLiteral("a")}}));
}

namespace {

// Files as a member who is not root sees them: the tests run as root, for
// whom a file's permissions do not stop a read. File-system checks of this
// thread run as "nobody" while it lives.
class AsMember {
public:
    explicit AsMember(const QString &folder)
    {
        if (::geteuid() != 0)
            return;
        ::chmod(QFile::encodeName(folder).constData(), 0777);
        m_was = ::setfsuid(65534);
        m_active = true;
    }
    ~AsMember()
    {
        if (m_active)
            ::setfsuid(m_was);
    }
    static void giveToMember(const QString &path)
    {
        if (::geteuid() == 0)
            (void)::chown(QFile::encodeName(path).constData(), 65534, 65534);
    }

private:
    int m_was = 0;
    bool m_active = false;
};

} // namespace

// A list file that is there but cannot be read (write-only, mode 0200) is
// shown empty and never written over, by any command or by closing; the
// label says why; the other lists are written as ever.
TEST_F(Jukebox, AListFileThatCannotBeReadIsNeverWrittenOver)
{
    const QList<jukebox::Entry> kept = {{QStringLiteral("http://h/a.wma"), QStringLiteral("가을")}};
    jukebox::writeList(env.context.settings, kept, 6);
    const QByteArray before = bytesOf(file("\\music"));
    AsMember::giveToMember(file("\\music"));
    ASSERT_EQ(::chmod(QFile::encodeName(file("\\music")).constData(), 0200), 0);
    {
        const AsMember member(env.context.settings.dataDir);
        frmJuke *juke = openWith(1);
        EXPECT_TRUE(juke->entries().isEmpty());
        EXPECT_EQ(juke->Label1->text(), QStringLiteral("(Live 음악)"));
        EXPECT_FALSE(juke->Label1->toolTip().isEmpty());
        juke->addEntry(QStringLiteral("http://h/b.wma"), QStringLiteral("b"));
        click(juke->Toolbar1[6]); // play: the working playlist has the entry
        EXPECT_TRUE(bytesOf(file("\\playplay")).contains("http://h/b.wma"));
        click(juke->Toolbar1[5]);
        click(juke->Toolbar1[2]);
        juke->addEntry(QStringLiteral("/music/c.mp3p3"), QStringLiteral("c"));
        EXPECT_TRUE(juke->Label1->toolTip().isEmpty());
        click(juke->Toolbar1[1]);
        juke->close();
        flushDeletes();
    }
    ASSERT_EQ(::chmod(QFile::encodeName(file("\\music")).constData(), 0600), 0);
    EXPECT_EQ(bytesOf(file("\\music")), before);
    EXPECT_EQ(jukebox::openList(env.context.settings, QStringLiteral("\\playlist"), 9).size(), 1);
}
