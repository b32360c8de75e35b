#include "platform/QtPlatform.h"
#include "playback/OpenFile.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace mivona;

// The lock refuses while another process holds it and is free again once
// that process has died, even by SIGKILL (no stale lock file blocks a start).
TEST(InstanceLock, RefusesWhileHeldAndSurvivesACrash)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".lock"));

    QProcess holder;
    // -o: only flock itself holds the lock, not the command it runs.
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-o"), path, QStringLiteral("-c"), QStringLiteral("echo locked; exec sleep 20")});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    ASSERT_EQ(holder.readAll().trimmed(), QByteArray("locked"));

    FileInstanceLock second(path);
    EXPECT_FALSE(second.tryAcquire());

    holder.kill(); // SIGKILL: no clean-up runs
    holder.waitForFinished();
    FileInstanceLock after(path);
    EXPECT_TRUE(after.tryAcquire());
    EXPECT_TRUE(after.tryAcquire()); // holding it already

    // In this process a second holder is refused too.
    FileInstanceLock another(path);
    EXPECT_FALSE(another.tryAcquire());
}

// The lock's folder is made when missing.
TEST(InstanceLock, CreatesTheDataFolder)
{
    QTemporaryDir dir;
    FileInstanceLock lock(dir.filePath(QStringLiteral("new/folder/.lock")));
    EXPECT_TRUE(lock.tryAcquire());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("new/folder/.lock"))));
}

// A lock file that cannot be had (a folder or a link in its place) refuses
// the start, as a held lock does: whether another program runs on the folder
// cannot be told. A link is not followed, so nothing is made outside.
TEST(InstanceLock, UnusableLockFileRefuses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder/.lock")));
    FileInstanceLock folder(dir.filePath(QStringLiteral("folder/.lock")));
    EXPECT_FALSE(folder.tryAcquire());

    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("made-here"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("linked")));
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("linked/.lock"))));
    FileInstanceLock linked(dir.filePath(QStringLiteral("linked/.lock")));
    EXPECT_FALSE(linked.tryAcquire());
    EXPECT_FALSE(QFileInfo::exists(target));
}

// The program's sound device keeps the value and announces each change.
TEST(SoundDevice, KeepsAndAnnouncesTheVolume)
{
    ProgramSoundDevice sound;
    EXPECT_EQ(sound.volume(), 0xFFFFFFFFu);
    QList<quint32> seen;
    QObject::connect(&sound, &SoundDevice::volumeChanged, &sound, [&](quint32 v) { seen.append(v); });
    sound.setVolume(0xF8D4F8D4u);
    sound.setVolume(0);
    EXPECT_EQ(sound.volume(), 0u);
    EXPECT_EQ(seen, (QList<quint32>{0xF8D4F8D4u, 0u}));
}

TEST(ScreenInfo, TwipsOfThePrimaryScreen)
{
    QtScreenInfo screen;
    EXPECT_EQ(screen.twipsPerPixelX(), 15);
    EXPECT_GT(screen.sizeTwips().width(), 0);
    EXPECT_EQ(screen.sizeTwips().width() % 15, 0);
}

// The open dialog lists each description exactly as given, without Qt's
// pattern list after it, starts on the entry it is given, and still filters
// by the patterns.
TEST(FileDialog, ShowsTheDescriptionsAsGiven)
{
    const QStringList filters = openfile::nameFilters(openfile::filterText());
    QFileDialog dialog;
    QtFileDialog::prepare(dialog, filters, filters.first());
    EXPECT_TRUE(dialog.testOption(QFileDialog::HideNameFilterDetails));
    EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog)); // a native one shortens them
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.nameFilters(), filters);

    auto *list = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(list, nullptr);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown.append(list->itemText(i));
    const QStringList expected = {
        QStringLiteral("동영상파일"),
        QStringLiteral("mpeg동영상(*.mpeg,*.mpg,*.dat)"),
        QStringLiteral("Window Media 파일(*.asf,*.asx)"),
        QStringLiteral("AVI 파일(*.avi)"),
        QStringLiteral("동영상CD 파일(*.dat)"),
        QStringLiteral("리얼플레이어 파일(*.ra,*.rm,*.ram)"),
        QStringLiteral("요즘 동영상 파일(*.mp4,*.m4v,*.mkv,*.webm,*.mov,*.ts)"),
        QStringLiteral("음악 파일(*.m4a,*.aac,*.flac,*.ogg,*.oga,*.opus)"),
        QStringLiteral("모든파일(*.*)"),
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(list->currentIndex(), 0);

    // "All files" filters by "*", so names without a dot are listed too.
    auto *model = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->nameFilters(),
              (QStringList{QStringLiteral("*.mpeg"), QStringLiteral("*.mpg"),  QStringLiteral("*.asf"),
                           QStringLiteral("*asx"),   QStringLiteral("*.avi"),  QStringLiteral("*.dat"),
                           QStringLiteral("*.ra"),   QStringLiteral("*.ram"),  QStringLiteral("*.mp4"),
                           QStringLiteral("*.m4v"),  QStringLiteral("*.mkv"),  QStringLiteral("*.webm"),
                           QStringLiteral("*.mov"),  QStringLiteral("*.ts"),   QStringLiteral("*.m4a"),
                           QStringLiteral("*.aac"),  QStringLiteral("*.flac"), QStringLiteral("*.ogg"),
                           QStringLiteral("*.oga"),  QStringLiteral("*.opus")}));
    dialog.selectNameFilter(filters.last());
    EXPECT_EQ(list->currentIndex(), 8);
    EXPECT_EQ(model->nameFilters(), QStringList{QStringLiteral("*")});
}

// Qt's own dialogs speak Korean: the message box's button, the folder
// picker's labels and buttons, as the program shows them.
TEST(StandardDialogs, SpeakKorean)
{
    QtPlatform real(QStringLiteral("Mivona"), QDir::temp().filePath(QStringLiteral("mivona-dialogs-test.lock")));
    ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ko.qm")))
        << "Qt's Korean catalogue is not installed";
    Platform platform = real.platform();

    auto shown = [](auto type) -> decltype(type) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<decltype(type)>(w); d && d->isVisible())
                return d;
        return nullptr;
    };
    auto texts = [](QWidget *dialog) {
        QStringList all;
        for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
            if (b->isVisible() && !b->text().isEmpty())
                all.append(b->text().remove(u'&'));
        for (QLabel *l : dialog->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty())
                all.append(l->text().remove(u'&'));
        return all;
    };

    Async<> message = platform.messageBox->show(nullptr, QStringLiteral("알림"));
    QMessageBox *box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (box = shown(static_cast<QMessageBox *>(nullptr))) != nullptr; }, 3000));
    EXPECT_EQ(texts(box), (QStringList{QStringLiteral("확인"), QStringLiteral("알림")}))
        << texts(box).join(u'|').toStdString();
    box->accept();

    Async<QString> folder = platform.folderPicker->pickFolder(nullptr, QStringLiteral("폴더"), QDir::tempPath());
    QFileDialog *picker = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (picker = shown(static_cast<QFileDialog *>(nullptr))) != nullptr; }, 3000));
    const QStringList words = texts(picker);
    for (const char *english : {"Look in", "Choose", "Cancel", "Open", "Directory:", "Files of type:"})
        EXPECT_FALSE(words.contains(QLatin1String(english))) << english << " in " << words.join(u'|').toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("취소"))) << words.join(u'|').toStdString();
    picker->reject();
}
