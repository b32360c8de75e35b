#include "Printers.h"
#include "browse/TreeView.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <functional>

using namespace mivona;

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Image n is a solid square of colours()[n - 1], so that a painted row
// shows which image it carries.
const QList<QColor> &colours()
{
    static const QList<QColor> c = {Qt::red,     Qt::green,           Qt::blue,          Qt::yellow, Qt::cyan,
                                    Qt::magenta, QColor(255, 128, 0), QColor(0, 128, 64)};
    return c;
}

QList<QIcon> solidIcons()
{
    QList<QIcon> icons;
    for (const QColor &c : colours()) {
        QPixmap pm(16, 16);
        pm.fill(c);
        icons.append(QIcon(pm));
    }
    return icons;
}

class TreeViewNodes : public ::testing::Test {
protected:
    TreeViewNodes()
    {
        tree.resize(283, 213);
        tree.setImageList(solidIcons());
    }

    // "key<parent" for each node under the root, depth first, as the widget
    // holds them (so nodes that an update still holds back do not show).
    QStringList shape() const
    {
        QStringList out;
        std::function<void(QTreeWidgetItem *, const QString &)> walk = [&](QTreeWidgetItem *item,
                                                                           const QString &parent) {
            for (int i = 0; i < item->childCount(); ++i) {
                auto *n = static_cast<TreeNode *>(item->child(i));
                out.append(tree.key(n) + u'<' + parent);
                walk(n, tree.key(n));
            }
        };
        walk(tree.invisibleRootItem(), QString());
        return out;
    }

    TreeView tree{nullptr};
};

} // namespace

// One key finds one node wherever it stands: a child cannot take a root's
// key nor a root a child's, an unknown parent adds nothing; keys match
// character for character. Also while an update holds the nodes back.
TEST_F(TreeViewNodes, KeysAreUniqueAcrossTheTree)
{
    struct Case {
        const char *parent, *key;
        bool added;
    } cases[] = {
        {"", "뉴스", false},     // a root's key again, as a root
        {"뉴스", "뉴스", false}, // ... as a child of itself
        {"교양", "뉴스", false}, // ... as a child of another root
        {"", "a1", false},       // a child's key as a root
        {"교양", "a1", false},   // ... under another parent
        {"없음", "b1", false},   // unknown parent
        {"A1", "b1", false},     // a parent key differing in case only
        {"", "뉴스 ", true},     // a trailing space is another key
        {"a1", "A1", true},      // case matters; a grandchild
        {"교양", "", true},      // no key at all
    };
    for (bool bulk : {false, true}) {
        tree.clearNodes();
        if (bulk)
            tree.beginUpdate();
        ASSERT_TRUE(tree.add(QString(), s("뉴스"), s("뉴스"), 1, 2));
        ASSERT_TRUE(tree.add(QString(), s("교양"), s("교양"), 1, 2));
        TreeNode *a1 = tree.add(s("뉴스"), s("a1"), s("첫째"), 3, 4);
        ASSERT_TRUE(a1);
        for (const Case &c : cases) {
            const int before = tree.count();
            TreeNode *n = tree.add(s(c.parent), s(c.key), s("새"), 5, 6);
            EXPECT_EQ(n != nullptr, c.added) << bulk << " " << c.parent << " / " << c.key;
            EXPECT_EQ(tree.count(), before + (c.added ? 1 : 0)) << c.key;
        }
        // The first holders keep their keys.
        EXPECT_EQ(tree.node(s("a1")), a1);
        EXPECT_EQ(tree.text(tree.node(s("뉴스"))), s("뉴스"));
        if (bulk)
            tree.endUpdate();
        EXPECT_EQ(shape(), (QStringList{s("뉴스<"), s("a1<뉴스"), s("A1<a1"), s("교양<"), s("<교양"), s("뉴스 <")}))
            << bulk;
        EXPECT_EQ(tree.count(), 6);
    }
}

