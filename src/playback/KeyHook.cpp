#include "playback/KeyHook.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace mivona {

KeyHook::KeyHook(Forms &forms) : m_forms(forms) {}

KeyHook::~KeyHook()
{
    remove();
}

void KeyHook::install()
{
    if (m_installed || !QCoreApplication::instance())
        return;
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
    return false;
}

bool KeyHook::HookProc(QKeyEvent *)
{
    // The shortcuts are decided here; until then every notification is
    // handed on.
    (void)m_forms;
    return false;
}

} // namespace mivona
