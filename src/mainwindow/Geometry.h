#pragma once

#include "platform/Twips.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

// Window geometry rules that every skinned window shares.
namespace mivona::geometry {

using mivona::TwipsPerPixel;

// Pixels for a length in twips, at the fixed TwipsPerPixel, rounded to the
// nearest integer (halves to even).
int twipsToPixels(double twips);

// The rows of a rounded-rectangle window region from (x1, y1) to (x2, y2)
// with corner ellipses of ellipseWidth × ellipseHeight pixels. The right and
// bottom edges are outside the region, as with the platform's own rounded
// regions. Rows with the same span are merged into one rectangle.
QList<QRect> roundRectRegion(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight);

// The region's right or bottom end from the window's size: twips divided by
// the screen's twips per pixel, rounded.
int regionExtent(double twips, double twipsPerPixel);

// Holds a window inside the screen after a drag: each edge that is at or
// beyond the screen's edge is set onto it (left and top first). All values
// in twips; the window's full size counts.
QPointF clampToScreen(const QRectF &window, const QRectF &screen);

// The screen a window stands on, of the desktop's screens: the one under
// the window's centre, else the one it overlaps most, else the one nearest
// its centre (the first, the primary, of equals). An empty rectangle when
// there is no screen.
QRectF screenOf(const QRectF &window, const QList<QRectF> &screens);

// Whether (x, y) lies in `rect`, edges included.
bool containsInclusive(const QRectF &rect, double x, double y);

} // namespace mivona::geometry