// A programme node is added under its title and then takes its real key:
// the new key finds it, the old one is free again; a taken key is refused
// and changes nothing; an emptied key finds nothing.
TEST_F(TreeViewNodes, SetKeyMovesTheNodeInTheIndex)
{
    TreeNode *root = tree.add(QString(), s("영화"), s("영화"), 1, 2);
    TreeNode *film = tree.add(s("영화"), s("제목"), s("제목"), 3, 4);
    ASSERT_TRUE(root && film);

    EXPECT_TRUE(tree.setKey(film, s("http://h/a.asfM티")));
    EXPECT_EQ(tree.node(s("http://h/a.asfM티")), film);
    EXPECT_EQ(tree.node(s("제목")), nullptr);
    EXPECT_EQ(tree.key(film), s("http://h/a.asfM티"));
    EXPECT_EQ(tree.text(film), s("제목"));
    // The same title again is a new node now.
    TreeNode *again = tree.add(s("영화"), s("제목"), s("제목"), 3, 4);
    ASSERT_TRUE(again);

    EXPECT_FALSE(tree.setKey(again, s("영화")));              // a root's key
    EXPECT_FALSE(tree.setKey(again, s("http://h/a.asfM티"))); // a sibling's
    EXPECT_EQ(tree.key(again), s("제목"));
    EXPECT_EQ(tree.node(s("영화")), root);
    EXPECT_EQ(tree.node(s("http://h/a.asfM티")), film);
    EXPECT_TRUE(tree.setKey(film, tree.key(film))); // its own key

    // Children go under the new key, not the old.
    EXPECT_TRUE(tree.setKey(root, s("영화2")));
    EXPECT_EQ(tree.add(s("영화"), s("x"), s("x"), 3, 4), nullptr);
    EXPECT_TRUE(tree.add(s("영화2"), s("x"), s("x"), 3, 4));

    EXPECT_TRUE(tree.setKey(film, QString()));
    EXPECT_EQ(tree.node(s("http://h/a.asfM티")), nullptr);
    EXPECT_EQ(tree.node(QString()), nullptr);
    EXPECT_TRUE(tree.add(QString(), s("http://h/a.asfM티"), s("t"), 1, 2));
    EXPECT_EQ(tree.count(), 5);
}

// Nodes without a key are nodes like any other, only no key finds them;
// an empty parent key means a root, never "the node without a key".
TEST_F(TreeViewNodes, EmptyKeyNodes)
{
    TreeNode *a = tree.add(QString(), QString(), s("가"), 1, 2);
    TreeNode *b = tree.add(QString(), QString(), s("나"), 1, 2);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(tree.node(QString()), nullptr);
    EXPECT_TRUE(tree.add(QString(), QString(), s("다"), 1, 2));
    EXPECT_EQ(tree.topLevelItemCount(), 3);
    EXPECT_EQ(a->childCount(), 0);
    tree.setTag(a, s("1"));
    EXPECT_EQ(tree.tag(a), s("1"));
    EXPECT_EQ(tree.tag(b), QString());
    EXPECT_EQ(tree.count(), 3);
}

// Clearing leaves no node and no key behind, also in the middle of an
// update; removing a node takes its subtree's keys with it.
TEST_F(TreeViewNodes, ClearAndRemoveEmptyTheIndex)
{
    for (bool bulk : {false, true}) {
        if (bulk)
            tree.beginUpdate();
        tree.add(QString(), s("r"), s("r"), 1, 2);
        tree.add(s("r"), s("c"), s("c"), 3, 4);
        tree.add(s("c"), s("g"), s("g"), 3, 4);
        tree.add(QString(), s("q"), s("q"), 1, 2);
        delete tree.node(s("c")); // with "g" under it
        EXPECT_EQ(tree.node(s("c")), nullptr);
        EXPECT_EQ(tree.node(s("g")), nullptr);
        EXPECT_EQ(tree.count(), 2);
        EXPECT_TRUE(tree.add(s("r"), s("g"), s("g"), 3, 4));
        tree.clearNodes();
        if (bulk)
            tree.endUpdate();
        EXPECT_EQ(tree.count(), 0);
        EXPECT_EQ(tree.topLevelItemCount(), 0);
        for (const char *k : {"r", "c", "g", "q"})
            EXPECT_EQ(tree.node(s(k)), nullptr) << k;
        EXPECT_TRUE(tree.add(QString(), s("r"), s("r"), 1, 2));
        EXPECT_EQ(shape(), QStringList{s("r<")});
        tree.clearNodes();
    }
}

