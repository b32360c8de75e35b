// The jukebox with the real components, the local service's generated
// music and a real window manager, used with the pointer: the panel's MP3
// button, a folder imported, the list played, written, and read back the
// same after the program's windows are made anew.
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "browse/TreeView.h"
#include "components/MediaPlayerControl.h"
#include "jukebox/ListFile.h"
#include "jukebox/frmJuke.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "platform/QtPlatform.h"
#include "playback/frmWM.h"
#include "remote/frmRemocon.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>

#include <cstdio>

using namespace mivona;
using namespace mivona::test;

namespace {

class Jukebox : public test::WindowsUnderWm {
protected:
    bool pressMp3OnThePanel() { return clickAt(skinPoint(forms->frmRemocon(), QRect(375, 2475, 420, 765))); }
    // The jukebox as the panel's MP3 button opens it, on the screen and
    // settled; null where it did not come.
    frmJuke *openJukebox()
    {
        if (!pressMp3OnThePanel() || !waitFor([&] { return forms->isShown(Form::frmJuke); }, 5000))
            return nullptr;
        frmJuke *juke = forms->frmJuke();
        if (!QTest::qWaitForWindowExposed(juke))
            return nullptr;
        settle(300);
        return juke;
    }
    bool pressToolbar(frmJuke *juke, int index)
    {
        static const int hover[8][2] = {{210, 465},   {585, 885},   {1020, 1380}, {1575, 1935},
                                        {2055, 2415}, {2550, 2910}, {3120, 3510}, {3630, 3975}};
        return clickAt(skinPoint(juke, QRect(hover[index][0], 570, hover[index][1] - hover[index][0], 195)));
    }
    QByteArray playlistBytes() const
    {
        QFile f(real.context.settings.dataFile(QStringLiteral("\\playlist")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(Jukebox, Mp3FolderImportedPlayedWrittenAndReadBack)
{
    // A folder of music: a tagged file, the same music without its tag, and
    // a file of another kind.
    QTemporaryDir music;
    QFile tone(QStringLiteral(MIVONA_MEDIA_DIR "/tone.mp3"));
    ASSERT_TRUE(tone.open(QIODevice::ReadOnly));
    const QByteArray withTag = tone.readAll();
    ASSERT_TRUE(withTag.size() > 128 && withTag.mid(withTag.size() - 128, 3) == "TAG");
    // A tag as the member's files carry it: the title in the code page,
    // padded with zero bytes.
    const QByteArray plain = withTag.chopped(128);
    QByteArray tag = "TAG" + text::encode(QStringLiteral("봄의 노래"), "CP949");
    tag = tag.leftJustified(128, '\0');
    const QByteArray tagged = plain + tag;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(QDir(music.path()).filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(QStringLiteral("01 tagged.mp3"), tagged));
    ASSERT_TRUE(write(QStringLiteral("02 plain.mp3"), plain));
    ASSERT_TRUE(write(QStringLiteral("notes.txt"), "not music"));
    real.folderPicker.answer = music.path();

    ASSERT_TRUE(QTest::qWaitForWindowExposed(forms->frmRemocon()));
    settle(300);
    frmJuke *juke = openJukebox();
    ASSERT_TRUE(juke);
    EXPECT_EQ(forms->frmRemocon()->Ch_Num, 9);
    EXPECT_EQ(juke->Label1->text(), QStringLiteral("(MP3)"));

    ASSERT_TRUE(pressToolbar(juke, 4));
    ASSERT_TRUE(waitFor([&] { return juke->entries().size() == 2; }, 5000)) << juke->entries().size();
    EXPECT_EQ(real.folderPicker.lastStartFolder, real.context.settings.dataDir);
    const QString folder = QDir(music.path()).path();
    EXPECT_EQ(juke->entries().at(0).key, folder + QStringLiteral("/01 tagged.mp3p3"));
    // The tag's title, as far as a list holds it: up to its zero padding.
    EXPECT_EQ(juke->entries().at(0).text, QStringLiteral("봄의 노래"));
    EXPECT_EQ(juke->entries().at(1).text, QStringLiteral("02 plain"));
    test::screenshot("jukebox-mp3-imported");

    ASSERT_TRUE(pressToolbar(juke, 6));
    MediaPlayerControl *player = mediaPlayerPlaying();
    ASSERT_TRUE(player);
    const double from = player->CurrentPosition().value_or(0);
    EXPECT_TRUE(waitFor([&] { return player->CurrentPosition().value_or(0) > from + 0.5; }, 5000))
        << "the position stands";

    ASSERT_TRUE(pressToolbar(juke, 7));
    ASSERT_TRUE(waitFor([&] { return !forms->isLoaded(Form::frmJuke); }, 5000));
    const QByteArray written = playlistBytes();
    ASSERT_FALSE(written.isEmpty());
    EXPECT_TRUE(written.endsWith("\r\n"));
    EXPECT_EQ(written.count('\r'), 1) << "the list file is more than one line";

    // The program's windows made anew on the same program folder.
    forms.reset();
    forms = std::make_unique<Forms>(real.context);
    main = forms->frmMain1();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(forms->frmRemocon()));
    settle(300);
    ASSERT_TRUE(pressMp3OnThePanel());
    ASSERT_TRUE(waitFor([&] { return forms->isShown(Form::frmJuke); }, 5000));
    juke = forms->frmJuke();
    ASSERT_EQ(juke->entries().size(), 2);
    EXPECT_EQ(juke->entries().at(1).text, QStringLiteral("02 plain"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(juke));
    settle(300);
    ASSERT_TRUE(pointerTo(skinPoint(juke, QRect(3630, 570, 345, 195))));
    EXPECT_TRUE(waitFor([&] { return !juke->Toolbar1[7]->isHidden(); }, 3000));
    test::screenshot("jukebox-mp3-face-lit");
    ASSERT_TRUE(pressToolbar(juke, 7));
    ASSERT_TRUE(waitFor([&] { return !forms->isLoaded(Form::frmJuke); }, 5000));
    EXPECT_EQ(playlistBytes(), written) << "the list changed over a read and a write";

    // The other two lists, each with the face that chose it lit; back on
    // the MP3 list, its entries are there.
    juke = openJukebox();
    ASSERT_TRUE(juke);
    const struct {
        int face;
        const char *label;
        const char *shot;
    } lists[] = {{0, "(뮤직비디오)", "jukebox-music-videos"},
                 {1, "(Live 음악)", "jukebox-live-music"},
                 {2, "(MP3)", "jukebox-mp3"}};
    for (const auto &l : lists) {
        ASSERT_TRUE(pressToolbar(juke, l.face));
        EXPECT_TRUE(waitFor([&] { return juke->Label1->text() == QString::fromUtf8(l.label); }, 3000)) << l.label;
        EXPECT_FALSE(juke->Toolbar1[l.face]->isHidden());
        settle(200);
        test::screenshot(l.shot);
    }
    EXPECT_EQ(juke->entries().size(), 2);
}

// The folder import's dialog (the desktop's own, not a fake) stands above
// the jukebox, which stays above every other window of the program, and
// takes the member's keys and clicks: it is not half under the jukebox.
TEST_F(Jukebox, TheFolderPickerStandsAboveTheJukebox)
{
    QtFolderPicker picker;
    real.context.platform.folderPicker = &picker;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(forms->frmRemocon()));
    settle(300);
    frmJuke *juke = openJukebox();
    ASSERT_TRUE(juke);

    ASSERT_TRUE(pressToolbar(juke, 4));
    QFileDialog *dialog = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                    dialog = d;
            }
            return dialog != nullptr;
        },
        5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    settle(500);
    const QList<quint64> stack = test::WindowManager::stacking();
    const qsizetype d = stack.indexOf(dialog->winId()), j = stack.indexOf(juke->winId());
    ASSERT_GE(d, 0);
    ASSERT_GE(j, 0);
    EXPECT_GT(d, j) << "the dialog is under the jukebox";
    EXPECT_GT(d, stack.indexOf(main->winId()));
    // Where the two overlap, the dialog is what the pointer reaches.
    const QRect overlap = dialog->frameGeometry().intersected(juke->frameGeometry());
    if (!overlap.isEmpty()) {
        ASSERT_TRUE(test::pointerTo(overlap.center()));
        EXPECT_TRUE(waitFor(
            [&] {
                QWidget *under = QApplication::widgetAt(overlap.center());
                return under && under->window() == dialog;
            },
            3000));
    }
    test::screenshot("jukebox-folder-picker");
    dialog->reject();
    EXPECT_TRUE(waitFor([&] { return QApplication::activeModalWidget() == nullptr; }, 5000));
    EXPECT_TRUE(juke->entries().isEmpty());
}

// A folder imported, then the jukebox closed by the pad's MP3 button and by
// the desktop's close (Alt + F4, through the window manager) instead of its
// own button: the list file keeps the imported files each time, a file
// named in the code page's bytes among them.
TEST_F(Jukebox, ClosedOtherwiseAfterAnImportKeepsTheList)
{
    QTemporaryDir music;
    QFile tone(QStringLiteral(MIVONA_MEDIA_DIR "/tone.mp3"));
    ASSERT_TRUE(tone.open(QIODevice::ReadOnly));
    const QByteArray bytes = tone.readAll();
    for (const QByteArray &name : {QByteArray("a.mp3"), text::encode(QStringLiteral("거짓말.mp3"), "CP949")}) {
        FILE *out = ::fopen((QFile::encodeName(music.path()) + '/' + name).constData(), "wb");
        ASSERT_NE(out, nullptr);
        ::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
        ::fclose(out);
    }
    real.folderPicker.answer = music.path();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(forms->frmRemocon()));
    settle(300);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the pad's MP3 button" : "the desktop's close");
        frmJuke *juke = openJukebox();
        ASSERT_TRUE(juke);
        ASSERT_TRUE(pressToolbar(juke, 5)); // an empty list to import into
        ASSERT_TRUE(pressToolbar(juke, 4));
        ASSERT_TRUE(waitFor([&] { return juke->entries().size() == 2; }, 5000)) << juke->entries().size();
        QPointer<frmJuke> was(juke);
        if (round == 0) {
            ASSERT_TRUE(pressMp3OnThePanel());
        } else {
            // The window manager's own close key, on the jukebox.
            ASSERT_TRUE(
                xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(juke->winId())}));
            settle(200);
            ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")}));
        }
        ASSERT_TRUE(waitFor([&] { return was.isNull(); }, 5000));
        const QList<jukebox::Entry> kept = jukebox::openList(real.context.settings, QStringLiteral("\\playlist"), 9);
        ASSERT_EQ(kept.size(), 2);
        EXPECT_EQ(kept.at(1).key, QDir(music.path()).path() + QStringLiteral("/거짓말.mp3\" "));
        forms->unload(Form::frmJuke);
        settle(800); // the next press on the pad is no double click
    }
}
