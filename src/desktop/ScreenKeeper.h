#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace mivona {

class Forms;
class MediaSession;

// Keeps the screen on while a picture plays in sight: the desktop is asked
// not to blank or lock it (org.freedesktop.ScreenSaver, which KDE, Xfce,
// LXQt, MATE and others answer; org.gnome.SessionManager's idle inhibition
// for GNOME) and the X server's own screen saver is suspended. Let go when
// the picture stops or goes out of sight (a minimised main window, the
// compact view, a hidden player window) and when the program ends. Sound
// alone (radio, music without a picture) keeps nothing on.
class ScreenKeeper final : public QObject {
    Q_OBJECT
public:
    ScreenKeeper(Forms &forms, MediaSession &session, QDBusConnection bus);
    ~ScreenKeeper() override;

    bool holding() const { return m_holding; }
    // Whether a picture plays where the member can see it.
    bool pictureInSight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(int form);
    void reviewSoon();
    void review();
    void hold();
    void letGo(bool waitForAnswers);
    void suspendXScreenSaver(bool on);

    Forms &m_forms;
    QDBusConnection m_bus;
    bool m_holding = false;
    bool m_reviewPending = false;
    // Each hold has a number, so that a cookie that comes after its hold
    // was let go is handed back at once.
    int m_hold = 0;
    std::optional<uint> m_freedesktopCookie;
    std::optional<uint> m_gnomeCookie;
};

} // namespace mivona