// An update shows nothing until it ends and then everything in the order
// added, grandchildren included; nested pairs put the nodes in at the
// outer end; a root deleted meanwhile takes the nodes held for it along.
TEST_F(TreeViewNodes, UpdateHoldsNodesBackUntilItsEnd)
{
    tree.add(QString(), s("old"), s("old"), 1, 2);
    tree.add(s("old"), s("o1"), s("o1"), 3, 4);
    tree.beginUpdate();
    tree.beginUpdate();
    tree.add(s("old"), s("o2"), s("o2"), 3, 4);
    tree.add(QString(), s("new"), s("new"), 1, 2);
    tree.add(s("new"), s("n1"), s("n1"), 3, 4);
    tree.add(s("n1"), s("n1a"), s("n1a"), 3, 4);
    tree.add(s("old"), s("o3"), s("o3"), 3, 4);
    tree.add(QString(), s("gone"), s("gone"), 1, 2);
    tree.add(s("gone"), s("g1"), s("g1"), 3, 4);
    tree.setTag(tree.node(s("new")), s("1"));
    tree.endUpdate();
    EXPECT_EQ(shape(), (QStringList{s("old<"), s("o1<old")}));
    delete tree.node(s("gone"));
    tree.endUpdate();
    EXPECT_EQ(shape(),
              (QStringList{s("old<"), s("o1<old"), s("o2<old"), s("o3<old"), s("new<"), s("n1<new"), s("n1a<n1")}));
    EXPECT_EQ(tree.count(), 7);
    EXPECT_EQ(tree.tag(tree.node(s("new"))), s("1"));
    EXPECT_EQ(tree.node(s("g1")), nullptr);
    tree.endUpdate(); // one too many: harmless
    EXPECT_TRUE(tree.add(s("n1a"), s("deep"), s("deep"), 5, 6));
    EXPECT_EQ(tree.node(s("n1a"))->childCount(), 1);
}

// A row shows its image while not selected and its selected image while
// selected, each by its 1-based number; 0 and numbers out of the list show
// none.
TEST_F(TreeViewNodes, ImagesByNumberAndSelectedImage)
{
    struct Case {
        int image, selected;
    } cases[] = {{1, 2}, {3, 4}, {5, 8}, {8, 1}, {0, 6}, {7, 0}, {9, -1}, {2, 2}};
    QList<TreeNode *> nodes;
    for (const Case &c : cases)
        nodes.append(tree.add(QString(), QString::number(nodes.size()), s("항목"), c.image, c.selected));
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));

    // Which image numbers row `node` shows now.
    auto shown = [&](TreeNode *node) {
        const QImage shot = tree.viewport()->grab().toImage();
        const QRect row = tree.visualItemRect(node).intersected(shot.rect());
        QList<int> found;
        for (int n = 1; n <= colours().size(); ++n) {
            bool seen = false;
            for (int y = row.top(); y <= row.bottom() && !seen; ++y)
                for (int x = row.left(); x <= row.right() && !seen; ++x)
                    seen = shot.pixelColor(x, y).rgb() == colours()[n - 1].rgb();
            if (seen)
                found.append(n);
        }
        return found;
    };
    auto expected = [](int n) { return n >= 1 && n <= 8 ? QList<int>{n} : QList<int>{}; };

    for (qsizetype i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(shown(nodes[i]), expected(cases[i].image)) << "row " << i;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        tree.setCurrentItem(nodes[i]);
        EXPECT_EQ(shown(nodes[i]), expected(cases[i].selected)) << "selected row " << i;
        if (i > 0) {
            EXPECT_EQ(shown(nodes[i - 1]), expected(cases[i - 1].image)) << "row left " << i - 1;
        }
    }
}

// The program's own images: eight of them, each drawn and each different.
TEST(TreeViewIcons, EightDistinctPictures)
{
    const QList<QIcon> icons = treeIcons();
    ASSERT_EQ(icons.size(), 8);
    QList<QImage> seen;
    for (qsizetype i = 0; i < icons.size(); ++i) {
        const QImage image = icons[i].pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), QSize(16, 16)) << i + 1;
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 40) << "image " << i + 1 << " is (nearly) empty";
        EXPECT_FALSE(seen.contains(image)) << "image " << i + 1 << " repeats another";
        seen.append(image);
    }
}

