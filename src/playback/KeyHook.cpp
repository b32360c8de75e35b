#include "playback/KeyHook.h"

#include "mainwindow/Context.h"
#include "mainwindow/FormWindow.h"
#include "mainwindow/MainWindowHost.h"
#include "playback/PlayerWindow.h"
#include "remote/RemotePanel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QKeyEvent>

namespace mivona {

using namespace hotkeys;

KeyHook::KeyHook(Forms &forms) : m_forms(forms) {}

KeyHook::~KeyHook() { remove(); }

void KeyHook::install()
{
    if (m_installed || !QCoreApplication::instance())
        return;
    m_held.clear();
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void KeyHook::remove()
{
    if (!m_installed)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
}

bool KeyHook::eventFilter(QObject *watched, QEvent *event)
{
    // Key events reach the window first and are then passed to the widget
    // with the focus; looking only at the window sees each one once.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWindowType())
        return HookProc(static_cast<QKeyEvent *>(event));
    // A key let go while another program had the keyboard never reaches us;
    // the focus passing between our own windows only looks like that for a
    // moment, and must not forget the keys that are down.
    if (event->type() == QEvent::ApplicationStateChange && QCoreApplication::instance() == watched
        && QGuiApplication::applicationState() != Qt::ApplicationActive) {
        QTimer::singleShot(300, this, [this] {
            if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                m_held.clear();
        });
    }
    return false;
}

bool KeyHook::HookProc(QKeyEvent *event)
{
    KeyNotification n{event->key(),
                      event->modifiers().testFlag(Qt::KeypadModifier),
                      event->modifiers().testFlag(Qt::AltModifier),
                      event->isAutoRepeat(),
                      event->type() == QEvent::KeyRelease,
                      event->nativeVirtualKey(),
                      event->nativeScanCode()};
    const int vk = virtualKey(n);
    // "Already down" is the keyboard's state, not the window's: a key held
    // while another of the program's windows takes the focus arrives there
    // as a fresh press, and must still count as a repeat.
    if (!n.release && m_held.contains(vk))
        n.autoRepeat = true;
    // X sends a repeat as a release and a press with one timestamp; when the
    // press has not arrived yet the pair is reported as a real release and a
    // fresh press. The shared timestamp tells them apart.
    if (!n.release && m_lastRelease.value(vk, 0) == event->timestamp() && event->timestamp() != 0)
        n.autoRepeat = true;
    if (n.release && !n.autoRepeat)
        m_lastRelease.insert(vk, event->timestamp());
    // Ctrl is a modifier the platform reports with every key; Space is not,
    // so it is followed here, as it was before this notification.
    const bool ctrlHeld = event->modifiers().testFlag(Qt::ControlModifier);
    const bool spaceHeld = m_held.contains(VK_SPACE);
    if (n.release && !n.autoRepeat)
        m_held.remove(vk);
    else if (!n.release)
        m_held.insert(vk);

    const Action action = decide(n, ctrlHeld, spaceHeld);
    if (action.kind == Action::HandOn)
        return false;
    perform(action);
    return true;
}

void KeyHook::perform(const Action &action)
{
    switch (action.kind) {
    case Action::HandOn:
    case Action::Consume:
        return;
    case Action::PlayChannel:
        players::playChannel(m_forms, action.channel);
        return;
    case Action::WindowBlock:
        switch (action.command) {
        case Action::HidePanel:
            m_forms.unload(Form::frmRemocon);
            break;
        case Action::ShowPanel:
            m_forms.window(Form::frmRemocon)->show();
            break;
        case Action::Mute:
            m_forms.remotePanel()->imgVolOn_Click();
            break;
        case Action::Unmute:
            m_forms.remotePanel()->imgVolOff_Click();
            break;
        case Action::None:
            break;
        }
        moveWindows(action.dx, action.dy);
        return;
    case Action::Resize:
        m_forms.mainWindow()->FormReSize(action.scale);
        return;
    case Action::FullScreen:
        m_forms.mainWindow()->imgFull_Click();
        return;
    }
}

void KeyHook::moveWindows(int dx, int dy)
{
    // The main window and what stands with it; windows not there yet are
    // made hidden, but for the web overlay, which is placed whenever it
    // shows. The panel and the jukebox stay where they are.
    FormWindow *windows[] = {m_forms.window(Form::frmMain1), m_forms.window(Form::frmDown),
                             m_forms.window(Form::frmDown2), m_forms.window(Form::frmRP),
                             m_forms.window(Form::frmWM),    m_forms.ifLoaded(Form::frmWeb)};
    for (FormWindow *w : windows) {
        if (w)
            w->Move(w->Left() + dx, w->Top() + dy);
    }
}

} // namespace mivona
