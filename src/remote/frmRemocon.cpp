#include "remote/frmRemocon.h"

#include "browse/BrowserHost.h"
#include "browse/CategoryPages.h"
#include "components/ComponentFactory.h"
#include "components/InternetTransfer.h"
#include "components/WebBrowserControl.h"
#include "jukebox/Categories.h"
#include "jukebox/JukeboxHost.h"
#include "mainwindow/Context.h"
#include "mainwindow/Geometry.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/MainWindowHost.h"
#include "playback/OpenFile.h"
#include "playback/PlayerWindow.h"
#include "playback/Volume.h"
#include "protocol/ServicePaths.h"

#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

#include <cmath>

namespace mivona {

using categories::Category;
namespace {

// A highlighted face and the skin rectangle (twips) that lights it.
struct Face {
    const char *picture;
    const char *tip;
    int x1, x2, y1, y2;
};

const Face PowerFace = {"remocon_imgPower", "전원", 180, 495, 105, 405};
const Face CategoryFaces[] = {
    {"remocon_imgCN0", "공중파 방송", 255, 825, 900, 1155}, {"remocon_imgCN1", "케이블 방송", 930, 1455, 900, 1155},
    {"remocon_imgCN2", "영화 채널", 1545, 2145, 900, 1155}, {"remocon_imgCN3", "라디오 채널", 255, 825, 1320, 1575},
    {"remocon_imgCN4", "링크 채널", 930, 1455, 1320, 1575}, {"remocon_imgCN5", "뮤직비디오", 1545, 2145, 1320, 1575},
    {"remocon_imgCN6", "음악 채널", 405, 1125, 1575, 1920}, {"remocon_imgCN7", "외국 방송", 1230, 1980, 1575, 1920},
};
const Face PadFaces[] = {
    {"remocon_imgS0", "동영상재생", 675, 1605, 2175, 2520}, {"remocon_imgS1", "쥬크박스 열기", 780, 1635, 3270, 3630},
    {"remocon_imgS2", "MP3 열기", 375, 795, 2475, 3240},    {"remocon_imgS3", "정지", 945, 1410, 2670, 3120},
    {"remocon_imgS4", "재생", 1605, 1890, 2565, 3225},
};
const Face SizeFaces[] = {
    {"remocon_imgR0", "1배화면", 225, 615, 3825, 4035},   {"remocon_imgR1", "2배화면", 690, 1025, 3825, 4035},
    {"remocon_imgR2", "3배화면", 225, 615, 4125, 4305},   {"remocon_imgR3", "4배화면", 690, 1025, 4125, 4305},
    {"remocon_imgR4", "5배화면", 1200, 1590, 4125, 4305}, {"remocon_imgR5", "6배화면", 1695, 2100, 4125, 4305},
};

using geometry::TwipsPerPixel;
// The knob's drag is worked out in single precision.
constexpr float TwipsPerPixelF = TwipsPerPixel;

QString skin(const char *name) { return QStringLiteral(":/skins/") + QLatin1String(name) + QStringLiteral(".svg"); }

QRectF twips(const Face &f) { return QRectF(f.x1, f.y1, f.x2 - f.x1, f.y2 - f.y1); }

} // namespace

frmRemocon::frmRemocon(Forms &forms)
    : SkinnedWindow(forms, Form::frmRemocon, QStringLiteral(":/skins/frmRemocon.svg"), DragRule{true, true})
{
    setWindowTitle(QStringLiteral("Mivona 리모콘"));
    Move(0, 0, 2355, 5505);
    imgMain()->Move(0, 0, 157, 368);

    auto face = [&](const Face &f, const QString &name) {
        ImageControl *c = addHighlight(name, skin(f.picture));
        c->setToolTipText(QString::fromUtf8(f.tip));
        c->useHandPointer();
        const QRectF r = twips(f);
        c->Move(r.x() / TwipsPerPixel, r.y() / TwipsPerPixel, r.width() / TwipsPerPixel, r.height() / TwipsPerPixel);
        c->raise();
        m_faces.append({r, c});
        return c;
    };
    // The hiding order of the highlighting: power, categories, sizes, pad.
    imgPower = face(PowerFace, QStringLiteral("imgPower"));
    for (int i = 0; i < 8; ++i)
        imgCN.append(face(CategoryFaces[i], QStringLiteral("imgCN(%1)").arg(i)));
    for (int i = 0; i < 6; ++i)
        imgR.append(face(SizeFaces[i], QStringLiteral("imgR(%1)").arg(i)));
    for (int i = 0; i < 5; ++i)
        imgS.append(face(PadFaces[i], QStringLiteral("imgS(%1)").arg(i)));

    imgMini = addHotArea(QStringLiteral("imgMini"), QStringLiteral("최소화"));
    imgMini->Move(114, 8, 15, 15);
    imgEnd = addHotArea(QStringLiteral("imgEnd"), QStringLiteral("리모콘 없애기"));
    imgEnd->Move(132, 8, 15, 15);

    imgVol = addHotArea(QStringLiteral("imgVol"), QStringLiteral("볼륨조절"));
    imgVol->setPicture(skin("remocon_imgVol"));
    imgVol->Move(122, 254, 4, 17);
    imgVolOn = addHotArea(QStringLiteral("imgVolOn"), QStringLiteral("음소거"));
    imgVolOn->setPicture(skin("remocon_imgVolOn"));
    imgVolOn->Move(80, 255, 18, 14);
    imgVolOff = addHotArea(QStringLiteral("imgVolOff"), QStringLiteral("음재생"));
    imgVolOff->setPicture(skin("remocon_imgVolOff"));
    imgVolOff->Move(80, 255, 18, 14);
    imgVolOff->hide();

    // A lit face lies over the skin, so the pointer's moves go to it (or to
    // another button) instead of the skin. They light the faces as the
    // skin's moves do; else the face lit last would stay lit beside the next.
    for (ImageControl *c : findChildren<ImageControl *>(Qt::FindDirectChildrenOnly)) {
        if (c != imgMain())
            connect(c, &ImageControl::MouseMove, this,
                    [this, c](Qt::MouseButtons, Qt::KeyboardModifiers, double x, double y) { moveOver(c, x, y); });
    }

    connect(imgPower, &ImageControl::Click, this, &frmRemocon::imgPower_Click);
    for (int i = 0; i < imgCN.size(); ++i)
        connect(imgCN[i], &ImageControl::Click, this, [this, i] { imgCN_Click(static_cast<qint16>(i)); });
    connect(imgMini, &ImageControl::Click, this, &frmRemocon::imgMini_Click);
    connect(imgEnd, &ImageControl::Click, this, &frmRemocon::imgEnd_Click);
    for (int i = 0; i < imgR.size(); ++i)
        connect(imgR[i], &ImageControl::Click, this, [this, i] { imgR_Click(i); });
    for (int i = 0; i < imgS.size(); ++i)
        connect(imgS[i], &ImageControl::Click, this, [this, i] { imgS_Click(i); });
    connect(imgVolOn, &ImageControl::Click, this, &frmRemocon::imgVolOn_Click);
    connect(imgVolOff, &ImageControl::Click, this, &frmRemocon::imgVolOff_Click);
    connect(imgVol, &ImageControl::MouseDown, this, &frmRemocon::imgVol_MouseDown);
    connect(imgVol, &ImageControl::MouseMove, this, &frmRemocon::imgVol_MouseMove);
    connect(imgVol, &ImageControl::MouseUp, this, &frmRemocon::imgVol_MouseUp);
    // A tree awaited for a browser that has gone is not built.
    connect(&forms, &Forms::unloaded, this, [this](Form form) {
        if (form == Form::frmDown)
            m_categoryLoad.cancel();
    });
}

frmRemocon::~frmRemocon() = default;

void frmRemocon::endTasks()
{
    m_categoryLoad.close();
    SkinnedWindow::endTasks();
}

void frmRemocon::setVisible(bool visible)
{
    if (visible && isMinimized() && !m_minimising) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        if (isVisible())
            return; // mapped again by the state change
    }
    SkinnedWindow::setVisible(visible);
}

