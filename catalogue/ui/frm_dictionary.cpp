/*
 * Lets a clerk browse and edit one of six dictionary trees, one tree per entry of kTypes. A type
 * button click clears the panel, stores the button's type tag in the hidden txt_selectType box and
 * reloads the tree with the top-level items. A node click loads that node's children on demand and
 * shows the node's item in the edit panel. Saving and deleting go through m_dal, and then
 * tv_AddNode, tv_UpdateNode or tv_DeleteNode keep the tree in step. txt_selectType is shared
 * state: child loading, the parent picker and each save all read the type from it. m_current holds
 * the item last loaded or saved.
 */
#include "frm_dictionary.h"

#include "DbError.h"
#include "DialogRunner.h"
#include "EditPanel.h"
#include "FormHelpers.h"
#include "GetvalueFunction.h"
#include "Guarded.h"
#include "KeyedTree.h"
#include "MsgBox.h"
#include "Numbers.h"
#include "PickOne.h"
#include "ProcessFuntionValues.h"
#include "WindowChrome.h"
#include "m_funCode.h"
#include "sqlHelper.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <cmath>

namespace
{

// Serves as both the window title and the caption of every message box this window shows.
const QString kCaption = QStringLiteral("数据字典");
// The key the root node gets on each reload of a type's tree.
const QString kRootKey = QStringLiteral("key_0");

// caption is the button text; tag names the dictionary type the button selects.
struct TypeButton {
    const char16_t* caption;
    const QString& tag;
};

// An entry's position is its button's index, which is the uId that init and setTypeCtl take (0 to
// 5).
const TypeButton kTypes[] = {
    {u"货品类别", DictionaryType::goodsType},   {u"部门信息", DictionaryType::department},
    {u"入库类别", DictionaryType::importType},  {u"出库类别", DictionaryType::exportType},
    {u"账目标识", DictionaryType::accountType}, {u"往来单位分类", DictionaryType::customerType},
};

// An id box as a whole number; a half goes to the even neighbour, as the
// 16-bit conversion of the parent id does.
qint64 idOf(const QString& text)
{
    return ReadId(text);
}

qint64 idOfKey(const QString& key)
{
    return KeyedTree::IdOfKey(key);
}

} // namespace

// The parts are built before they are laid out, because the layouts below need the widgets that
// the build methods store in the members.
frm_dictionary::frm_dictionary(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_dictionary"));
    setWindowTitle(kCaption);

    const TitleBand title = MakeTitleBand(this, kCaption);
    buildToolbar();
    QWidget* picbox_type = buildTypeButtons();
    buildTree();
    buildEditPanel();

    auto* body = new QHBoxLayout;
    // The left margin is 20 twips, converted to pixels for this widget; the other margins are 4
    // pixels.
    body->setContentsMargins(TwipsToPixels(20, this), 4, 4, 4);
    body->addWidget(picbox_type);
    body->addWidget(tv_dictionary);
    body->addWidget(dictionary_Infor, 1);

    StackWindowChrome(this, title.band, utoolbar, body);
    resize(760, 460);
    // Passing -1, which is no button's index, leaves every type button unmarked; the tree stays
    // empty until a type is chosen.
    setTypeCtl(-1);
}

void frm_dictionary::buildToolbar()
{
    // Each button's key string goes to utoolbar_ButtonClick, so the keys added below must match
    // the ones tested there.
    KeyedToolbar toolbar(this, QStringLiteral("utoolbar"),
                         [this](const QString& key) { utoolbar_ButtonClick(key); });
    utoolbar = toolbar.bar();
    toolbar.add(QStringLiteral("新增"), QStringLiteral("add"), QStyle::SP_FileIcon);
    toolbar.add(QStringLiteral("保存"), QStringLiteral("save"), QStyle::SP_DialogSaveButton);
    toolbar.add(QStringLiteral("删除"), QStringLiteral("delete"), QStyle::SP_TrashIcon);
    toolbar.add(QStringLiteral("关闭"), QStringLiteral("close"), QStyle::SP_ArrowBack);
}

