#include "mainwindow/frmMain1.h"

#include "components/ComponentFactory.h"
#include "components/MediaPlayerControl.h"
#include "components/RealAudioControl.h"
#include "components/WebBrowserControl.h"
#include "jukebox/ListFile.h"
#include "mainwindow/Context.h"
#include "mainwindow/Geometry.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/WindowOrder.h"
#include "playback/PlayerWindow.h"

#include <QCloseEvent>
#include <QFile>

#include <cmath>

namespace mivona {
namespace {

// The seek knob's track, in pixels at scale 1: the play position runs from
// its start over its length; a drag holds the knob between the stops, and
// the edges beyond them snap it back.
constexpr float KnobLeftEdge = 14;
constexpr float KnobLeftStop = 15;
constexpr float KnobRightStop = 291;
constexpr float KnobRightEdge = 292;
constexpr double TrackStart = 18;
constexpr double TrackLength = 278;

} // namespace

using mainlayout::Control;
using mainlayout::Plan;
using mainlayout::Situation;
using mainlayout::Step;
using mainlayout::Window;

frmMain1::frmMain1(Forms &forms)
    : SkinnedWindow(forms, Form::frmMain1, QStringLiteral(":/skins/frmMain1.svg"), DragRule{true, true})
{
    setWindowTitle(QStringLiteral("Mivona32a"));
    Move(0, 0, mainlayout::WindowSize.width(), mainlayout::WindowSize.height());

    const QString home = QStringLiteral("Go Mivona홈");
    imgRealOff = addHotArea(QStringLiteral("imgRealOff"), home);
    imgTv = addHotArea(QStringLiteral("imgTv"), QStringLiteral("항상위"));
    imgFull = addHotArea(QStringLiteral("imgFull"), QStringLiteral("전체화면"));
    imgMini = addHotArea(QStringLiteral("imgMini"), QStringLiteral("최소화"));
    imgTop = addHotArea(QStringLiteral("imgTop"), QStringLiteral("간략화"));
    imgEnd = addHotArea(QStringLiteral("imgEnd"), QStringLiteral("끝내기"));
    imgPro = addHotArea(QStringLiteral("imgPro"), QStringLiteral("진행바"));
    imgPro->setPicture(QStringLiteral(":/skins/imgPro.svg"));

    imgReal = addHighlight(QStringLiteral("imgReal"), QStringLiteral(":/skins/imgReal.svg"));
    imgReal->setToolTipText(home);
    imgReal->useHandPointer();
    layOutControls(1);
    linkHighlight(imgRealOff, imgReal);

    connect(imgRealOff, &ImageControl::Click, this, &frmMain1::imgRealOff_Click);
    connect(imgEnd, &ImageControl::Click, this, &frmMain1::imgEnd_Click);
    connect(imgTop, &ImageControl::Click, this, &frmMain1::imgTop_Click);
    connect(imgTv, &ImageControl::Click, this, &frmMain1::imgTv_Click);
    connect(imgFull, &ImageControl::Click, this, &frmMain1::imgFull_Click);
    connect(imgMini, &ImageControl::Click, this, &frmMain1::imgMini_Click);
    connect(imgMain(), &ImageControl::Click, this, &frmMain1::imgMain_Click);
    connect(imgPro, &ImageControl::MouseDown, this, &frmMain1::imgPro_MouseDown);
    connect(imgPro, &ImageControl::MouseMove, this, &frmMain1::imgPro_MouseMove);
    connect(imgPro, &ImageControl::MouseUp, this, &frmMain1::imgPro_MouseUp);

    Tm1.setInterval(200);
    connect(&Tm1, &QTimer::timeout, this, &frmMain1::Tm1_Timer);
    Tm1.start();
}

ImageControl *frmMain1::control(Control c) const
{
    switch (c) {
    case Control::imgMain:
        return imgMain();
    case Control::imgRealOff:
        return imgRealOff;
    case Control::imgReal:
        return imgReal;
    case Control::imgTv:
        return imgTv;
    case Control::imgFull:
        return imgFull;
    case Control::imgMini:
        return imgMini;
    case Control::imgTop:
        return imgTop;
    case Control::imgEnd:
        return imgEnd;
    case Control::imgPro:
        return imgPro;
    }
    return nullptr;
}

void frmMain1::layOutControls(float s)
{
    for (const mainlayout::ControlPlace &place : mainlayout::Controls) {
        const QRectF r = mainlayout::scaled(place.rect, s);
        control(place.control)->Move(r.x(), r.y(), r.width(), r.height());
    }
}

const std::array<frmMain1::Player, 2> frmMain1::Players{{
    {Form::frmWM, PlayerKind::Media, [](Forms &forms) -> PlayerControl * { return players::MediaPlayer1(forms); }},
    {Form::frmRP, PlayerKind::RealAudio, [](Forms &forms) -> PlayerControl * { return players::RealAudio1(forms); }},
}};

const frmMain1::Player &frmMain1::player(Window window)
{
    return Players[window == mainlayout::playerWindow(PlayerKind::Media) ? 0 : 1];
}

Situation frmMain1::situation(unsigned looks, float scale) const
{
    Situation now;
    now.alwaysOnTop = m_alwaysOnTop;
    now.main = QRectF(Left(), Top(), Width(), Height());
    now.scale = scale;
    if (looks & LookAtPlayers) {
        for (const Player &player : Players) {
            const int i = static_cast<int>(player.kind);
            now.playerShown[i] = reach(player.form)->isVisible();
            now.playerPlaying[i] = player.control(forms())->isPlaying();
        }
    }
    if (looks & LookAtCompactBar) {
        const FormWindow *bar = reach(Form::frmDown2);
        now.compactBarShown = bar->isVisible();
        now.compactBarWidth = bar->Width();
    }
    if (looks & LookAtBrowser) {
        const FormWindow *browser = reach(Form::frmDown);
        now.browserShown = browser->isVisible();
        now.browserWidth = browser->Width();
    }
    return now;
}

Form frmMain1::formOf(Window window) const
{
    switch (window) {
    case Window::Main:
        return Form::frmMain1;
    case Window::MediaPlayer:
        return Form::frmWM;
    case Window::AudioPlayer:
        return Form::frmRP;
    case Window::Browser:
        return Form::frmDown;
    case Window::CompactBar:
        return Form::frmDown2;
    case Window::Panel:
        return Form::frmRemocon;
    case Window::WebOverlay:
        return Form::frmWeb;
    case Window::Jukebox:
        return Form::frmJuke;
    case Window::List:
        return Form::frmList;
    }
    return Form::frmMain1;
}

void frmMain1::carryOut(const Plan &plan)
{
    for (const Step &step : plan) {
        const Form form = formOf(step.window);
        if (step.act == Step::Close) {
            forms().unload(form);
            continue;
        }
        FormWindow *window = step.window == Window::Main ? this : reach(form);
        switch (step.act) {
        case Step::Show:
            window->show();
            break;
        case Step::Hide:
            window->hide();
            break;
        case Step::Close:
            break;
        case Step::Stack:
            SetWindowPos(window, step.where);
            break;
        case Step::Activate:
            window->activateWindow();
            break;
        case Step::Move:
            window->Move(step.at.x(), step.at.y());
            break;
        case Step::PlacePlayer: {
            const mainlayout::PlayerPlacement &p = step.player;
            window->setWidth(p.width);
            window->setHeight(p.height);
            window->Move(p.left, p.top);
            PlayerControl *control = player(step.window).control(forms());
            control->setWidth(p.controlWidth);
            control->setHeight(p.controlHeight);
            break;
        }
        case Step::FullScreen:
            player(step.window).control(forms())->enterFullScreen();
            break;
        case Step::AlwaysOnTopOn:
            setAlwaysOnTop(true);
            break;
        case Step::AlwaysOnTopOff:
            setAlwaysOnTop(false);
            break;
        case Step::CompactViewOn:
            setCompactView(true);
            break;
        case Step::CompactViewOff:
            setCompactView(false);
            break;
        }
    }
}

void frmMain1::setAlwaysOnTop(bool on)
{
    m_alwaysOnTop = on;
    imgTv->setToolTipText(on ? QStringLiteral("보통") : QStringLiteral("항상위"));
    imgTv->setPicture(on ? QStringLiteral(":/skins/imgTvLit.svg") : QString());
}

void frmMain1::setCompactView(bool on)
{
    m_compactView = on;
    imgTop->setToolTipText(on ? QStringLiteral("원래대로") : QStringLiteral("간략화"));
}

void frmMain1::Form_Load()
{
    Mini_flag = false;
    forms().unload(Form::frmLoding);
    Move(5000, 2000);
    SetRoundRegion(0, 0, mainlayout::RegionCorner, mainlayout::RegionCorner);
    // At the bottom of the stacking order, so the player windows lie above it.
    SetWindowPos(this, InsertAfter::Bottom);

    const QRectF here(Left(), Top(), Width(), Height());
    FormWindow *remocon = reach(Form::frmRemocon);
    const QPointF panel = mainlayout::panelAtStart(here);
    remocon->Move(panel.x(), panel.y());
    FormWindow *down2 = reach(Form::frmDown2);
    const QPointF bar = mainlayout::compactBarUnderWindow(here, down2->Width());
    down2->Move(bar.x(), bar.y());

    removeWorkingPlaylist();
    Scale_pre = 1.0f;
    down2->show();
    remocon->show();
    m_loaded = true;
    // Last, so that nothing above runs with the hotkeys active.
    forms().installKeyHook();
}

void frmMain1::Form_Unload()
{
    // Closed by the desktop: the hotkeys go and the working playlist with
    // them; the other windows go on running.
    forms().removeKeyHook();
    removeWorkingPlaylist();
}

void frmMain1::closeEvent(QCloseEvent *event)
{
    event->accept();
    imgEnd_Click();
}

void frmMain1::removeWorkingPlaylist()
{
    const QString playplay = jukebox::playplayPath(context().settings);
    if (QFile::exists(playplay))
        QFile::remove(playplay);
}

void frmMain1::PlayCH(const PlayRequest &request)
{
    const QString &채널 = request.source;
    str라티 = request.mark;
    lastSource = 채널;
    carryOut(mainlayout::play(situation(LookAtPlayers), request.kind));
    player(mainlayout::playerWindow(request.kind)).control(forms())->playSource(채널, request.origin);
}

WebBrowserControl *frmMain1::WebBrowser1()
{
    if (!m_webBrowser1) {
        m_webBrowser1 = context().components->createWebBrowser(this);
        m_webBrowser1->setVisible(false);
    }
    return m_webBrowser1;
}

void frmMain1::imgRealOff_Click()
{
    WebBrowser1()->Navigate(context().settings.service, QStringLiteral("navOpenInNewWindow"), QStringLiteral("_BLANK"));
}

void frmMain1::imgEnd_Click()
{
    // What the windows still wait for ends first, so that nothing it does
    // as it ends (a list load writes its lists) comes after the end steps.
    forms().cancelAllTasks();
    forms().removeKeyHook();
    removeWorkingPlaylist();
    forms().End();
}

void frmMain1::placeVisiblePlayers(bool focusFirst)
{
    carryOut(mainlayout::placePlayers(situation(LookAtPlayers), focusFirst));
}

void frmMain1::placeVisibleBrowsers()
{
    carryOut(mainlayout::placeBrowsers(situation(LookAtBrowser | LookAtCompactBar)));
}

void frmMain1::FormReSize(float scaleF)
{
    const float s = scaleF;
    hide();
    const QSizeF size = mainlayout::scaled(mainlayout::WindowSize, s);
    setHeight(size.height());
    setWidth(size.width());
    layOutControls(s);
    show();

    const Situation now = situation(LookAtAll, s);
    carryOut(mainlayout::placePlayers(now, true) + mainlayout::placeBrowsers(now));
    FormWindow *remocon = reach(Form::frmRemocon);
    if (remocon->isVisible() && context().platform.screen) {
        const QRectF panel(remocon->Left(), remocon->Top(), remocon->Width(), remocon->Height());
        const QPointF p =
            geometry::clampToScreen(panel, geometry::screenOf(panel, context().platform.screen->screensTwips()));
        remocon->Move(p.x(), p.y());
    }
    Scale_pre = s;
    const int corner = static_cast<int>(std::nearbyint(mainlayout::RegionCorner * Scale_pre));
    SetRoundRegion(0, 0, corner, corner);
}

void frmMain1::Form_Resize()
{
    // Only once the load step has placed the windows this one carries.
    if (!m_loaded)
        return;
    if (isMinimized()) {
        // Minimised, by our button or by the desktop (a task bar, a
        // window-manager key): nothing it carries stays on the screen alone.
        Mini_flag = true;
        closeCarriedWindows();
        return;
    }
    // Restored after a minimise: the players that play come back, above
    // this window.
    const bool restored = windowState() == Qt::WindowNoState && Mini_flag;
    carryOut(mainlayout::shownAgain(situation(LookAtBrowser | LookAtCompactBar | (restored ? int(LookAtPlayers) : 0)),
                                    restored));
    if (restored)
        Mini_flag = false;
}

void frmMain1::imgTop_Click()
{
    carryOut(mainlayout::leaveViewMode(situation(LookAtPlayers)));
    if (!m_compactView) {
        FormReSize(1);
        setHeight(mainlayout::CompactHeight);
        carryOut(mainlayout::compactViewOn(situation(LookAtPlayers)));
    } else {
        setHeight(mainlayout::RestoredHeight);
        carryOut(mainlayout::compactViewOff(situation(LookAtPlayers | LookAtCompactBar)));
    }
}

void frmMain1::imgTv_Click()
{
    if (!m_alwaysOnTop)
        carryOut(mainlayout::alwaysOnTopOn(situation(LookAtAll)));
    else
        carryOut(mainlayout::alwaysOnTopOff(situation(LookAtPlayers | LookAtCompactBar)));
}

void frmMain1::imgFull_Click() { carryOut(mainlayout::fullScreen(situation(LookAtPlayers))); }

void frmMain1::imgMini_Click()
{
    if (m_compactView)
        return; // not from compact view
    showMinimized();
    closeCarriedWindows();
    Mini_flag = true;
}

void frmMain1::changeEvent(QEvent *event)
{
    SkinnedWindow::changeEvent(event);
    // The desktop brought the main window up (its task-bar entry, the
    // window switcher, a click): the program comes up as one.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        raiseCarriedWindows();
}

void frmMain1::tellTheWindowManager()
{
    SkinnedWindow::tellTheWindowManager();
    // Mapped anew (a resize hides and shows it): the manager forgot which
    // windows belong to this one, and is told again by each of them.
    for (Form form : {Form::frmWM, Form::frmRP, Form::frmWeb}) {
        if (FormWindow *window = forms().ifLoaded(form); window && window->isVisible())
            stackWithOwner(window, this);
    }
}

void frmMain1::raiseCarriedWindows()
{
    // The panel stays out of it: raised with every activation, it would
    // stand above other programs once always-on-top is switched off.
    for (Window carried : mainlayout::RaisedWithMain) {
        if (FormWindow *window = forms().ifLoaded(formOf(carried)); window && window->isVisible())
            window->raise();
    }
}

void frmMain1::closeCarriedWindows() { carryOut(mainlayout::minimised(situation(LookAtPlayers))); }

void frmMain1::imgMain_Click()
{
    // The click brought this window forward; the video stays above it.
    carryOut(mainlayout::skinClicked(situation(LookAtPlayers)));
}

void frmMain1::Tm1_Timer()
{
    MediaPlayerControl *player = players::MediaPlayer1(forms());
    const std::optional<double> position = player->CurrentPosition();
    if (!position || !std::isfinite(*position) || !(*position > 0))
        return;
    const std::optional<double> duration = player->Duration();
    if (!duration || !std::isfinite(*duration) || *duration == 0)
        return;
    imgPro->show();
    imgPro->setLeft(static_cast<float>((*position / *duration * TrackLength + TrackStart) * Scale_pre));
}

void frmMain1::imgPro_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, double x, double)
{
    Tm1.stop();
    Seek_X = static_cast<qint32>(std::nearbyint(x / geometry::TwipsPerPixel));
    Seek_flag = 1;
}

