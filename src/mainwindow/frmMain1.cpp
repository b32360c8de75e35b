#include "mainwindow/frmMain1.h"

#include "browse/frmDown2.h"
#include "components/ComponentFactory.h"
#include "components/MediaPlayerControl.h"
#include "components/RealAudioControl.h"
#include "components/WebBrowserControl.h"
#include "mainwindow/Context.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/WindowOrder.h"
#include "playback/KeyHook.h"
#include "playback/PlayerGeometry.h"
#include "playback/frmRP.h"
#include "playback/frmWM.h"
#include "playback/frmWeb.h"
#include "remote/frmRemocon.h"
#include "startup/frmLoding.h"

#include <QFile>
#include <QIcon>

namespace mivona {
namespace {

// Sizes and places a player window and its control for scale s.
void placePlayer(FormWindow *window, ControlBase *control, const class frmMain1 &main)
{
    const PlayerPlacement p = playerPlacement(main.Left(), main.Top(), main.Scale_pre);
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
    setWindowIcon(QIcon(QStringLiteral(":/skins/mivona-icon.svg")));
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
}

void frmMain1::Form_Load()
{
    Mini_flag = false;
    forms().unload(Form::frmLoding);
    Move(5000, 2000);
    SetRoundRegion(0, 0, 15, 15);
    // At the bottom of the stacking order, so the player windows lie above it.
    SetWindowPos(this, InsertAfter::Bottom);

    class frmRemocon *remocon = forms().frmRemocon();
    remocon->Move(Left() + Width() + 300, Top() - 500);
    class frmDown2 *down2 = forms().frmDown2();
    down2->Move(Left() + Width() / 2 - down2->Width() / 2, Top() + Height() - 20);

    removeWorkingPlaylist();
    Scale_pre = 1.0f;
    down2->show();
    remocon->show();
    // Last, so that nothing above runs with the hotkeys active.
    forms().keyHook().install();
}

void frmMain1::Form_Unload()
{
    // Closed by the desktop: the hotkeys go and the working playlist with
    // them; the other windows go on running.
    forms().keyHook().remove();
    removeWorkingPlaylist();
}

void frmMain1::removeWorkingPlaylist()
{
    const QString playplay = context().settings.dataFile(QStringLiteral("\\playplay"));
    if (QFile::exists(playplay))
        QFile::remove(playplay);
}

void frmMain1::PlayCH(QString &채널, QString &선택, QString &라티)
{
    str라티 = 라티;
    if (선택 == QLatin1String("M")) {
        if (forms().frmRP()->isVisible())
            forms().unload(Form::frmRP);
        class frmWM *wm = forms().frmWM();
        wm->show();
        placePlayer(wm, wm->MediaPlayer1, *this);
        wm->MediaPlayer1->setAutoStart(true);
        wm->MediaPlayer1->Open(채널);
    } else if (선택 == QLatin1String("R")) {
        if (forms().frmWM()->isVisible())
            forms().unload(Form::frmWM);
        class frmRP *rp = forms().frmRP();
        rp->show();
        placePlayer(rp, rp->RealAudio1, *this);
        rp->RealAudio1->setVisible(true);
        rp->RealAudio1->SetSource(채널);
        rp->RealAudio1->DoPlay();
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
    forms().keyHook().remove();
    removeWorkingPlaylist();
    forms().End();
}

void frmMain1::placeVisiblePlayers(bool focusFirst)
{
    class frmWM *wm = forms().frmWM();
    if (wm->isVisible()) {
        if (focusFirst)
            wm->activateWindow();
        placePlayer(wm, wm->MediaPlayer1, *this);
    }
    class frmRP *rp = forms().frmRP();
    if (rp->isVisible()) {
        if (focusFirst)
            rp->activateWindow();
        placePlayer(rp, rp->RealAudio1, *this);
    }
}

void frmMain1::placeVisibleCompactBar()
{
    class frmDown2 *down2 = forms().frmDown2();
    if (down2->isVisible())
        down2->Move(Left() + Width() / 2 - down2->Width() / 2, Top() + 3820 * Scale_pre);
}

void frmMain1::afterDragStep()
{
    placeVisiblePlayers(false);
    placeVisibleCompactBar();
    class frmWeb *web = forms().frmWeb();
    if (web->isVisible())
        web->Move(Left() + 200, Top() + 280);
}

void frmMain1::afterSkinRelease()
{
    placeVisiblePlayers(true);
    placeVisibleCompactBar();
}

} // namespace mivona
