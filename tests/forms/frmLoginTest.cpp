#include "CapturedStandardError.h"
#include "Fakes.h"
#include "FormHelpers.h"
#include "Printers.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "platform/Diagnostics.h"
#include "protocol/ServicePaths.h"
#include "startup/LoginRequest.h"
#include "startup/SavedLogin.h"
#include "startup/frmLogin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <ostream>

using namespace mivona;
using mivona::test::FetchWait;
using mivona::test::flushDeletes;

namespace {

const QString Service = QStringLiteral("http://127.0.0.1:8417");

class Login : public ::testing::Test {
protected:
    Login()
    {
        window = forms.frmLogin();
        window->show();
    }

    QString loginUrl(const QString &id, const QString &pw) const
    {
        return Service + QLatin1String(service_paths::Login) + QStringLiteral("?id=") + id
            + QStringLiteral("&password=") + pw;
    }
    void reply(const QString &url, const QString &text)
    {
        FetchResult r;
        r.ok = true;
        r.text = text;
        env.components.transfer.replies.insert(url, r);
    }
    void type(const QString &id, const QString &pw)
    {
        window->txtUserName->setText(id);
        window->txtPassword->setText(pw);
    }
    QByteArray loginFile() const
    {
        QFile f(env.context.settings.dataFile(QStringLiteral("\\login")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    void tick() { QTest::mouseClick(window->Check1, Qt::LeftButton); }
    bool stillOpen() { return forms.isLoaded(Form::frmLogin) && forms.frmLogin()->isVisible(); }

    test::FakeEnvironment env;
    Forms forms{env.context};
    frmLogin *window;
};

QByteArray padded(const QByteArray &s) { return s.leftJustified(30, ' '); }

} // namespace

// Characters 3 and 4 decide: "ok" alone is no success, two characters then
// "ok" is; empty, binary and huge replies change nothing.
TEST_F(Login, AnswerCodeIsCharactersThreeAndFour)
{
    struct Case {
        QString reply;
        bool success;
    } cases[] = {
        {QStringLiteral("ok"), false},
        {QStringLiteral("\r\nok"), true},
        {QStringLiteral("xxok and more"), true},
        {QStringLiteral("xok"), false},
        {QString(), false},
        {QString::fromLatin1("\x01\xff\x00ok", 5), false},
        {QStringLiteral("x").repeated(2'000'000), false},
    };
    for (const Case &c : cases) {
        Forms registry(env.context);
        auto *w = registry.frmLogin();
        w->show();
        w->txtUserName->setText(QStringLiteral("demo"));
        w->txtPassword->setText(QStringLiteral("pw"));
        reply(loginUrl(QStringLiteral("demo"), QStringLiteral("pw")), c.reply);
        env.messageBox.shown.clear();
        w->cmdOK_Click();
        EXPECT_EQ(registry.isLoaded(Form::frmMain1), c.success) << c.reply.left(10).toStdString();
        EXPECT_EQ(!registry.isLoaded(Form::frmLogin), c.success);
        EXPECT_TRUE(env.messageBox.shown.isEmpty());
        QFile::remove(env.context.settings.dataFile(QStringLiteral("\\login")));
    }
}

// "&" and "=" in the ID or password are encoded and cannot change the query;
// Korean is sent as its code-page bytes.
TEST_F(Login, QueryValuesAreEncoded)
{
    type(QStringLiteral("a&b=c"), QStringLiteral("p&password=x"));
    window->cmdOK_Click();
    EXPECT_EQ(env.components.transfer.requested.first(),
              loginUrl(QStringLiteral("a%26b%3Dc"), QStringLiteral("p%26password%3Dx")));
    env.components.transfer.requested.clear();
    type(QStringLiteral("시청자"), QStringLiteral("pw"));
    window->cmdOK_Click();
    EXPECT_EQ(env.components.transfer.requested.first(),
              loginUrl(QStringLiteral("%BD%C3%C3%BB%C0%DA"), QStringLiteral("pw")));
}

// Wrong password: its message, the password emptied; unknown ID: its
// message, the ID kept. The window stays open.
TEST_F(Login, WrongPasswordAndUnknownId)
{
    type(QStringLiteral("demo"), QStringLiteral("bad"));
    reply(loginUrl(QStringLiteral("demo"), QStringLiteral("bad")), QStringLiteral("\r\npa"));
    window->cmdOK_Click();
    EXPECT_EQ(env.messageBox.shown, QStringList{QStringLiteral("암호가 틀렸습니다. 다시 입력하여주십시요")});
    EXPECT_EQ(window->txtPassword->text(), QString());
    EXPECT_EQ(window->txtUserName->text(), QStringLiteral("demo"));

    type(QStringLiteral("nobody"), QStringLiteral("pw"));
    reply(loginUrl(QStringLiteral("nobody"), QStringLiteral("pw")), QStringLiteral("\r\nno"));
    window->cmdOK_Click();
    EXPECT_EQ(env.messageBox.shown.last(),
              QStringLiteral("ID가 맞지 않습니다. 새로 입력하시거나 회원 가입을 해주십시요"));
    EXPECT_EQ(window->txtUserName->text(), QStringLiteral("nobody"));
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(loginFile(), QByteArray("(none)"));
}

// A service that cannot be reached: a message with the program's title
// (the message box's own), the window open and usable, nothing saved.
TEST_F(Login, UnreachableServiceIsToldAndNothingIsLost)
{
    type(QStringLiteral("demo"), QStringLiteral("pw"));
    window->cmdOK_Click(); // no reply known: refused
    ASSERT_EQ(env.messageBox.shown.size(), 1);
    EXPECT_TRUE(env.messageBox.shown.first().contains(QStringLiteral("연결할 수 없습니다")));
    EXPECT_TRUE(stillOpen());
    EXPECT_EQ(window->txtUserName->text(), QStringLiteral("demo"));
    EXPECT_EQ(window->txtPassword->text(), QStringLiteral("pw"));
    EXPECT_FALSE(forms.isLoaded(Form::frmMain1));
    // It works once the service answers.
    reply(loginUrl(QStringLiteral("demo"), QStringLiteral("pw")), QStringLiteral("\r\nok"));
    window->cmdOK_Click();
    EXPECT_TRUE(forms.isLoaded(Form::frmMain1));
}

namespace {

struct SavedRecordCase {
    const char *name;
    QString id;
    QString password;
    QString answer;   // the service's reply, a success
    bool ticked;      // the remember box ticked before the login
    QByteArray field; // the ID field as saved
    QString visitId;  // the visit log's id value
};

void PrintTo(const SavedRecordCase &c, std::ostream *os) { *os << c.name; }

class SavedRecord : public Login, public ::testing::WithParamInterface<SavedRecordCase> {};

} // namespace

// A successful login writes the 61-byte record: the ID padded (or cut) to
// 30, the password field blank, the flag "Y" only when the remember box is
// ticked (ticking before the first login writes a nameless record marked
// "Y", which the login then fills in); it sends the visit log with the
// 30-character field and opens the main window.
TEST_P(SavedRecord, IsWrittenOnSuccess)
{
    const SavedRecordCase &c = GetParam();
    if (c.ticked) {
        tick();
        const QByteArray nameless = loginFile();
        ASSERT_EQ(nameless.size(), 61);
        EXPECT_EQ(nameless.left(60), QByteArray(60, ' '));
        EXPECT_EQ(nameless.at(60), 'Y');
    }
    type(c.id, c.password);
    reply(loginUrl(c.id, c.password), c.answer);
    window->cmdOK_Click();
    const QByteArray file = loginFile();
    ASSERT_EQ(file.size(), 61);
    EXPECT_EQ(file.left(30), c.field);
    EXPECT_EQ(file.mid(30, 30), QByteArray(30, ' '));
    EXPECT_FALSE(file.contains(c.password.toLatin1()));
    if (c.ticked) {
        EXPECT_EQ(file.at(60), 'Y');
    } else {
        EXPECT_NE(file.at(60), 'Y');
    }
    // The member's alone, however it was made.
    EXPECT_EQ(QFile::permissions(env.context.settings.dataFile(QStringLiteral("\\login"))),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(env.components.transfer.requested.last(),
              Service + QLatin1String(service_paths::VisitLog) + QStringLiteral("?id=") + c.visitId);
    EXPECT_TRUE(forms.isLoaded(Form::frmMain1) && forms.frmMain1()->isVisible());
    EXPECT_FALSE(forms.isLoaded(Form::frmLogin));
}

INSTANTIATE_TEST_SUITE_P(
    Logins, SavedRecord,
    ::testing::Values(SavedRecordCase{"SuccessSavesTheRecordWithoutThePassword", QStringLiteral("demo"),
                                      QStringLiteral("secret"), QStringLiteral("\r\nok"), false, padded("demo"),
                                      QStringLiteral("demo") + QStringLiteral("%20").repeated(26)},
                      // A 31-character ID is stored cut to 30, and the visit log carries the cut field.
                      SavedRecordCase{"LongIdIsCutToThirty",
                                      QStringLiteral("abcdefghij").repeated(3) + QStringLiteral("Z"),
                                      QStringLiteral("pw"), QStringLiteral("--ok"), false,
                                      QByteArray("abcdefghij").repeated(3), QStringLiteral("abcdefghij").repeated(3)},
                      SavedRecordCase{"RememberBox", QStringLiteral("demo"), QStringLiteral("pw"),
                                      QStringLiteral("\r\nok"), true, padded("demo"),
                                      QStringLiteral("demo") + QStringLiteral("%20").repeated(26)}),
    [](const auto &info) { return std::string(info.param.name); });

// Ticking after a rejected attempt keeps no ID: the record names nobody,
// so the next start asks again, whatever the rejected ID was. Unticking
// clears nothing.
TEST_F(Login, RememberBoxKeepsNoRejectedId)
{
    for (const char *answer : {"\r\npa", "\r\nno", "\r\n??"}) {
        SCOPED_TRACE(answer);
        type(QStringLiteral("intruder"), QStringLiteral("guess"));
        reply(loginUrl(QStringLiteral("intruder"), QStringLiteral("guess")), QString::fromLatin1(answer));
        window->cmdOK_Click();
        if (!window->Check1->isChecked())
            tick();
        else
            window->Check1_Click();
        EXPECT_EQ(loginFile().left(60), QByteArray(60, ' '));
        EXPECT_EQ(loginFile().at(60), 'Y');
    }
    tick(); // unticked
    EXPECT_EQ(loginFile().at(60), 'Y');
}

// Catches a remember box that is saved for the mouse only: Space ticks it
// once and saves it as a click does; Space again unticks it and keeps the
// mark; the program setting the box saves nothing.
TEST_F(Login, RememberBoxTickedWithSpaceIsSaved)
{
    window->Check1->setChecked(true);
    window->Check1->setChecked(false);
    EXPECT_EQ(loginFile(), QByteArray("(none)"));
    window->Check1->setFocus();
    QTest::keyClick(window->Check1, Qt::Key_Space);
    EXPECT_TRUE(window->Check1->isChecked());
    ASSERT_EQ(loginFile().size(), 61);
    EXPECT_EQ(loginFile().at(60), 'Y');
    QTest::keyClick(window->Check1, Qt::Key_Space);
    EXPECT_FALSE(window->Check1->isChecked());
    EXPECT_EQ(loginFile().at(60), 'Y');
}

// Catches a saved login that fails to be written and passes unseen: with
// the diagnostics on, the file is named with the reason.
TEST_F(Login, ARecordNotWrittenIsToldWhenAskedFor)
{
    const QString path = env.context.settings.dataFile(QStringLiteral("\\login"));
    ASSERT_TRUE(QDir().mkpath(path));
    test::CapturedStandardError captured;
    diagnostics::setEnabled(true);
    tick();
    diagnostics::setEnabled(false);
    EXPECT_TRUE(captured.text().startsWith(QStringLiteral("mivona: file %1 not written: ").arg(path)))
        << captured.text().toStdString();
    EXPECT_EQ(captured.text().count(u'\n'), 1);
}

// Enter in the password box logs in; the quit button ends the program; the
// terms open in the desktop's browser.
TEST_F(Login, EnterQuitAndTerms)
{
    type(QStringLiteral("demo"), QStringLiteral("pw"));
    QTest::keyClick(window->txtPassword, Qt::Key_Return);
    EXPECT_EQ(env.components.transfer.requested, QStringList{loginUrl(QStringLiteral("demo"), QStringLiteral("pw"))});
    QTest::keyClick(window->txtUserName, Qt::Key_Return);
    EXPECT_EQ(env.components.transfer.requested.size(), 1);

    window->Command1_Click();
    ASSERT_FALSE(env.components.webBrowsers.isEmpty());
    EXPECT_EQ(env.components.webBrowsers.last()->calls,
              QStringList{QStringLiteral("Navigate ") + Service + QLatin1String(service_paths::TermsOfUse)
                          + QStringLiteral(" navOpenInNewWindow _BLANK")});
    EXPECT_TRUE(stillOpen());

    window->cmdCanCel_Click();
    EXPECT_FALSE(forms.isLoaded(Form::frmLogin));
    EXPECT_TRUE(forms.hasEnded());
}

class FetchWaitLogin : public FetchWait {
protected:
    FetchWaitLogin()
    {
        login = forms.frmLogin();
        login->show();
        login->txtUserName->setText(QStringLiteral("demo"));
        login->txtPassword->setText(QStringLiteral("pw"));
    }
    QString loginPath() const { return QLatin1String(service_paths::Login) + QStringLiteral("?id=demo&password=pw"); }
    frmLogin *login = nullptr;
};

// 로그인 pressed twice (or Enter) while the answer is awaited sends one
// request; the window takes keys meanwhile; 종료 ends the program at once
// and cancels the fetch.
TEST_F(FetchWaitLogin, PressedAgainOrQuitWhileAwaited)
{
    hold(loginPath());
    click(login->cmdOK);
    QTest::keyClick(login->txtPassword, Qt::Key_Return);
    click(login->cmdOK);
    EXPECT_EQ(requests(loginPath()), 1);
    EXPECT_EQ(login->cursor().shape(), Qt::WaitCursor);
    QTest::keyClicks(login->txtUserName, QStringLiteral("x"));
    EXPECT_EQ(login->txtUserName->text(), QStringLiteral("demox"));

    click(login->cmdCanCel);
    EXPECT_TRUE(forms.hasEnded());
    EXPECT_TRUE(cancelled(loginPath()));
    EXPECT_FALSE(forms.isLoaded(Form::frmMain1));
}

// The desktop's close of the login window (Alt + F4) ends the program as
// its quit button does, also while its login waits.
TEST_F(FetchWaitLogin, ClosedByTheDesktopItEndsTheProgram)
{
    hold(loginPath());
    click(login->cmdOK);
    login->close();
    EXPECT_TRUE(forms.hasEnded());
    EXPECT_TRUE(cancelled(loginPath()));
    EXPECT_FALSE(forms.isLoaded(Form::frmLogin));
}

// A message box is awaited: what follows it (the password emptied and
// focused) comes when the member closes it, over the login window; a window
// that goes while its box is up takes the box and the rest with it.
TEST_F(FetchWaitLogin, WhatFollowsAMessageBoxWaitsForIt)
{
    reply(loginPath(), QStringLiteral("..pa"));
    env.messageBox.holdOpen = true;
    click(login->cmdOK);
    ASSERT_EQ(env.messageBox.open(), 1);
    EXPECT_EQ(env.messageBox.parents.last(), login);
    EXPECT_EQ(login->txtPassword->text(), QStringLiteral("pw"));
    EXPECT_TRUE(env.messageBox.close());
    EXPECT_EQ(login->txtPassword->text(), QString());

    login->txtPassword->setText(QStringLiteral("pw"));
    click(login->cmdOK);
    ASSERT_EQ(env.messageBox.open(), 1);
    forms.unload(Form::frmLogin);
    EXPECT_EQ(env.messageBox.open(), 0);
    flushDeletes();
    EXPECT_FALSE(env.messageBox.close());
}

// An accepted login whose visit log is awaited: a second press sends
// nothing; once the log answers (or fails), the main window opens.
TEST_F(FetchWaitLogin, VisitLogAwaitedThenTheMainWindow)
{
    reply(loginPath(), QStringLiteral("..ok"));
    const QString visit = startup::visitLogUrl(QString(), startup::recordFor(QStringLiteral("demo"), ' ', "CP949").id);
    hold(visit);
    click(login->cmdOK);
    click(login->cmdOK);
    EXPECT_EQ(requests(loginPath()), 1);
    EXPECT_EQ(requests(visit), 1);
    EXPECT_FALSE(forms.isLoaded(Form::frmMain1));
    ASSERT_TRUE(release(visit));
    EXPECT_FALSE(forms.isLoaded(Form::frmLogin));
    EXPECT_TRUE(forms.isShown(Form::frmMain1));
}
