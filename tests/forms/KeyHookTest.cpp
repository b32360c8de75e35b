#include "Fakes.h"
#include "FormHelpers.h"
#include "Printers.h"
#include "browse/frmDown2.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"
#include "playback/KeyHook.h"
#include "playback/frmWM.h"
#include "playback/frmWeb.h"
#include "remote/frmRemocon.h"
#include "startup/frmLogin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>

using namespace mivona;
using mivona::test::wmPlayer;

namespace {

class Hotkeys : public ::testing::Test {
protected:
    Hotkeys()
    {
        main = forms.frmMain1();
        main->show();
    }

    // A key notification as the platform delivers it: to the window first.
    static void key(QWidget *w, QEvent::Type type, int k, Qt::KeyboardModifiers mods = {}, bool autoRepeat = false,
                    const QString &text = {})
    {
        ASSERT_NE(w->windowHandle(), nullptr);
        QKeyEvent event(type, k, mods, text, autoRepeat);
        QCoreApplication::sendEvent(w->windowHandle(), &event);
    }
    static void press(QWidget *w, int k, Qt::KeyboardModifiers mods = {}, bool autoRepeat = false,
                      const QString &text = {})
    {
        key(w, QEvent::KeyPress, k, mods, autoRepeat, text);
    }
    static void release(QWidget *w, int k, Qt::KeyboardModifiers mods = {}, bool autoRepeat = false)
    {
        key(w, QEvent::KeyRelease, k, mods, autoRepeat);
    }
    int opens()
    {
        return forms.isLoaded(Form::frmWM)
            ? static_cast<int>(wmPlayer(forms)->calls.filter(QStringLiteral("Open ")).size())
            : 0;
    }

    test::FakeEnvironment env;
    Forms forms{env.context};
    frmMain1 *main = nullptr;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
};

} // namespace

// Ctrl + Alt + M plays the first channel once; holding it does not restart
// the stream; Ctrl + Alt + 2 tunes the fifth row; the key reaches no window.
TEST_F(Hotkeys, ChannelKeysInEveryWindow)
{
    QWidget *windows[] = {main, forms.frmRemocon(), forms.frmDown2()};
    for (QWidget *w : windows) {
        w->show();
        const int before = opens();
        press(w, Qt::Key_M, ctrlAlt);
        press(w, Qt::Key_M, ctrlAlt, true);
        press(w, Qt::Key_M, ctrlAlt, true);
        release(w, Qt::Key_M, ctrlAlt);
        EXPECT_EQ(opens(), before + 1) << w->objectName().toStdString();
        EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("mms://127.0.0.1:8417/imbclivetv"));
    }
    // Held while another window takes the focus: the press arriving there
    // unflagged is still a repeat of the key that is down.
    press(main, Qt::Key_M, ctrlAlt);
    const int held = opens();
    press(forms.frmDown2(), Qt::Key_M, ctrlAlt);
    EXPECT_EQ(opens(), held);
    release(forms.frmDown2(), Qt::Key_M, ctrlAlt);

    // A repeat whose release came unpaired: the press with the release's
    // timestamp is still a repeat.
    press(main, Qt::Key_M, ctrlAlt);
    const int paired = opens();
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_M, ctrlAlt);
    up.setTimestamp(777);
    QCoreApplication::sendEvent(main->windowHandle(), &up);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_M, ctrlAlt);
    down.setTimestamp(777);
    QCoreApplication::sendEvent(main->windowHandle(), &down);
    EXPECT_EQ(opens(), paired);
    release(main, Qt::Key_M, ctrlAlt);

    press(main, Qt::Key_2, ctrlAlt);
    EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("http://127.0.0.1:8417/onair/H_2TV.asx"));
    EXPECT_EQ(main->str라티, ContentMark::Tv);
    EXPECT_TRUE(forms.frmWM()->isVisible());

    // The keypad's digits select nothing.
    const QString last = wmPlayer(forms)->source;
    press(main, Qt::Key_1, ctrlAlt | Qt::KeypadModifier);
    EXPECT_EQ(wmPlayer(forms)->source, last);
}

