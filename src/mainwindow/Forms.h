#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace mivona {

struct Context;
class BrowserHost;
class FormWindow;
class KeyHook;
class JukeboxHost;
class MainWindowHost;
class RemotePanel;

// Every window of the program, by name.
enum class Form {
    frmspl,
    frmLoding,
    frmLogin,
    frmMain1,
    frmWM,
    frmRP,
    frmWeb,
    frmRemocon,
    frmDown,
    frmDown2,
    frmJuke,
    frmList,
};
inline constexpr int FormCount = static_cast<int>(Form::frmList) + 1;

QString formName(Form form);

// The window registry. Every window exists at most once; touching one that
// does not exist creates it hidden and runs its load step first; a closed
// window is created anew on the next touch. Windows reach each other only
// through here.
//
// A window's file names only what it uses of the others: the main window
// through MainWindowHost (mainWindow()), the panel through RemotePanel
// (remotePanel()), the jukebox through JukeboxHost (jukebox()), the
// programme browser through BrowserHost (browser()), the players
// through playback/PlayerWindow.h, the browser titles through
// browse/BrowserWindow.h, and any window's place, visibility and stacking
// as a FormWindow by name (FormWindow::reach, window(), ifLoaded()). A new
// window derives from FormWindow or SkinnedWindow, takes its name in Form
// and is registered with one factory line in Forms' constructor.
class Forms final : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<FormWindow *(Forms &)>;

    explicit Forms(Context &context);
    ~Forms() override;

    Context &context() const { return m_context; }

    // How a window is made. Windows of the program register themselves in
    // the constructor; tests may put their own in place.
    void setFactory(Form form, Factory factory);

    // The window, created (hidden, Form_Load run) if it is not loaded.
    // nullptr only when no factory is known for it.
    FormWindow *window(Form form);
    template <typename T>
    T *get(Form form)
    {
        return qobject_cast<T *>(window(form));
    }

    bool isLoaded(Form form) const;
    // The window if it is loaded, else nullptr: asks, never creates. For a
    // question about a window that needs no answer from a closed one.
    FormWindow *ifLoaded(Form form) const;
    template <typename T>
    T *ifLoaded(Form form) const
    {
        return qobject_cast<T *>(ifLoaded(form));
    }
    // Loaded and on the screen (a closed window is not made to answer).
    bool isShown(Form form) const;
    // Runs Form_Unload and destroys the window; nothing when not loaded.
    void unload(Form form);
    // Destroys every window without their unload handling (their tasks
    // ended first).
    void destroyAll();
    // Ends the tasks of every window for good (the program is ending).
    void cancelAllTasks();

    // The windows by name (each created on first touch).
    class frmspl *frmspl();
    class frmLoding *frmLoding();
    class frmLogin *frmLogin();
    class frmMain1 *frmMain1();
    class frmWM *frmWM();
    class frmRP *frmRP();
    class frmWeb *frmWeb();
    class frmRemocon *frmRemocon();
    class frmDown *frmDown();
    class frmDown2 *frmDown2();
    class frmJuke *frmJuke();

    // The main window as the other windows use it (created on first touch,
    // as any window); nullptr when the main window is not the program's.
    MainWindowHost *mainWindow();
    // The remote-control panel as the other windows use it (created on
    // first touch, as any window).
    RemotePanel *remotePanel();
    // The jukebox as the other windows use it (created on first touch).
    JukeboxHost *jukebox();
    // The programme browser as the other windows use it (created on first touch).
    BrowserHost *browser();

    // The program's keyboard hook (installed by the main window's load step).
    KeyHook &keyHook() { return *m_keyHook; }
    void installKeyHook();
    void removeKeyHook();

    // Ends the program at once: every window disappears and no window's
    // unload step runs.
    void End();
    bool hasEnded() const { return m_ended; }

signals:
    void loaded(mivona::Form form);
    void unloaded(mivona::Form form);
    void ended();

private:
    Context &m_context;
    std::array<Factory, FormCount> m_factories;
    std::array<QPointer<FormWindow>, FormCount> m_windows;
    std::unique_ptr<KeyHook> m_keyHook;
    bool m_ended = false;
};

} // namespace mivona
