#pragma once

#include "mainwindow/Forms.h"
#include "task/Task.h"

#include <QPointer>
#include <QWidget>

namespace mivona {

struct Context;

// A top-level window of the program: created by the registry, placed in
// twips (15 to the pixel), with a load and an unload step.
//
// The twips values are kept exactly as set, so that the rules computing
// positions keep their fractions; the window itself gets them rounded to
// pixels. The program places its borderless windows itself; the window
// manager's configure notifications (which may arrive late, carrying an
// earlier geometry) are not taken back into the twips values, but for a
// move the desktop made on its own (its Alt + drag or keyboard move): the
// window is then where the desktop put it.
class FormWindow : public QWidget {
    Q_OBJECT
public:
    FormWindow(Forms &forms, Form id);
    ~FormWindow() override;

    Form formId() const { return m_id; }
    Forms &forms() const { return m_forms; }
    Context &context() const;

    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    void setLeft(double twips);
    void setTop(double twips);
    void setWidth(double twips);
    void setHeight(double twips);
    // Left and top together, in one move.
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);

    // Shows `video`, a child of this window, full screen, or puts both back
    // in their places. While full screen the window's twips values go on
    // changing as the program places it, and it takes them up on return;
    // so does the video's size: a size the program gives it meanwhile is
    // its size on return, and until then it keeps filling the screen.
    void showVideoFullScreen(QWidget *video, bool on);
    bool isVideoFullScreen() const { return m_videoFullScreen; }

    // Shown in the desktop's task bar: the main window and the start-up
    // windows are; the windows that stand around the main window are not,
    // so that the program has one entry there.
    bool isInTaskBar() const;

    // Kept above the normal windows (SetWindowPos with Topmost).
    bool isKeptOnTop() const { return m_keptOnTop; }
    void setKeptOnTop(bool on) { m_keptOnTop = on; }

    // Unloads through the registry, so that a closed window is created
    // anew on its next touch.
    void Unload();

    // Another window by name, for what every window has (its place, show,
    // hide, stacking): made, hidden and loaded, if it is closed.
    FormWindow *reach(Form form) const { return m_forms.window(form); }

    // The window's handlers that wait (a fetch, a dialog). They end when the
    // window is unloaded, and when the program ends, before any window goes;
    // from then on the window starts none.
    TaskScope &tasks() { return m_tasks; }
    // Ends every task of the window for good; a window with scopes of its
    // own closes them too.
    virtual void endTasks() { m_tasks.close(); }

    // Load and unload steps; the registry runs them.
    virtual void Form_Load() {}
    virtual void Form_Unload() {}
    // After every change of the window's size or of its minimised/normal
    // state, ours or the desktop's.
    virtual void Form_Resize() {}
    // After the desktop moved the window by itself; Left() and Top() are
    // where it now stands.
    virtual void movedByDesktop() {}

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // What the window manager is told of the window each time it manages a
    // new mapping of it: off the task bar, kept on top.
    virtual void tellTheWindowManager();

private:
    void tellTheWindowManagerLater();
    void applyGeometry();
    void expectPosition(QPoint p);
    // Takes a move the desktop made on its own as the window's place.
    void checkPlace();
    bool followsOwnGeometry() const;

    Forms &m_forms;
    Form m_id;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
    bool m_videoFullScreen = false;
    bool m_keptOnTop = false;
    QPointer<QWidget> m_fullScreenVideo;
    QRect m_normalVideoGeometry;
    QPoint m_placeBeforeFullScreen;
    // The places asked of the window manager that it has not confirmed yet,
    // oldest first: a notification of one of them is late, not a move of
    // the desktop's own.
    struct Asked {
        QPoint at;
        qint64 since; // ms on the program's clock
    };
    QList<Asked> m_askedPositions;
    bool m_checkingPlace = false;
    TaskScope m_tasks;
};

} // namespace mivona
