#include "browse/frmDown.h"

#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"

#include <QLabel>

namespace mivona {

frmDown::frmDown(Forms &forms)
    : SkinnedWindow(forms, Form::frmDown, QStringLiteral(":/skins/frmDown.svg"), DragRule{false, false}),
      Text1(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Mivona"));
    Move(0, 0, 4365, 3720);
    imgMain()->Move(0, 0, 290, 247);
    // The window is a pixel wider and taller than its skin.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0x14, 0x1b, 0x38));
    setPalette(palette);
    setAutoFillBackground(true);
    Text1->setObjectName(QStringLiteral("Text1"));
    // 200, 3345, 2295 × 190 twips, over the dark strip.
    Text1->setGeometry(13, 223, 153, 13);
    Text1->setStyleSheet(QStringLiteral("color: #dfe6ff; background: transparent; font-size: 11px;"));
    Text1->raise();
}

void frmDown::Form_Load()
{
    SetRoundRegion(0, -10, 20, 20);
    class frmMain1 *main = forms().frmMain1();
    Move(main->Width() / 2 + main->Left() - Width() / 2, main->Top() + 3800 * main->Scale_pre);
    Text1->setText(QString());
    Text1->setText(main->Ch_String);
}

void frmDown::Form_Unload()
{
    forms().frmMain1()->Ch_String = Text1->text();
}

} // namespace mivona
