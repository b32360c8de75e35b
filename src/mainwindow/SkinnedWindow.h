#pragma once

#include "mainwindow/FormWindow.h"

#include <QList>
#include <QRectF>

#include <thread>

namespace mivona {

class ImageControl;

// A borderless window drawn entirely by its skin picture `imgMain`, with a
// rounded outline, moved by dragging the skin, with hot areas and hover
// highlights as its buttons.
class SkinnedWindow : public FormWindow {
    Q_OBJECT
public:
    struct DragRule {
        bool drags = true;   // a press on the skin starts a drag
        bool clamps = false; // the release holds the window inside the screen
    };

    // `skinName` is the skin picture's control name (`imgMain` for most).
    SkinnedWindow(Forms &forms, Form id, const QString &skin, DragRule rule,
                  const QString &skinName = QStringLiteral("imgMain"));

    ImageControl *imgMain() const { return m_imgMain; }

    // The skins set their text in one font, whose first use (finding,
    // opening and reading the font file) cost the first window's first
    // paint more than its picture. Started on a thread of its own as the
    // program starts; joined before the application object goes.
    static std::thread warmUpSkinFont();

    // Cuts the window to a rounded rectangle from (x1, y1) to its current
    // size (in the screen's pixels) with corner ellipses of the given size.
    // The region stays as it is when the window is resized later.
    void SetRoundRegion(int x1, int y1, int ellipseWidth, int ellipseHeight);

    // A hot area: no picture, a tooltip, the hand pointer.
    ImageControl *addHotArea(const QString &name, const QString &toolTip);
    // A highlight picture: hidden at start, below the hot areas.
    ImageControl *addHighlight(const QString &name, const QString &picture);

    // Per-button highlight: a pointer move over `hotArea` shows `highlight`;
    // a move over the skin hides it again.
    void linkHighlight(ImageControl *hotArea, ImageControl *highlight);

    // Rectangle highlighting: on each move over the skin every highlight of
    // the table is hidden, then those whose rectangle (twips, relative to
    // the skin, edges included) holds the pointer are shown.
    struct HighlightRect {
        QRectF twips;
        ImageControl *highlight;
    };
    void setHighlightRects(QList<HighlightRect> rects);

    bool Drag_flag = false;
    float Drag_X = 0;
    float Drag_Y = 0;

protected:
    // Pointer handlers of the skin, in twips relative to it.
    virtual void imgMain_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);
    virtual void imgMain_MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, double x, double y);
    virtual void imgMain_MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, double x, double y);

    // After each drag step and after each release on the skin: windows
    // that carry others place them here.
    virtual void afterDragStep() {}
    virtual void afterSkinRelease() {}

    void hideLinkedHighlights();
    void updateRectHighlights(double x, double y);
    void clampToScreen();

private:
    ImageControl *m_imgMain;
    DragRule m_rule;
    QList<ImageControl *> m_linkedHighlights;
    QList<HighlightRect> m_rects;
};

} // namespace mivona
