// The jukebox's list and its repeat and shuffle boxes used with the
// member's pointer through the X server, under a real window manager: a
// click on an entry shows its title, a double-click plays it, a tick takes
// it off the list, and the boxes change how the list plays.
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "components/MediaPlayerControl.h"
#include "jukebox/MusicLibrary.h"
#include "jukebox/frmJuke.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "playback/frmWM.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStyle>
#include <QTemporaryDir>

using namespace mivona;
using mivona::test::settle;
using mivona::test::waitFor;

namespace {

class Juke : public test::WindowsUnderWm {
protected:
    void SetUp() override
    {
        WindowsUnderWm::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(forms->frmRemocon()));
        settle(300);
        // The pad's MP3 button opens the jukebox on the member's own list.
        ASSERT_TRUE(clickAt(skinPoint(forms->frmRemocon(), QRect(375, 2475, 420, 765))));
        ASSERT_TRUE(waitFor([&] { return forms->isShown(Form::frmJuke); }, 5000));
        juke = forms->frmJuke();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(juke));
        ASSERT_TRUE(waitFor([&] { return juke->Label1->text() == QStringLiteral("(MP3)"); }, 3000));
        settle(300);
    }

    // `count` copies of the 5 s tone in a folder of their own, on the list.
    void fillList(int count)
    {
        QFile tone(QStringLiteral(MIVONA_MEDIA_DIR "/tone.mp3"));
        ASSERT_TRUE(tone.open(QIODevice::ReadOnly));
        // Without its tag, so that each entry shows its own name.
        const QByteArray bytes = tone.readAll().chopped(128);
        for (int i = 0; i < count; ++i) {
            const QString path = QDir(music.path()).filePath(QStringLiteral("%1 tone.mp3").arg(i));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
            f.close();
            const jukebox::Entry e = jukebox::libraryEntry(path, real.context.settings.codePage);
            juke->addEntry(e.key, e.text);
        }
        ASSERT_EQ(juke->entries().size(), count);
    }

    // A point of an entry's line, `x` pixels from its left, on the screen.
    QPoint onEntry(TreeNode *node, int x) const
    {
        TreeView *tree = juke->TreeView1;
        tree->scrollToItem(node);
        const QRect r = tree->visualItemRect(node);
        return test::onTheScreen(tree->viewport(), QPoint(r.left() + x, r.center().y()));
    }
    // The entry's text, right of its box.
    QPoint onText(TreeNode *node) const { return onEntry(node, 40); }
    // Its tick box, at the line's left.
    QPoint onBox(TreeNode *node) const
    {
        TreeView *tree = juke->TreeView1;
        const int boxSize = tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree);
        return onEntry(node, tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + boxSize / 2 + 1);
    }

    bool pressPlay()
    {
        const bool clicked = clickAt(skinPoint(juke, QRect(3120, 570, 390, 195)));
        settle(700); // the next click is no double-click
        return clicked;
    }

    QStringList keys() const
    {
        QStringList list;
        for (const jukebox::Entry &e : juke->entries())
            list.append(e.key);
        return list;
    }

    MediaPlayerControl *playing() const
    {
        MediaPlayerControl *player = forms->isLoaded(Form::frmWM) ? forms->frmWM()->MediaPlayer1 : nullptr;
        return player && player->PlayState() == MediaPlayerControl::Playing ? player : nullptr;
    }

    QTemporaryDir music;
    frmJuke *juke = nullptr;
};

} // namespace

// A click on an entry shows its title in the browser; a double-click plays
// it; a tick in its box takes it off the list, and the others stay.
TEST_F(Juke, AnEntryClickedDoubleClickedAndTicked)
{
    fillList(3);
    const QList<TreeNode *> nodes = juke->TreeView1->roots();
    ASSERT_EQ(nodes.size(), 3);
    const QString title = juke->TreeView1->text(nodes[1]);

    ASSERT_TRUE(clickAt(onText(nodes[1])));
    EXPECT_TRUE(waitFor([&] { return forms->frmDown()->Text1->text() == title; }, 3000))
        << forms->frmDown()->Text1->text().toStdString();
    settle(700);

    ASSERT_TRUE(clickAt(onText(nodes[1]), 2));
    EXPECT_TRUE(waitFor([&] { return playing() != nullptr; }, 15000)) << "the double-clicked entry does not play";
    settle(700);

    const QStringList before = keys();
    ASSERT_TRUE(clickAt(onBox(nodes[0])));
    EXPECT_TRUE(waitFor([&] { return keys().size() == 2; }, 3000)) << keys().join(u'\n').toStdString();
    EXPECT_EQ(keys(), before.mid(1));
}

// Shuffle ticked, play plays the list in a new order; repeat ticked, the
// one entry starts again at its end instead of stopping.
TEST_F(Juke, ShuffleAndRepeatBoxesChangeHowTheListPlays)
{
    fillList(8);
    const QStringList before = keys();
    ASSERT_TRUE(clickAt(test::onTheScreen(juke->Check2, juke->Check2->rect().center())));
    ASSERT_TRUE(waitFor([&] { return juke->Check2->isChecked(); }, 3000)) << "the shuffle box is not ticked";
    settle(700);
    ASSERT_TRUE(pressPlay());
    EXPECT_TRUE(waitFor([&] { return keys() != before; }, 5000)) << "the list kept its order";
    QStringList sorted = keys();
    sorted.sort();
    EXPECT_EQ(sorted, before);
    EXPECT_TRUE(waitFor([&] { return playing() != nullptr; }, 15000));

    // The shuffle off again, one entry, and repeat on.
    ASSERT_TRUE(clickAt(test::onTheScreen(juke->Check2, juke->Check2->rect().center())));
    ASSERT_TRUE(waitFor([&] { return !juke->Check2->isChecked(); }, 3000));
    settle(700);
    for (TreeNode *node : juke->TreeView1->roots().mid(1))
        delete node;
    ASSERT_TRUE(clickAt(test::onTheScreen(juke->Check1, juke->Check1->rect().center())));
    ASSERT_TRUE(waitFor([&] { return juke->Check1->isChecked(); }, 3000)) << "the repeat box is not ticked";
    settle(700);
    ASSERT_TRUE(pressPlay());
    MediaPlayerControl *player = nullptr;
    ASSERT_TRUE(waitFor([&] { return (player = playing()) && player->CurrentPosition().value_or(0) > 3.5; }, 15000));
    // Past the tone's 5 s it plays from the start again.
    EXPECT_TRUE(waitFor(
        [&] { return player->PlayState() == MediaPlayerControl::Playing && player->CurrentPosition().value_or(9) < 2; },
        6000))
        << "stopped at the end: state " << player->PlayState();
}
