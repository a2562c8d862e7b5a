/*
 * Builds and maintains a lazily filled tree of records keyed by id, plus the keyword search strip
 * shown above a list. KeyedTree wraps one QTreeWidget and stores each node's key and picture key
 * in item data roles. Reload starts a tree, AddRows and LoadChildren read a branch the first time
 * it is visited, and AddNode, UpdateNode and DeleteNode bring the tree in line after a save or
 * delete. MakeNodeTree and MakeSearchStrip create and wire the widgets, sending clicks and Enter
 * through Guarded to the window's callbacks.
 */
#include "KeyedTree.h"

#include "FormHelpers.h"
#include "Guarded.h"
#include "Numbers.h"
#include "WindowChrome.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cmath>
#include <utility>

KeyedTree::KeyedTree(QTreeWidget* tv, QString topImage, QStyle::StandardPixmap topPixmap)
    : m_tree(tv), m_topImage(std::move(topImage)), m_topPixmap(topPixmap)
{
}

QString KeyedTree::KeyOf(qint64 id)
{
    // For example, id 12 gives "key_12".
    return QStringLiteral("key_%1").arg(id);
}

qint64 KeyedTree::IdOfKey(const QString& key)
{
    QString rest = key;
    // Every "key_" in the string is removed, not only the leading one, before the rest is read as
    // an id.
    rest.remove(QStringLiteral("key_"));
    return ReadId(rest);
}

