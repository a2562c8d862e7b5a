#pragma once

#include "KeyedTree.h"
#include "dal_dictionary.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <utility>

class QMenu;
class QPushButton;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The rights of the departments: the department tree on the left, the three
// kinds of right (functions, storage locations, account tags) in the middle,
// and on the right the possible rights of the chosen kind, checked where the
// chosen department holds them. Saved rights reach a logged-in user at the
// next login or rights refresh.
class frm_department_fun : public QWidget
{
    Q_OBJECT

  public:
    explicit frm_department_fun(QWidget* parent = nullptr);

    // Marks right-kind button uId: 11 point bold, the others 9 point.
    void setTypeCtl(int uId);
    // What a click on right-kind button uId (0 to 2) does.
    void init(int uId);
    // Runs the toolbar button with this key: save, funRefresh, close.
    void utoolbar_ButtonClick(const QString& key);

    QTreeWidget* departmentTree() const { return tv_department; }
    QTreeWidget* rightsTree() const { return tv_funTree; }
    QMenu* nodeMenu() const { return node_edit; }
    QPushButton* typeButton(int index) const { return btn_utype.value(index); }
    static QString nodeKey(const QTreeWidgetItem* node);
    static QString nodeImage(const QTreeWidgetItem* node);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void load_DepartmentTree();
    void load_DepartmentChildNodes(QTreeWidgetItem* node);
    // Reads the departments again, the one shown still chosen.
    void reloadDepartments();
    void load_FunTree(int index);
    void set_SubtreeChecked(QTreeWidgetItem* node, bool flag);
    void save_DepartmentFun();
    void funRefresh();
    void btn_utype_Click(int index);
    void tv_department_NodeClick(QTreeWidgetItem* node);
    void tv_funTree_NodeCheck(QTreeWidgetItem* node);
    void selectAll(bool flag);
    void addDepartments(QTreeWidgetItem* parent, qint64 parentId);
    qint64 selectedDepartment(bool* found) const;
    void setImage(QTreeWidgetItem* node, const QString& image) const;
    // The marks of the rights tree: the codes of its checked nodes, in tree order.
    QStringList checkedCodes() const;
    // Keeps the marks shown, when the clerk changed them, for the next save.
    void keepMarks();
    // Forgets the marks shown (the tree is read again as stored).
    void dropMarks();
    // Shows marks kept for the department and kind the tree now shows.
    void showKeptMarks();

    QToolBar* utoolbar = nullptr;
    QTreeWidget* tv_department = nullptr;
    QList<QPushButton*> btn_utype;
    QTreeWidget* tv_funTree = nullptr;
    QMenu* node_edit = nullptr;
    int m_typeIndex = 0;
    QString m_typeTag;
    // The department and kind the rights tree shows, and the marks it was read with.
    bool m_shown = false;
    qint64 m_shownDepartment = 0;
    QString m_shownKind;
    QStringList m_storedCodes;
    // Marks changed on another department or kind, kept until the save.
    QMap<std::pair<qint64, QString>, QStringList> m_kept;
    // The marks each kept kind was read with.
    QMap<std::pair<qint64, QString>, QStringList> m_keptRead;
    KeyedTree m_tree;
    dal_dictionary m_dal;
};
