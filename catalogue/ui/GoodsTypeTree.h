#pragma once

#include "dal_dictionary.h"

#include <QTreeWidget>

#include <functional>

class QMenu;

// The goods-type tree of the goods window: "货品类别" on top, the types
// below it level by level, each level read on its node's first click.
// Nodes are keyed "key_" + the type's dictionary id; "key_0" is the top.
class GoodsTypeTree : public QTreeWidget
{
  public:
    using Chosen = std::function<void(QTreeWidgetItem*)>;
    // A click on a node, or a right press (which pops menu up on it), loads
    // its child nodes and then calls chosen with it; errors are shown in window.
    GoodsTypeTree(QWidget* parent, QWidget* window, QMenu* menu, Chosen chosen);

    // A node's key ("key_12") and image key ("book", "open", "close").
    static QString nodeKey(const QTreeWidgetItem* node);
    static QString nodeImage(const QTreeWidgetItem* node);
    // The type id of a node's key; 0 for the top node or none.
    static qint64 typeIdOf(const QTreeWidgetItem* node);

    // Reads the top level again, the top node chosen.
    void load();
    // Reads a node's child nodes on its first opening.
    void loadChildren(QTreeWidgetItem* node);
    // Makes the node of the type whose path from the top is path the chosen
    // one (the top node when the tree cannot show it) and calls chosen with it;
    // false, doing nothing, when the chosen node holds the type already.
    bool choose(const QList<qint64>& path);
    // A new type's node under parent.
    void addTypeNode(QTreeWidgetItem* parent, qint64 id, const QString& name);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void click(QTreeWidgetItem* node);
    void setImage(QTreeWidgetItem* node, const QString& image) const;
    QTreeWidgetItem* newNode(const QString& key, const QString& text, const QString& image) const;
    void addTypeNodes(QTreeWidgetItem* parent, qint64 parentId);

    QWidget* m_window;
    QMenu* m_menu;
    Chosen m_chosen;
    dal_dictionary m_dal;
};
