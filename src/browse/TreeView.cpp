#include "browse/TreeView.h"

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTimer>

#include <utility>

namespace mivona {

TreeNode::TreeNode(TreeView *view, const QString &key, const QString &text, int image, int selectedImage)
    : QTreeWidgetItem(NodeType), m_view(view), m_key(key), m_text(text), m_image(image), m_selectedImage(selectedImage)
{
}

TreeNode::~TreeNode()
{
    if (m_view)
        m_view->forget(this);
}

QVariant TreeNode::data(int column, int role) const
{
    if (column == 0) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_text;
        if (role == Qt::DecorationRole && m_view) {
            const QIcon icon = m_view->imageIcon(isSelected() ? m_selectedImage : m_image);
            if (!icon.isNull())
                return icon;
        }
    }
    return QTreeWidgetItem::data(column, role);
}

void TreeNode::setData(int column, int role, const QVariant &value)
{
    // The text lives in the node, not in the item's role table, so that a
    // node costs one small allocation less.
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        QString text = value.toString();
        if (text != m_text) {
            m_text = std::move(text);
            emitDataChanged();
        }
        return;
    }
    QTreeWidgetItem::setData(column, role, value);
}

TreeView::TreeView(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setIndentation(16);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setFrameShape(QFrame::NoFrame);
    setTextElideMode(Qt::ElideRight);

    // Dark text on the skin's white content area; the selection in the
    // skin's blue, kept visible (lighter) when the tree loses the focus.
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf3, 0xf5, 0xfc));
    p.setColor(QPalette::Text, QColor(0x10, 0x18, 0x33));
    p.setColor(QPalette::WindowText, QColor(0x10, 0x18, 0x33));
    p.setColor(QPalette::Active, QPalette::Highlight, QColor(0x2a, 0x37, 0x64));
    p.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xc8, 0xd3, 0xf5));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0x10, 0x18, 0x33));
    setPalette(p);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    const QString bar = QStringLiteral(
        "QScrollBar { background: #e6ebfa; border: none; margin: 0; }"
        "QScrollBar:vertical { width: 11px; } QScrollBar:horizontal { height: 11px; }"
        "QScrollBar::handle { background: #7083c8; border-radius: 3px; margin: 2px; }"
        "QScrollBar::handle:vertical { min-height: 18px; } QScrollBar::handle:horizontal { min-width: 18px; }"
        "QScrollBar::handle:hover { background: #44548c; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    verticalScrollBar()->setStyleSheet(bar);
    horizontalScrollBar()->setStyleSheet(bar);

    connect(this, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem *item) {
        if (m_pressButton == Qt::LeftButton && item && item->type() == TreeNode::NodeType)
            emit NodeClick(static_cast<TreeNode *>(item));
    });
}

TreeView::~TreeView()
{
    // The nodes go while the index is still there.
    clearNodes();
}

TreeNode *TreeView::add(const QString &relativeKey, const QString &key, const QString &text, int image,
                        int selectedImage)
{
    TreeNode *parent = nullptr;
    if (!relativeKey.isEmpty()) {
        parent = m_index.value(relativeKey);
        if (!parent)
            return nullptr;
    }
    TreeNode **slot = nullptr;
    if (!key.isEmpty()) {
        // One lookup for both the test and the insertion.
        const qsizetype before = m_index.size();
        slot = &m_index[key];
        if (m_index.size() == before)
            return nullptr;
    }
    auto *node = new TreeNode(this, key, text, image, selectedImage);
    if (m_checkboxes) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    }
    if (slot)
        *slot = node;
    ++m_count;

    if (m_updateDepth == 0) {
        if (parent)
            parent->addChild(node);
        else
            addTopLevelItem(node);
    } else if (parent && !parent->treeWidget()) {
        // Under a node that is not in the widget yet: no model to tell.
        parent->addChild(node);
    } else {
        // Under a root or a node in the widget: one insertion per parent at
        // endUpdate() instead of one model notification per node.
        auto group = m_groupOf.constFind(parent);
        qsizetype g;
        if (group != m_groupOf.cend()) {
            g = group.value();
        } else {
            g = m_deferred.size();
            m_deferred.append(Deferred{parent, {}});
            m_groupOf.insert(parent, g);
        }
        m_deferred[g].nodes.append(node);
        node->m_deferredGroup = static_cast<int>(g);
    }
    return node;
}

