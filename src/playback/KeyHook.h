#pragma once

#include "playback/Hotkeys.h"

#include <QObject>
#include <QHash>
#include <QSet>

class QKeyEvent;

namespace mivona {

class Forms;

// The program's keyboard hook: an application-wide key filter that sees
// every key notification of the program's windows once, before the window
// that has the focus, web views included. Installed by the main window's
// load step and removed when the program ends.
class KeyHook final : public QObject {
    Q_OBJECT
public:
    explicit KeyHook(Forms &forms);
    ~KeyHook() override;

    void install();
    void remove();
    bool isInstalled() const { return m_installed; }

    // Carries out one decision (also used by tests to drive the actions).
    void perform(const hotkeys::Action &action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True when the notification is consumed; false hands it on.
    bool HookProc(QKeyEvent *event);
    void moveWindows(int dx, int dy);

    Forms &m_forms;
    bool m_installed = false;
    QSet<int> m_held;                  // virtual keys that are down
    QHash<int, quint64> m_lastRelease; // virtual key → time of its last release
};

} // namespace mivona
