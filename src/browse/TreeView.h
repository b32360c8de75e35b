#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

class QKeyEvent;
class QLabel;
class QMouseEvent;
class QTimer;

namespace mivona {

class TreeView;

// One node of a TreeView. The view keeps what a node carries (key, text,
// tag, image numbers); the node itself paints through QTreeWidget, so the
// view's own item API sees it as an ordinary item.
class TreeNode final : public QTreeWidgetItem {
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
    ~TreeNode() override;

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant &value) override;

private:
    friend class TreeView;
    TreeNode(TreeView *view, const QString &key, const QString &text, int image, int selectedImage);

    TreeView *m_view;
    QString m_key;
    QString m_text;
    QString m_tag;
    int m_image;
    int m_selectedImage;
    // Made during a bulk update and not yet in the tree widget (a root, or a
    // child of a node that was there already): the group it waits in, else -1.
    int m_deferredGroup = -1;
};

// The programme browser's tree: nodes keyed across the whole tree (one key
// finds one node, wherever it stands), each with a text, a tag and two
// images from the view's image list, one of them shown while the node is
// selected. Expands and collapses by itself, also on a double-click.
class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget *parent);
    ~TreeView() override;

    // A root (relativeKey empty) or a child of the node with relativeKey;
    // nullptr, and nothing added, when the key is in the tree already or
    // the parent key is unknown. An empty key adds a node no key finds.
    TreeNode *add(const QString &relativeKey, const QString &key, const QString &text, int image, int selectedImage);
    TreeNode *node(const QString &key) const;
    // False, and nothing changed, when another node has the key.
    bool setKey(TreeNode *node, const QString &key);
    QString key(const TreeNode *node) const;
    QString text(const TreeNode *node) const;
    QString tag(const TreeNode *node) const;
    void setTag(TreeNode *node, const QString &tag);
    int count() const; // every node added and not yet removed
    void clearNodes(); // every node and the key index

    // Images by 1-based number into this list; 0 or a number out of range
    // shows none.
    void setImageList(QList<QIcon> icons);

    // Nodes added from now on carry a check box, unticked.
    void setCheckboxes(bool on) { m_checkboxes = on; }
    bool isChecked(const TreeNode *node) const;
    // The roots in tree order.
    QList<TreeNode *> roots() const;

    // Between these, add() only records the nodes; endUpdate() puts them
    // into the widget with one insertion per parent and one repaint.
    // Everything above works meanwhile. Pairs nest.
    void beginUpdate();
    void endUpdate();

    // While its nodes are awaited: the busy pointer over the tree and, once
    // the wait passes LoadingNoticeDelay, the line LoadingText over it (the
    // tree shown for that if it was hidden).
    void setLoading(bool on);
    bool isLoadingNoticeShown() const;
    static constexpr int LoadingNoticeDelayMs = 300;
    static const QString &LoadingText();

    // A line over the tree that says why it holds less than it should (a
    // list that could not be taken in); gone with the next load or clear.
    void showNotice(const QString &text);
    QString notice() const; // "" when none is shown
    static const QString &ListTooLargeText();

signals:
    // A press on a node, also on the selected one, and a node selected
    // with the keyboard.
    void NodeClick(mivona::TreeNode *node);
    void DblClick(); // a double-click anywhere on the tree
    void Click();    // after every left click on the tree, its check box ticked first

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class TreeNode;
    // The icon of image `number`, the same in every mode (no tint when selected).
    QIcon imageIcon(int number) const;
    void forget(TreeNode *node); // a node being deleted
    void flushDeferred();

    QHash<QString, TreeNode *> m_index;
    QList<QIcon> m_images;
    int m_count = 0;
    bool m_clearing = false;
    int m_updateDepth = 0;
    bool m_checkboxes = false;
    QTimer *m_loadingDelay = nullptr;
    QLabel *m_loadingNotice = nullptr;
    QLabel *m_notice = nullptr;
    Qt::MouseButton m_pressButton = Qt::NoButton;

    // Nodes waiting for endUpdate(), grouped by the parent they go under
    // (nullptr: roots), groups in the order of their first node.
    struct Deferred {
        TreeNode *parent;
        QList<QTreeWidgetItem *> nodes;
        bool dropped = false; // the parent was deleted, and its nodes with it
    };
    QList<Deferred> m_deferred;
    QHash<TreeNode *, qsizetype> m_groupOf; // parent -> index in m_deferred
};

// The browser's eight 16 × 16 tree icons, numbered 1 to 8 (index 0 is
// image 1): category closed and selected, film and film selected,
// programme, radio selected, link selected, foreign broadcast selected.
QList<QIcon> treeIcons();

} // namespace mivona