TreeNode *TreeView::node(const QString &key) const
{
    if (key.isEmpty())
        return nullptr;
    return m_index.value(key);
}

bool TreeView::setKey(TreeNode *node, const QString &key)
{
    if (!node || node->m_view != this)
        return false;
    if (node->m_key == key)
        return true;
    if (!key.isEmpty()) {
        const qsizetype before = m_index.size();
        TreeNode *&slot = m_index[key];
        if (m_index.size() == before)
            return false;
        slot = node;
    }
    if (!node->m_key.isEmpty()) {
        auto old = m_index.find(node->m_key);
        if (old != m_index.end() && old.value() == node)
            m_index.erase(old);
    }
    node->m_key = key;
    return true;
}

QString TreeView::key(const TreeNode *node) const { return node ? node->m_key : QString(); }

QString TreeView::text(const TreeNode *node) const { return node ? node->m_text : QString(); }

QString TreeView::tag(const TreeNode *node) const { return node ? node->m_tag : QString(); }

void TreeView::setTag(TreeNode *node, const QString &tag)
{
    if (node)
        node->m_tag = tag;
}

int TreeView::count() const { return m_count; }

void TreeView::clearNodes()
{
    m_clearing = true;
    // Nodes still waiting for endUpdate() are in no widget; those in one go
    // with it.
    for (Deferred &group : m_deferred)
        qDeleteAll(std::exchange(group.nodes, {}));
    m_deferred.clear();
    m_groupOf.clear();
    m_index.clear();
    clear();
    m_count = 0;
    m_clearing = false;
    if (m_notice)
        m_notice->hide();
}

void TreeView::setImageList(QList<QIcon> icons)
{
    // Each picture in every mode, so that a selected node shows its own
    // image untinted.
    m_images.clear();
    m_images.reserve(icons.size());
    for (const QIcon &icon : icons) {
        QIcon flat;
        if (!icon.isNull()) {
            for (qreal ratio : {1.0, 2.0}) {
                const QPixmap pm = icon.pixmap(QSize(16, 16), ratio);
                for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected})
                    flat.addPixmap(pm, mode);
            }
        }
        m_images.append(flat);
    }
    viewport()->update();
}

void TreeView::beginUpdate() { ++m_updateDepth; }

void TreeView::endUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        flushDeferred();
}

const QString &TreeView::LoadingText()
{
    static const QString text = QStringLiteral("불러오는 중…");
    return text;
}

const QString &TreeView::ListTooLargeText()
{
    static const QString text = QStringLiteral("목록이 너무 커서 불러오지 못했습니다.");
    return text;
}

void TreeView::showNotice(const QString &text)
{
    if (!m_notice) {
        m_notice = new QLabel(viewport());
        m_notice->setObjectName(QStringLiteral("notice"));
        m_notice->setTextFormat(Qt::PlainText);
        m_notice->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        m_notice->setWordWrap(true);
        m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_notice->setStyleSheet(QStringLiteral("color: #a02828; background: #fff4f4; font-size: 12px; padding: 3px;"));
    }
    m_notice->setText(text);
    // Along the bottom edge, so that the categories that did come stay readable.
    const QRect area = viewport()->rect();
    const int height = m_notice->heightForWidth(area.width());
    m_notice->setGeometry(area.left(), area.bottom() - height + 1, area.width(), height);
    m_notice->show();
    m_notice->raise();
}

QString TreeView::notice() const { return m_notice && !m_notice->isHidden() ? m_notice->text() : QString(); }

