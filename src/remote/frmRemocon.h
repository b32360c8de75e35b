#pragma once

#include "mainwindow/SkinnedWindow.h"
#include "remote/RemotePanel.h"

#include <QList>

#include <memory>

namespace mivona {

class ImageControl;
class InternetTransfer;
class WebBrowserControl;

// The remote-control panel, standing to the right of the main window:
// power, minimise and close, the category buttons, the pad, the size
// buttons, the volume slider with mute, and the service's banner.
class frmRemocon final : public SkinnedWindow, public RemotePanel {
    Q_OBJECT
public:
    explicit frmRemocon(Forms &forms);
    ~frmRemocon() override;
    void Form_Load() override;

    FormWindow &form() override { return *this; }
    void endTasks() override;
    // Shown while minimised by its own button (Space + R, the main
    // window's layout), it comes back: it has no task-bar entry to be
    // restored from.
    void setVisible(bool visible) override;

    ImageControl *imgPower;
    ImageControl *imgMini;
    ImageControl *imgEnd;
    QList<ImageControl *> imgCN; // 0 to 7
    QList<ImageControl *> imgS;  // 0 to 4
    QList<ImageControl *> imgR;  // 0 to 5
    ImageControl *imgVol;
    ImageControl *imgVolOn;
    ImageControl *imgVolOff;
    WebBrowserControl *WebBrowser2 = nullptr;

    void imgPower_Click();
    void imgMini_Click();
    void imgEnd_Click();
    void imgR_Click(int Index);
    void imgS_Click(int Index);
    void imgCN_Click(qint16 Index) override;
    void imgVolOn_Click() override;  // mute
    void imgVolOff_Click() override; // sound on again

    // The panel's own internet transfer, for the category pages (made on
    // first use).
    InternetTransfer &Inet1();
    void imgVol_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);
    void imgVol_MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, double x, double y);
    void imgVol_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);

    // Slider drag state.
    int Vol_flag = 0;
    int Vol_X = 0;

protected:
    void imgMain_MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, double x, double y) override;

private:
    void navigateBanner();
    // The knob follows a volume set elsewhere (the desktop's media controls).
    void showDeviceVolume(quint32 volume);
    bool m_settingVolume = false;
    bool m_minimising = false;
    // Lights the face under (x, y), twips relative to the skin, and hides
    // every other.
    void lightFaceAt(double x, double y);
    // A pointer move over one of the panel's controls, at (x, y) twips
    // relative to it.
    void moveOver(ImageControl *control, double x, double y);

    // A tree category: the tree rebuilt from the service's menu and list
    // pages, programme nodes with these images.
    Task<> buildTree(qint16 index, int image, int selectedImage);
    // A page of the service as text; "" when the fetch failed.
    Task<QString> fetchText(QString path);
    // The media file chosen with the pad's open button, played.
    Task<> openMediaFile();

    // The tree category being loaded into the browser: one at a time, the
    // newest wins, and it ends when the browser goes.
    TaskScope m_categoryLoad;
    qint16 m_loadingCategory = -1;

    QList<HighlightRect> m_faces; // in the order they are hidden
    std::unique_ptr<InternetTransfer> m_inet;
};

} // namespace mivona
