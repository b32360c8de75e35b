#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <memory>

class QSvgRenderer;

namespace mivona {

// An image control: a picture stretched to its size, or no picture at all
// (a hot area over the skin, which shows through). Pointer positions are
// reported in twips (the pointer's pixels from the control's top-left
// corner, times 15), counted from the pixel where the window was placed, so
// that a drag stays exact while the window manager is still catching up.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    ImageControl(QWidget *parent, const QString &name);
    ~ImageControl() override;

    // A Qt resource or file: SVG drawn at the control's size, or a bitmap
    // stretched to it. "" clears the picture.
    void setPicture(const QString &picture);
    QString picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isEmpty(); }

    // Position and size in pixels, kept exactly and drawn rounded.
    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    void setLeft(double px);
    void setTop(double px);
    void setWidth(double px);
    void setHeight(double px);
    void Move(double left, double top, double width, double height);

    QString ToolTipText() const { return toolTip(); }
    void setToolTipText(const QString &text) { setToolTip(text); }

    // The program's pointing-hand pointer over this control.
    void useHandPointer();

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, double x, double y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);
    void Click();
    void DblClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPointF twipsPosition(const QMouseEvent *event) const;
    void applyGeometry();
    void readPicture();

    QString m_picture;

    std::unique_ptr<QSvgRenderer> m_svg;
    QPixmap m_pixmap;
    bool m_pictureRead = false;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
    bool m_pressed = false;
};

// The 32 × 32 pointing-hand pointer.
QCursor handPointer();

} // namespace mivona
