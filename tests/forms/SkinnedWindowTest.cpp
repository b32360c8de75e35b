#include "Fakes.h"
#include "FormHelpers.h"
#include "mainwindow/Forms.h"
#include "mainwindow/ImageControl.h"
#include "mainwindow/SkinnedWindow.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

using namespace mivona;
using mivona::test::sendMouse;

namespace {

// A skinned test window: 4815 × 3855 twips, a logo hot area with its own
// highlight, and two highlight rectangles that share an edge.
class TestWindow final : public SkinnedWindow {
public:
    TestWindow(Forms &forms, DragRule rule)
        : SkinnedWindow(forms, Form::frmMain1, QStringLiteral(":/skins/frmLoding.svg"), rule)
    {
        Move(5000, 2000, 4815, 3855);
        imgMain()->Move(0, 0, 321, 257);
        imgRealOff = addHotArea(QStringLiteral("imgRealOff"), QStringLiteral("Go Mivona홈"));
        imgRealOff->Move(16, 0, 68, 19);
        imgReal = addHighlight(QStringLiteral("imgReal"), QStringLiteral(":/skins/pointer.svg"));
        imgReal->Move(14, 0, 68, 19);
        linkHighlight(imgRealOff, imgReal);
        left = addHighlight(QStringLiteral("left"), QStringLiteral(":/skins/pointer.svg"));
        right = addHighlight(QStringLiteral("right"), QStringLiteral(":/skins/pointer.svg"));
        setHighlightRects({{QRectF(300, 600, 600, 300), left}, {QRectF(900, 600, 600, 300), right}});
    }
    void afterDragStep() override { ++dragSteps; }
    void afterSkinRelease() override { ++releases; }

    ImageControl *imgRealOff;
    ImageControl *imgReal;
    ImageControl *left;
    ImageControl *right;
    int dragSteps = 0;
    int releases = 0;
};

class Skinned : public ::testing::Test {
protected:
    test::FakeEnvironment env;
    Forms forms{env.context};

    TestWindow *make(SkinnedWindow::DragRule rule = {true, true})
    {
        forms.setFactory(Form::frmMain1, [rule](Forms &f) { return new TestWindow(f, rule); });
        auto *w = static_cast<TestWindow *>(forms.window(Form::frmMain1));
        w->show();
        return w;
    }

    // Press on the skin, move by (dx, dy) pixels in `steps` steps, release.
    static void drag(TestWindow *w, QPoint dpx, Qt::MouseButton button = Qt::LeftButton, int steps = 3)
    {
        const QPointF start = QPointF(w->imgMain()->mapToGlobal(QPoint(150, 120)));
        sendMouse(w->imgMain(), QEvent::MouseButtonPress, button, start);
        for (int i = 1; i <= steps; ++i)
            sendMouse(w->imgMain(), QEvent::MouseMove, button, start + QPointF(dpx) * i / steps);
        sendMouse(w->imgMain(), QEvent::MouseButtonRelease, button, start + QPointF(dpx));
    }
};

} // namespace

// The region is the rounded rectangle of the window's size and stays as it
// is when the window is made shorter afterwards.
TEST_F(Skinned, RegionIsCutOnceAndKept)
{
    TestWindow *w = make();
    w->SetRoundRegion(0, 0, 15, 15);
    const QRegion region = w->mask();
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 321, 257));
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_TRUE(region.contains(QPoint(160, 128)));
    EXPECT_FALSE(region.contains(QPoint(320, 256)));
    w->setHeight(290);
    EXPECT_EQ(w->mask(), region);
    w->setHeight(5000);
    EXPECT_EQ(w->mask(), region);
}

// Any button drags; each step moves the window by the pointer's travel.
TEST_F(Skinned, DragMovesByPointerTravelWithAnyButton)
{
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        TestWindow *w = make({true, false});
        w->Move(6000, 3000);
        drag(w, QPoint(40, -20), button);
        EXPECT_DOUBLE_EQ(w->Left(), 6000 + 40 * 15) << button;
        EXPECT_DOUBLE_EQ(w->Top(), 3000 - 20 * 15) << button;
        EXPECT_EQ(w->dragSteps, 3);
        EXPECT_EQ(w->releases, 1);
        EXPECT_FALSE(w->Drag_flag);
        forms.unload(Form::frmMain1);
    }
}

