/*
 * A lazily filled tree of goods types read through dal_dictionary. load builds the top node and
 * its first level, and each click or right press on a node reads that node's children before
 * handing the node to the window's callback. A node's key and image name sit in item data roles of
 * column 0, so typeIdOf recovers a type id from any node with no other state. choose walks down a
 * path of ids, loading each level on the way, and ends with the same click path.
 */
#include "GoodsTypeTree.h"

#include "Guarded.h"
#include "KeyedTree.h"
#include "WindowChrome.h"

#include <QMenu>
#include <QStyle>

namespace
{

// Item data roles above Qt::UserRole, so they do not clash with the text and icon roles.
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kImageRole = Qt::UserRole + 2;
const QString kRootKey = QStringLiteral("key_0");
const QString kGoodsType = QStringLiteral("goodsType");

} // namespace

GoodsTypeTree::GoodsTypeTree(QWidget* parent, QWidget* window, QMenu* menu, Chosen chosen)
    : QTreeWidget(parent), m_window(window), m_menu(menu), m_chosen(std::move(chosen))
{
    setObjectName(QStringLiteral("tv_type"));
    setHeaderHidden(true);
    setColumnCount(1);
    viewport()->installEventFilter(this);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { Guarded(m_window, [&] { click(node); }); });
    // A right press takes its node as a click does, before the menu opens on it.
    SelectOnRightPress(this, m_window, [this](QTreeWidgetItem* node) { click(node); });
    FollowFolderImages(this, this,
                       [this](QTreeWidgetItem* node, const QString& image) { setImage(node, image); });
}

bool GoodsTypeTree::eventFilter(QObject* watched, QEvent* event)
{
    // PopUpOnRightPress returning true consumes the event, so the tree's own handling never sees
    // the press.
    if (watched == viewport() && PopUpOnRightPress(event, m_menu))
        return true;
    return QTreeWidget::eventFilter(watched, event);
}

QString GoodsTypeTree::nodeKey(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kKeyRole).toString() : QString();
}

QString GoodsTypeTree::nodeImage(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kImageRole).toString() : QString();
}

qint64 GoodsTypeTree::typeIdOf(const QTreeWidgetItem* node)
{
    const QString key = nodeKey(node);
    // "key_12" gives 12; "key_0" and any key without the prefix give 0, as does a suffix
    // toLongLong cannot read.
    return key.startsWith(QLatin1String("key_")) ? key.mid(4).trimmed().toLongLong() : 0;
}

void GoodsTypeTree::setImage(QTreeWidgetItem* node, const QString& image) const
{
    node->setData(0, kImageRole, image);
    // "book" and "close" get their own pictures; "open" and any other name fall back to the open
    // folder.
    QStyle::StandardPixmap pixmap = QStyle::SP_DirOpenIcon;
    if (image == QLatin1String("book"))
        pixmap = QStyle::SP_FileDialogContentsView;
    else if (image == QLatin1String("close"))
        pixmap = QStyle::SP_DirClosedIcon;
    node->setIcon(0, style()->standardIcon(pixmap));
}

QTreeWidgetItem* GoodsTypeTree::newNode(const QString& key, const QString& text, const QString& image) const
{
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, kKeyRole, key);
    setImage(node, image);
    return node;
}

void GoodsTypeTree::addTypeNodes(QTreeWidgetItem* parent, qint64 parentId)
{
    const RecordSetPtr rs = m_dal.GetList(kGoodsType, parentId);
    for (int r = 0; rs && r < rs->RecordCount(); ++r) {
        // A type with children starts with the closed picture, which turns "open" once
        // loadChildren has filled and expanded it.
        const QString image = rs->value(r, QStringLiteral("iCount")).toInt() > 0 ? QStringLiteral("close")
                                                                                 : QStringLiteral("open");
        parent->addChild(
            newNode(QStringLiteral("key_") + rs->value(r, QStringLiteral("id")).toString().trimmed(),
                    rs->value(r, QStringLiteral("uname")).toString(), image));
    }
}

void GoodsTypeTree::addTypeNode(QTreeWidgetItem* parent, qint64 id, const QString& name)
{
    parent->addChild(newNode(QStringLiteral("key_%1").arg(id), name, QStringLiteral("open")));
}

void GoodsTypeTree::load()
{
    // Hidden during the rebuild; if reading the first level throws, the tree is shown again with
    // only its top node before the error goes on to the caller.
    setVisible(false);
    clear();
    QTreeWidgetItem* root = newNode(kRootKey, QStringLiteral("货品类别"), QStringLiteral("book"));
    addTopLevelItem(root);
    try {
        addTypeNodes(root, 0);
    } catch (...) {
        setVisible(true);
        throw;
    }
    root->setExpanded(true);
    setCurrentItem(root);
    setVisible(true);
}

void GoodsTypeTree::loadChildren(QTreeWidgetItem* node)
{
    // The top node's children are filled by load, so a click on it reads nothing.
    if (!node || nodeKey(node) == kRootKey)
        return;
    // A node counts as loaded once it has child nodes; a childless one is asked again.
    if (node->childCount() == 0) {
        addTypeNodes(node, typeIdOf(node));
        node->setExpanded(true);
    }
    if (node->isExpanded())
        setImage(node, QStringLiteral("open"));
}

void GoodsTypeTree::click(QTreeWidgetItem* node)
{
    if (!node)
        return;
    loadChildren(node);
    m_chosen(node);
}

bool GoodsTypeTree::choose(const QList<qint64>& path)
{
    QTreeWidgetItem* root = topLevelItem(0);
    // The chosen node holds the type already: the top, the type or a type above it.
    const qint64 chosen = typeIdOf(currentItem());
    // Example: with path {3, 7} and node key_3 current, nothing moves, since type 7 already lies
    // within that node; with the top node current, typeIdOf gives 0 and nothing moves either.
    if (!currentItem() || chosen == 0 || path.contains(chosen))
        return false;
    // Reveal gets loadChildren so that each level on the path is read before it is searched.
    QTreeWidgetItem* node = KeyedTree::Reveal(root, path, [this](QTreeWidgetItem* n) { loadChildren(n); });
    // A type the tree does not show yet: the whole catalogue.
    if (!node)
        node = root;
    if (!node)
        return false;
    setCurrentItem(node);
    scrollToItem(node);
    // click reads the node's children if needed and runs the chosen callback, as a user's click
    // would.
    click(node);
    return true;
}
