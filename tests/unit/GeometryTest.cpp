#include "mainwindow/Geometry.h"

#include <gtest/gtest.h>

using namespace mivona::geometry;

namespace {

// Whether pixel (x, y) is inside the region rows.
bool inRegion(const QList<QRect> &rows, int x, int y)
{
    for (const QRect &r : rows)
        if (r.contains(x, y))
            return true;
    return false;
}

} // namespace

// The right and bottom edges lie outside, as with the platform's regions;
// corners are cut by the ellipse and the straight sides are whole.
TEST(RoundRectRegion, MainWindowOutline)
{
    const QList<QRect> rows = roundRectRegion(0, 0, 321, 257, 15, 15);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {0, 0, false},     {7, 0, true},   {320, 128, true}, {321, 128, false}, {160, 256, true},
        {160, 257, false}, {0, 128, true}, {1, 1, false},    {320, 256, false}, {5, 0, true},
        {4, 0, false},     {315, 0, true}, {316, 0, false},  {0, 7, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(inRegion(rows, c.x, c.y), c.inside) << c.x << "," << c.y;
}

// The region is symmetric about both centre lines, whatever the corner size.
TEST(RoundRectRegion, SymmetricCorners)
{
    for (int corner : {2, 15, 17, 30, 37}) {
        const QList<QRect> rows = roundRectRegion(0, 0, 100, 60, corner, corner);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(inRegion(rows, x, y), inRegion(rows, 99 - x, 59 - y)) << corner << ":" << x << "," << y;
    }
}

// An origin other than (0, 0) leaves the rows above and left of it out;
// no corner gives the plain rectangle; an empty rectangle gives nothing.
TEST(RoundRectRegion, OriginCornerlessAndEmpty)
{
    const QList<QRect> loading = roundRectRegion(1, 2, 282, 60, 17, 17);
    EXPECT_FALSE(inRegion(loading, 140, 1));
    EXPECT_TRUE(inRegion(loading, 140, 2));
    EXPECT_FALSE(inRegion(loading, 0, 30));
    EXPECT_TRUE(inRegion(loading, 1, 30));

    const QList<QRect> plain = roundRectRegion(0, 0, 10, 10, 0, 0);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain.first(), QRect(0, 0, 10, 10));

    EXPECT_TRUE(roundRectRegion(5, 5, 5, 40, 15, 15).isEmpty());
}

TEST(Units, TwipsToPixelsRoundsHalfToEven)
{
    EXPECT_EQ(twipsToPixels(4815), 321);
    EXPECT_EQ(twipsToPixels(5000), 333);
    EXPECT_EQ(twipsToPixels(22.5), 2); // 1.5 → 2
    EXPECT_EQ(twipsToPixels(37.5), 2); // 2.5 → 2
    EXPECT_EQ(twipsToPixels(-100), -7);
    EXPECT_EQ(regionExtent(4815, 15), 321);
    EXPECT_EQ(regionExtent(4815, 12), 401);
}

// Released partly beyond an edge, the window lands on that edge; the full
// height counts, also where it exceeds the visible region.
TEST(ClampToScreen, EachEdge)
{
    const QRectF screen(0, 0, 1024 * 15, 768 * 15);
    struct Case {
        QRectF window;
        QPointF expected;
    } cases[] = {
        {{-300, 500, 4815, 3855}, {0, 500}},
        {{0, 500, 4815, 3855}, {0, 500}},
        {{15000, 500, 4815, 3855}, {15360 - 4815, 500}},
        {{15360 - 4815, 500, 4815, 3855}, {15360 - 4815, 500}},
        {{600, -1, 4815, 3855}, {600, 0}},
        {{600, 11000, 4815, 3855}, {600, 11520 - 3855}},
        {{600, 9000, 4815, 5000}, {600, 11520 - 5000}},
        {{-5, -5, 4815, 3855}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(clampToScreen(c.window, screen), c.expected) << c.window.x() << "," << c.window.y();
}

// A window wider than the screen ends at screen width − window width.
TEST(ClampToScreen, WiderThanScreen)
{
    EXPECT_EQ(clampToScreen(QRectF(100, 100, 20000, 3000), QRectF(0, 0, 15360, 11520)), QPointF(15360 - 20000, 100));
}

// Two monitors side by side, the second one lower and smaller: a window is
// held inside the monitor it was dropped on, by that monitor's own edges.
TEST(ClampToScreen, OnTheMonitorItStandsOn)
{
    const QList<QRectF> monitors = {QRectF(0, 0, 1600 * 15, 900 * 15),
                                    QRectF(1600 * 15, 120 * 15, 1280 * 15, 1024 * 15)};
    struct Case {
        QRectF window;
        QRectF monitor;
        QPointF expected;
    } cases[] = {
        // Wholly on the second monitor: it stays where it is.
        {{30000, 6000, 4815, 3855}, monitors[1], {30000, 6000}},
        // Its centre on the second monitor, its left on the first.
        {{22000, 6000, 4815, 3855}, monitors[1], {24000, 6000}},
        // Past the second monitor's right and above its top.
        {{40000, 100, 4815, 3855}, monitors[1], {24000 + 19200 - 4815, 1800}},
        // Its centre on the first monitor, its right on the second.
        {{20000, 6000, 4815, 3855}, monitors[0], {24000 - 4815, 6000}},
        // Beyond every monitor, below the first: the one it overlaps most.
        {{1000, 12000, 4815, 3855}, monitors[0], {1000, 13500 - 3855}},
        // Off the whole desktop: the nearest monitor.
        {{-90000, -90000, 4815, 3855}, monitors[0], {0, 0}},
        {{45000, 2000, 4815, 3855}, monitors[1], {24000 + 19200 - 4815, 2000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x() << "," << c.window.y());
        const QRectF monitor = screenOf(c.window, monitors);
        EXPECT_EQ(monitor, c.monitor);
        EXPECT_EQ(clampToScreen(c.window, monitor), c.expected);
    }
    EXPECT_EQ(screenOf(QRectF(0, 0, 10, 10), {}), QRectF());
}

TEST(ContainsInclusive, EdgesBelong)
{
    const QRectF r(100, 200, 300, 400); // right 400, bottom 600
    EXPECT_TRUE(containsInclusive(r, 100, 200));
    EXPECT_TRUE(containsInclusive(r, 400, 600));
    EXPECT_FALSE(containsInclusive(r, 99.9, 300));
    EXPECT_FALSE(containsInclusive(r, 200, 600.1));
}
