#include "mainwindow/ImageControl.h"

#include "mainwindow/FormWindow.h"
#include "mainwindow/Geometry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSvgRenderer>

#include <cmath>

namespace mivona {

ImageControl::ImageControl(QWidget *parent, const QString &name) : QWidget(parent)
{
    setObjectName(name);
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

ImageControl::~ImageControl() = default;

void ImageControl::setPicture(const QString &picture)
{
    m_picture = picture;
    m_svg.reset();
    m_pixmap = QPixmap();
    m_pictureRead = false;
    update();
}

void ImageControl::readPicture()
{
    // When it is first drawn: a window has many pictures that show only
    // under the pointer or in one state, and reading them all as the
    // window is made held up its first paint.
    m_pictureRead = true;
    if (m_picture.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        m_svg = std::make_unique<QSvgRenderer>(m_picture);
    else if (!m_picture.isEmpty())
        m_pixmap = QPixmap(m_picture);
}

void ImageControl::setLeft(double px) { Move(px, m_top, m_width, m_height); }
void ImageControl::setTop(double px) { Move(m_left, px, m_width, m_height); }
void ImageControl::setWidth(double px) { Move(m_left, m_top, px, m_height); }
void ImageControl::setHeight(double px) { Move(m_left, m_top, m_width, px); }

void ImageControl::Move(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    applyGeometry();
}

void ImageControl::applyGeometry()
{
    auto px = [](double v) { return static_cast<int>(std::nearbyint(v)); };
    setGeometry(px(m_left), px(m_top), std::max(0, px(m_width)), std::max(0, px(m_height)));
}

void ImageControl::useHandPointer() { setCursor(handPointer()); }

void ImageControl::paintEvent(QPaintEvent *)
{
    if (!hasPicture())
        return;
    if (!m_pictureRead)
        readPicture();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_svg && m_svg->isValid())
        m_svg->render(&painter, QRectF(rect()));
    else if (!m_pixmap.isNull())
        painter.drawPixmap(rect(), m_pixmap);
}

QPointF ImageControl::twipsPosition(const QMouseEvent *event) const
{
    const auto *form = qobject_cast<const FormWindow *>(window());
    if (!form || form->isMinimized() || form->isVideoFullScreen())
        return event->position() * geometry::TwipsPerPixel;
    // The pointer's pixels from this control's corner, counted from where
    // the window was last put (its twips rounded to the pixel it stands
    // on), so that a drag stays exact while the window manager is still
    // catching up with a move.
    const QPoint offset = mapTo(form, QPoint(0, 0));
    const QPointF origin(geometry::twipsToPixels(form->Left()) + offset.x(),
                         geometry::twipsToPixels(form->Top()) + offset.y());
    return (event->globalPosition() - origin) * geometry::TwipsPerPixel;
}

namespace {
// The control the last press went to: a double-click is one only when its
// second press comes to the control of the first.
QPointer<ImageControl> lastPressed;
} // namespace

void ImageControl::mousePressEvent(QMouseEvent *event)
{
    m_pressed = true;
    lastPressed = this;
    const QPointF p = twipsPosition(event);
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void ImageControl::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = twipsPosition(event);
    emit MouseMove(event->buttons(), event->modifiers(), p.x(), p.y());
}

void ImageControl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF p = twipsPosition(event);
    const bool wasPressed = m_pressed;
    m_pressed = false;
    const bool inside = rect().contains(event->position().toPoint());
    QPointer<ImageControl> self(this);
    emit MouseUp(event->button(), event->modifiers(), p.x(), p.y());
    if (self && wasPressed && inside)
        emit Click();
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double-click: the first click was one Click,
    // this one is the DblClick, and its release is a release only (a
    // double-click on a button acts once). Quick presses on two different
    // controls are two clicks.
    if (lastPressed != this) {
        mousePressEvent(event);
        return;
    }
    lastPressed = nullptr; // a third quick press starts anew
    m_pressed = false;
    const QPointF p = twipsPosition(event);
    QPointer<ImageControl> self(this);
    emit MouseDown(event->button(), event->modifiers(), p.x(), p.y());
    if (self)
        emit DblClick();
}

QCursor handPointer()
{
    static const QCursor cursor = [] {
        QSvgRenderer svg(QStringLiteral(":/skins/pointer.svg"));
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        svg.render(&painter);
        painter.end();
        return QCursor(pixmap, 9, 1);
    }();
    return cursor;
}

} // namespace mivona
