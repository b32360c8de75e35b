#pragma once

#include "mainwindow/SkinnedWindow.h"

class QLabel;

namespace mivona {
class ImageControl;
}

#include <QList>
#include <QRect>

namespace mivona {

// What the programme browser and the compact bar share: a skinned window
// under the main window with only its bottom corners round, and the
// current programme's title, which goes to the main window's Ch_String on
// unload and comes back from it on the next load.
class BrowserWindow : public SkinnedWindow {
    Q_OBJECT
public:
    void Form_Load() override;
    void Form_Unload() override;

    QLabel *Text1;
    QList<ImageControl *> imgB; // play, stop, and the window's own third button

    // Play and stop go to both players; the third button is the window's.
    void imgB_Click(int Index);

    // The title of what plays now, in both windows (each made if closed,
    // so that the title is there when it opens).
    static void showTitle(Forms &forms, const QString &title);

protected:
    // The title label at (left, top) pixels of the skin, 153 × 13.
    BrowserWindow(Forms &forms, Form id, const QString &skin, const QString &skinName, QPoint titleAt);

    // The lit faces of the window's buttons, imgB(0) on: each lies on its
    // rectangle of the skin (twips), shows while the pointer is inside it
    // (edges included) and raises the button's click.
    struct ButtonFace {
        QString picture;
        QString toolTip;
        QRect twips;
    };
    void addButtonFaces(const QList<ButtonFace> &faces);
    // Collapse into the compact bar, or expand into the browser.
    virtual void thirdButton_Click() = 0;
};

} // namespace mivona