// The type buttons.
QWidget* frm_dictionary::buildTypeButtons()
{
    // Pairs are built in kTypes order, so clicking button i calls btn_utype_Click(i) for the type
    // at kTypes[i].
    QList<std::pair<QString, QString>> types;
    for (const TypeButton& t : kTypes)
        types.append({QString::fromUtf16(t.caption), t.tag});
    return MakeTypeButtons(
        this, types, 120, [this](int i) { btn_utype_Click(i); }, btn_utype);
}

// The tree and its node menu.
void frm_dictionary::buildTree()
{
    m_tree = MakeNodeTree(
        this, QStringLiteral("tv_dictionary"), 240, this,
        [this](QTreeWidgetItem* node) { tv_dictionary_NodeClick(node); }, QStringLiteral("All"),
        QStyle::SP_DirHomeIcon);
    tv_dictionary = m_tree.tree();

    // eventFilter pops this menu up on a right press. Its delete entry acts on the item shown in
    // the panel; its add entry prepares a child of the current node.
    node_edit = new QMenu(this);
    node_edit->setObjectName(QStringLiteral("node_edit"));
    AddMenuEntry(node_edit, QStringLiteral("删除"), QStringLiteral("menu_delete"), this,
                 [this] { delete_DictionaryInfor(); });
    AddMenuEntry(node_edit, QStringLiteral("新建子项目"), QStringLiteral("menu_add"), this,
                 [this] { menu_add_Click(); });
}

// The edit panel.
void frm_dictionary::buildEditPanel()
{
    dictionary_Infor = new QWidget(this);
    dictionary_Infor->setObjectName(QStringLiteral("dictionary_Infor"));
    // The hidden boxes carry the item's id, its parent's id and the type tag as text, from loading
    // through to saving.
    const auto hiddenBox = [this](const QString& name) {
        auto* box = new QLineEdit(dictionary_Infor);
        box->setObjectName(name);
        box->setEnabled(false);
        box->setVisible(false);
        return box;
    };
    txt_id = hiddenBox(QStringLiteral("txt_id"));
    txt_parentId = hiddenBox(QStringLiteral("txt_parentId"));
    txt_selectType = hiddenBox(QStringLiteral("txt_selectType"));
    txt_Name = new QLineEdit(dictionary_Infor);
    txt_Name->setObjectName(QStringLiteral("txt_Name"));
    txt_Name->setMaxLength(50);
    txt_parentName = new QLineEdit(dictionary_Infor);
    txt_parentName->setObjectName(QStringLiteral("txt_parentName"));
    txt_parentName->setEnabled(false);
    const ParentButtons parentButtons = MakeParentButtons(
        this, dictionary_Infor, [this] { btn_clearParent_Click(); }, [this] { btn_setParent_Click(); });
    btn_clearParent = parentButtons.clear;
    btn_setParent = parentButtons.choose;
    txt_remark = MakeRemarkBox(dictionary_Infor);
    chk_start = new QCheckBox(QStringLiteral("启用"), dictionary_Infor);
    chk_start->setObjectName(QStringLiteral("chk_start"));
    // New items start enabled; clear_DictionaryInfor resets the box to checked as well.
    chk_start->setChecked(true);

    auto* panel = new QGridLayout(dictionary_Infor);
    panel->addWidget(new QLabel(QStringLiteral("名称:"), dictionary_Infor), 0, 0);
    panel->addWidget(txt_Name, 0, 1, 1, 3);
    panel->addWidget(new QLabel(QStringLiteral("父节点:"), dictionary_Infor), 1, 0);
    panel->addWidget(txt_parentName, 1, 1);
    panel->addWidget(btn_clearParent, 1, 2);
    panel->addWidget(btn_setParent, 1, 3);
    panel->addWidget(new QLabel(QStringLiteral("备注:"), dictionary_Infor), 2, 0, Qt::AlignTop);
    panel->addWidget(txt_remark, 2, 1, 1, 3);
    panel->addWidget(chk_start, 3, 1);
    panel->setRowStretch(4, 1);
    panel->setColumnMinimumWidth(1, 160);
    setTabOrder(txt_Name, txt_parentName);
    setTabOrder(txt_parentName, txt_remark);
    setTabOrder(txt_remark, chk_start);
    setTabOrder(chk_start, btn_clearParent);
    setTabOrder(btn_clearParent, btn_setParent);
    InstallEnterToTab(dictionary_Infor);
}