void frmRemocon::Form_Load()
{
    SetRoundRegion(0, 0, 20, 20);
    // The banner loads once the panel is up, so no page load delays the
    // windows' first paint.
    QTimer::singleShot(0, this, &frmRemocon::navigateBanner);
    if (SoundDevice *sound = context().platform.sound)
        connect(sound, &SoundDevice::volumeChanged, this, &frmRemocon::showDeviceVolume);
    const FormWindow &main = forms().mainWindow()->form();
    Move(main.Left() + main.Width() + 300, main.Top() - 500);
}

void frmRemocon::imgMain_MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, double x, double y)
{
    // The drag step first, then the highlighting, dragging or not.
    SkinnedWindow::imgMain_MouseMove(buttons, shift, x, y);
    lightFaceAt(x, y);
}

void frmRemocon::moveOver(ImageControl *control, double x, double y)
{
    const QPoint offset = control->pos() - imgMain()->pos();
    lightFaceAt(x + offset.x() * TwipsPerPixel, y + offset.y() * TwipsPerPixel);
}

void frmRemocon::lightFaceAt(double x, double y)
{
    // Some faces share an edge (the second and third rows of categories)
    // or overlap (the top and left of the pad). There only one is lit: the
    // one the pointer is inside rather than on the lower or right edge of,
    // else the one drawn on top (the later).
    ImageControl *lit = nullptr;
    bool litInside = false;
    for (const HighlightRect &f : std::as_const(m_faces)) {
        if (!geometry::containsInclusive(f.twips, x, y))
            continue;
        const bool inside = x < f.twips.right() && y < f.twips.bottom();
        if (!lit || inside || !litInside) {
            lit = f.highlight;
            litInside = inside;
        }
    }
    for (const HighlightRect &f : std::as_const(m_faces)) {
        if (f.highlight != lit)
            f.highlight->hide();
    }
    if (lit)
        lit->show();
}

