#include "browse/BrowserWindow.h"

#include "mainwindow/Geometry.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/MainWindowHost.h"
#include "playback/PlayerWindow.h"

#include <QLabel>

namespace mivona {

BrowserWindow::BrowserWindow(Forms &forms, Form id, const QString &skin, const QString &skinName, QPoint titleAt)
    : SkinnedWindow(forms, id, skin, DragRule{false, false}, skinName), Text1(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Mivona"));
    Text1->setObjectName(QStringLiteral("Text1"));
    // Titles come from the service, streams and tags: shown as written,
    // never read as markup (which could load a picture or a file).
    Text1->setTextFormat(Qt::PlainText);
    Text1->setGeometry(titleAt.x(), titleAt.y(), 153, 13);
    Text1->setStyleSheet(QStringLiteral("color: #dfe6ff; background: transparent; font-size: 11px;"));
}

void BrowserWindow::addButtonFaces(const QList<ButtonFace> &faces)
{
    QList<HighlightRect> rects;
    for (const ButtonFace &f : faces) {
        const int index = static_cast<int>(imgB.size());
        ImageControl *c = addHighlight(QStringLiteral("imgB(%1)").arg(index), f.picture);
        c->setToolTipText(f.toolTip);
        c->useHandPointer();
        using geometry::TwipsPerPixel;
        c->Move(f.twips.x() / TwipsPerPixel, f.twips.y() / TwipsPerPixel, f.twips.width() / TwipsPerPixel,
                f.twips.height() / TwipsPerPixel);
        connect(c, &ImageControl::Click, this, [this, index] { imgB_Click(index); });
        imgB.append(c);
        rects.append({QRectF(f.twips), c});
    }
    setHighlightRects(rects);
}

void BrowserWindow::imgB_Click(int Index)
{
    switch (Index) {
    case 0:
        players::play(forms());
        return;
    case 1:
        players::stop(forms());
        return;
    case 2:
        thirdButton_Click();
        return;
    default:
        return;
    }
}

void BrowserWindow::Form_Load()
{
    // The top edge lies above the window, so only the bottom corners are round.
    SetRoundRegion(0, -10, 20, 20);
    Text1->setText(QString());
    Text1->setText(forms().mainWindow()->Ch_String);
}

void BrowserWindow::Form_Unload() { forms().mainWindow()->Ch_String = Text1->text(); }

void BrowserWindow::showTitle(Forms &forms, const QString &title)
{
    BrowserWindow *down = forms.get<BrowserWindow>(Form::frmDown);
    BrowserWindow *down2 = forms.get<BrowserWindow>(Form::frmDown2);
    down->Text1->setText(QString());
    down2->Text1->setText(QString());
    down->Text1->setText(title);
    down2->Text1->setText(title);
}

} // namespace mivona
