#include "mainwindow/SkinnedWindow.h"

#include "mainwindow/Context.h"
#include "mainwindow/Geometry.h"
#include "mainwindow/ImageControl.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

namespace mivona {

std::thread SkinnedWindow::warmUpSkinFont()
{
    return std::thread([] {
        // As the skins' pictures name it, in both of their weights.
        QImage scratch(64, 24, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&scratch);
        QFont font(QStringLiteral("Noto Sans CJK KR"), 12);
        for (const bool bold : {true, false}) {
            font.setBold(bold);
            painter.setFont(font);
            painter.drawText(0, 20, QStringLiteral("Mivona 리모콘"));
        }
    });
}

SkinnedWindow::SkinnedWindow(Forms &forms, Form id, const QString &skin, DragRule rule, const QString &skinName)
    : FormWindow(forms, id), m_imgMain(new ImageControl(this, skinName)), m_rule(rule)
{
    m_imgMain->setPicture(skin);
    m_imgMain->lower();
    connect(m_imgMain, &ImageControl::MouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers s, double x, double y) { imgMain_MouseDown(b, s, x, y); });
    connect(m_imgMain, &ImageControl::MouseMove, this,
            [this](Qt::MouseButtons b, Qt::KeyboardModifiers s, double x, double y) { imgMain_MouseMove(b, s, x, y); });
    connect(m_imgMain, &ImageControl::MouseUp, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers s, double x, double y) { imgMain_MouseUp(b, s, x, y); });
}

void SkinnedWindow::SetRoundRegion(int x1, int y1, int ellipseWidth, int ellipseHeight)
{
    const ScreenInfo *screen = context().platform.screen;
    const double tppX = screen ? screen->twipsPerPixelX() : geometry::TwipsPerPixel;
    const double tppY = screen ? screen->twipsPerPixelY() : geometry::TwipsPerPixel;
    const int x2 = geometry::regionExtent(Width(), tppX);
    const int y2 = geometry::regionExtent(Height(), tppY);
    QRegion region;
    for (const QRect &row : geometry::roundRectRegion(x1, y1, x2, y2, ellipseWidth, ellipseHeight))
        region += row;
    setMask(region);
}

ImageControl *SkinnedWindow::addHotArea(const QString &name, const QString &toolTip)
{
    auto *hot = new ImageControl(this, name);
    hot->setToolTipText(toolTip);
    hot->useHandPointer();
    hot->raise();
    return hot;
}

ImageControl *SkinnedWindow::addHighlight(const QString &name, const QString &picture)
{
    auto *highlight = new ImageControl(this, name);
    highlight->setPicture(picture);
    highlight->hide();
    // Above the skin, below every hot area made so far and later.
    highlight->stackUnder(m_imgMain);
    m_imgMain->stackUnder(highlight);
    return highlight;
}

void SkinnedWindow::linkHighlight(ImageControl *hotArea, ImageControl *highlight)
{
    m_linkedHighlights.append(highlight);
    connect(hotArea, &ImageControl::MouseMove, highlight, [highlight] { highlight->show(); });
}

void SkinnedWindow::setHighlightRects(QList<HighlightRect> rects) { m_rects = std::move(rects); }

void SkinnedWindow::hideLinkedHighlights()
{
    for (ImageControl *h : std::as_const(m_linkedHighlights))
        h->hide();
}

void SkinnedWindow::updateRectHighlights(double x, double y)
{
    if (m_rects.isEmpty())
        return;
    for (const HighlightRect &r : std::as_const(m_rects))
        r.highlight->hide();
    for (const HighlightRect &r : std::as_const(m_rects)) {
        if (geometry::containsInclusive(r.twips, x, y))
            r.highlight->show();
    }
}

void SkinnedWindow::imgMain_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, double x, double y)
{
    if (!m_rule.drags)
        return;
    // Any button starts a drag.
    Drag_flag = true;
    Drag_X = static_cast<float>(x);
    Drag_Y = static_cast<float>(y);
}

void SkinnedWindow::imgMain_MouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, double x, double y)
{
    hideLinkedHighlights();
    updateRectHighlights(x, y);
    if (!Drag_flag)
        return;
    Move(Left() + (x - Drag_X), Top() + (y - Drag_Y));
    afterDragStep();
}

void SkinnedWindow::imgMain_MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, double, double)
{
    if (Drag_flag && m_rule.clamps)
        clampToScreen();
    afterSkinRelease();
    Drag_flag = false;
}

void SkinnedWindow::clampToScreen()
{
    const ScreenInfo *screen = context().platform.screen;
    if (!screen)
        return;
    const QRectF window(Left(), Top(), Width(), Height());
    const QPointF p = geometry::clampToScreen(window, geometry::screenOf(window, screen->screensTwips()));
    Move(p.x(), p.y());
}

} // namespace mivona