// ---- choosing a type and browsing ----

void frm_dictionary::init(int uId)
{
    // An out-of-range uId is ignored; btn_utype_Click indexes btn_utype without any check of its
    // own.
    if (uId >= 0 && uId < btn_utype.size())
        btn_utype_Click(uId);
}

void frm_dictionary::setTypeCtl(int uId)
{
    MarkChosenButton(btn_utype, uId);
}

void frm_dictionary::btn_utype_Click(int index)
{
    // The panel is cleared before the type changes, so a later save cannot store an item of the
    // previous type under the new tag.
    clear_DictionaryInfor();
    txt_selectType->setText(btn_utype[index]->property("tag").toString());
    // If the guarded load reports false, the tree is still made visible.
    if (!Guarded(this, [&] { load_DictionaryTree(index); }))
        tv_dictionary->setVisible(true);
    setTypeCtl(index);
}

void frm_dictionary::load_DictionaryTree(int index)
{
    const QString type = btn_utype[index]->property("tag").toString();
    // The root takes the button's text; the items added under it are those whose parent id is 0.
    m_tree.Reload(kRootKey, btn_utype[index]->text(),
                  [this, &type](QTreeWidgetItem* root) { addNodes(root, type, 0); });
}

void frm_dictionary::addNodes(QTreeWidgetItem* parent, const QString& type, qint64 parentId)
{
    // Adds only one level: each row becomes a node labelled with its uname.
    m_tree.AddRows(parent, m_dal.GetList(type, parentId), QStringLiteral("uname"));
}

void frm_dictionary::load_DictionaryChildNodes(QTreeWidgetItem* node)
{
    // Children are read when a node is reached, using the type in txt_selectType.
    m_tree.LoadChildren(node,
                        [this](QTreeWidgetItem* n, qint64 id) { addNodes(n, txt_selectType->text(), id); });
}

void frm_dictionary::tv_dictionary_NodeClick(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // Loading the children and showing the item share one guard, so an error in either one is
    // reported once.
    Guarded(this, [&] {
        load_DictionaryChildNodes(node);
        show_DictionaryInfor(idOfKey(nodeKey(node)));
    });
}

void frm_dictionary::show_DictionaryInfor(qint64 int_Id)
{
    // m_current is replaced even when no item is found; the panel is filled only for a positive
    // id, so the root key_0 leaves the panel empty.
    m_current = m_dal.GetModel(int_Id);
    clear_DictionaryInfor();
    if (m_current.id > 0) {
        txt_id->setText(QString::number(m_current.id));
        txt_Name->setText(m_current.uname);
        txt_selectType->setText(m_current.utype);
        txt_parentName->setText(m_current.parentName);
        txt_remark->setPlainText(m_current.remark);
        txt_parentId->setText(QString::number(m_current.parentId));
        chk_start->setChecked(m_current.isstart != 0);
    }
}

void frm_dictionary::clear_DictionaryInfor()
{
    // txt_selectType is left as it is, so the chosen type outlives clearing the panel.
    txt_id->clear();
    txt_Name->clear();
    txt_parentName->clear();
    txt_parentId->clear();
    txt_remark->clear();
    chk_start->setChecked(true);
}

// ---- the pop-up menu, the parent buttons, the toolbar, the keys ----

