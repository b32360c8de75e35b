// The member's pointer and keyboard on the program's windows, through the X
// server under a real window manager: picture buttons and double-clicks,
// the login window's remember box from the keyboard, and the tooltips of
// windows that do not have the keyboard.
#include "Printers.h"
#include "Wait.h"
#include "WindowManager.h"
#include "WindowsUnderWm.h"
#include "browse/CategoryPages.h"
#include "browse/TreeView.h"
#include "browse/frmDown.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "remote/frmRemocon.h"
#include "startup/frmLogin.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QStyleHints>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QToolTip>

#include <initializer_list>

using namespace mivona;
using mivona::test::activeWindow;
using mivona::test::pointerTo;
using mivona::test::settle;
using mivona::test::waitFor;
using mivona::test::xdotool;
using mivona::test::xid;

namespace {

class MemberInput : public test::PanelUnderWm {
protected:
    // The middle of a control on the screen.
    static QPoint middleOf(const QWidget *w) { return test::onTheScreen(w, w->rect().center()); }

    int requestsFor(const QString &path) const
    {
        int n = 0;
        for (const QString &line : service->requestLog())
            n += line.contains(path) ? 1 : 0;
        return n;
    }
};

QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *s : list)
        out.append(QString::fromUtf8(s));
    return out;
}

// What a picture button raises, in order.
struct EventLog {
    QStringList events;
    void watch(ImageControl *c)
    {
        const QString name = c->objectName();
        QObject::connect(c, &ImageControl::MouseDown, c,
                         [this, name] { events.append(name + QStringLiteral(" down")); });
        QObject::connect(c, &ImageControl::MouseUp, c, [this, name] { events.append(name + QStringLiteral(" up")); });
        QObject::connect(c, &ImageControl::Click, c, [this, name] { events.append(name + QStringLiteral(" click")); });
        QObject::connect(c, &ImageControl::DblClick, c, [this, name] { events.append(name + QStringLiteral(" dbl")); });
    }
};

} // namespace

// Catches a double-click that acts twice: one Click, then the DblClick,
// and the second release is a release only; five quick clicks are three
// clicks and two double-clicks. Two quick clicks on two buttons are a click
// on each.
TEST_F(MemberInput, ADoubleClickOnAPictureButtonIsOneClickThenTheDoubleClick)
{
    QWidget window;
    window.setWindowRole(QStringLiteral("buttons"));
    window.setGeometry(200, 200, 200, 100);
    auto *first = new ImageControl(&window, QStringLiteral("first"));
    first->Move(10, 10, 60, 40);
    auto *second = new ImageControl(&window, QStringLiteral("second"));
    second->Move(100, 10, 60, 40);
    EventLog log;
    log.watch(first);
    log.watch(second);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle(300);

    struct Case {
        int clicks;
        QStringList events;
    } cases[] = {
        {1, texts({"first down", "first up", "first click"})},
        {2, texts({"first down", "first up", "first click", "first down", "first dbl", "first up"})},
        {5,
         texts({"first down", "first up", "first click", "first down", "first dbl", "first up", "first down",
                "first up", "first click", "first down", "first dbl", "first up", "first down", "first up",
                "first click"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clicks);
        log.events.clear();
        ASSERT_TRUE(clickAt(middleOf(first), c.clicks));
        EXPECT_TRUE(waitFor([&] { return log.events.size() >= c.events.size(); }, 3000));
        settle(200);
        EXPECT_EQ(log.events, c.events);
        settle(600); // longer than a double-click's time: the next case starts anew
    }

    log.events.clear();
    const QPoint a = middleOf(first);
    const QPoint b = middleOf(second);
    ASSERT_TRUE(pointerTo(a));
    settle(100);
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("mousemove"),
                         QString::number(b.x()), QString::number(b.y()), QStringLiteral("click"), QStringLiteral("1"),
                         QStringLiteral("getmouselocation")}));
    EXPECT_TRUE(waitFor([&] { return log.events.size() >= 6; }, 3000));
    settle(200);
    EXPECT_EQ(log.events, texts({"first down", "first up", "first click", "second down", "second up", "second click"}));
}

