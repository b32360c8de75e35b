#include "mainwindow/Geometry.h"

#include <algorithm>
#include <cmath>

namespace mivona::geometry {

int twipsToPixels(double twips) { return static_cast<int>(std::nearbyint(twips / TwipsPerPixel)); }

int regionExtent(double twips, double twipsPerPixel) { return static_cast<int>(std::nearbyint(twips / twipsPerPixel)); }

QList<QRect> roundRectRegion(int x1, int y1, int x2, int y2, int ellipseWidth, int ellipseHeight)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    const int width = x2 - x1;
    const int height = y2 - y1;
    QList<QRect> rows;
    if (width <= 0 || height <= 0)
        return rows;

    // Corner radii, never more than half the rectangle.
    const double rx = std::min(std::max(ellipseWidth, 0) / 2.0, width / 2.0);
    const double ry = std::min(std::max(ellipseHeight, 0) / 2.0, height / 2.0);

    auto inset = [&](int row) -> int {
        if (rx <= 0 || ry <= 0)
            return 0;
        // Distance of the row's centre line from the nearest corner centre.
        const double yc = row + 0.5;
        double dy = 0;
        if (yc < ry)
            dy = ry - yc;
        else if (yc > height - ry)
            dy = yc - (height - ry);
        else
            return 0;
        const double t = std::clamp(dy / ry, 0.0, 1.0);
        const double dx = rx * std::sqrt(1.0 - t * t);
        return static_cast<int>(std::lround(rx - dx));
    };

    for (int row = 0; row < height; ++row) {
        const int in = inset(row);
        const int left = x1 + in;
        const int right = x2 - in; // exclusive
        if (right <= left)
            continue;
        if (!rows.isEmpty()) {
            QRect &last = rows.last();
            if (last.left() == left && last.right() == right - 1 && last.bottom() == y1 + row - 1) {
                last.setBottom(y1 + row);
                continue;
            }
        }
        rows.append(QRect(QPoint(left, y1 + row), QPoint(right - 1, y1 + row)));
    }
    return rows;
}

QPointF clampToScreen(const QRectF &window, const QRectF &screen)
{
    double left = window.left();
    double top = window.top();
    if (left <= screen.left())
        left = screen.left();
    if (screen.left() + screen.width() - window.width() <= left)
        left = screen.left() + screen.width() - window.width();
    if (top <= screen.top())
        top = screen.top();
    if (screen.top() + screen.height() - window.height() <= top)
        top = screen.top() + screen.height() - window.height();
    return {left, top};
}

QRectF screenOf(const QRectF &window, const QList<QRectF> &screens)
{
    if (screens.isEmpty())
        return {};
    const QPointF centre = window.center();
    for (const QRectF &screen : screens) {
        if (screen.contains(centre))
            return screen;
    }
    const QRectF *best = nullptr;
    double bestArea = 0;
    for (const QRectF &screen : screens) {
        const QRectF common = screen.intersected(window);
        const double area = common.width() * common.height();
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    if (best)
        return *best;
    // Off every screen: the nearest one (the first of equals).
    auto distance = [&](const QRectF &screen) {
        const double dx = std::max({screen.left() - centre.x(), 0.0, centre.x() - screen.right()});
        const double dy = std::max({screen.top() - centre.y(), 0.0, centre.y() - screen.bottom()});
        return std::hypot(dx, dy);
    };
    best = &screens.first();
    for (const QRectF &screen : screens) {
        if (distance(screen) < distance(*best))
            best = &screen;
    }
    return *best;
}

bool containsInclusive(const QRectF &rect, double x, double y)
{
    return rect.left() <= x && x <= rect.right() && rect.top() <= y && y <= rect.bottom();
}

} // namespace mivona::geometry
