#include "browse/frmDown2.h"

#include "mainwindow/ImageControl.h"
#include "mainwindow/frmMain1.h"

#include <QLabel>

namespace mivona {

frmDown2::frmDown2(Forms &forms)
    : SkinnedWindow(forms, Form::frmDown2, QStringLiteral(":/skins/frmDown2.svg"), DragRule{false, false},
                    QStringLiteral("Image1")),
      Text1(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Mivona"));
    Move(0, 0, 4350, 450);
    imgMain()->Move(0, 0, 290, 30);
    Text1->setObjectName(QStringLiteral("Text1"));
    // 200, 110, 2295 × 190 twips.
    Text1->setGeometry(13, 7, 153, 13);
    Text1->setStyleSheet(QStringLiteral("color: #dfe6ff; background: transparent; font-size: 11px;"));
    Text1->raise();
}

void frmDown2::Form_Load()
{
    // The top edge lies above the window, so only the bottom corners are round.
    SetRoundRegion(0, -10, 20, 20);
    Text1->setText(QString());
    Text1->setText(forms().frmMain1()->Ch_String);
}

void frmDown2::Form_Unload()
{
    forms().frmMain1()->Ch_String = Text1->text();
}

} // namespace mivona
