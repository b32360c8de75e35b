#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace mivona {

// What every embedded control shares: it shows itself in a widget of the
// window that holds it, with a width and height in pixels. The size is kept
// exactly as set (layouts give fractional pixels at some scales) and the
// widget gets it rounded.
class ControlBase : public QObject {
    Q_OBJECT
public:
    explicit ControlBase(QObject *parent = nullptr) : QObject(parent) {}

    virtual QWidget *widget() const = 0;

    double Width() const { return m_width; }
    double Height() const { return m_height; }
    void setWidth(double pixels);
    void setHeight(double pixels);
    void move(int x, int y);

    bool isVisible() const;
    void setVisible(bool visible);

signals:
    // The control wants its video shown full screen, or back in its place
    // (the member pressed Esc or double-clicked it). The window places it.
    void fullScreenRequested(bool on);
    // What the control was given has played to its end by itself: not
    // stopped, not failed.
    void playedToTheEnd();

private:
    void applySize();
    double m_width = 0;
    double m_height = 0;
};

} // namespace mivona