bool frm_dictionary::eventFilter(QObject* watched, QEvent* event)
{
    // The menu acts on the node under the pointer: the press has shown it in the panel, as a click does.
    if (watched == tv_dictionary->viewport() && PopUpOnRightPress(event, node_edit))
        return true;
    // Key releases are handled rather than key presses, so currentItem already names the node the
    // key moved to.
    if (watched == tv_dictionary && event->type() == QEvent::KeyRelease) {
        // Moving through the tree with the keys shows the node reached, as a click does.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End ||
            key == Qt::Key_PageUp || key == Qt::Key_PageDown)
            tv_dictionary_NodeClick(tv_dictionary->currentItem());
    }
    return QWidget::eventFilter(watched, event);
}

void frm_dictionary::menu_add_Click()
{
    QTreeWidgetItem* node = tv_dictionary->currentItem();
    if (!node) {
        MsgBox::Warn(QStringLiteral("请选择父节点!"), kCaption, this);
        return;
    }
    // Clearing the panel empties txt_id, so the next save counts as new and creates the item under
    // this node.
    clear_DictionaryInfor();
    txt_Name->setFocus();
    txt_parentName->setText(node->text(0));
    txt_parentId->setText(QString::number(idOfKey(nodeKey(node))));
}

void frm_dictionary::btn_setParent_Click()
{
    Guarded(this, [&] {
        const m_dictionary picked =
            PickOne<m_dictionary>(this, QStringLiteral("dictionary"), [this](frm_select& picker) {
                // The picker offers only items of the current type as parents.
                picker.append_Condition = m_condition(SearchKey::Type, LinkOp::Eq, txt_selectType->text());
            });
        if (picked.id > 0) {
            txt_parentName->setText(picked.uname);
            txt_parentId->setText(QString::number(picked.id));
        }
    });
}

void frm_dictionary::btn_clearParent_Click()
{
    txt_parentName->clear();
    txt_parentId->clear();
}

void frm_dictionary::utoolbar_ButtonClick(const QString& key)
{
    if (key == QLatin1String("add")) {
        clear_DictionaryInfor();
        txt_Name->setFocus();
    } else if (key == QLatin1String("save")) {
        save_DictionaryInfor();
    } else if (key == QLatin1String("delete")) {
        delete_DictionaryInfor();
    } else if (key == QLatin1String("close")) {
        close();
    }
}

// ---- saving and deleting ----

void frm_dictionary::save_DictionaryInfor()
{
    // An item loaded in the panel (positive id) needs the update right; a new item needs the save
    // right.
    const bool stored = ReadNumber(txt_id->text()) > 0;
    if (!check_FunRight(stored ? FunCodeTable.dictionary_update() : FunCodeTable.dictionary_save(), true))
        return;
    if (IsNullOrEmpty(txt_Name->text())) {
        MsgBox::Warn(QStringLiteral("名称不能为空!"), kCaption, this);
        txt_Name->setFocus();
        return;
    }
    bool saved = false;
    Guarded(this, [&] {
        // A new item's id is taken when it is stored; until then it is 0, which no item has.
        const qint64 id = idOf(txt_id->text());
        // Any id below 1, including a negative one, is stored as 0 and so counts as new.
        m_current.id = id < 1 ? 0 : id;
        m_current.utype = txt_selectType->text();
        m_current.uname = txt_Name->text();
        m_current.parentId = idOf(txt_parentId->text());
        // Every save resets orderby and isSystemSet to 0, whatever they held before.
        m_current.orderby = 0;
        m_current.remark = txt_remark->toPlainText();
        m_current.isstart = chk_start->isChecked() ? 1 : 0;
        m_current.isSystemSet = 0;

        // When the clerk declines, m_current keeps the fields just gathered, but nothing is
        // written.
        if (!MsgBox::Ask(QStringLiteral("确认保存当前项目!"), kCaption, this))
            return;

        // The checks run inside the write, so that another workstation cannot
        // store the name, or change the tree, between the check and the save.
        const QString refusal = m_dal.Save(m_current);
        if (!refusal.isEmpty()) {
            MsgBox::Warn(refusal, kCaption, this);
            return;
        }
        // m_current.id now holds the id the save gave, so a second save of a new item counts as an
        // update.
        txt_id->setText(QString::number(m_current.id));
        // An update can move the node under a new parent; a new item is added with the "open"
        // image.
        if (stored)
            tv_UpdateNode(m_current.id, m_current.parentId, tv_dictionary, m_current.uname);
        else
            tv_AddNode(m_current.id, m_current.parentId, tv_dictionary, m_current.uname,
                       QStringLiteral("open"));
        saved = true;
    });
    // The success message is shown outside the guard, and only when every step ran, so neither a
    // refusal nor an error is followed by it.
    if (saved)
        MsgBox::Info(QStringLiteral("保存成功!"), kCaption, this);
}

