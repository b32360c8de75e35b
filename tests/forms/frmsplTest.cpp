#include "Fakes.h"
#include "FormHelpers.h"
#include "Printers.h"
#include "mainwindow/Forms.h"
#include "mainwindow/frmMain1.h"
#include "protocol/ServicePaths.h"
#include "startup/frmLogin.h"
#include "startup/LoginRequest.h"
#include "startup/SavedLogin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <ostream>

using namespace mivona;
using mivona::test::FetchWait;
using mivona::test::flushDeletes;

namespace {

// A saved login record: the ID field, the password field (blank) and the flag.
QByteArray record(const QByteArray &id, char flag)
{
    return id.leftJustified(30, ' ') + QByteArray(30, ' ') + QByteArray(1, flag);
}

class Startup : public ::testing::Test {
protected:
    void writeLogin(const QByteArray &bytes)
    {
        QFile f(env.context.settings.dataFile(QStringLiteral("\\login")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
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

namespace {

QByteArray binaryFile()
{
    QByteArray binary(61, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(0x80 + i * 7);
    return binary;
}

struct SavedLoginCase {
    const char *name;
    std::optional<QByteArray> file; // the saved login; none: no file
    bool opensTheMainWindow;        // else the login window
    bool serviceRefuses = false;    // every request refused
};

void PrintTo(const SavedLoginCase &c, std::ostream *os) { *os << c.name; }

class SavedLogin : public Startup, public ::testing::WithParamInterface<SavedLoginCase> {};

} // namespace

// Only a saved login marked "Y" with an ID opens the main window at once,
// after the visit log with the ID field padded to 30 characters (a failed
// visit log does not stop it). Any other flag, an ID of blanks, files that
// are short, empty or binary, and no file show the login window without a
// request. Either way the loading window is gone.
TEST_P(SavedLogin, DecidesTheFirstWindow)
{
    const SavedLoginCase &c = GetParam();
    if (c.file)
        writeLogin(*c.file);
    if (c.serviceRefuses)
        env.components.transfer.replies.clear();
    start();
    EXPECT_FALSE(forms.isLoaded(Form::frmLoding));
    if (c.opensTheMainWindow) {
        EXPECT_TRUE(mainShown());
        EXPECT_FALSE(forms.isLoaded(Form::frmLogin));
        EXPECT_FALSE(forms.isLoaded(Form::frmspl));
        const QString padded = QStringLiteral("demo") + QStringLiteral("%20").repeated(26);
        EXPECT_EQ(env.components.transfer.requested,
                  QStringList{QStringLiteral("http://127.0.0.1:8417") + QLatin1String(service_paths::VisitLog)
                              + QStringLiteral("?id=") + padded});
    } else {
        EXPECT_TRUE(loginShown());
        EXPECT_FALSE(forms.isLoaded(Form::frmMain1));
        EXPECT_TRUE(env.components.transfer.requested.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SavedLogin,
    ::testing::Values(SavedLoginCase{"RememberedLoginOpensTheMainWindow", record("demo", 'Y'), true},
                      SavedLoginCase{"FailedVisitLogStillOpensTheMainWindow", record("demo", 'Y'), true, true},
                      SavedLoginCase{"FlagN", record("demo", 'N'), false},
                      SavedLoginCase{"FlagLowerCaseY", record("demo", 'y'), false},
                      SavedLoginCase{"FlagBlank", record("demo", ' '), false},
                      SavedLoginCase{"IdOfBlanks", record("", 'Y'), false},
                      SavedLoginCase{"ShortFile", record("demo", 'Y').left(60), false},
                      SavedLoginCase{"EmptyFile", QByteArray(), false},
                      SavedLoginCase{"BinaryFile", binaryFile(), false},
                      SavedLoginCase{"LongFileOfFF", QByteArray(5000, '\xff'), false},
                      SavedLoginCase{"NoSavedLoginShowsTheLoginWindow", std::nullopt, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The update's leftover goes from the program's folder; nothing is deleted
// anywhere else, whatever its name ("root" stands for any other folder).
TEST_F(Startup, LeftoverUpdateFileIsRemovedFromTheProgramsFolderOnly)
{
    const QString data = env.context.settings.dataDir;
    const QStringList gone = {data + QStringLiteral("/grade.exe")};
    const QStringList kept = {data + QStringLiteral("/Mivona.exe"), root.filePath(QStringLiteral("grade.exe")),
                              root.filePath(QStringLiteral("Mivona.exe")),
                              root.filePath(QStringLiteral("other/grade.exe")),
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

// The automatic start waits for its visit log with the loading window up;
// the program's end meanwhile cancels it and opens no main window.
TEST_F(FetchWait, AutomaticStartAwaitsItsVisitLog)
{
    QFile saved(env.context.settings.dataFile(QStringLiteral("\\login")));
    ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
    const startup::LoginRecord record = startup::recordFor(QStringLiteral("demo"), 'Y', "CP949");
    saved.write(startup::writeRecord({}, record));
    saved.close();
    const QString visit = startup::visitLogUrl(QString(), record.id);
    hold(visit);
    for (const bool ended : {true, false}) {
        SCOPED_TRACE(ended);
        Forms program(env.context);
        program.window(Form::frmspl);
        EXPECT_TRUE(program.isShown(Form::frmLoding));
        EXPECT_FALSE(program.isLoaded(Form::frmMain1));
        if (ended) {
            program.End();
            EXPECT_TRUE(cancelled(visit));
            EXPECT_FALSE(program.isLoaded(Form::frmMain1));
        } else {
            ASSERT_TRUE(release(visit));
            EXPECT_TRUE(program.isShown(Form::frmMain1));
            EXPECT_FALSE(program.isLoaded(Form::frmLogin));
        }
        flushDeletes();
    }
}