void frmMain1::imgPro_MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, double x, double)
{
    if (Seek_flag == 1) {
        const float s = Scale_pre;
        const float left = static_cast<float>(imgPro->Left());
        MediaPlayerControl *player = players::MediaPlayer1(forms());
        if (KnobLeftEdge * s >= left) {
            imgPro->setLeft(KnobLeftStop * s);
            return;
        }
        if (left >= KnobRightEdge * s) {
            imgPro->setLeft(KnobRightStop * s);
            if (const std::optional<double> duration = player->Duration())
                player->setCurrentPosition(*duration);
            return;
        }
        const float moved =
            left + (static_cast<float>(x) / static_cast<float>(geometry::TwipsPerPixel) - static_cast<float>(Seek_X));
        // The pointer may be far beyond either end of the track: the knob
        // stays on it, at the stop it was pulled past.
        if (moved < KnobLeftStop * s) {
            imgPro->setLeft(KnobLeftStop * s);
            return;
        }
        if (moved > KnobRightStop * s) {
            imgPro->setLeft(KnobRightStop * s);
            if (const std::optional<double> duration = player->Duration())
                player->setCurrentPosition(*duration);
            return;
        }
        imgPro->setLeft(moved);
        if (const std::optional<double> duration = player->Duration())
            player->setCurrentPosition(*duration * (static_cast<double>(moved) / s - TrackStart) / TrackLength);
    }
    reach(Form::frmWM)->activateWindow();
}

void frmMain1::imgPro_MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, double, double)
{
    Seek_flag = 0;
    Tm1.start();
}

void frmMain1::afterDragStep()
{
    placeVisiblePlayers(false);
    placeVisibleBrowsers();
    // Only a web overlay that is there follows; none is made for a drag.
    if (FormWindow *web = forms().ifLoaded(Form::frmWeb); web && web->isVisible()) {
        const QPointF at = mainlayout::webOverlayPlace(QRectF(Left(), Top(), Width(), Height()));
        web->Move(at.x(), at.y());
    }
}

void frmMain1::afterSkinRelease()
{
    placeVisiblePlayers(true);
    placeVisibleBrowsers();
}

void frmMain1::movedByDesktop()
{
    // The desktop's own move (Alt + drag, its keyboard move) carries the
    // windows along as a drag on the skin does.
    afterDragStep();
}

} // namespace mivona
