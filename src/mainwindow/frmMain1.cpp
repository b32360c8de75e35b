#include "mainwindow/frmMain1.h"

#include "components/ComponentFactory.h"
#include "components/MediaPlayerControl.h"
#include "components/RealAudioControl.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/Context.h"
#include "mainwindow/Geometry.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/WindowOrder.h"
#include "playback/PlayerGeometry.h"
#include "playback/PlayerWindow.h"

#include <QCloseEvent>
#include <QFile>

#include <cmath>

namespace mivona {
namespace {

// Sizes and places a player window and its control for scale s.
void placePlayer(FormWindow *window, ControlBase *control, const class frmMain1 &main, float s)
{
    const PlayerPlacement p = playerPlacement(main.Left(), main.Top(), s);
    window->setWidth(p.width);
    window->setHeight(p.height);
    window->Move(p.left, p.top);
    control->setWidth(p.controlWidth);
    control->setHeight(p.controlHeight);
}

} // namespace

frmMain1::frmMain1(Forms &forms)
    : SkinnedWindow(forms, Form::frmMain1, QStringLiteral(":/skins/frmMain1.svg"), DragRule{true, true})
{
    setWindowTitle(QStringLiteral("Mivona32a"));
    Move(0, 0, 4815, 3855);
    imgMain()->Move(0, 0, 321, 257);

    const QString home = QStringLiteral("Go Mivona홈");
    imgRealOff = addHotArea(QStringLiteral("imgRealOff"), home);
    imgRealOff->Move(16, 0, 68, 19);
    imgTv = addHotArea(QStringLiteral("imgTv"), QStringLiteral("항상위"));
    imgTv->Move(143, 0, 30, 19);
    imgFull = addHotArea(QStringLiteral("imgFull"), QStringLiteral("전체화면"));
    imgFull->Move(232, 0, 17, 17);
    imgMini = addHotArea(QStringLiteral("imgMini"), QStringLiteral("최소화"));
    imgMini->Move(252, 0, 17, 17);
    imgTop = addHotArea(QStringLiteral("imgTop"), QStringLiteral("간략화"));
    imgTop->Move(272, 0, 17, 17);
    imgEnd = addHotArea(QStringLiteral("imgEnd"), QStringLiteral("끝내기"));
    imgEnd->Move(292, 0, 17, 17);
    imgPro = addHotArea(QStringLiteral("imgPro"), QStringLiteral("진행바"));
    imgPro->setPicture(QStringLiteral(":/skins/imgPro.svg"));
    imgPro->Move(14, 242, 18, 8);

    imgReal = addHighlight(QStringLiteral("imgReal"), QStringLiteral(":/skins/imgReal.svg"));
    imgReal->setToolTipText(home);
    imgReal->useHandPointer();
    imgReal->Move(14, 0, 68, 19);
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

void frmMain1::Form_Load()
{
    Mini_flag = false;
    forms().unload(Form::frmLoding);
    Move(5000, 2000);
    SetRoundRegion(0, 0, 15, 15);
    // At the bottom of the stacking order, so the player windows lie above it.
    SetWindowPos(this, InsertAfter::Bottom);

    FormWindow *remocon = reach(Form::frmRemocon);
    remocon->Move(Left() + Width() + 300, Top() - 500);
    FormWindow *down2 = reach(Form::frmDown2);
    down2->Move(Left() + Width() / 2 - down2->Width() / 2, Top() + Height() - 20);

    removeWorkingPlaylist();
    Scale_pre = 1.0f;
    down2->show();
    remocon->show();
    m_loaded = true;
    // Last, so that nothing above runs with the hotkeys active.
    forms().installKeyHook();
}

bool frmMain1::isAlwaysOnTop() const { return imgTv->ToolTipText() == QStringLiteral("보통"); }

bool frmMain1::isCompactView() const { return imgTop->ToolTipText() == QStringLiteral("원래대로"); }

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
    const QString playplay = context().settings.dataFile(QStringLiteral("\\playplay"));
    if (QFile::exists(playplay))
        QFile::remove(playplay);
}

void frmMain1::PlayCH(QString &채널, QString &선택, QString &라티, SourceOrigin origin)
{
    str라티 = 라티;
    lastSource = 채널;
    if (선택 == QLatin1String("M")) {
        if (reach(Form::frmRP)->isVisible())
            forms().unload(Form::frmRP);
        FormWindow *wm = reach(Form::frmWM);
        wm->show();
        placePlayer(wm, players::MediaPlayer1(forms()), *this, Scale_pre);
        players::MediaPlayer1(forms())->setAutoStart(true);
        players::MediaPlayer1(forms())->setSourceOrigin(origin);
        players::MediaPlayer1(forms())->Open(채널);
    } else if (선택 == QLatin1String("R")) {
        if (reach(Form::frmWM)->isVisible())
            forms().unload(Form::frmWM);
        FormWindow *rp = reach(Form::frmRP);
        rp->show();
        placePlayer(rp, players::RealAudio1(forms()), *this, Scale_pre);
        players::RealAudio1(forms())->setVisible(true);
        players::RealAudio1(forms())->setSourceOrigin(origin);
        players::RealAudio1(forms())->SetSource(채널);
        players::RealAudio1(forms())->DoPlay();
    }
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
    FormWindow *wm = reach(Form::frmWM);
    if (wm->isVisible()) {
        if (focusFirst)
            wm->activateWindow();
        placePlayer(wm, players::MediaPlayer1(forms()), *this, Scale_pre);
    }
    FormWindow *rp = reach(Form::frmRP);
    if (rp->isVisible()) {
        if (focusFirst)
            rp->activateWindow();
        placePlayer(rp, players::RealAudio1(forms()), *this, Scale_pre);
    }
}

void frmMain1::placeCentredUnder(FormWindow *window, double top)
{
    window->Move(Left() + Width() / 2 - window->Width() / 2, top);
}

void frmMain1::placeCompactBarCentred(double top) { placeCentredUnder(reach(Form::frmDown2), top); }

void frmMain1::placeVisibleBrowsers()
{
    if (reach(Form::frmDown)->isVisible())
        placeCentredUnder(reach(Form::frmDown), Top() + 3800 * Scale_pre);
    if (reach(Form::frmDown2)->isVisible())
        placeCompactBarCentred(Top() + 3820 * Scale_pre);
}

void frmMain1::FormReSize(float scaleF)
{
    const float s = scaleF;
    hide();
    setHeight(3855 * s);
    setWidth(4815 * s);
    imgMain()->setWidth(321 * s);
    imgMain()->setHeight(257 * s);
    imgRealOff->setLeft(16 * s);
    imgRealOff->setWidth(68 * s);
    imgRealOff->setHeight(19 * s);
    imgReal->setLeft(14 * s);
    imgReal->setWidth(68 * s);
    imgReal->setHeight(19 * s);
    imgPro->setTop(242 * s);
    imgPro->setWidth(18 * s);
    imgPro->setLeft(14 * s);
    imgPro->setHeight(8 * s);
    imgEnd->setWidth(17 * s);
    imgEnd->setLeft(292 * s);
    imgEnd->setHeight(17 * s);
    imgTop->setWidth(17 * s);
    imgTop->setHeight(17 * s);
    imgTop->setLeft(272 * s);
    imgMini->setWidth(17 * s);
    imgMini->setHeight(17 * s);
    imgMini->setLeft(252 * s);
    imgFull->setWidth(17 * s);
    imgFull->setHeight(17 * s);
    imgFull->setLeft(232 * s);
    imgTv->setWidth(30 * s);
    imgTv->setLeft(143 * s);
    imgTv->setHeight(19 * s);
    show();

    FormWindow *wm = reach(Form::frmWM);
    if (wm->isVisible()) {
        wm->activateWindow();
        placePlayer(wm, players::MediaPlayer1(forms()), *this, s);
    }
    FormWindow *rp = reach(Form::frmRP);
    if (rp->isVisible()) {
        rp->activateWindow();
        placePlayer(rp, players::RealAudio1(forms()), *this, s);
    }
    if (reach(Form::frmDown)->isVisible())
        placeCentredUnder(reach(Form::frmDown), Top() + 3800 * s);
    if (reach(Form::frmDown2)->isVisible())
        placeCompactBarCentred(Top() + 3820 * s);
    FormWindow *remocon = reach(Form::frmRemocon);
    if (remocon->isVisible() && context().platform.screen) {
        const QRectF panel(remocon->Left(), remocon->Top(), remocon->Width(), remocon->Height());
        const QPointF p =
            geometry::clampToScreen(panel, geometry::screenOf(panel, context().platform.screen->screensTwips()));
        remocon->Move(p.x(), p.y());
    }
    Scale_pre = s;
    const int corner = static_cast<int>(std::nearbyint(15 * Scale_pre));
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
    // While the programme browser is not open, the compact bar stands under.
    FormWindow *down2 = reach(Form::frmDown2);
    if (!reach(Form::frmDown)->isVisible()) {
        down2->show();
        placeCompactBarCentred(Top() + 3820 * Scale_pre);
    }
    if (isAlwaysOnTop())
        SetWindowPos(down2, InsertAfter::Topmost);
    FormWindow *remocon = reach(Form::frmRemocon);
    remocon->Move(Left() + Width() + 200, Top() - 200);
    remocon->show();
    if (windowState() != Qt::WindowNoState || !Mini_flag)
        return;
    // Restored after a minimise: the players that play come back, above
    // this window. They are stacked with it, so they are kept above every
    // other program only when this window is.
    const InsertAfter above = playersAbove();
    if (players::MediaPlayer1(forms())->PlayState() == MediaPlayerControl::Playing)
        SetWindowPos(reach(Form::frmWM), above);
    if (players::RealAudio1(forms())->GetPlayState() == RealAudioControl::Playing)
        SetWindowPos(reach(Form::frmRP), above);
    Mini_flag = false;
}

InsertAfter frmMain1::playersAbove() const { return isAlwaysOnTop() ? InsertAfter::Topmost : InsertAfter::NoTopmost; }

void frmMain1::imgTop_Click()
{
    FormWindow *wm = reach(Form::frmWM);
    if (wm->isVisible())
        SetWindowPos(wm, InsertAfter::Bottom);
    FormWindow *rp = reach(Form::frmRP);
    if (rp->isVisible())
        SetWindowPos(rp, InsertAfter::Bottom);
    forms().unload(Form::frmWeb);

    const QString state = imgTop->ToolTipText();
    if (state == QStringLiteral("간략화")) {
        FormReSize(1);
        setHeight(290);
        imgTop->setToolTipText(QStringLiteral("원래대로"));
        forms().unload(Form::frmDown);
        reach(Form::frmDown2)->hide();
        reach(Form::frmRemocon)->hide();
        if (reach(Form::frmWM)->isVisible())
            reach(Form::frmWM)->hide();
        if (reach(Form::frmRP)->isVisible())
            reach(Form::frmRP)->hide();
    } else if (state == QStringLiteral("원래대로")) {
        setHeight(5000);
        imgTop->setToolTipText(QStringLiteral("간략화"));
        placeCompactBarCentred(Top() + 3820);
        reach(Form::frmDown2)->show();
        reach(Form::frmRemocon)->show();
        if (players::MediaPlayer1(forms())->PlayState() == MediaPlayerControl::Playing) {
            reach(Form::frmWM)->show();
            SetWindowPos(reach(Form::frmWM), playersAbove());
        }
        if (players::RealAudio1(forms())->GetPlayState() == RealAudioControl::Playing) {
            reach(Form::frmRP)->show();
            SetWindowPos(reach(Form::frmRP), playersAbove());
        }
    }
}

void frmMain1::imgTv_Click()
{
    const QString state = imgTv->ToolTipText();
    if (state == QStringLiteral("항상위")) {
        SetWindowPos(this, InsertAfter::Topmost);
        FormWindow *down2 = reach(Form::frmDown2);
        if (reach(Form::frmDown)->isVisible()) {
            forms().unload(Form::frmDown);
            down2->hide();
            placeCompactBarCentred(Top() + Height() - 20);
        }
        SetWindowPos(down2, InsertAfter::Topmost);
        if (reach(Form::frmWM)->isVisible())
            SetWindowPos(reach(Form::frmWM), InsertAfter::Topmost);
        if (reach(Form::frmRP)->isVisible())
            SetWindowPos(reach(Form::frmRP), InsertAfter::Topmost);
        imgTv->setToolTipText(QStringLiteral("보통"));
        imgTv->setPicture(QStringLiteral(":/skins/imgTvLit.svg"));
    } else if (state == QStringLiteral("보통")) {
        if (reach(Form::frmWM)->isVisible()) {
            SetWindowPos(reach(Form::frmWM), InsertAfter::Bottom);
            activateWindow();
        }
        if (reach(Form::frmRP)->isVisible()) {
            SetWindowPos(reach(Form::frmRP), InsertAfter::Bottom);
            activateWindow();
        }
        SetWindowPos(this, InsertAfter::Bottom);
        if (reach(Form::frmDown2)->isVisible())
            SetWindowPos(reach(Form::frmDown2), InsertAfter::Bottom);
        imgTv->setToolTipText(QStringLiteral("항상위"));
        imgTv->setPicture(QString());
    }
}

void frmMain1::imgFull_Click()
{
    if (isAlwaysOnTop()) {
        SetWindowPos(this, InsertAfter::Bottom);
        imgTv->setToolTipText(QStringLiteral("항상위"));
        imgTv->setPicture(QString());
        if (reach(Form::frmWM)->isVisible())
            SetWindowPos(reach(Form::frmWM), InsertAfter::Bottom);
        if (reach(Form::frmRP)->isVisible())
            SetWindowPos(reach(Form::frmRP), InsertAfter::Bottom);
    }
    if (reach(Form::frmWM)->isVisible())
        players::MediaPlayer1(forms())->setDisplaySize(MediaPlayerControl::FullScreen);
    if (reach(Form::frmRP)->isVisible())
        players::RealAudio1(forms())->SetFullScreen();
}

void frmMain1::imgMini_Click()
{
    if (isCompactView())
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
    for (Form form :
         {Form::frmDown, Form::frmDown2, Form::frmJuke, Form::frmList, Form::frmWM, Form::frmRP, Form::frmWeb}) {
        if (FormWindow *window = forms().ifLoaded(form); window && window->isVisible())
            window->raise();
    }
}

void frmMain1::closeCarriedWindows()
{
    forms().unload(Form::frmDown);
    forms().unload(Form::frmDown2);
    forms().unload(Form::frmRemocon);
    if (reach(Form::frmWM)->isVisible())
        reach(Form::frmWM)->hide();
    if (reach(Form::frmRP)->isVisible())
        reach(Form::frmRP)->hide();
    forms().unload(Form::frmWeb);
    forms().unload(Form::frmJuke);
}

void frmMain1::imgMain_Click()
{
    // The click brought this window forward; the video stays above it.
    if (imgTv->ToolTipText() != QStringLiteral("항상위"))
        return; // always-on-top on, or no state the button knows
    if (reach(Form::frmWM)->isVisible())
        SetWindowPos(reach(Form::frmWM), InsertAfter::NoTopmost);
    if (reach(Form::frmRP)->isVisible())
        SetWindowPos(reach(Form::frmRP), InsertAfter::NoTopmost);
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
    imgPro->setLeft(static_cast<float>((*position / *duration * 278 + 18) * Scale_pre));
}

void frmMain1::imgPro_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, double x, double)
{
    Tm1.stop();
    Seek_X = static_cast<qint32>(std::nearbyint(x / 15));
    Seek_flag = 1;
}