namespace {

// The tree on the screen with two categories, the first with two
// programmes, events as the platform delivers them.
class TreeViewMouse : public TreeViewNodes {
protected:
    TreeViewMouse()
    {
        news = tree.add(QString(), s("뉴스"), s("뉴스"), 1, 2);
        tree.add(s("뉴스"), s("aM티"), s("아침"), 3, 4);
        tree.add(s("뉴스"), s("bM티"), s("저녁"), 3, 4);
        tree.add(QString(), s("교양"), s("교양"), 1, 2);
        for (TreeNode *n : {news, tree.node(s("교양"))})
            tree.setTag(n, s("1"));
        QObject::connect(&tree, &TreeView::NodeClick, &tree, [this](TreeNode *n) { log.append(tree.key(n)); });
        QObject::connect(&tree, &TreeView::DblClick, &tree, [this] { log.append(QStringLiteral("dbl")); });
        tree.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    QPoint at(TreeNode *n) const { return tree.viewport()->mapTo(&tree, tree.visualItemRect(n).center()); }
    QPoint empty() const { return tree.viewport()->mapTo(&tree, QPoint(100, tree.viewport()->height() - 5)); }
    QWindow *window() const { return tree.windowHandle(); }

    TreeNode *news = nullptr;
    QStringList log;
};

} // namespace

// A press on a node is a node click, again on the node already selected;
// a press beside the nodes or with the right button is none.
TEST_F(TreeViewMouse, ClickOnANode)
{
    QTest::mouseClick(window(), Qt::LeftButton, {}, at(news));
    QTest::mouseClick(window(), Qt::LeftButton, {}, at(news));
    QTest::mouseClick(window(), Qt::LeftButton, {}, empty());
    QTest::mouseClick(window(), Qt::RightButton, {}, at(tree.node(s("교양"))));
    tree.expandItem(news);
    QTest::mousePress(window(), Qt::LeftButton, {}, at(tree.node(s("bM티"))));
    EXPECT_EQ(log, (QStringList{s("뉴스"), s("뉴스"), s("bM티")}));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at(tree.node(s("bM티"))));
    EXPECT_EQ(tree.currentItem(), tree.node(s("bM티")));
}

// A double-click on a category opens it (and a second one closes it) and
// is a double-click of the tree, after the click that selected the node;
// a double-click beside the nodes is one too.
TEST_F(TreeViewMouse, DoubleClickTogglesACategoryAndIsReported)
{
    QTest::mouseDClick(window(), Qt::LeftButton, {}, at(news));
    EXPECT_TRUE(news->isExpanded());
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.first(), s("뉴스"));
    EXPECT_EQ(log.last(), s("dbl"));
    EXPECT_EQ(log.count(s("dbl")), 1);

    log.clear();
    TreeNode *evening = tree.node(s("bM티"));
    QTest::mouseDClick(window(), Qt::LeftButton, {}, at(evening));
    EXPECT_EQ(log.first(), s("bM티"));
    EXPECT_EQ(log.last(), s("dbl"));
    EXPECT_TRUE(news->isExpanded()); // a programme has nothing to open

    QTest::mouseDClick(window(), Qt::LeftButton, {}, at(news));
    EXPECT_FALSE(news->isExpanded());

    log.clear();
    QTest::mouseDClick(window(), Qt::LeftButton, {}, empty());
    EXPECT_EQ(log, QStringList{s("dbl")});
}

// A node selected with the keyboard is a node click too: the arrow keys,
// Home and End. A key that moves nothing (opening or closing a category,
// an arrow at the end of the tree) is none.
TEST_F(TreeViewMouse, KeyboardSelectionIsANodeClick)
{
    QTest::mouseClick(window(), Qt::LeftButton, {}, at(news));
    log.clear();
    const struct {
        Qt::Key key;
        const char *clicked; // nullptr: no node click
    } steps[] = {
        {Qt::Key_Right, nullptr}, // opens 뉴스
        {Qt::Key_Down, "aM티"},   {Qt::Key_Down, "bM티"}, {Qt::Key_Down, "교양"},
        {Qt::Key_Down, nullptr},  {Qt::Key_Up, "bM티"},   {Qt::Key_Left, "뉴스"}, // from a programme to its category
        {Qt::Key_Left, nullptr},                                                  // closes it
        {Qt::Key_End, "교양"},    {Qt::Key_Home, "뉴스"},
    };
    QStringList expected;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.key);
        QTest::keyClick(&tree, step.key);
        if (step.clicked)
            expected.append(s(step.clicked));
        EXPECT_EQ(log, expected);
    }
    EXPECT_FALSE(news->isExpanded());
}

// A notice says why the tree holds less than it should, as plain text, and
// goes with the next load or clear.
TEST_F(TreeViewMouse, NoticeUntilTheNextLoad)
{
    EXPECT_EQ(tree.notice(), QString());
    tree.showNotice(s("<b>큰</b> 목록"));
    EXPECT_EQ(tree.notice(), s("<b>큰</b> 목록"));
    auto *label = tree.viewport()->findChild<QLabel *>(QStringLiteral("notice"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(tree.viewport()->rect().contains(label->geometry()));
    tree.setLoading(true);
    EXPECT_EQ(tree.notice(), QString());
    tree.setLoading(false);
    tree.showNotice(TreeView::ListTooLargeText());
    EXPECT_EQ(tree.notice(), TreeView::ListTooLargeText());
    tree.clearNodes();
    EXPECT_EQ(tree.notice(), QString());
}