QString KeyedTree::NodeKey(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

QString KeyedTree::NodeImage(const QTreeWidgetItem* node)
{
    return node ? node->data(0, ImageRole).toString() : QString();
}

QTreeWidgetItem* KeyedTree::Find(QTreeWidget* tv, const QString& key)
{
    // A linear walk over every item in the tree, expanded or not; the first node whose key matches
    // exactly is returned.
    for (QTreeWidgetItemIterator it(tv); *it; ++it) {
        if (NodeKey(*it) == key)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem* KeyedTree::Reveal(QTreeWidgetItem* top, const QList<qint64>& path,
                                   const std::function<void(QTreeWidgetItem*)>& readChildren)
{
    QTreeWidgetItem* node = top;
    // Each step reads the current node's children first, so a branch that was never opened is
    // filled before its children are searched for the next id.
    for (const qint64 id : path) {
        if (!node)
            return nullptr;
        readChildren(node);
        QTreeWidgetItem* child = nullptr;
        // Only direct children are searched. If no child has the id, node becomes nullptr and the
        // next step (or the return) gives nullptr.
        for (int i = 0; i < node->childCount() && !child; ++i) {
            if (NodeId(node->child(i)) == id)
                child = node->child(i);
        }
        node = child;
    }
    return node;
}

void KeyedTree::SetImage(QTreeWidgetItem* node, const QString& image) const
{
    node->setData(0, ImageRole, image);
    // The window's own top picture key is checked first, so it wins even if it equals "close". Any
    // other key, "open" included, shows the open folder.
    QStyle::StandardPixmap pixmap = QStyle::SP_DirOpenIcon;
    if (image == m_topImage)
        pixmap = m_topPixmap;
    else if (image == QLatin1String("close"))
        pixmap = QStyle::SP_DirClosedIcon;
    node->setIcon(0, m_tree->style()->standardIcon(pixmap));
}

QTreeWidgetItem* KeyedTree::NewNode(const QString& key, const QString& text, const QString& image) const
{
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, KeyRole, key);
    SetImage(node, image);
    return node;
}

void KeyedTree::AddRows(QTreeWidgetItem* parent, const RecordSetPtr& rs, const QString& textColumn) const
{
    // A null rs adds nothing, because the null check is part of the loop condition.
    for (int r = 0; rs && r < rs->RecordCount(); ++r) {
        // A row whose iCount is above zero has children still to read, so it starts with the
        // closed picture.
        const QString image = rs->value(r, QStringLiteral("iCount")).toInt() > 0 ? QStringLiteral("close")
                                                                                 : QStringLiteral("open");
        // The id text is trimmed before it is used in the key, so an id such as "12 " still gives
        // "key_12" and Find can match it.
        parent->addChild(NewNode(QStringLiteral("key_") + rs->text(r, QStringLiteral("id")).trimmed(),
                                 rs->text(r, textColumn), image));
    }
}

QTreeWidgetItem* KeyedTree::Reload(const QString& key, const QString& text,
                                   const std::function<void(QTreeWidgetItem*)>& fill) const
{
    // The tree stays hidden while clear() deletes the old items and fill adds the new ones, and is
    // shown again on both the success path and the error path.
    m_tree->setVisible(false);
    m_tree->clear();
    QTreeWidgetItem* root = NewNode(key, text, m_topImage);
    m_tree->addTopLevelItem(root);
    try {
        fill(root);
    } catch (...) {
        m_tree->setVisible(true);
        throw;
    }
    root->setExpanded(true);
    m_tree->setCurrentItem(root);
    m_tree->setVisible(true);
    return root;
}

void KeyedTree::LoadChildren(QTreeWidgetItem* node,
                             const std::function<void(QTreeWidgetItem*, qint64)>& fill) const
{
    // A node with no children is treated as unread. A branch whose query returns nothing is
    // therefore queried again on every visit.
    if (node->childCount() == 0) {
        fill(node, NodeId(node));
        node->setExpanded(true);
    }
    // The first top-level node keeps its top picture. Other nodes switch to "open" only if they
    // are expanded after the fill.
    if (node != m_tree->topLevelItem(0) && node->isExpanded())
        SetImage(node, QStringLiteral("open"));
}

namespace
{

// The tree shows the record just saved as the chosen node, as the panel shows
// it; a record whose branch was never read is not in the tree, and no other
// node stands for it.
void markSaved(QTreeWidget* tv, qint64 id)
{
    // If the node is missing, setCurrentItem(nullptr) leaves nothing current, and clearSelection
    // also removes any old highlight.
    QTreeWidgetItem* node = KeyedTree::Find(tv, KeyedTree::KeyOf(id));
    tv->setCurrentItem(node);
    if (node)
        tv->scrollToItem(node);
    else
        tv->clearSelection();
}

} // namespace

void KeyedTree::AddNode(QTreeWidget* tv, qint64 id, qint64 parentId, const QString& text,
                        const QString& image, const std::function<void(QTreeWidgetItem*)>& readChildren) const
{
    QTreeWidgetItem* parent = Find(tv, KeyOf(parentId));
    // A parent that already has children gets the new node appended directly. A parent with no
    // children is read instead, and the read is expected to include the new record. If the parent
    // is not in the tree, nothing is added.
    if (parent && parent->childCount() > 0)
        parent->addChild(NewNode(KeyOf(id), text, image));
    else if (parent)
        readChildren(parent);
    markSaved(tv, id);
}

void KeyedTree::UpdateNode(QTreeWidget* tv, qint64 id, qint64 parentId, const QString& text,
                           const std::function<void(QTreeWidgetItem*)>& readChildren) const
{
    QTreeWidgetItem* node = Find(tv, KeyOf(id));
    if (!node) {
        markSaved(tv, id);
        return;
    }
    // A node without a parent item counts as a child of id 0, which is the top of the tree.
    const qint64 currentParent = node->parent() ? NodeId(node->parent()) : 0;
    // If the parent is unchanged, only the text is updated in place, and the node's children and
    // expansion are kept.
    if (currentParent == parentId) {
        node->setText(0, text);
        markSaved(tv, id);
        return;
    }
    // The picture is taken from the old node before it is deleted. A node that had children comes
    // back closed, and its old subtree is gone until it is read again.
    const QString image = node->childCount() > 0 ? QStringLiteral("close") : QStringLiteral("open");
    delete node;
    AddNode(tv, id, parentId, text, image, readChildren);
}

void KeyedTree::DeleteNode(QTreeWidget* tv, qint64 id)
{
    // Deleting the item also removes its subtree. If the id is not shown, Find returns nullptr and
    // delete does nothing.
    delete Find(tv, KeyOf(id));
}

KeyedTree MakeNodeTree(QWidget* window, const QString& name, int width, QObject* watcher,
                       const std::function<void(QTreeWidgetItem*)>& onClick, const QString& topImage,
                       QStyle::StandardPixmap topPixmap)
{
    auto* tv = new QTreeWidget(window);
    tv->setObjectName(name);
    tv->setHeaderHidden(true);
    tv->setColumnCount(1);
    tv->setFixedWidth(width);
    // The filter is installed on both the viewport and the tree, because mouse events reach the
    // viewport and key events reach the tree.
    tv->viewport()->installEventFilter(watcher);
    tv->installEventFilter(watcher);
    QObject::connect(tv, &QTreeWidget::itemClicked, window,
                     [window, onClick](QTreeWidgetItem* node) { Guarded(window, [&] { onClick(node); }); });
    // A right press takes its node as a click does, before the window's menu opens.
    SelectOnRightPress(tv, window, onClick);
    // KeyedTree only holds a pointer to the widget, so the copy captured in the lambda below and
    // the returned copy work on the same QTreeWidget.
    const KeyedTree tree(tv, topImage, topPixmap);
    FollowFolderImages(tv, window,
                       [tree](QTreeWidgetItem* node, const QString& image) { tree.SetImage(node, image); });
    return tree;
}

namespace
{

// Enter in the keyword box searches, as the button does.
class EnterSearches : public QObject
{
  public:
    EnterSearches(QWidget* window, std::function<void()> onSearch)
        : QObject(window), m_window(window), m_onSearch(std::move(onSearch))
    {
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* e = static_cast<QKeyEvent*>(event);
            // Any modifier other than the keypad flag, such as Shift+Enter, lets the key pass
            // through. Both the main Return key and the keypad Enter key trigger a search.
            if (!(e->modifiers() & ~Qt::KeypadModifier) &&
                (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
                Guarded(m_window, m_onSearch);
                // The key press is consumed, so the line edit and the window never receive this
                // Enter.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* m_window;
    std::function<void()> m_onSearch;
};

} // namespace

SearchStrip MakeSearchStrip(QWidget* window, QWidget* parent, const std::function<void()>& onSearch)
{
    SearchStrip s;
    s.label = new QLabel(QStringLiteral("关键字:"), parent);
    s.label->setObjectName(QStringLiteral("Label9"));
    s.keyword = new QLineEdit(parent);
    s.keyword->setObjectName(QStringLiteral("txt_KeyWord"));
    s.keyword->setMaxLength(50);
    // The filter is parented to window, so it is destroyed together with the window.
    s.keyword->installEventFilter(new EnterSearches(window, onSearch));
    s.search = new QPushButton(QStringLiteral("查询"), parent);
    s.search->setObjectName(QStringLiteral("btn_search"));
    // With autoDefault off, focusing the button does not make it the default button that Enter
    // would press.
    s.search->setAutoDefault(false);
    QObject::connect(s.search, &QPushButton::clicked, window,
                     [window, onSearch] { Guarded(window, onSearch); });
    s.rowCount = new QLabel(parent);
    s.rowCount->setObjectName(QStringLiteral("lb_rowCount"));
    s.rowCount->setStyleSheet(QStringLiteral("color: blue;"));
    // The count label starts at zero found rows.
    ShowRowCount(s.rowCount, 0);
    return s;
}

void ShowRowCount(QLabel* rowCount, int rows)
{
    rowCount->setText(QStringLiteral("找到[%1]条信息").arg(rows));
}
