// The login window's terms button pressed with the member's pointer
// through the X server, under a real window manager.
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "startup/frmLogin.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace mivona;
using mivona::test::settle;
using mivona::test::waitFor;

namespace {

using LoginButtons = test::WindowsUnderWm;

} // namespace

// The terms open in the desktop's browser, and the login window stays for
// the login.
TEST_F(LoginButtons, TermsButtonOpensTheTermsInTheDesktopsBrowser)
{
    frmLogin *login = forms->frmLogin();
    login->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(login));
    settle(300);
    ASSERT_TRUE(clickAt(test::onTheScreen(login, login->Command1->geometry().center())));
    EXPECT_TRUE(waitFor([&] { return !real.shell.opened.isEmpty(); }, 5000)) << "nothing was opened";
    EXPECT_EQ(real.shell.opened, QStringList{service->address() + QStringLiteral("/mivona/whoiwon/yak.htm")});
    EXPECT_TRUE(forms->isShown(Form::frmLogin));
}