// Released beyond an edge, the window is put onto it; without the clamp
// rule it stays where it was dropped.
TEST_F(Skinned, ReleaseClampsToEachScreenEdge)
{
    const double screenW = 1024 * 15, screenH = 768 * 15;
    struct Case {
        QPoint travel;
        double left, top;
    } cases[] = {
        {{-400, 0}, 0, 2000},
        {{0, -200}, 5000, 0},
        {{800, 0}, screenW - 4815, 2000},
        {{0, 600}, 5000, screenH - 3855},
    };
    for (const Case &c : cases) {
        TestWindow *w = make();
        drag(w, c.travel);
        EXPECT_DOUBLE_EQ(w->Left(), c.left) << c.travel.x() << "," << c.travel.y();
        EXPECT_DOUBLE_EQ(w->Top(), c.top) << c.travel.x() << "," << c.travel.y();
        forms.unload(Form::frmMain1);
    }
    TestWindow *free = make({true, false});
    drag(free, QPoint(-400, 0));
    EXPECT_DOUBLE_EQ(free->Left(), 5000 - 400 * 15);
}

// With a second monitor right of the first, a window dropped onto it stays
// there, and one dropped past its far edge lands on that edge.
TEST_F(Skinned, ReleaseOnASecondMonitorIsHeldByThatMonitor)
{
    env.screen.monitors = {QRectF(0, 0, 1024 * 15, 768 * 15), QRectF(1024 * 15, 0, 1280 * 15, 1024 * 15)};
    struct Case {
        QPoint travel;
        double left, top;
    } cases[] = {
        {{900, 300}, 5000 + 900 * 15, 2000 + 300 * 15},
        {{1700, 0}, (1024 + 1280) * 15 - 4815, 2000},
        {{900, 800}, 5000 + 900 * 15, 1024 * 15 - 3855},
    };
    for (const Case &c : cases) {
        TestWindow *w = make();
        drag(w, c.travel);
        EXPECT_DOUBLE_EQ(w->Left(), c.left) << c.travel.x() << "," << c.travel.y();
        EXPECT_DOUBLE_EQ(w->Top(), c.top) << c.travel.x() << "," << c.travel.y();
        forms.unload(Form::frmMain1);
    }
}

// A press and release without a move still runs the release placement;
// a window that does not drag ignores the press.
TEST_F(Skinned, ReleaseWithoutMoveAndNonDraggingWindow)
{
    TestWindow *w = make();
    drag(w, QPoint(0, 0), Qt::LeftButton, 0);
    EXPECT_EQ(w->releases, 1);
    EXPECT_EQ(w->dragSteps, 0);
    EXPECT_DOUBLE_EQ(w->Left(), 5000);
    forms.unload(Form::frmMain1);

    TestWindow *still = make({false, false});
    drag(still, QPoint(50, 50));
    EXPECT_DOUBLE_EQ(still->Left(), 5000);
    EXPECT_EQ(still->dragSteps, 0);
}

// The logo lights when the pointer moves over its hot area and goes out only
// on a move over the skin.
TEST_F(Skinned, PerButtonHighlight)
{
    TestWindow *w = make();
    EXPECT_FALSE(w->imgReal->isVisible());
    const QPointF overLogo = QPointF(w->imgRealOff->mapToGlobal(QPoint(10, 5)));
    sendMouse(w->imgRealOff, QEvent::MouseMove, Qt::NoButton, overLogo);
    EXPECT_TRUE(w->imgReal->isVisible());
    sendMouse(w->imgRealOff, QEvent::MouseMove, Qt::NoButton, overLogo + QPointF(3, 0));
    EXPECT_TRUE(w->imgReal->isVisible());
    sendMouse(w->imgMain(), QEvent::MouseMove, Qt::NoButton, QPointF(w->imgMain()->mapToGlobal(QPoint(150, 150))));
    EXPECT_FALSE(w->imgReal->isVisible());
    // Hot areas lie above the highlight, so a click on the lit logo reaches the hot area.
    sendMouse(w->imgRealOff, QEvent::MouseMove, Qt::NoButton, overLogo);
    EXPECT_EQ(w->childAt(QPoint(20, 5)), w->imgRealOff);
}

