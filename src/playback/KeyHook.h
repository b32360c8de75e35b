#pragma once

#include <QObject>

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // True when the notification is consumed; false hands it on.
    bool HookProc(QKeyEvent *event);

    Forms &m_forms;
    bool m_installed = false;
};

} // namespace mivona