// Catches a category button that fetches its pages twice for a
// double-click: 영화 asks for its menu once, also when the first click's
// pages are all there before the second click comes (a member's slow
// double-click).
TEST_F(MemberInput, ADoubleClickedCategoryFetchesItsPagesOnce)
{
    QStyleHints *hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(5000);
    const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
    const QString menu = categories::menuPath(2);
    const int before = requestsFor(menu);
    // The 영화 face of the panel's skin.
    const QPoint films = skinPoint(panel, QRect(1545, 900, 600, 255));
    ASSERT_TRUE(clickAt(films));
    ASSERT_TRUE(waitFor(
        [&] {
            return forms->isShown(Form::frmDown) && forms->frmDown()->TreeView1->isVisible()
                && forms->frmDown()->TreeView1->count() > 1;
        },
        4000));
    settle(200);
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("getmouselocation")}));
    settle(1500);
    EXPECT_EQ(panel->Ch_Num, 2);
    EXPECT_TRUE(forms->frmDown()->TreeView1->count() > 1);
    EXPECT_EQ(requestsFor(menu) - before, 1) << service->requestLog().join(u'\n').toStdString();
}

// Catches a remember box that is saved for the mouse only: ticked with
// Space it marks the saved login just as a click does, and unticked with
// Space it leaves the mark.
TEST_F(MemberInput, RememberBoxTickedWithSpaceIsSaved)
{
    frmLogin *login = forms->frmLogin();
    login->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(login));
    settle(300);
    const QString file = real.context.settings.dataFile(QStringLiteral("\\login"));
    const auto flag = [&]() -> char {
        QFile f(file);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return bytes.size() > 60 ? bytes.at(60) : '-';
    };
    ASSERT_EQ(flag(), '-');

    // Into the password box with the pointer, on to the box with Tab, and
    // Space, as the member does.
    ASSERT_TRUE(clickAt(middleOf(login->txtPassword)));
    ASSERT_TRUE(waitFor([&] { return login->txtPassword->hasFocus(); }, 3000)) << "the login window has no focus";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("getmouselocation")}));
    ASSERT_TRUE(waitFor([&] { return login->Check1->hasFocus(); }, 3000));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("space"), QStringLiteral("getmouselocation")}));
    ASSERT_TRUE(waitFor([&] { return login->Check1->isChecked(); }, 3000));
    EXPECT_TRUE(waitFor([&] { return flag() == 'Y'; }, 3000)) << flag();

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("space"), QStringLiteral("getmouselocation")}));
    ASSERT_TRUE(waitFor([&] { return !login->Check1->isChecked(); }, 3000));
    settle(300);
    EXPECT_EQ(flag(), 'Y');

    // The mouse as before: the file is written again.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(clickAt(middleOf(login->Check1)));
    ASSERT_TRUE(waitFor([&] { return login->Check1->isChecked(); }, 3000));
    EXPECT_TRUE(waitFor([&] { return flag() == 'Y'; }, 3000)) << flag();
}

// Catches tooltips that show only in the window that has the keyboard: a
// button of the remote panel shows its tooltip while the main window is
// active, and one of the main window while the panel is.
TEST_F(MemberInput, TooltipsShowInWindowsThatAreNotActive)
{
    struct Case {
        FormWindow *active;
        ImageControl *button;
        QString tip;
    } cases[] = {
        {main, panel->imgMini, QStringLiteral("최소화")},
        {panel, main->imgTop, QStringLiteral("간략화")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tip.toStdString());
        QToolTip::hideText();
        ASSERT_TRUE(
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(xid(c.active))}));
        ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(c.active) && c.active->isActiveWindow(); }, 3000));
        ASSERT_FALSE(c.button->window()->isActiveWindow());
        const QPoint p = middleOf(c.button);
        ASSERT_TRUE(pointerTo(p + QPoint(2, 0)));
        ASSERT_TRUE(pointerTo(p));
        EXPECT_TRUE(waitFor([&] { return QToolTip::isVisible() && QToolTip::text() == c.tip; }, 4000))
            << QToolTip::text().toStdString();
        ASSERT_TRUE(pointerTo(QPoint(5, 1000)));
        settle(300);
    }
}