// Space + arrows move the main window and what stands with it by 100 twips,
// on press, repeat and release; the panel stays; H and R hide and show it.
TEST_F(Hotkeys, SpaceMovesAndPanel)
{
    main->PlayCH({QStringLiteral("a"), PlayerKind::Media, ContentMark::Tv});
    const double mainLeft = main->Left(), wmLeft = forms.frmWM()->Left(), barLeft = forms.frmDown2()->Left();
    const double panelLeft = forms.frmRemocon()->Left();
    press(main, Qt::Key_Space, {}, false, QStringLiteral(" "));
    press(main, Qt::Key_Right);
    // A repeat, as X11 reports it: a release and a press, both repeats.
    release(main, Qt::Key_Right, {}, true);
    press(main, Qt::Key_Right, {}, true);
    release(main, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(main->Left(), mainLeft + 300);
    EXPECT_DOUBLE_EQ(forms.frmWM()->Left(), wmLeft + 300);
    EXPECT_DOUBLE_EQ(forms.frmDown2()->Left(), barLeft + 300);
    EXPECT_DOUBLE_EQ(forms.frmRemocon()->Left(), panelLeft);
    // The web overlay is placed whenever it shows: none is made to be moved.
    EXPECT_FALSE(forms.isLoaded(Form::frmWeb));

    const double top = main->Top();
    press(main, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(main->Top(), top - 100);

    press(main, Qt::Key_H);
    EXPECT_FALSE(forms.isLoaded(Form::frmRemocon));
    press(main, Qt::Key_R);
    EXPECT_TRUE(forms.frmRemocon()->isVisible());

    press(main, Qt::Key_M);
    EXPECT_TRUE(wmPlayer(forms)->mute);
    EXPECT_TRUE(forms.frmRemocon()->imgVolOff->isVisible());
    press(main, Qt::Key_S);
    EXPECT_FALSE(wmPlayer(forms)->mute);
    release(main, Qt::Key_Space);
    // Space no longer held: arrows go to the windows again.
    press(main, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(main->Left(), mainLeft + 300);
}

// The first Space reaches the focused box; its repeats while held do not.
// Plain typing is handed on; Ctrl shortcuts without Alt are swallowed.
TEST_F(Hotkeys, TypingIsHandedOnAndCtrlIsSwallowed)
{
    frmLogin *login = forms.frmLogin();
    login->show();
    login->activateWindow();
    login->txtUserName->setFocus();
    QApplication::setActiveWindow(login);
    press(login, Qt::Key_A, {}, false, QStringLiteral("a"));
    release(login, Qt::Key_A);
    press(login, Qt::Key_Space, {}, false, QStringLiteral(" "));
    press(login, Qt::Key_Space, {}, true, QStringLiteral(" "));
    press(login, Qt::Key_Space, {}, true, QStringLiteral(" "));
    release(login, Qt::Key_Space);
    press(login, Qt::Key_B, {}, false, QStringLiteral("b"));
    EXPECT_EQ(login->txtUserName->text(), QStringLiteral("a b"));

    press(login, Qt::Key_A, Qt::ControlModifier); // select all: swallowed
    EXPECT_TRUE(login->txtUserName->selectedText().isEmpty());

    // Ctrl + 2 lays the main window out at 1.3; Ctrl + 1 twice gives 1.0.
    press(login, Qt::Key_2, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(main->Scale_pre, 1.3f);
    press(main, Qt::Key_1, Qt::ControlModifier);
    release(main, Qt::Key_1, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(main->Scale_pre, 1.0f);
    EXPECT_DOUBLE_EQ(main->Width(), 4815);
}

// Shift changes nothing with a digit, as X delivers it (Shift + 1 is "!"
// with the key code of 1); the keypad's digits still select nothing.
TEST_F(Hotkeys, ShiftedDigitsAsXDeliversThem)
{
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    auto send = [&](QEvent::Type type, int k, Qt::KeyboardModifiers mods, quint32 keycode, quint32 keysym,
                    const char *text) {
        QKeyEvent event(type, k, mods, keycode, keysym, 0, QString::fromLatin1(text));
        QCoreApplication::sendEvent(main->windowHandle(), &event);
        return event.isAccepted();
    };
    send(QEvent::KeyPress, Qt::Key_Exclam, ctrlAlt | shift, 10, 0x21, "!");
    send(QEvent::KeyRelease, Qt::Key_Exclam, ctrlAlt | shift, 10, 0x21, "!");
    ASSERT_TRUE(forms.isLoaded(Form::frmWM));
    EXPECT_EQ(wmPlayer(forms)->source, QStringLiteral("http://127.0.0.1:8417/onair/H_1TV.asx"));

    send(QEvent::KeyPress, Qt::Key_Dollar, Qt::ControlModifier | shift, 13, 0x24, "$");
    send(QEvent::KeyRelease, Qt::Key_Dollar, Qt::ControlModifier | shift, 13, 0x24, "$");
    EXPECT_EQ(main->Scale_pre, 1.9f);

    // Keypad 3 (Num Lock on) and keypad 2 (off): consumed, nothing chosen.
    const QString last = wmPlayer(forms)->source;
    send(QEvent::KeyPress, Qt::Key_3, ctrlAlt | Qt::KeypadModifier, 89, 0xffb3, "3");
    send(QEvent::KeyPress, Qt::Key_Down, ctrlAlt | Qt::KeypadModifier, 88, 0xff99, "");
    EXPECT_EQ(wmPlayer(forms)->source, last);
    send(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, 87, 0xffb1, "1");
    EXPECT_EQ(main->Scale_pre, 1.9f);
}

// Without the hook (after the exit path removed it) nothing is intercepted.
TEST_F(Hotkeys, RemovedHookInterceptsNothing)
{
    forms.keyHook().remove();
    press(main, Qt::Key_M, ctrlAlt);
    EXPECT_FALSE(forms.isLoaded(Form::frmWM));
}