void TreeView::setLoading(bool on)
{
    if (on && m_notice)
        m_notice->hide();
    if (!on) {
        if (m_loadingDelay)
            m_loadingDelay->stop();
        if (m_loadingNotice)
            m_loadingNotice->hide();
        viewport()->unsetCursor();
        return;
    }
    viewport()->setCursor(Qt::WaitCursor);
    if (!m_loadingDelay) {
        // A quick reply fills the tree before anything is said.
        m_loadingDelay = new QTimer(this);
        m_loadingDelay->setSingleShot(true);
        m_loadingDelay->setInterval(LoadingNoticeDelayMs);
        connect(m_loadingDelay, &QTimer::timeout, this, [this] {
            if (!m_loadingNotice) {
                m_loadingNotice = new QLabel(LoadingText(), viewport());
                m_loadingNotice->setObjectName(QStringLiteral("loadingNotice"));
                m_loadingNotice->setTextFormat(Qt::PlainText);
                m_loadingNotice->setAlignment(Qt::AlignCenter);
                m_loadingNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
                m_loadingNotice->setStyleSheet(
                    QStringLiteral("color: #4a5580; background: transparent; font-size: 12px;"));
            }
            // The tree is the area that says so, also when it was hidden
            // (a web page stood there): it shows itself, empty, for that.
            if (isHidden())
                show();
            m_loadingNotice->setGeometry(viewport()->rect());
            m_loadingNotice->show();
            m_loadingNotice->raise();
        });
    }
    m_loadingDelay->start();
}

bool TreeView::isLoadingNoticeShown() const { return m_loadingNotice && m_loadingNotice->isVisible(); }

void TreeView::mousePressEvent(QMouseEvent *event)
{
    m_pressButton = event->button();
    QTreeWidget::mousePressEvent(event);
    m_pressButton = Qt::NoButton;
}

void TreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base takes a double-click on another row than the one pressed
    // as a press of its own.
    m_pressButton = event->button();
    QTreeWidget::mouseDoubleClickEvent(event);
    m_pressButton = Qt::NoButton;
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

void TreeView::keyPressEvent(QKeyEvent *event)
{
    // The arrow keys, Home, End, the page keys and typing a title's start
    // move the selection: the window hears of it as of a click.
    QTreeWidgetItem *before = currentItem();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem *after = currentItem();
    if (after && after != before && after->isSelected() && after->type() == TreeNode::NodeType)
        emit NodeClick(static_cast<TreeNode *>(after));
}

void TreeView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit Click();
}

bool TreeView::isChecked(const TreeNode *node) const { return node && node->checkState(0) == Qt::Checked; }

QList<TreeNode *> TreeView::roots() const
{
    QList<TreeNode *> nodes;
    nodes.reserve(topLevelItemCount());
    for (int i = 0; i < topLevelItemCount(); ++i)
        nodes.append(static_cast<TreeNode *>(topLevelItem(i)));
    return nodes;
}

QIcon TreeView::imageIcon(int number) const
{
    if (number < 1 || number > m_images.size())
        return QIcon();
    return m_images.at(number - 1);
}

void TreeView::forget(TreeNode *node)
{
    if (m_clearing)
        return;
    --m_count;
    if (!node->m_key.isEmpty()) {
        auto it = m_index.find(node->m_key);
        if (it != m_index.end() && it.value() == node)
            m_index.erase(it);
    }
    if (node->m_deferredGroup >= 0)
        m_deferred[node->m_deferredGroup].nodes.removeOne(node);
    // Nodes waiting to go under this one go with it.
    auto group = m_groupOf.constFind(node);
    if (group != m_groupOf.cend()) {
        Deferred &d = m_deferred[group.value()];
        d.dropped = true;
        const QList<QTreeWidgetItem *> orphans = std::exchange(d.nodes, {});
        m_groupOf.erase(group);
        qDeleteAll(orphans);
    }
}

void TreeView::flushDeferred()
{
    QList<Deferred> groups = std::exchange(m_deferred, {});
    m_groupOf.clear();
    for (const Deferred &group : groups) {
        if (group.dropped || group.nodes.isEmpty())
            continue;
        for (QTreeWidgetItem *item : group.nodes)
            static_cast<TreeNode *>(item)->m_deferredGroup = -1;
        if (group.parent)
            group.parent->addChildren(group.nodes);
        else
            addTopLevelItems(group.nodes);
    }
}

QList<QIcon> treeIcons()
{
    QList<QIcon> icons;
    for (int n = 1; n <= 8; ++n) {
        QSvgRenderer svg(QStringLiteral(":/skins/tree_%1.svg").arg(n));
        QIcon icon;
        for (int ratio : {1, 2}) {
            QImage image(16 * ratio, 16 * ratio, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            if (svg.isValid()) {
                QPainter painter(&image);
                svg.render(&painter);
            }
            image.setDevicePixelRatio(ratio);
            icon.addPixmap(QPixmap::fromImage(image));
        }
        icons.append(icon);
    }
    return icons;
}

} // namespace mivona
