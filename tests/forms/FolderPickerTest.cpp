// The folder picker: the jukebox's folder import against a fake picker, and
// the real Qt dialog.
#include "Fakes.h"
#include "jukebox/FolderPicker.h"
#include "platform/QtPlatform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace mivona;

namespace {

// The folder picker's answer, as the jukebox's folder import awaits it.
Task<> pickInto(FolderPicker *picker, QWidget *owner, QString *start, QString *result)
{
    *result = co_await jukebox::BrowseFolder(picker, owner, QStringLiteral("폴더선택"), start);
}

} // namespace

// The picker's start folder: a trailing "/" goes, in the caller's variable
// too, except for "/" itself; a folder that is not there preselects
// nothing; the answer comes back without a trailing "/", "" on cancel.
TEST(BrowseFolder, StartFolderAndAnswer)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    struct Case {
        QString start, startAfter, preselected, answer, result;
    } cases[] = {
        {QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/")},
        {d + u'/', d, d, d + QStringLiteral("/x"), d + QStringLiteral("/x")},
        {d, d, d, d + QStringLiteral("/x/"), d + QStringLiteral("/x")},
        {d + QStringLiteral("/gone/"), d + QStringLiteral("/gone"), QString(), d, d},
        {QString(), QString(), QString(), d, d},
        {d, d, d, QString(), QString()},
    };
    QWidget owner;
    const auto browse = [&owner](FolderPicker *picker, QString &start) {
        QString result = QStringLiteral("(not run)");
        TaskScope scope;
        scope.start(pickInto(picker, &owner, &start, &result));
        return result;
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        test::FakeFolderPicker picker;
        picker.answer = c.answer;
        QString start = c.start;
        EXPECT_EQ(browse(&picker, start), c.result);
        EXPECT_EQ(start, c.startAfter);
        EXPECT_EQ(picker.lastStartFolder, c.preselected);
        EXPECT_EQ(picker.lastParent, &owner);
        EXPECT_EQ(picker.lastCaption, QStringLiteral("폴더선택"));
    }
    QString start = d;
    EXPECT_EQ(browse(nullptr, start), QString());
}

// The desktop's folder dialog opens on the start folder, modal to its
// owner only, and gives the folder chosen, or "" when cancelled; the handler
// that waits for it does not hold the program. A handler that goes while
// the dialog is up takes the dialog with it.
TEST(QtFolderPicker, OpensOnTheStartFolder)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("Music"));
    QWidget owner;
    owner.show();
    QtFolderPicker picker;
    for (const int answer : {0, 1, 2}) { // rejected, accepted, handler gone
        SCOPED_TRACE(answer);
        QString chosen = QStringLiteral("(waiting)");
        QString start = dir.path();
        TaskScope scope;
        scope.start(pickInto(&picker, &owner, &start, &chosen));
        QPointer<QFileDialog> dialog = owner.findChild<QFileDialog *>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(chosen, QStringLiteral("(waiting)"));
        EXPECT_EQ(dialog->directory().absolutePath(), dir.path());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("폴더선택"));
        if (answer == 1) {
            dialog->selectFile(dir.filePath(QStringLiteral("Music")));
            QMetaObject::invokeMethod(dialog, "accept");
        } else if (answer == 0) {
            dialog->reject();
        } else {
            scope.cancel();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 5000));
        EXPECT_FALSE(scope.isBusy());
        EXPECT_EQ(chosen,
                  answer == 1       ? dir.filePath(QStringLiteral("Music"))
                      : answer == 0 ? QString()
                                    : QStringLiteral("(waiting)"));
    }
}
