#pragma once

#include "mainwindow/SkinnedWindow.h"

namespace mivona {

class ImageControl;
class WebBrowserControl;

// The main player window: the skin with the video area, the caption
// buttons and the seek knob. The player windows float over its video area;
// the remote panel and the compact bar stand beside and under it.
class frmMain1 final : public SkinnedWindow {
    Q_OBJECT
public:
    explicit frmMain1(Forms &forms);

    void Form_Load() override;
    void Form_Unload() override;

    // Every play request ends here: the source, the player kind ("M" or
    // "R") and the content mark ("티", "라" or "동").
    void PlayCH(QString &채널, QString &선택, QString &라티);

    float Scale_pre = 1.0f;
    QString str라티;
    QString Ch_String;
    bool Mini_flag = false;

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

protected:
    void afterDragStep() override;
    void afterSkinRelease() override;

private:
    void placeVisiblePlayers(bool focusFirst);
    void placeVisibleCompactBar();
    void removeWorkingPlaylist();

    WebBrowserControl *m_webBrowser1 = nullptr;
};

} // namespace mivona