void frmMain1::imgPro_MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, double x, double)
{
    if (Seek_flag == 1) {
        const float s = Scale_pre;
        const float left = static_cast<float>(imgPro->Left());
        MediaPlayerControl *player = players::MediaPlayer1(forms());
        if (14 * s >= left) {
            imgPro->setLeft(15 * s);
            return;
        }
        if (left >= 292 * s) {
            imgPro->setLeft(291 * s);
            if (const std::optional<double> duration = player->Duration())
                player->setCurrentPosition(*duration);
            return;
        }
        const float moved = left + (static_cast<float>(x) / 15 - static_cast<float>(Seek_X));
        // The pointer may be far beyond either end of the track: the knob
        // stays on it, at the stop it was pulled past.
        if (moved < 15 * s) {
            imgPro->setLeft(15 * s);
            return;
        }
        if (moved > 291 * s) {
            imgPro->setLeft(291 * s);
            if (const std::optional<double> duration = player->Duration())
                player->setCurrentPosition(*duration);
            return;
        }
        imgPro->setLeft(moved);
        if (const std::optional<double> duration = player->Duration())
            player->setCurrentPosition(*duration * (static_cast<double>(moved) / s - 18) / 278);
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
    if (FormWindow *web = forms().ifLoaded(Form::frmWeb); web && web->isVisible())
        web->Move(Left() + 200, Top() + 280);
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