// Rectangles include their edges; the shared edge lights both, a point
// outside every rectangle lights none.
TEST_F(Skinned, RectangleHighlightWithEdges)
{
    TestWindow *w = make();
    // Whole pixels, as pointer positions are: the twips below are exact.
    w->Move(4500, 1500);
    auto moveToTwips = [&](double x, double y) {
        // The skin's positions are twips from the window's own placement.
        const QPointF global(w->Left() / 15.0 + x / 15.0, w->Top() / 15.0 + y / 15.0);
        sendMouse(w->imgMain(), QEvent::MouseMove, Qt::NoButton, global);
    };
    struct Case {
        double x, y;
        bool left, right;
    } cases[] = {
        {300, 600, true, false},   {600, 750, true, false},  {900, 900, true, true},   {1500, 900, false, true},
        {1515, 900, false, false}, {600, 585, false, false}, {100, 100, false, false},
    };
    for (const Case &c : cases) {
        moveToTwips(c.x, c.y);
        EXPECT_EQ(w->left->isVisible(), c.left) << c.x << "," << c.y;
        EXPECT_EQ(w->right->isVisible(), c.right) << c.x << "," << c.y;
    }
}

TEST_F(Skinned, HotAreaHasTooltipPointerAndNoPicture)
{
    TestWindow *w = make();
    EXPECT_EQ(w->imgRealOff->ToolTipText(), QStringLiteral("Go Mivona홈"));
    EXPECT_FALSE(w->imgRealOff->hasPicture());
    EXPECT_EQ(w->imgRealOff->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(w->imgRealOff->cursor().pixmap().size(), QSize(32, 32));
    EXPECT_EQ(w->imgMain()->cursor().shape(), Qt::ArrowCursor);
}

namespace {
struct Ink {
    int dark = 0;
    QRect box;
};

Ink inkOf(const QImage &image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ++ink.dark;
                ink.box |= QRect(x, y, 1, 1);
            }
    return ink;
}
} // namespace

// Korean text in a skin is drawn with the CJK font: the skin's rendering of
// a Korean line carries about the ink of that font's own rendering, where
// missing glyphs would give empty boxes of another size.
TEST(SkinText, KoreanRendersWithTheCjkFont)
{
    const QString family = QStringLiteral("Noto Sans CJK KR");
    ASSERT_TRUE(QFontDatabase::families().contains(family));
    QFont font(family);
    font.setPixelSize(20);
    EXPECT_TRUE(QFontMetrics(font).inFontUcs4(0xD55C)); // 한

    const QByteArray svg =
        QStringLiteral(
            "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='40'>"
            "<text x='4' y='28' font-family='Noto Sans CJK KR' font-size='20' fill='#000'>한글 화면</text></svg>")
            .toUtf8();
    QSvgRenderer renderer(svg);
    QImage fromSkin(120, 40, QImage::Format_ARGB32);
    fromSkin.fill(Qt::white);
    {
        QPainter p(&fromSkin);
        renderer.render(&p);
    }
    QImage fromFont(120, 40, QImage::Format_ARGB32);
    fromFont.fill(Qt::white);
    {
        QPainter p(&fromFont);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(4, 28), QStringLiteral("한글 화면"));
    }
    const Ink skin = inkOf(fromSkin);
    const Ink reference = inkOf(fromFont);
    ASSERT_GT(reference.dark, 100);
    EXPECT_NEAR(skin.dark, reference.dark, reference.dark * 0.25);
    EXPECT_NEAR(skin.box.width(), reference.box.width(), 6);
    EXPECT_NEAR(skin.box.height(), reference.box.height(), 4);
}