void frmRemocon::navigateBanner()
{
    if (!WebBrowser2) {
        WebBrowser2 = context().components->createWebBrowser(this);
        WebBrowser2->move(8, 294);
        WebBrowser2->setWidth(141);
        WebBrowser2->setHeight(67);
        WebBrowser2->setVisible(true);
    }
    WebBrowser2->Navigate(context().settings.service + QLatin1String(service_paths::PanelBanner));
}

InternetTransfer &frmRemocon::Inet1()
{
    if (!m_inet)
        m_inet = context().components->createInternetTransfer();
    return *m_inet;
}

void frmRemocon::imgCN_Click(qint16 Index)
{
    Ch_Num = Index;
    BrowserHost *down = forms().browser();
    if (!down->form().isVisible()) {
        forms().unload(Form::frmDown2);
        down->form().show();
        down->placeUnderMain();
    }
    // A web category shows its page; a tree category's tree comes from the
    // service's menu and list pages.
    const Category category = categories::ofNumber(Index);
    if (const QString page = categories::browserPage(category); !page.isEmpty()) {
        m_categoryLoad.cancel();
        down->showPage(context().settings.service + page);
    } else if (const std::optional<categories::TreeImages> images = categories::treeImages(category)) {
        // Pressed again while its pages are awaited, it goes on loading;
        // any other category replaces it.
        if (m_categoryLoad.isBusy() && m_loadingCategory == Index)
            return;
        m_categoryLoad.cancel();
        m_loadingCategory = Index;
        m_categoryLoad.start(buildTree(Index, images->image, images->selectedImage));
    }
}

Task<QString> frmRemocon::fetchText(QString path)
{
    // A fetch that fails gives no text: the tree then has nothing of it,
    // and the list is never read out of the menu's reply.
    const FetchResult reply = co_await Inet1().OpenURL(context().settings.service + path);
    co_return reply.ok ? reply.text : QString();
}

