/*
 * Fills a QTreeWidget from rows that name their parent, with keys "key" + id and an index from key
 * to node that is rebuilt at the start of each fill. Both AddTreeII and AddTree add nodes only
 * through addNode, which rejects duplicate keys and unknown parents by throwing DbError, so a
 * parent-id cycle stops at the first repeated key. Columns are read through field, which also
 * throws when a column is missing.
 */
#include "uTreeView.h"

#include "DataAccess.h"
#include "DbError.h"
#include "RecordSet.h"
#include "sqlHelper.h"

#include <functional>

namespace
{

bool readFlag(const QVariant& value)
{
    // A null value is unchecked. A string counts as checked only if it is "true" in any case or
    // parses as a non-zero number; " 1 " is checked, while "0.0" and "yes" are not.
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok && d != 0;
    }
    return value.toDouble() != 0;
}

// An id as the key shows it: whole numbers without a decimal part.
QString idText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Numeric types go through toLongLong, so a Double id of 15.0 gives "15" rather than
        // "15.0".
        return QString::number(value.toLongLong());
    default:
        return value.toString().trimmed();
    }
}

QVariant field(const RecordSet& rs, int row, const QString& name)
{
    const int col = rs.fieldIndex(name);
    if (col < 0)
        throw DbError(QStringLiteral("找不到字段: ") + name);
    return rs.value(row, col);
}

} // namespace

void uTreeView::CreateTreeView(QTreeWidget* aTreeView)
{
    // Only the index is reset; the items already in the tree are left as they are.
    m_tree = aTreeView;
    m_keys.clear();
}

void uTreeView::indexTree()
{
    // The caller may have cleared or changed the tree since the last fill.
    m_keys.clear();
    if (!m_tree)
        return;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        // Items with an empty key are not indexed; every other item is indexed by its key, and a
        // later item with the same key replaces the earlier one in the index.
        const QString key = NodeKey(item);
        if (!key.isEmpty())
            m_keys.insert(key, item);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        walk(m_tree->topLevelItem(i));
}

QTreeWidgetItem* uTreeView::addNode(const QString& parentKey, const QString& key, const QString& text,
                                    const QString& image)
{
    if (!m_tree)
        throw DbError(QStringLiteral("对象变量或 With 块变量未设置"));
    // A repeated key is what stops a parent-id cycle, because the second visit to an id throws
    // before recursing again.
    if (m_keys.contains(key))
        throw DbError(QStringLiteral("关键字不唯一: ") + key);
    QTreeWidgetItem* item = nullptr;
    // An empty parent key creates a top-level item.
    if (parentKey.isEmpty()) {
        item = new QTreeWidgetItem(m_tree);
    } else {
        QTreeWidgetItem* parent = m_keys.value(parentKey);
        if (!parent)
            throw DbError(QStringLiteral("元素未找到: ") + parentKey);
        item = new QTreeWidgetItem(parent);
    }
    item->setText(0, text);
    item->setData(0, KeyRole, key);
    item->setData(0, ImageRole, image);
    // A picture key that is not in the image list leaves the item without an icon but still stores
    // the key.
    if (m_images.contains(image))
        item->setIcon(0, m_images.value(image));
    m_keys.insert(key, item);
    // Visible means every ancestor open.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    return item;
}

void uTreeView::AddTreeII(qint64 aParentID, const TreeLevelReader& readLevel, const QString&,
                          bool isloadcheck, bool)
{
    // The index is rebuilt first so that keys already in the tree count as duplicates and can
    // serve as parents.
    indexTree();
    loadLevel(aParentID, readLevel, isloadcheck);
}

void uTreeView::loadLevel(qint64 parentId, const TreeLevelReader& readLevel, bool loadCheck)
{
    // Without a reader, or with a null result, nothing is loaded at this level.
    const RecordSetPtr rs = readLevel ? readLevel(parentId) : RecordSetPtr();
    if (!rs)
        return;
    // Parent id 0 means the rows are added at the top level.
    const QString parentKey = parentId != 0 ? QStringLiteral("key") + QString::number(parentId) : QString();
    for (int i = 0; i < rs->RecordCount(); ++i) {
        const QVariant idValue = field(*rs, i, QStringLiteral("id"));
        const QString id = QString::number(idValue.toLongLong());
        QTreeWidgetItem* node = addNode(parentKey, QStringLiteral("key") + id,
                                        field(*rs, i, QStringLiteral("displaytext")).toString(),
                                        field(*rs, i, QStringLiteral("icon")).toString());
        node->setData(0, TagRole, field(*rs, i, QStringLiteral("funCode")));
        if (loadCheck) {
            node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
            node->setCheckState(0, readFlag(field(*rs, i, QStringLiteral("ucheck"))) ? Qt::Checked
                                                                                     : Qt::Unchecked);
        }
        // Depth first: each row's subtree is read and added before the row's next sibling.
        loadLevel(idValue.toLongLong(), readLevel, loadCheck);
    }
}

void uTreeView::AddTree(RecordSet& rs, const QString& aID, const QString& aContext, const QString& aParentID)
{
    indexTree();
    // Reading starts at the current cursor position, not at the first row.
    while (!rs.eof()) {
        const int row = rs.AbsolutePosition();
        const QString id = idText(field(rs, row, aID));
        const QString text = field(rs, row, aContext).toString();
        const QString parent = idText(field(rs, row, aParentID));
        // A parent id of 0, or a parent text that does not parse as a number, makes the row a
        // top-level node.
        if (parent.toLongLong() == 0)
            addNode(QString(), QStringLiteral("key") + id, text, QStringLiteral("2"));
        else
            addNode(QStringLiteral("key") + parent, QStringLiteral("key") + id, text, QStringLiteral("1"));
        rs.MoveNext();
    }
}

QTreeWidgetItem* uTreeView::Node(const QString& key) const
{
    if (!m_tree)
        return nullptr;
    // A linear scan over the items themselves rather than the key index, so it also finds items
    // added or changed outside this class.
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it) {
        if (NodeKey(*it) == key)
            return *it;
    }
    return nullptr;
}

QString uTreeView::NodeKey(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

QVariant uTreeView::NodeTag(const QTreeWidgetItem* node)
{
    return node ? node->data(0, TagRole) : QVariant();
}

QString uTreeView::NodeId(const QTreeWidgetItem* node)
{
    // The first three characters "key" are dropped, so "key15" gives "15".
    return NodeKey(node).mid(3);
}
