#include "Fakes.h"
#include "Printers.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "startup/frmLogin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace mivona;

namespace {

class Startup : public ::testing::Test {
protected:
    void writeLogin(const QByteArray &bytes)
    {
        QFile f(env.context.settings.dataFile(QStringLiteral("\\login")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    static QByteArray record(const QByteArray &id, char flag)
    {
        return id.leftJustified(30, ' ') + QByteArray(30, ' ') + QByteArray(1, flag);
    }

    void start() { forms.window(Form::frmspl); }

    bool loginShown() { return forms.isLoaded(Form::frmLogin) && forms.frmLogin()->isVisible(); }
    bool mainShown() { return forms.isLoaded(Form::frmMain1) && forms.frmMain1()->isVisible(); }

    QTemporaryDir root;
    test::FakeEnvironment env;
    Forms forms{env.context};
};

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

} // namespace

// A second copy shows only the message and ends: no window, file or request.
TEST_F(Startup, SecondInstanceIsRefused)
{
    env.instanceLock.free = false;
    touch(env.context.settings.dataFile(QStringLiteral("\\grade.exe")));
    writeLogin(record("demo", 'Y'));
    start();
    EXPECT_EQ(env.messageBox.shown, QStringList{QStringLiteral("Mivona가 이미 실행중입니다.")});
    EXPECT_TRUE(forms.hasEnded());
    EXPECT_FALSE(forms.isLoaded(Form::frmLoding));
    EXPECT_FALSE(forms.isLoaded(Form::frmLogin));
    EXPECT_FALSE(forms.isLoaded(Form::frmMain1));
    EXPECT_TRUE(env.components.transfer.requested.isEmpty());
    EXPECT_TRUE(QFile::exists(env.context.settings.dataFile(QStringLiteral("\\grade.exe"))));
}

// A saved login marked "Y" opens the main window at once, after the visit
// log with the ID field padded to 30 characters.
TEST_F(Startup, RememberedLoginOpensTheMainWindow)
{
    writeLogin(record("demo", 'Y'));
    start();
    EXPECT_TRUE(mainShown());
    EXPECT_FALSE(forms.isLoaded(Form::frmLogin));
    EXPECT_FALSE(forms.isLoaded(Form::frmspl));
    EXPECT_FALSE(forms.isLoaded(Form::frmLoding));
    const QString padded = QStringLiteral("demo") + QStringLiteral("%20").repeated(26);
    EXPECT_EQ(env.components.transfer.requested,
              QStringList{QStringLiteral("http://127.0.0.1:8417/mivona/log/log.asp?id=") + padded});
}

// A failed visit log does not stop the automatic login.
TEST_F(Startup, FailedVisitLogStillOpensTheMainWindow)
{
    writeLogin(record("demo", 'Y'));
    env.components.transfer.replies.clear(); // every request is refused
    start();
    EXPECT_TRUE(mainShown());
    EXPECT_EQ(env.components.transfer.requested.size(), 1);
}

// Any other flag, an ID of blanks, and files that are short, empty or
// binary show the login window without a request.
TEST_F(Startup, OtherSavedLoginsShowTheLoginWindow)
{
    QByteArray binary(61, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(0x80 + i * 7);
    const QList<QByteArray> files = {
        record("demo", 'N'), record("demo", 'y'), record("demo", ' '), record("", 'Y'),
        record("demo", 'Y').left(60), QByteArray(), binary, QByteArray(5000, '\xff'),
    };
    for (const QByteArray &file : files) {
        Forms registry(env.context);
        writeLogin(file);
        registry.window(Form::frmspl);
        EXPECT_TRUE(registry.isLoaded(Form::frmLogin) && registry.frmLogin()->isVisible()) << file.toHex().left(20).toStdString();
        EXPECT_FALSE(registry.isLoaded(Form::frmMain1));
        EXPECT_TRUE(env.components.transfer.requested.isEmpty());
    }
}

// Without a saved login the login window opens.
TEST_F(Startup, NoSavedLoginShowsTheLoginWindow)
{
    start();
    EXPECT_TRUE(loginShown());
    EXPECT_FALSE(forms.isLoaded(Form::frmLoding)); // the login window closed it
}

// The update's leftover goes from the program's folder; nothing is deleted
// anywhere else, whatever its name ("root" stands for any other folder).
TEST_F(Startup, LeftoverUpdateFileIsRemovedFromTheProgramsFolderOnly)
{
    const QString data = env.context.settings.dataDir;
    const QStringList gone = {data + QStringLiteral("/grade.exe")};
    const QStringList kept = {data + QStringLiteral("/Mivona.exe"), root.filePath(QStringLiteral("grade.exe")),
                              root.filePath(QStringLiteral("Mivona.exe")), root.filePath(QStringLiteral("other/grade.exe")),
                              data + QStringLiteral("/sub/grade.exe")};
    for (const QString &f : gone + kept)
        touch(f);
    start();
    for (const QString &f : gone)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    for (const QString &f : kept)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();

    // Missing files are no failure.
    Forms again(env.context);
    again.window(Form::frmspl);
    EXPECT_TRUE(again.isLoaded(Form::frmLogin));
}