Task<> frmRemocon::buildTree(qint16 index, int image, int selectedImage)
{
    // The browser is there after every wait: its unload ends this task.
    BrowserHost *down = forms().browser();
    down->startTree();
    // However the load ends, filled or cancelled, the tree stops saying so.
    const auto loaded = qScopeGuard([down, shown = QPointer<FormWindow>(&down->form())] {
        if (shown)
            down->endTreeLoad();
    });
    const QString menu = co_await fetchText(categories::menuPath(index));
    down->addTreeCategories(categories::menuNames(menu));
    const FetchResult listReply = co_await Inet1().OpenURL(context().settings.service + categories::listPath(index));
    const QString list = listReply.ok ? listReply.text : QString();
    down->addTreeProgrammes(categories::listRecords(list), image, selectedImage);
    down->showTree(listReply.tooLarge);
}

void frmRemocon::imgPower_Click()
{
    forms().removeKeyHook();
    forms().End();
}

void frmRemocon::imgMini_Click()
{
    // showMinimized() shows the window once it is minimised.
    QScopedValueRollback<bool> minimising(m_minimising, true);
    showMinimized();
}

void frmRemocon::imgEnd_Click() { Unload(); }

void frmRemocon::imgR_Click(int Index)
{
    // Worked out in double and rounded once, so that ×4 gives exactly 1.9f
    // and not the 1.9000001f of single-precision steps.
    forms().mainWindow()->FormReSize(static_cast<float>(1.0 + 0.3 * Index));
}

void frmRemocon::imgS_Click(int Index)
{
    switch (Index) {
    case 0:
        tasks().start(openMediaFile());
        return;
    case 1:
    case 2: {
        // The jukebox opens anew, so that its load reads the list named now
        // (and names it on its label).
        Ch_Num = categories::numberOf(Index == 1 ? Category::LiveMusic : Category::Mp3);
        forms().unload(Form::frmJuke);
        forms().jukebox()->form().show();
        return;
    }
    case 3:
        players::stop(forms());
        return;
    case 4:
        players::play(forms());
        return;
    default:
        return;
    }
}

Task<> frmRemocon::openMediaFile()
{
    const QStringList filters = openfile::nameFilters(openfile::filterText());
    const QString chosen =
        co_await context().platform.fileDialog->getOpenFileName(this, QString(), filters, filters.first());
    if (chosen.isEmpty())
        co_return;
    const std::optional<PlayRequest> request = openfile::requestFor(chosen);
    if (!request) {
        co_await context().platform.messageBox->show(this, QStringLiteral("열수 없는 형식의 파일입니다."));
        co_return;
    }
    forms().mainWindow()->PlayCH(*request);
}

void frmRemocon::imgVolOn_Click()
{
    imgVolOn->hide();
    imgVolOff->show();
    players::setMute(forms(), true);
}

void frmRemocon::imgVolOff_Click()
{
    imgVolOn->show();
    imgVolOff->hide();
    players::setMute(forms(), false);
}

void frmRemocon::imgVol_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, double x, double)
{
    Vol_X = static_cast<int>(std::nearbyint(x / TwipsPerPixel));
    Vol_flag = 1;
}

void frmRemocon::imgVol_MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, double x, double)
{
    if (Vol_flag != 1)
        return;
    const double left = imgVol->Left();
    // A pixel past either end of the track stops the drag there.
    if (left >= volume::KnobRightLimit + 1) {
        imgVol->setLeft(volume::KnobRightLimit);
        Vol_flag = 0;
        return;
    }
    if (left <= volume::KnobLeftLimit - 1) {
        imgVol->setLeft(volume::KnobLeftLimit);
        Vol_flag = 0;
        return;
    }
    const float moved = static_cast<float>(left) + (static_cast<float>(x) / TwipsPerPixelF - static_cast<float>(Vol_X));
    imgVol->setLeft(moved);
    if (SoundDevice *sound = context().platform.sound) {
        const QScopedValueRollback<bool> setting(m_settingVolume, true);
        sound->setVolume(volume::deviceVolumeForKnob(moved));
    }
}

void frmRemocon::showDeviceVolume(quint32 volume)
{
    if (!m_settingVolume)
        imgVol->setLeft(volume::knobForDeviceVolume(volume));
}

void frmRemocon::imgVol_MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, double, double)
{
    // Let go right after a move past an end, the knob comes back to it:
    // the volume already is that end's.
    imgVol->setLeft(volume::knobOnTrack(imgVol->Left()));
    Vol_flag = 0;
}

} // namespace mivona
