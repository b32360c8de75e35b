// The file chooser and the folder import of the MP3 list, with fake
// components, the real jukebox and small music files in a temporary folder.
#include "Fakes.h"
#include "FormHelpers.h"
#include "Printers.h"
#include "jukebox/FolderPicker.h"
#include "jukebox/frmJuke.h"
#include "jukebox/frmList.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "platform/QtPlatform.h"
#include "remote/frmRemocon.h"
#include "text/CodePage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <cstdio>

#include <sys/stat.h>

using namespace mivona;
using mivona::test::flushDeletes;
using mivona::test::PlainText;

namespace {

// What a tool tip shows: Qt reads one that looks like markup as markup.
QString shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

const QString p3 = QStringLiteral("p3");

QByteArray tagged(const QByteArray &title)
{
    return QByteArray(300, '\x11') + "TAG" + title.leftJustified(30, ' ') + QByteArray(95, '\0');
}

// A music folder: files of every kind the lists must tell apart, and two
// subfolders (one hidden).
class MusicFolder {
public:
    MusicFolder()
    {
        write(QStringLiteral("a.mp3"), tagged("Alpha"));
        write(QStringLiteral("b.wav"), "RIFF");
        write(QStringLiteral("c.WMA"), "wma");
        write(QStringLiteral("v.wmv"), "wmv");
        write(QStringLiteral(".h.mp3"), "hidden");
        write(QStringLiteral("notes.txt"), "text");
        QDir(root()).mkdir(QStringLiteral("sub"));
        QDir(root()).mkdir(QStringLiteral(".cache"));
        write(QStringLiteral("sub/inner.mp3"), "inner");
    }
    QString root() const { return m_dir.path(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir m_dir;
};

class FileChooser : public ::testing::Test {
protected:
    FileChooser()
    {
        main = forms.frmMain1();
        main->show();
        panel = forms.frmRemocon();
    }

    // The jukebox on the MP3 list, as the pad's MP3 button opens it.
    frmJuke *openMp3List()
    {
        panel->imgS_Click(2);
        flushDeletes();
        return forms.frmJuke();
    }
    // The chooser as the jukebox's toolbar button opens it, in `folder`.
    frmList *openChooser(frmJuke *juke, const QString &folder)
    {
        juke->Toolbar1_Click(3);
        auto *chooser = qobject_cast<frmList *>(forms.ifLoaded(Form::frmList));
        if (chooser)
            chooser->goTo({QStringLiteral("/"), music.root()}, folder);
        return chooser;
    }
    static void select(frmList *chooser, const QString &name)
    {
        const QList<QListWidgetItem *> items = chooser->File1->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        chooser->File1->setCurrentItem(items.first());
    }
    static QStringList keys(frmJuke *juke)
    {
        QStringList k;
        for (const auto &e : juke->entries())
            k.append(e.key);
        return k;
    }

    MusicFolder music;
    test::FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
    frmRemocon *panel = nullptr;
};

} // namespace

// The window as laid out: client area 6030 × 2475 twips inside a one-pixel
// border, no title bar, on top of the others and shown by its load.
TEST_F(FileChooser, WindowAndControlsInTheirPlaces)
{
    frmList *chooser = openChooser(openMp3List(), music.root());
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(chooser->isKeptOnTop());
    EXPECT_TRUE(chooser->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(chooser->windowRole(), QStringLiteral("frmList"));
    EXPECT_EQ(chooser->size(), QSize(404, 167));
    EXPECT_EQ(chooser->Drive1->geometry(), QRect(5, 3, 167, 20));
    EXPECT_EQ(chooser->Dir1->geometry(), QRect(5, 27, 165, 132));
    EXPECT_EQ(chooser->File1->geometry(), QRect(177, 29, 221, 126));
    EXPECT_EQ(chooser->Command1->geometry(), QRect(199, 3, 73, 23));
    EXPECT_EQ(chooser->Command2->geometry(), QRect(301, 3, 73, 23));
    EXPECT_EQ(chooser->Command1->text(), QStringLiteral("선      택"));
    EXPECT_EQ(chooser->Command2->text(), QStringLiteral("취      소"));
    EXPECT_EQ(chooser->File1->selectionMode(), QAbstractItemView::SingleSelection);

    // Not modal: the jukebox still takes its commands.
    EXPECT_FALSE(chooser->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    chooser->Command2_Click();
    flushDeletes();
    EXPECT_FALSE(forms.isLoaded(Form::frmList));
}

// The file list shows what the MP3 list takes (WMA included, WMV not),
// without dot files or folders; the folder list climbs from "/" to the
// folder and offers its visible subfolders; opening one, or picking a
// drive, moves both lists.
TEST_F(FileChooser, ListsFollowDriveAndFolder)
{
    frmList *chooser = openChooser(openMp3List(), music.root());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->Dir1->path(), music.root());
    EXPECT_EQ(chooser->File1->names(),
              (QStringList{QStringLiteral("a.mp3"), QStringLiteral("b.wav"), QStringLiteral("c.WMA")}));

    QStringList folders;
    for (int i = 0; i < chooser->Dir1->count(); ++i)
        folders.append(chooser->Dir1->item(i)->data(Qt::UserRole).toString());
    EXPECT_EQ(folders.first(), QStringLiteral("/"));
    EXPECT_TRUE(folders.contains(QFileInfo(music.root()).absolutePath()));
    EXPECT_EQ(folders.last(), music.path(QStringLiteral("sub")));
    EXPECT_FALSE(folders.contains(music.path(QStringLiteral(".cache"))));
    EXPECT_EQ(chooser->Dir1->currentItem()->data(Qt::UserRole).toString(), music.root());

    // Opening the subfolder, as a double click does.
    QListWidgetItem *sub = chooser->Dir1->item(chooser->Dir1->count() - 1);
    emit chooser->Dir1->itemActivated(sub);
    EXPECT_EQ(chooser->Dir1->path(), music.path(QStringLiteral("sub")));
    EXPECT_EQ(chooser->File1->names(), QStringList{QStringLiteral("inner.mp3")});
    EXPECT_EQ(chooser->Drive1->currentText(), music.root());

    chooser->Drive1->setCurrentIndex(chooser->Drive1->findText(QStringLiteral("/")));
    EXPECT_EQ(chooser->Dir1->path(), QStringLiteral("/"));
    EXPECT_EQ(chooser->File1->path(), QStringLiteral("/"));

    // A drive that has gone keeps the lists where they are.
    chooser->goTo({QStringLiteral("/"), music.root(), music.path(QStringLiteral("unmounted"))}, music.root());
    chooser->Drive1->setCurrentIndex(2);
    EXPECT_EQ(chooser->Dir1->path(), music.root());
    EXPECT_EQ(chooser->Drive1->currentText(), music.root());
}

// The selected file joins the MP3 list, once however often it is chosen;
// with nothing selected the jukebox is not even touched. The window stays
// open for more.
TEST_F(FileChooser, ChosenFileJoinsTheListOnce)
{
    frmJuke *juke = openMp3List();
    frmList *chooser = openChooser(juke, music.root());
    ASSERT_NE(chooser, nullptr);
    juke->Unload();
    flushDeletes();

    chooser->Command1_Click();
    EXPECT_TRUE(chooser->chosenEntries().isEmpty());
    EXPECT_FALSE(forms.isLoaded(Form::frmJuke)) << "nothing chosen, yet the jukebox was opened";

    select(chooser, QStringLiteral("a.mp3"));
    const QString key = music.path(QStringLiteral("a.mp3")) + p3;
    EXPECT_EQ(chooser->chosenEntries(), (QList<jukebox::Entry>{{key, QStringLiteral("Alpha").leftJustified(30)}}));
    // The jukebox was closed meanwhile: the choice opens it on the MP3 list.
    chooser->Command1_Click();
    juke = forms.frmJuke();
    EXPECT_TRUE(juke->isVisible());
    EXPECT_EQ(keys(juke), QStringList{key});

    // A double click in the file list adds as the button does.
    select(chooser, QStringLiteral("c.WMA"));
    const QPoint onWma = chooser->File1->visualItemRect(chooser->File1->currentItem()).center();
    QTest::mouseClick(chooser->File1->viewport(), Qt::LeftButton, {}, onWma);
    QTest::mouseDClick(chooser->File1->viewport(), Qt::LeftButton, {}, onWma);
    select(chooser, QStringLiteral("a.mp3"));
    chooser->Command1_Click();
    EXPECT_EQ(keys(juke), (QStringList{key, music.path(QStringLiteral("c.WMA")) + p3}));
    EXPECT_TRUE(chooser->isVisible());
}

// A folder and files whose names are the code page's bytes (as old Korean
// archives unpack) are in the chooser's lists by their Korean names; the
// file chosen there, and by the folder import, joins the MP3 list, is
// titled by its tag, and its path goes into the list file as the name's
// own bytes.
TEST_F(FileChooser, NamesInTheCodePageAreListedAndAdded)
{
    const QByteArray folderBytes =
        QFile::encodeName(music.root()) + '/' + text::encode(QStringLiteral("옛 노래"), "CP949");
    ASSERT_EQ(::mkdir(folderBytes.constData(), 0755), 0);
    const QByteArray songName = text::encode(QStringLiteral("거짓말.mp3"), "CP949");
    {
        FILE *out = ::fopen((folderBytes + '/' + songName).constData(), "wb");
        ASSERT_NE(out, nullptr);
        const QByteArray bytes = tagged(text::encode(QStringLiteral("거짓말"), "CP949"));
        ::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
        ::fclose(out);
    }
    frmJuke *juke = openMp3List();
    frmList *chooser = openChooser(juke, music.root());
    ASSERT_NE(chooser, nullptr);
    const QList<QListWidgetItem *> folders = chooser->Dir1->findItems(QStringLiteral("옛 노래"), Qt::MatchEndsWith);
    ASSERT_EQ(folders.size(), 1);
    const QRect onFolder = chooser->Dir1->visualItemRect(folders.first());
    QTest::mouseClick(chooser->Dir1->viewport(), Qt::LeftButton, {}, onFolder.center());
    QTest::mouseDClick(chooser->Dir1->viewport(), Qt::LeftButton, {}, onFolder.center());
    const QString folder = music.root() + QStringLiteral("/옛 노래");
    ASSERT_EQ(chooser->Dir1->path(), folder);
    EXPECT_EQ(chooser->File1->names(), QStringList{QStringLiteral("거짓말.mp3")});
    select(chooser, QStringLiteral("거짓말.mp3"));
    QTest::mouseClick(chooser->Command1, Qt::LeftButton);
    const QString key = folder + QStringLiteral("/거짓말.mp3") + p3;
    ASSERT_EQ(juke->entries(),
              (QList<jukebox::Entry>{{key, QStringLiteral("거짓말") + QString(24, u' ')}})); // 6 bytes and 24 blanks

    env.folderPicker.answer = folder;
    juke->Toolbar1_Click(5);
    juke->Toolbar1_Click(4);
    ASSERT_EQ(keys(juke), QStringList{key});
    juke->Toolbar1_Click(6); // written, and played from the working playlist
    QFile playplay(env.context.settings.dataFile(QStringLiteral("\\playplay")));
    ASSERT_TRUE(playplay.open(QIODevice::ReadOnly));
    EXPECT_TRUE(playplay.readAll().contains("<ref href = \"" + folderBytes + '/' + songName + "\" />"));
}

// Local files belong to the MP3 list: while the jukebox shows another
// list, the chooser's button says so and nothing is added there.
TEST_F(FileChooser, RefusesWhileAnotherListIsShown)
{
    frmJuke *juke = openMp3List();
    frmList *chooser = openChooser(juke, music.root());
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->Command1->isEnabled());

    juke->Toolbar1_Click(1); // the live-music list
    chooser->hide();
    chooser->show();
    EXPECT_FALSE(chooser->Command1->isEnabled());
    EXPECT_EQ(chooser->Command1->toolTip(), QStringLiteral("MP3에서만 됩니다."));
    select(chooser, QStringLiteral("a.mp3"));
    emit chooser->File1->itemActivated(chooser->File1->currentItem());
    EXPECT_TRUE(keys(juke).isEmpty());

    juke->Toolbar1_Click(2);
    chooser->hide();
    chooser->show();
    EXPECT_TRUE(chooser->Command1->isEnabled());

    // A category pressed on the panel meanwhile leaves the MP3 list shown,
    // and the files still go to it.
    forms.frmRemocon()->Ch_Num = 2;
    chooser->hide();
    chooser->show();
    EXPECT_TRUE(chooser->Command1->isEnabled());
    select(chooser, QStringLiteral("a.mp3"));
    emit chooser->File1->itemActivated(chooser->File1->currentItem());
    EXPECT_EQ(keys(juke).size(), 1);
}

// The folder import: the picker, owned by the jukebox, opens on the
// program's folder; the folder's accepted files are appended in name order,
// each once; a cancel adds nothing. Read back from the list file, a key
// carries other trailing characters, and the same file comes in again.
TEST_F(FileChooser, FolderImportThroughThePicker)
{
    frmJuke *juke = openMp3List();
    env.folderPicker.answer = QString();
    juke->Toolbar1_Click(4);
    EXPECT_EQ(env.folderPicker.calls, 1);
    EXPECT_EQ(env.folderPicker.lastCaption, QStringLiteral("폴더선택"));
    EXPECT_EQ(env.folderPicker.lastStartFolder, env.context.settings.dataDir);
    EXPECT_EQ(env.folderPicker.lastParent, static_cast<QWidget *>(juke)); // the jukebox keeps above the main window
    EXPECT_TRUE(keys(juke).isEmpty());

    juke->addEntry(music.path(QStringLiteral("b.wav")) + p3, QStringLiteral("added before"));
    env.folderPicker.answer = music.root() + u'/';
    juke->Toolbar1_Click(4);
    const QStringList once{music.path(QStringLiteral("b.wav")) + p3, music.path(QStringLiteral("a.mp3")) + p3,
                           music.path(QStringLiteral("c.WMA")) + p3};
    EXPECT_EQ(keys(juke), once);
    EXPECT_EQ(juke->entries().at(1).text, QStringLiteral("Alpha").leftJustified(30));
    juke->Toolbar1_Click(4);
    EXPECT_EQ(keys(juke), once);

    juke->Toolbar1_Click(2); // written and read back
    juke->Toolbar1_Click(4);
    EXPECT_EQ(keys(juke).size(), 6);
}

// A folder's name in the file chooser's tool tip shows as it is named.
TEST_F(PlainText, FolderNamesInToolTipsShowAsNamed)
{
    QTemporaryDir root;
    const QString name = QStringLiteral("<b>음악<u> &amp; <img src=\"big.png\">"); // a name holds no "/"
    ASSERT_TRUE(QDir(root.path()).mkdir(name));
    FolderListBox box(nullptr);
    box.setPath(root.path());
    bool found = false;
    for (int i = 0; i < box.count(); ++i) {
        const QString full = box.item(i)->data(Qt::UserRole).toString();
        EXPECT_EQ(shownToolTip(box.item(i)->toolTip()), full);
        found = found || full.endsWith(name);
    }
    EXPECT_TRUE(found);
}
