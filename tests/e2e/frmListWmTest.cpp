// The jukebox's file chooser used with the member's pointer and keyboard
// through the X server, under a real window manager: opened by the
// jukebox's add button, a drive chosen, a folder opened, files added by a
// double-click and by the choose button, and closed by its cancel button.
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "jukebox/frmJuke.h"
#include "jukebox/frmList.h"
#include "mainwindow/Forms.h"
#include "remote/frmRemocon.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using namespace mivona;
using mivona::test::settle;
using mivona::test::waitFor;
using mivona::test::xdotool;

namespace {

using FileChooser = test::WindowsUnderWm;

QPoint middleOf(const QWidget *w) { return test::onTheScreen(w, w->rect().center()); }

// A line of a list, on the screen.
QPoint lineOf(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchEndsWith);
    if (found.isEmpty())
        return {};
    list->scrollToItem(found.first());
    const QRect r = list->visualItemRect(found.first());
    return test::onTheScreen(list->viewport(), QPoint(r.left() + 30, r.center().y()));
}

QStringList entryTexts(const frmJuke *juke)
{
    QStringList texts;
    for (const jukebox::Entry &e : juke->entries())
        texts.append(e.text);
    return texts;
}

} // namespace

TEST_F(FileChooser, OpenedChosenFromAndClosedWithThePointer)
{
    // A "drive" with a folder of two files in it.
    QTemporaryDir drive;
    ASSERT_TRUE(QDir(drive.path()).mkdir(QStringLiteral("music")));
    const QString folder = QDir(drive.path()).filePath(QStringLiteral("music"));
    QFile tone(QStringLiteral(MIVONA_MEDIA_DIR "/tone.mp3"));
    ASSERT_TRUE(tone.open(QIODevice::ReadOnly));
    // Without its tag, so that the list shows the files' names.
    const QByteArray bytes = tone.readAll().chopped(128);
    for (const char *name : {"a.mp3", "b.mp3"}) {
        QFile f(QDir(folder).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }

    // The jukebox on the MP3 list, from the pad; its add button opens the
    // chooser.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(forms->frmRemocon()));
    settle(300);
    ASSERT_TRUE(clickAt(skinPoint(forms->frmRemocon(), QRect(375, 2475, 420, 765))));
    ASSERT_TRUE(waitFor([&] { return forms->isShown(Form::frmJuke); }, 5000));
    frmJuke *juke = forms->frmJuke();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(juke));
    settle(300);
    ASSERT_TRUE(clickAt(skinPoint(juke, QRect(1575, 570, 360, 195))));
    ASSERT_TRUE(waitFor([&] { return forms->isShown(Form::frmList); }, 5000)) << "the add button opens no chooser";
    auto *list = forms->ifLoaded<frmList>(Form::frmList);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    list->goTo({QStringLiteral("/"), drive.path()}, QStringLiteral("/"));
    ASSERT_EQ(list->Dir1->path(), QStringLiteral("/"));
    settle(300);

    // The other drive, chosen from the drive list's popup with the keys.
    ASSERT_TRUE(clickAt(middleOf(list->Drive1)));
    settle(400);
    ASSERT_TRUE(xdotool(
        {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return"), QStringLiteral("getmouselocation")}));
    EXPECT_TRUE(waitFor(
        [&] {
            return list->Dir1->path() == QDir(drive.path()).canonicalPath()
                || list->Dir1->path() == QDir::cleanPath(drive.path());
        },
        3000))
        << list->Dir1->path().toStdString();
    settle(700);

    // Its folder opened with a double-click: the files show.
    ASSERT_FALSE(lineOf(list->Dir1, QStringLiteral("music")).isNull());
    ASSERT_TRUE(clickAt(lineOf(list->Dir1, QStringLiteral("music")), 2));
    EXPECT_TRUE(waitFor(
        [&] {
            return list->File1->names() == QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.mp3")};
        },
        3000))
        << list->File1->names().join(u' ').toStdString();
    settle(700);

    // A file double-clicked, and one chosen with the button.
    ASSERT_TRUE(clickAt(lineOf(list->File1, QStringLiteral("a.mp3")), 2));
    EXPECT_TRUE(waitFor([&] { return entryTexts(juke) == QStringList{QStringLiteral("a")}; }, 3000))
        << entryTexts(juke).join(u' ').toStdString();
    settle(700);
    ASSERT_TRUE(clickAt(lineOf(list->File1, QStringLiteral("b.mp3"))));
    settle(700);
    ASSERT_TRUE(clickAt(middleOf(list->Command1)));
    EXPECT_TRUE(waitFor(
        [&] {
            return entryTexts(juke) == QStringList{QStringLiteral("a"), QStringLiteral("b")};
        },
        3000))
        << entryTexts(juke).join(u' ').toStdString();
    settle(700);

    // Cancel closes the chooser; the jukebox keeps what was added.
    QPointer<frmList> shown(list);
    ASSERT_TRUE(clickAt(middleOf(list->Command2)));
    EXPECT_TRUE(waitFor([&] { return shown.isNull() && !forms->isLoaded(Form::frmList); }, 3000));
    EXPECT_EQ(entryTexts(juke).size(), 2);
}