void frm_dictionary::delete_DictionaryInfor()
{
    if (!check_FunRight(FunCodeTable.dictionary_delete(), true))
        return;
    // An empty id means no stored item is loaded in the panel.
    if (IsNullOrEmpty(txt_id->text())) {
        MsgBox::Warn(QStringLiteral("当前记录不存在!"), kCaption, this);
        return;
    }
    const qint64 id = idOf(txt_id->text());
    // The question names the item it deletes: the one the panel was loaded with.
    const QString name = m_current.id == id ? m_current.uname : txt_Name->text();
    if (!MsgBox::Ask(QStringLiteral("是否删除当前项目[") + name + QStringLiteral("]?"), kCaption, this))
        return;
    bool deleted = false;
    Guarded(this, [&] {
        const m_DBresult result = m_dal.Delete(id);
        if (!result.isResult) {
            MsgBox::Warn(result.str_MsgBox, kCaption, this);
            return;
        }
        deleted = true;
    });
    if (!deleted)
        return;
    // The tree and the panel change only after the delete succeeded.
    tv_DeleteNode(id, tv_dictionary);
    clear_DictionaryInfor();
    MsgBox::Info(QStringLiteral("删除成功!"), kCaption, this);
}

// ---- the tree procedures ----

QString frm_dictionary::nodeKey(const QTreeWidgetItem* node)
{
    // These static helpers hand node keys, images and lookups to KeyedTree, so the key format
    // lives in one place.
    return KeyedTree::NodeKey(node);
}

QString frm_dictionary::nodeImage(const QTreeWidgetItem* node)
{
    return KeyedTree::NodeImage(node);
}

QTreeWidgetItem* frm_dictionary::findNode(QTreeWidget* tv, const QString& strKey)
{
    return KeyedTree::Find(tv, strKey);
}

bool frm_dictionary::tv_FindKey(QTreeWidget* tv, const QString& strKey) const
{
    return findNode(tv, strKey) != nullptr;
}

void frm_dictionary::tv_AddNode(qint64 int_nodeId, qint64 int_parentId, QTreeWidget* tv,
                                const QString& str_Text, const QString& str_Ico)
{
    // load_DictionaryChildNodes is passed in so that m_tree loads a parent's children through the
    // same path a click uses.
    m_tree.AddNode(tv, int_nodeId, int_parentId, str_Text, str_Ico,
                   [this](QTreeWidgetItem* parent) { load_DictionaryChildNodes(parent); });
}

void frm_dictionary::tv_UpdateNode(qint64 int_nodeId, qint64 int_parentId, QTreeWidget* tv,
                                   const QString& str_Text)
{
    // The same loader lets m_tree reach the node's new parent when an update moved it.
    m_tree.UpdateNode(tv, int_nodeId, int_parentId, str_Text,
                      [this](QTreeWidgetItem* parent) { load_DictionaryChildNodes(parent); });
}

void frm_dictionary::tv_DeleteNode(qint64 int_nodeId, QTreeWidget* tv)
{
    KeyedTree::DeleteNode(tv, int_nodeId);
}
