#pragma once

#include "LocalService.h"
#include "RealProgram.h"
#include "WindowManager.h"
#include "mainwindow/frmMain1.h"
#include "remote/frmRemocon.h"

#include <QTest>

namespace mivona::test {

// A suite with the local service and a window manager (openbox) shared by
// its tests; each test has the program's windows with the real components,
// the main window on the screen as the login leaves it.
class WindowsUnderWm : public WithLocalService {
protected:
    static void SetUpTestSuite()
    {
        WithLocalService::SetUpTestSuite();
        wm = new WindowManager;
    }
    static void TearDownTestSuite()
    {
        delete wm;
        wm = nullptr;
        WithLocalService::TearDownTestSuite();
    }

    WindowsUnderWm() : real(service->address(), service->hostPort()), forms(real.forms) {}

    void SetUp() override
    {
        ASSERT_TRUE(wm->isRunning()) << wm->problem().toStdString();
        main = forms->frmMain1();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    }

    // A click where a member clicks: the pointer onto the point first, so
    // that a lit face shows under it, then the button, `clicks` times.
    static bool clickAt(QPoint global, int clicks = 1)
    {
        if (!pointerTo(global + QPoint(1, 0)) || !pointerTo(global))
            return false;
        settle(150);
        return xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                        QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
    }
    // The middle of a rectangle of `w`'s skin given in twips, on the screen.
    static QPoint skinPoint(const QWidget *w, QRect twips)
    {
        return onTheScreen(w, QPoint(twips.center().x() / 15, twips.center().y() / 15));
    }

    static inline WindowManager *wm = nullptr;
    RealWindows real;
    std::unique_ptr<Forms> &forms;
    frmMain1 *main = nullptr;
};

// The same, with the remote panel on the screen too, settled.
class PanelUnderWm : public WindowsUnderWm {
protected:
    void SetUp() override
    {
        WindowsUnderWm::SetUp();
        if (HasFatalFailure())
            return;
        panel = forms->frmRemocon();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        settle(300);
    }

    frmRemocon *panel = nullptr;
};

} // namespace mivona::test
