#include "startup/frmLogin.h"

#include "components/ComponentFactory.h"
#include "components/InternetTransfer.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/BusyPointer.h"
#include "mainwindow/Context.h"
#include "mainwindow/ImageControl.h"
#include "platform/Diagnostics.h"
#include "platform/PrivateFiles.h"
#include "protocol/ServicePaths.h"
#include "startup/LoginRequest.h"
#include "startup/ScreenCentre.h"
#include "text/CodePage.h"
#include "text/Str.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSaveFile>

namespace mivona {
namespace {

const char *const WrongPassword = "암호가 틀렸습니다. 다시 입력하여주십시요";
const char *const UnknownId = "ID가 맞지 않습니다. 새로 입력하시거나 회원 가입을 해주십시요";
const char *const ServiceUnreachable = "서비스에 연결할 수 없습니다. 잠시 후 다시 로그인해 주십시오.";

QLineEdit *makeTextBox(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setFrame(false);
    box->setStyleSheet(
        QStringLiteral("QLineEdit { background: #eef2ff; color: #101833; border: none; padding: 0 3px; font-size: 12px;"
                       " lineedit-password-character: 42; }"));
    return box;
}

} // namespace

frmLogin::frmLogin(Forms &forms)
    : SkinnedWindow(forms, Form::frmLogin, QStringLiteral(":/skins/frmLogin.svg"), DragRule{false, false}),
      m_inet(context().components->createInternetTransfer())
{
    setWindowTitle(QStringLiteral("Mivona"));
    Move(0, 0, 3810, 1860);
    imgMain()->Move(0, 0, 254, 124);

    txtUserName = makeTextBox(this, QStringLiteral("txtUserName"), QRect(64, 36, 112, 16));
    txtPassword = makeTextBox(this, QStringLiteral("txtPassword"), QRect(64, 62, 112, 16));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->installEventFilter(this);

    Check1 = new QCheckBox(QStringLiteral("자동 로그인"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(12, 91, 96, 18);
    Check1->setStyleSheet(QStringLiteral(
        "QCheckBox { color: #c8d3f5; background: transparent; font-size: 11px; spacing: 5px; }"
        "QCheckBox::indicator { width: 10px; height: 10px; border: 1px solid #8fa0e0; border-radius: 2px;"
        " background: #0b1024; }"
        "QCheckBox::indicator:checked { background: #39d0ff; border-color: #c8f2ff; }"));
    // The box is saved however the member changes it (the mouse, Space),
    // never when the program sets it.
    connect(Check1, &QCheckBox::clicked, this, &frmLogin::Check1_Click);
    Check1->installEventFilter(this);

    cmdOK = addHotArea(QStringLiteral("cmdOK"), QStringLiteral("로그인"));
    cmdOK->Move(186, 34, 56, 46);
    Command1 = addHotArea(QStringLiteral("Command1"), QStringLiteral("약관 보기"));
    Command1->Move(116, 90, 60, 20);
    cmdCanCel = addHotArea(QStringLiteral("cmdCanCel"), QStringLiteral("종료"));
    cmdCanCel->Move(184, 90, 58, 20);
    connect(cmdOK, &ImageControl::Click, this, &frmLogin::cmdOK_Click);
    connect(Command1, &ImageControl::Click, this, &frmLogin::Command1_Click);
    connect(cmdCanCel, &ImageControl::Click, this, &frmLogin::cmdCanCel_Click);

    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, Check1);
    centreOnScreen(this);
}

frmLogin::~frmLogin() = default;

void frmLogin::Form_Load()
{
    forms().unload(Form::frmLoding);
    SetRoundRegion(1, 2, 17, 17);
    txtUserName->setFocus();
}

QString frmLogin::loginFile() const { return context().settings.dataFile(QStringLiteral("\\login")); }

void frmLogin::saveRecord()
{
    // Record 1 is replaced whole; anything after it in the file stays.
    QFile current(loginFile());
    const QByteArray before = current.open(QIODevice::ReadOnly) ? current.readAll() : QByteArray();
    current.close();
    QSaveFile file(loginFile());
    if (file.open(QIODevice::WriteOnly) && file.setPermissions(platform::PrivateFile)) {
        file.write(startup::writeRecord(before, record));
        if (file.commit()) // false also when a write failed
            return;
    }
    qCInfo(diagnostics::lc).noquote() << "file" << loginFile() << "not written:" << file.errorString();
}

void frmLogin::cmdOK_Click()
{
    // Pressed again while the service's answer is awaited: that attempt
    // goes on, and no second one starts.
    if (tasks().isBusy())
        return;
    tasks().start(logIn());
}

Task<> frmLogin::logIn()
{
    Context &ctx = context();
    lastId = txtUserName->text();
    lastPassword = txtPassword->text();
    lastAccepted = false;

    FetchResult reply;
    {
        const BusyPointer busy(this);
        reply = co_await m_inet->OpenURL(
            startup::loginUrl(ctx.settings.service, lastId, lastPassword, ctx.settings.codePage));
    }
    if (!reply.ok) {
        // The window stays as it is; the member may try again.
        co_await ctx.platform.messageBox->show(this, QString::fromUtf8(ServiceUnreachable));
        co_return;
    }
    lastReply = reply.text;

    switch (startup::answerOf(lastReply)) {
    case startup::LoginAnswer::Accepted: {
        lastAccepted = true;
        QFile file(loginFile());
        if (!file.exists() && file.open(QIODevice::WriteOnly)) {
            file.setPermissions(platform::PrivateFile);
            file.close(); // created empty, as a new record file is
        }
        if (file.open(QIODevice::ReadOnly)) {
            record = startup::readRecord(file.read(startup::RecordBytes), record);
            file.close();
        }
        const QString storedId = text::decode(record.id, ctx.settings.codePage);
        if (lastId != storedId) {
            record = startup::recordFor(lastId, record.flag, ctx.settings.codePage);
            saveRecord();
        }
        {
            const BusyPointer busy(this);
            co_await m_inet->OpenURL(startup::visitLogUrl(ctx.settings.service, record.id));
        }
        // From here on only the registry: this window goes now.
        Forms &registry = forms();
        registry.unload(Form::frmLogin);
        registry.window(Form::frmMain1)->show();
        co_return;
    }
    case startup::LoginAnswer::WrongPassword:
        co_await ctx.platform.messageBox->show(this, QString::fromUtf8(WrongPassword));
        txtPassword->clear();
        txtPassword->setFocus();
        co_return;
    case startup::LoginAnswer::UnknownId:
        co_await ctx.platform.messageBox->show(this, QString::fromUtf8(UnknownId));
        txtUserName->setFocus();
        co_return;
    case startup::LoginAnswer::Other:
        qCInfo(diagnostics::lc).noquote()
            << "login reply carried no known answer code:"
            << QStringLiteral("\"%1\" in %2 characters").arg(text::Mid(lastReply, 3, 2)).arg(lastReply.size());
        co_return;
    }
}

void frmLogin::Check1_Click()
{
    if (!Check1->isChecked())
        return; // unticking leaves the saved flag as it is
    // An ID that the service has not accepted is never kept for the
    // automatic login: the record then names nobody (which never logs in by
    // itself) until an accepted login fills it in.
    record = startup::recordFor(lastAccepted ? lastId : QString(), 'Y', context().settings.codePage);
    saveRecord();
}

void frmLogin::Command1_Click()
{
    WebBrowser1()->Navigate(context().settings.service + QLatin1String(service_paths::TermsOfUse),
                            QStringLiteral("navOpenInNewWindow"), QStringLiteral("_BLANK"));
}

void frmLogin::cmdCanCel_Click()
{
    Forms &registry = forms();
    registry.unload(Form::frmLogin);
    registry.End();
}

void frmLogin::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (forms().ifLoaded(Form::frmLogin) == this)
        cmdCanCel_Click();
}

WebBrowserControl *frmLogin::WebBrowser1()
{
    if (!m_webBrowser1) {
        m_webBrowser1 = context().components->createWebBrowser(this);
        m_webBrowser1->setVisible(false);
    }
    return m_webBrowser1;
}

bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    // Space ticks the box as it goes down: its release belongs to the
    // program's window moves (Space held + a key), which take it before any
    // window sees it, and a box that waited for it would never change.
    if (watched == Check1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            if (!key->isAutoRepeat())
                Check1->click();
            return true;
        }
    }
    if (watched == txtPassword && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            cmdOK_Click();
            return true;
        }
    }
    return SkinnedWindow::eventFilter(watched, event);
}

} // namespace mivona
