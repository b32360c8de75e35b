#pragma once

#include "mainwindow/MainLayout.h"
#include "mainwindow/MainWindowHost.h"
#include "mainwindow/SkinnedWindow.h"
#include "mainwindow/WindowOrder.h"

#include <QTimer>

#include <array>

namespace mivona {

class ImageControl;
class PlayerControl;
class WebBrowserControl;

// The main player window: the skin with the video area, the caption
// buttons and the seek knob. The player windows float over its video area;
// the remote panel and the compact bar stand beside and under it.
class frmMain1 final : public SkinnedWindow, public MainWindowHost {
    Q_OBJECT
public:
    explicit frmMain1(Forms &forms);

    void Form_Load() override;
    void Form_Unload() override;

protected:
    // Closed by the desktop (Alt + F4, the frame's close button): the
    // program ends as by its exit button, rather than leave the video, the
    // panel and the bar behind without their main window.
    void closeEvent(QCloseEvent *event) override;

public:
    void Form_Resize() override;

    FormWindow &form() override { return *this; }
    void FormReSize(float scaleF) override;
    void PlayCH(const PlayRequest &request) override;
    bool isAlwaysOnTop() const override { return m_alwaysOnTop; }
    bool isCompactView() const override { return m_compactView; }

    bool Mini_flag = false;
    qint16 Seek_flag = 0;
    qint32 Seek_X = 0;
    // The status timer: every 200 ms the knob follows the play position.
    QTimer Tm1;

    ImageControl *imgRealOff;
    ImageControl *imgReal;
    ImageControl *imgTv;
    ImageControl *imgFull;
    ImageControl *imgMini;
    ImageControl *imgTop;
    ImageControl *imgEnd;
    ImageControl *imgPro;

    // The hidden web view that opens the home page in the desktop's
    // browser; made on first use, so that no web engine starts with the
    // window.
    WebBrowserControl *WebBrowser1();

    void imgRealOff_Click();
    void imgEnd_Click();
    void imgTop_Click();
    void imgTv_Click();
    void imgFull_Click() override;
    void imgMini_Click();
    void imgMain_Click();
    void Tm1_Timer();
    void imgPro_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);
    void imgPro_MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, double x, double y);
    void imgPro_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);

protected:
    void afterDragStep() override;
    void afterSkinRelease() override;
    void movedByDesktop() override;
    void changeEvent(QEvent *event) override;
    void tellTheWindowManager() override;

private:
    // The two players alike: the window, the kind of request it plays, and
    // its control (asking for it makes the window, as any touch does).
    struct Player {
        Form form;
        PlayerKind kind;
        PlayerControl *(*control)(Forms &forms);
    };
    static const std::array<Player, 2> Players;
    static const Player &player(mainlayout::Window window);

    // What a plan looks at; a window that is not looked at is not made.
    enum Look : unsigned {
        LookAtPlayers = 1,
        LookAtBrowser = 2,
        LookAtCompactBar = 4,
        LookAtAll = 7,
    };
    mainlayout::Situation situation(unsigned looks, float scale) const;
    mainlayout::Situation situation(unsigned looks) const { return situation(looks, Scale_pre); }
    // Carries a plan out, step by step.
    void carryOut(const mainlayout::Plan &plan);
    Form formOf(mainlayout::Window window) const;
    ImageControl *control(mainlayout::Control control) const;
    // Every control of the skin at its place for scale s.
    void layOutControls(float s);

    void setAlwaysOnTop(bool on);
    void setCompactView(bool on);

    void placeVisiblePlayers(bool focusFirst);
    void placeVisibleBrowsers();
    void removeWorkingPlaylist();
    // What a minimise takes off the screen until the restore.
    void closeCarriedWindows();
    // The windows around it that show come up with it, the players over it
    // last; not the remote panel, which has its own place in the stacking.
    void raiseCarriedWindows();

    WebBrowserControl *m_webBrowser1 = nullptr;
    bool m_loaded = false;
    bool m_alwaysOnTop = false;
    bool m_compactView = false;
};

} // namespace mivona
