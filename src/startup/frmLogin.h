#pragma once

#include "mainwindow/SkinnedWindow.h"
#include "startup/SavedLogin.h"

#include <QCheckBox>

#include <memory>

class QLineEdit;

namespace mivona {

class ImageControl;
class InternetTransfer;
class WebBrowserControl;

// The login window: ID and password checked with the service; a successful
// login is saved in "\login", and the remember box marks it for the
// automatic login at the next start.
class frmLogin final : public SkinnedWindow {
    Q_OBJECT
public:
    explicit frmLogin(Forms &forms);
    ~frmLogin() override;
    void Form_Load() override;

    QLineEdit *txtUserName;
    QLineEdit *txtPassword;
    QCheckBox *Check1;
    ImageControl *cmdOK;
    ImageControl *cmdCanCel;
    ImageControl *Command1;

    void cmdOK_Click();
    void cmdCanCel_Click();
    void Command1_Click();
    // Each change of the remember box the member makes: a click, Space.
    void Check1_Click();

    // The saved-login record as this window holds it.
    startup::LoginRecord record;
    QString lastId;
    QString lastPassword;
    QString lastReply;
    // The last attempt was accepted by the service: only then may the
    // remember box keep its ID.
    bool lastAccepted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closed by the desktop (Alt + F4, the task bar): as the quit button,
    // else the program would run on with no window at all.
    void closeEvent(QCloseEvent *event) override;

private:
    // The steps of a press of cmdOK, which wait for the service's replies.
    Task<> logIn();
    QString loginFile() const;
    void saveRecord();
    WebBrowserControl *WebBrowser1();

    std::unique_ptr<InternetTransfer> m_inet;
    WebBrowserControl *m_webBrowser1 = nullptr;
};

} // namespace mivona
