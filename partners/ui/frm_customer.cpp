/*
 * Lists trading partners in a grid, filtered by a category tree and a keyword, and edits the
 * chosen partner in a panel under the list. The construction order matters: the grid's column
 * indexes are set first, then the category pick list is filled, and choosing the fixed tree runs
 * the first search. A search rebuilds m_searchConditions from the tree node and the keyword,
 * refills the grid through vsCustomerList_init, and loads the current row into the panel and
 * m_current. A save checks the fields, the name and the user's rights, then searches again and
 * reselects the saved partner. m_filling stops row changes made by the code from reloading the
 * panel, and the hidden txt_TreeType tells every method which tree is shown.
 */
#include "frm_customer.h"

#include "dal_dictionary.h"

#include "BillDirection.h"
#include "BillWindow.h"
#include "BindGrid.h"
#include "DataAccess.h"
#include "DbError.h"
#include "EditPanel.h"
#include "ExcelExport.h"
#include "FlexGrid.h"
#include "FormHelpers.h"
#include "GetvalueFunction.h"
#include "Guarded.h"
#include "KeyedTree.h"
#include "MsgBox.h"
#include "Numbers.h"
#include "ProcessFuntion.h"
#include "ProcessFuntionValues.h"
#include "ToPinyin.h"
#include "WindowChrome.h"
#include "WindowRegistry.h"
#include "m_funCode.h"
#include "mod_public.h"
#include "sqlHelper.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <cmath>

namespace
{

const QString kCaption = QStringLiteral("往来单位");
// The two tree tags, kept on the radio buttons and copied into txt_TreeType; all the tree logic
// compares against these two values.
const QString kFixedTree = QStringLiteral("uType");
const QString kCustomTree = QStringLiteral("customType");
// The dictionary type under which the custom categories are stored, used for the tree, the
// category lookups and the name-to-id conversion on save.
const QString kCategoryType = QStringLiteral("customerType");
// An entry added to a pick list for a loaded partner's value that the list lacks.
constexpr int kStoredRole = Qt::UserRole + 3;

// Fifteen columns, in the same order that setDgColForList numbers them (0 to 14), so moving a
// column here means changing that list as well.
const QString kListFormat = QStringLiteral(
    "^序号|^选中 |<ID|^状态   |<类别    |<自定义分类|<编码         |<往来单位名称         |<联系人   "
    "|<电话           |<传真          |<地址                |<公司名称        |>创建人 |>创建时间   ");

// Callers treat a result below 1 as no partner, for example an empty id box or a blank row.
qint64 idOf(const QString& text)
{
    return ReadId(text);
}

// Turns a tree key such as "key_3" into its number, which btn_search_Click uses to choose the
// filter.
qint64 idOfKey(const QString& key)
{
    return KeyedTree::IdOfKey(key);
}

// The status mark of the list: "Ico/flg.ico" (启用) or "Ico/flg3.ico" (禁用)
// from the program folder, or a small flag of our own when the file is missing.
QPixmap statusPicture(const QString& status)
{
    // Any status other than 启用, including an empty one, gets the disabled picture.
    const bool enabled = status == QStringLiteral("启用");
    const QString file =
        GetAppPath() + (enabled ? QStringLiteral("Ico/flg.ico") : QStringLiteral("Ico/flg3.ico"));
    // A file that exists but does not load as a picture also falls back to the drawn flag; a
    // loaded file is scaled to 16×16 keeping its aspect ratio.
    if (QFile::exists(file)) {
        QPixmap fromFile(file);
        if (!fromFile.isNull())
            return fromFile.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // The drawn flag is a grey pole with a triangular pennant, green for enabled and red for
    // disabled, on a transparent 16×16 pixmap.
    QPixmap flag(16, 16);
    flag.fill(Qt::transparent);
    QPainter p(&flag);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(80, 80, 80), 1.5));
    p.drawLine(QPointF(3.5, 2), QPointF(3.5, 15));
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? QColor(40, 160, 60) : QColor(210, 40, 40));
    p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 5), QPointF(4, 9)}));
    return flag;
}

} // namespace

frm_customer::frm_customer(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_customer"));
    setWindowTitle(kCaption);
    buildWindow();
    // The dgCol_ indexes must be set before anything reads or fills the grid; until then they all
    // point at the same column.
    setDgColForList();
    // The first clearing gives the required fields their colour; the pick list of categories is
    // still empty at this point.
    ClearForm();
    Guarded(this, [&] { load_CustomTypeCombo(); });
    // Clearing again after the categories are loaded selects the first category, because ClearForm
    // sets index 0 whenever a list has entries.
    ClearForm();
    // Choosing the fixed tree also loads that tree and runs the first search, which fills the list
    // and loads its first row into the panel.
    Guarded(this, [&] { Opt_treeType_Click(0); });
    // Categories added or changed in the dictionary are offered once its editor closes.
    WindowRegistry::WhenClosed(QStringLiteral("frm_dictionary"), this,
                               [this] { Guarded(this, [this] { reloadCategoryBox(); }); });
}

// ------------------------------------------------------------------ layout

// The title band and the toolbar over the search strip, and below it the
// category tree beside the list with the edit panel under it.
void frm_customer::buildWindow()
{
    // The title band is built first, and StackWindowChrome later stacks it above the toolbar and
    // the body.
    const TitleBand title = MakeTitleBand(this, kCaption);
    buildToolbar();
    QWidget* pic_title = buildSearchStrip();
    buildTree();
    buildList();
    buildEditPanel();

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(vsCustomerList, 1);
    right->addWidget(pic_goods_detail);
    auto* content = new QHBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(tv_type);
    content->addLayout(right, 1);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(2, 0, 4, 4);
    body->addWidget(pic_title);
    body->addLayout(content, 1);

    StackWindowChrome(this, title.band, utoolbar, body);
    // The size is given in twips (13500 × 8430) and converted to pixels for this screen.
    resize(TwipsToPixels(13500, this), TwipsToPixels(8430, this));
}

void frm_customer::buildToolbar()
{
    // Each button's key string goes to utoolbar_ButtonClick, and the buttons are then told apart
    // by that key alone.
    KeyedToolbar toolbar(this, QStringLiteral("utoolbar"),
                         [this](const QString& key) { Guarded(this, [&] { utoolbar_ButtonClick(key); }); });
    utoolbar = toolbar.bar();
    toolbar.add(QStringLiteral("新增"), QStringLiteral("add"), QStyle::SP_FileIcon);
    toolbar.add(QStringLiteral("保存"), QStringLiteral("save"), QStyle::SP_DialogSaveButton);
    toolbar.add(QStringLiteral("删除"), QStringLiteral("delete"), QStyle::SP_TrashIcon);
    utoolbar->addSeparator();
    toolbar.add(QStringLiteral("导出"), QStringLiteral("export"), QStyle::SP_DialogSaveButton);
    toolbar.add(QStringLiteral("打印"), QStringLiteral("print"), QStyle::SP_DriveFDIcon);
    toolbar.add(QStringLiteral("操作"), QStringLiteral("op"), QStyle::SP_FileDialogDetailedView);
    toolbar.add(QStringLiteral("关闭"), QStringLiteral("close"), QStyle::SP_ArrowBack);
}

// The tree choice, the keyword search and the row count above the list.
QWidget* frm_customer::buildSearchStrip()
{
    auto* pic_title = new QWidget(this);
    pic_title->setObjectName(QStringLiteral("pic_search"));
    // The id of each button in the group is its index in Opt_treeType, and that id goes straight
    // to Opt_treeType_Click.
    auto* treeChoice = new QButtonGroup(this);
    const char16_t* treeCaptions[2] = {u"固定类别", u"自定义分类"};
    const QString treeTags[2] = {kFixedTree, kCustomTree};
    for (int i = 0; i < 2; ++i) {
        Opt_treeType[i] = new QRadioButton(QString::fromUtf16(treeCaptions[i]), pic_title);
        Opt_treeType[i]->setObjectName(QStringLiteral("Opt_treeType_%1").arg(i));
        Opt_treeType[i]->setProperty("tag", treeTags[i]);
        treeChoice->addButton(Opt_treeType[i], i);
    }
    Opt_treeType[0]->setChecked(true);
    connect(treeChoice, &QButtonGroup::idClicked, this,
            [this](int index) { Guarded(this, [&] { Opt_treeType_Click(index); }); });
    // Hidden box holding the tag of the shown tree; it starts as the fixed tag to match the
    // checked first button.
    txt_TreeType = new QLineEdit(kFixedTree, pic_title);
    txt_TreeType->setObjectName(QStringLiteral("txt_TreeType"));
    txt_TreeType->setVisible(false);
    const SearchStrip search = MakeSearchStrip(this, pic_title, [this] { btn_search_Click(); });
    txt_KeyWord = search.keyword;
    btn_search = search.search;
    lb_rowCount = search.rowCount;
    // The marking buttons exist for set_CheckRows; nothing shows them.
    btn_checkall = new QPushButton(QStringLiteral("选中"), pic_title);
    btn_checkall->setObjectName(QStringLiteral("btn_checkall"));
    btn_checkall->setVisible(false);
    btn_check = new QPushButton(QStringLiteral("反选"), pic_title);
    btn_check->setObjectName(QStringLiteral("btn_check"));
    btn_check->setVisible(false);
    connect(btn_checkall, &QPushButton::clicked, this, [this] { Guarded(this, [&] { set_CheckRows(1); }); });
    connect(btn_check, &QPushButton::clicked, this, [this] { Guarded(this, [&] { set_CheckRows(-1); }); });
    auto* strip = new QHBoxLayout(pic_title);
    strip->setContentsMargins(6, 2, 6, 2);
    strip->addWidget(Opt_treeType[0]);
    strip->addWidget(Opt_treeType[1]);
    strip->addSpacing(16);
    strip->addWidget(search.label);
    strip->addWidget(txt_KeyWord);
    txt_KeyWord->setFixedWidth(TwipsToPixels(2800, this));
    strip->addWidget(btn_search);
    strip->addSpacing(12);
    strip->addWidget(lb_rowCount);
    strip->addStretch();
    pic_title->setFixedHeight(TwipsToPixels(585, this));
    return pic_title;
}

void frm_customer::buildTree()
{
    // A click on a node goes to tv_type_NodeClick; m_tree keeps the key and image of each node for
    // the lookups below.
    m_tree = MakeNodeTree(
        this, QStringLiteral("tv_type"), TwipsToPixels(2700, this), this,
        [this](QTreeWidgetItem* node) { tv_type_NodeClick(node); }, QStringLiteral("book"),
        QStyle::SP_FileDialogContentsView);
    tv_type = m_tree.tree();
    tv_pop = new QMenu(this);
    tv_pop->setObjectName(QStringLiteral("tv_pop"));
    // Refresh reloads only the custom tree, which is the only tree whose menu eventFilter pops up.
    AddMenuEntry(tv_pop, QStringLiteral("刷新"), QStringLiteral("menu_refresh"), this,
                 [this] { load_CustomTypeTree(); });
    AddMenuEntry(tv_pop, QStringLiteral("分类管理"), QStringLiteral("menu_customTypeMg"), this,
                 [this] { menu_customTypeMg_Click(); });
}

// The partner list and its pop-up menu.
void frm_customer::buildList()
{
    vsCustomerList = new FlexGrid(this);
    vsCustomerList->setObjectName(QStringLiteral("vsCustomerList"));
    vsCustomerList->setFixedRows(1);
    vsCustomerList->setFixedCols(1);
    vsCustomerList->setBackColorAlternate(FlexGrid::ToOleColor(QColor(232, 232, 232)));
    vsCustomerList->setSelectionMode(FlexGrid::flexSelectionByRow);
    // While m_filling is set (a refill or reselect), row moves don't reload the panel; those paths
    // call vsCustomerList_Click once themselves.
    connect(vsCustomerList, &FlexGrid::AfterRowColChange, this, [this] {
        if (!m_filling)
            Guarded(this, [&] { vsCustomerList_Click(); });
    });
    connect(vsCustomerList, &FlexGrid::AfterSort, this, [this] { vsCustomerList_AfterSort(); });
    // Only the check column may be edited; every other cell refuses editing even though the grid
    // is made editable.
    connect(vsCustomerList, &FlexGrid::BeforeEdit, this,
            [this](int, int col, bool& cancel) { cancel = col != dgCol_check; });
    // Backspace in the list moves to the keyword box, and Enter (code 13) moves to the name box of
    // the panel.
    connect(vsCustomerList, &FlexGrid::KeyDown, this, [this](int& keyCode, Qt::KeyboardModifiers) {
        if (keyCode == Qt::Key_Backspace)
            txt_KeyWord->setFocus();
    });
    connect(vsCustomerList, &FlexGrid::KeyPress, this, [this](int& keyAscii) {
        if (keyAscii == 13)
            txt_Name->setFocus();
    });
    connect(vsCustomerList, &FlexGrid::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                Guarded(this, [&] { vsCustomerList_MouseDown(button, x, y); });
            });

    vs_pop_menu = new QMenu(this);
    vs_pop_menu->setObjectName(QStringLiteral("vs_pop_menu"));
    // The entries are kept as members so that prepareListMenu can enable or disable them before
    // each pop-up.
    menu_customer_delete =
        AddMenuEntry(vs_pop_menu, QStringLiteral("删除"), QStringLiteral("menu_customer_delete"), this,
                     [this] { btn_CustomerDelete_Click(); });
    vs_pop_menu->addSeparator();
    menu_import_Add = AddMenuEntry(vs_pop_menu, QStringLiteral("入库业务"), QStringLiteral("menu_import_Add"),
                                   this, [this] { startBill(BillDirection::In); });
    menu_export_Add = AddMenuEntry(vs_pop_menu, QStringLiteral("出库业务"), QStringLiteral("menu_export_Add"),
                                   this, [this] { startBill(BillDirection::Out); });
}

// The fields of one partner, its buttons and the order Tab walks them in.
void frm_customer::buildEditPanel()
{
    pic_goods_detail = new QWidget(this);
    pic_goods_detail->setObjectName(QStringLiteral("pic_goods_detail"));
    QGridLayout* fields = buildFields();
    QHBoxLayout* buttons = buildPanelButtons();
    auto* panel = new QVBoxLayout(pic_goods_detail);
    panel->setContentsMargins(0, 4, 0, 0);
    panel->addLayout(fields);
    panel->addLayout(buttons);

    // Tab walks the panel fields in this order and then the four buttons; each pair is chained to
    // the next, so the order ends at the delete button.
    QWidget* order[] = {
        txt_Name,         txt_companyName,   txt_contact,         txt_tel,          txt_fax,
        txt_email,        txt_address,       txt_taxNumber,       txt_bankName,     txt_bankAccount,
        cobo_status,      cobo_TypeName,     cobo_CustomTypeName, btn_CustomerSave, btn_CustomerAdd,
        btn_CustomerCopy, btn_CustomerDelete};
    for (int i = 0; i + 1 < int(std::size(order)); ++i)
        setTabOrder(order[i], order[i + 1]);
    InstallEnterToTab(pic_goods_detail);
}

// The panel's boxes and pick lists, two to a line with their captions.
QGridLayout* frm_customer::buildFields()
{
    const auto box = [this](const char* name, int maxLength) {
        auto* b = new QLineEdit(pic_goods_detail);
        b->setObjectName(QLatin1String(name));
        b->setMaxLength(maxLength);
        return b;
    };
    const auto pickList = [this](const char* name, const QStringList& items) {
        auto* c = new QComboBox(pic_goods_detail);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        return c;
    };
    // The id of the loaded partner. Empty or 0 marks a new partner, which decides insert or update
    // on save and whether delete acts at all.
    txt_id = box("txt_id", 20);
    txt_id->setEnabled(false);
    txt_id->setVisible(false);
    txt_Name = box("txt_Name", 255);
    // The code can't be typed; a new partner gets its code when it is stored, and a copy clears
    // it.
    txt_customerCode = box("txt_customerCode", 30);
    txt_customerCode->setEnabled(false);
    txt_companyName = box("txt_companyName", 255);
    txt_contact = box("txt_contact", 50);
    txt_tel = box("txt_tel", 50);
    txt_creator = box("txt_creator", 20);
    txt_creator->setEnabled(false);
    txt_fax = box("txt_fax", 50);
    txt_createTime = box("txt_createTime", 20);
    txt_createTime->setEnabled(false);
    txt_email = box("txt_email", 100);
    txt_address = box("txt_address", 255);
    txt_taxNumber = box("txt_taxNumber", 100);
    lab_status = new QLabel(QStringLiteral("状态:"), pic_goods_detail);
    lab_status->setObjectName(QStringLiteral("lab_status"));
    cobo_status = pickList("cobo_status", {QStringLiteral("启用"), QStringLiteral("禁用")});
    txt_bankName = box("txt_bankName", 100);
    cobo_TypeName = pickList("cobo_TypeName",
                             {QStringLiteral("客户"), QStringLiteral("供应商"), QStringLiteral("两者都是")});
    txt_bankAccount = box("txt_bankAccount", 100);
    cobo_CustomTypeName = pickList("cobo_CustomTypeName", {});
    // The status label changes colour with the status entry; the direct call colours it for the
    // initial entry 启用.
    connect(cobo_status, &QComboBox::currentTextChanged, this, [this] { cobo_status_Click(); });
    cobo_status_Click();

    const auto label = [this](const QString& text) { return new QLabel(text, pic_goods_detail); };
    auto* fields = new QGridLayout;
    // Each tuple is one line of the grid: the left caption text, the left field, the right label
    // widget and the right field. The status line passes lab_status itself, so cobo_status_Click
    // can recolour it.
    const QList<std::tuple<QString, QWidget*, QWidget*, QWidget*>> lines = {
        {QStringLiteral("名称:"), txt_Name, label(QStringLiteral("编号:")), txt_customerCode},
        {QStringLiteral("公司名称:"), txt_companyName, label(QStringLiteral("联系人:")), txt_contact},
        {QStringLiteral("电话:"), txt_tel, label(QStringLiteral("创建人:")), txt_creator},
        {QStringLiteral("传真:"), txt_fax, label(QStringLiteral("创建时间:")), txt_createTime},
        {QStringLiteral("Email:"), txt_email, label(QStringLiteral("地址:")), txt_address},
        {QStringLiteral("税务号:"), txt_taxNumber, lab_status, cobo_status},
        {QStringLiteral("开户银行:"), txt_bankName, label(QStringLiteral("固定类别:")), cobo_TypeName},
        {QStringLiteral("开户帐号:"), txt_bankAccount, label(QStringLiteral("自定义分类:")),
         cobo_CustomTypeName},
    };
    for (int r = 0; r < lines.size(); ++r) {
        const auto& [leftCaption, left, rightLabel, right] = lines[r];
        fields->addWidget(label(leftCaption), r, 0);
        fields->addWidget(left, r, 1);
        fields->addWidget(rightLabel, r, 2);
        fields->addWidget(right, r, 3);
    }
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    // Keeps the right-hand caption column wide enough for its longest caption, while columns 1 and
    // 3 take the spare width.
    fields->setColumnMinimumWidth(2, TwipsToPixels(1100, this));
    fields->setVerticalSpacing(3);
    return fields;
}

QHBoxLayout* frm_customer::buildPanelButtons()
{
    btn_CustomerSave = new QPushButton(QStringLiteral("保存"), pic_goods_detail);
    btn_CustomerSave->setObjectName(QStringLiteral("btn_CustomerSave"));
    btn_CustomerAdd = new QPushButton(QStringLiteral("新建"), pic_goods_detail);
    btn_CustomerAdd->setObjectName(QStringLiteral("btn_CustomerAdd"));
    btn_CustomerCopy = new QPushButton(QStringLiteral("复制"), pic_goods_detail);
    btn_CustomerCopy->setObjectName(QStringLiteral("btn_CustomerCopy"));
    btn_CustomerDelete = new QPushButton(QStringLiteral("删除"), pic_goods_detail);
    btn_CustomerDelete->setObjectName(QStringLiteral("btn_CustomerDelete"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btn_CustomerSave, btn_CustomerAdd, btn_CustomerCopy, btn_CustomerDelete}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(btn_CustomerSave, &QPushButton::clicked, this,
            [this] { Guarded(this, [&] { btn_CustomerSave_Click(); }); });
    connect(btn_CustomerAdd, &QPushButton::clicked, this,
            [this] { Guarded(this, [&] { btn_CustomerAdd_Click(); }); });
    connect(btn_CustomerCopy, &QPushButton::clicked, this,
            [this] { Guarded(this, [&] { btn_CustomerCopy_Click(); }); });
    connect(btn_CustomerDelete, &QPushButton::clicked, this,
            [this] { Guarded(this, [&] { btn_CustomerDelete_Click(); }); });
    return buttons;
}

// Numbers the columns in the order of kListFormat, for example dgCol_check = 1, dgCol_id = 2 and
// dgCol_name = 7.
void frm_customer::setDgColForList()
{
    int* cols[] = {&dgCol_no,         &dgCol_check,   &dgCol_id,      &dgCol_status,  &dgCol_type,
                   &dgCol_customType, &dgCol_code,    &dgCol_name,    &dgCol_contact, &dgCol_tel,
                   &dgCol_fax,        &dgCol_address, &dgCol_company, &dgCol_creator, &dgCol_createTime};
    for (int i = 0; i < int(std::size(cols)); ++i)
        *cols[i] = i;
}

// 启用 gives 1; 禁用, an empty text or anything else gives 0.
int frm_customer::GetStatusId(const QString& str_typeName)
{
    return str_typeName.trimmed() == QStringLiteral("启用") ? 1 : 0;
}

// 客户 gives 1, 两者都是 gives 2, and 供应商 or any other text gives 0. These match the fixed tree's keys
// key_0 to key_2, so a node's id equals the type it filters on.
int frm_customer::GetTypeId(const QString& str_typeName)
{
    const QString t = str_typeName.trimmed();
    if (t == QStringLiteral("客户"))
        return 1;
    if (t == QStringLiteral("两者都是"))
        return 2;
    return 0;
}

// ---- the list ----

void frm_customer::btn_search_Click()
{
    // The conditions are rebuilt on every search and kept in the member, so export_CustomerList
    // writes the same rows the list shows.
    m_searchConditions.clear();
    if (QTreeWidgetItem* node = tv_type->currentItem()) {
        const qint64 n = idOfKey(nodeKey(node));
        // In the custom tree the root key_0 gives 0, so it adds no filter and lists everyone. In
        // the fixed tree the root key_3 gives 3, which fails n < 3 for the same effect, while
        // key_1 filters on type 1 (客户).
        if (txt_TreeType->text() != kFixedTree && n > 0) {
            // A category lists its partners and those of every category below it.
            m_searchConditions.append(
                m_condition(SearchKey::Category, LinkOp::In, NList(DictionarySubtreeIds(n))));
        } else if (txt_TreeType->text() == kFixedTree && n < 3) {
            m_searchConditions.append(m_condition(SearchKey::Type, LinkOp::Eq, n));
        }
    }
    // The keyword is combined with the tree filter rather than replacing it.
    if (!IsNullOrEmpty(txt_KeyWord->text()))
        m_searchConditions.append(m_condition(SearchKey::Keyword, LinkOp::Like, txt_KeyWord->text()));
    load_CustomerList();
}

void frm_customer::load_CustomerList()
{
    const m_recordSet result = m_dal.GetListRows(m_searchConditions);
    vsCustomerList_init(result.recordSet);
}

void frm_customer::vsCustomerList_init(RecordSetPtr uRecordset)
{
    FlexGrid* g = vsCustomerList;
    // Suppresses the row-change handler while the rows are replaced; it is cleared again before
    // the one explicit panel load at the end.
    m_filling = true;
    g->setRedraw(false);
    // Cutting the grid to the header row drops the old rows before the new format and data are
    // applied.
    g->setRows(1);
    g->setRows(2);
    g->setCols(15);
    g->setFormatString(kListFormat);
    g->setExplorerBar(FlexGrid::flexExSortShow);
    g->setRowHeightMin(350);
    g->setTextMatrix(1, dgCol_no, QStringLiteral("1"));
    // The shown count comes from the record set, so a blank placeholder row is not counted.
    const int n = uRecordset ? uRecordset->RecordCount() : 0;
    BindGrid(g, uRecordset);
    // Numbers each row from 1 and sets the status picture only on rows that have a status text.
    for (int r = 1; r < g->Rows(); ++r) {
        g->setTextMatrix(r, dgCol_no, QString::number(r));
        const QString status = g->TextMatrix(r, dgCol_status);
        if (!status.isEmpty())
            g->setCellPicture(r, dgCol_status, statusPicture(status));
    }
    // The format's widths are a minimum: a column widens to its longest text,
    // so codes, kinds and dates are never cut off; the status text sits beside its picture.
    for (int c = dgCol_status; c < g->Cols(); ++c) {
        if (c == dgCol_name || c == dgCol_address || c == dgCol_company)
            continue;
        const int design = g->ColWidth(c);
        g->AutoSize(c);
        int fitted = g->ColWidth(c) + g->PixelsToTwips(8);
        if (c == dgCol_status)
            fitted += g->PixelsToTwips(24);
        g->setColWidth(c, std::max(design, fitted));
    }
    // Editing is switched on for the grid, but the BeforeEdit handler still limits it to the check
    // column.
    g->setEditable(FlexGrid::flexEDKbdMouse);
    g->setColDataType(dgCol_check, FlexGrid::flexDTBoolean);
    g->setColHidden(dgCol_check, true);
    g->setColHidden(dgCol_id, true);
    g->setRedraw(true);
    // Row 1 and the code column are set while m_filling is still true, so the panel is loaded only
    // once, by the call at the end.
    g->setRow(1);
    g->setCol(dgCol_code);
    m_filling = false;
    vsCustomerList_Resize();
    ShowRowCount(lb_rowCount, n);
    vsCustomerList_Click();
}

void frm_customer::vsCustomerList_Resize()
{
    // Only the width beyond 16830 twips is shared out: 20% to the name and 10% each to address and
    // company. For example, a window of 18830 twips gives an extra 2000, so name = 2380, address =
    // 2090 and company = 1730; a narrower window gets the base widths.
    const int extra = int(std::nearbyint(double(vsCustomerList->PixelsToTwips(width()) - 16830)));
    const auto widened = [extra](int base, double share) {
        return extra >= 1 ? base + int(std::nearbyint(extra * share)) : base;
    };
    vsCustomerList->setColWidth(dgCol_name, widened(1980, 0.2));
    vsCustomerList->setColWidth(dgCol_address, widened(1890, 0.1));
    vsCustomerList->setColWidth(dgCol_company, widened(1530, 0.1));
}

void frm_customer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    vsCustomerList_Resize();
}

void frm_customer::vsCustomerList_Click()
{
    // The panel is cleared first, so every early return leaves it empty and ready for a new
    // partner.
    ClearForm();
    const int row = vsCustomerList->Row();
    if (row < 1)
        return;
    txt_id->setText(vsCustomerList->TextMatrix(row, dgCol_id));
    // A row without an id, such as a blank one, leaves the panel cleared.
    if (txt_id->text().isEmpty())
        return;
    // m_current keeps the stored record; customerFromFields builds on it and the delete question
    // takes its name from it.
    m_current = m_dal.GetModel(idOf(txt_id->text()));
    // An id below 1 means no record was found for the row, for example one deleted on another
    // workstation since the search.
    if (m_current.id < 1) {
        MsgBox::Warn(dal_customer::kMissingText, kCaption, this);
        return;
    }
    selectComboText(cobo_TypeName, m_current.utypeName, false);
    txt_customerCode->setText(m_current.customerCode);
    txt_Name->setText(m_current.uname);
    txt_companyName->setText(m_current.companyName);
    selectComboText(cobo_status, m_current.statusName, false);
    // Only the category keeps a value the list lacks, as an extra entry; an unknown type or status
    // leaves that list with no selection.
    selectComboText(cobo_CustomTypeName, m_current.customTypeName, true);
    txt_address->setText(m_current.address);
    txt_bankName->setText(m_current.bankName);
    txt_bankAccount->setText(m_current.bankAccount);
    txt_contact->setText(m_current.contact);
    txt_tel->setText(m_current.tel);
    txt_fax->setText(m_current.fax);
    txt_creator->setText(m_current.creator);
    txt_taxNumber->setText(m_current.taxNumber);
    txt_email->setText(m_current.email);
    // The stored time is parsed as yyyy-MM-dd HH:mm:ss and shown in the system date format, or
    // yyyy-MM-dd when none is set; text that doesn't parse is cut to its first ten characters.
    const QDateTime created =
        QDateTime::fromString(m_current.createTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    txt_createTime->setText(created.isValid() ? created.toString(SysVar.Sys_DateFormat.isEmpty()
                                                                     ? QStringLiteral("yyyy-MM-dd")
                                                                     : SysVar.Sys_DateFormat)
                                              : m_current.createTime.left(10));
}

// Selects the entry of that text. A category the list lacks (it was disabled
// since) is shown as an entry of its own, so a save keeps it; an empty text
// (the category was deleted) leaves the list empty, so a save stops and asks
// for one.
void frm_customer::selectComboText(QComboBox* combo, const QString& text, bool keepStored)
{
    // findText returns -1 for a missing text. Without keepStored, or with an empty text, index -1
    // leaves the list with no selection, which requiredFieldsGiven then refuses.
    int index = combo->findText(text);
    if (index < 0 && keepStored && !text.isEmpty()) {
        combo->addItem(text);
        index = combo->count() - 1;
        // The flag lets ClearForm remove this extra entry again before the next partner is loaded.
        combo->setItemData(index, true, kStoredRole);
    }
    combo->setCurrentIndex(index);
}

void frm_customer::vsCustomerList_AfterSort()
{
    // Sorting moves the row numbers along with their rows, so they are renumbered 1, 2, … in the
    // order now shown.
    for (int r = 1; r < vsCustomerList->Rows(); ++r)
        vsCustomerList->setTextMatrix(r, dgCol_no, QString::number(r));
    vsCustomerList->setRowHeightMin(350);
}

qint64 frm_customer::currentRowId() const
{
    // Row 0 is the header, so both it and no row at all give 0.
    const int row = vsCustomerList->Row();
    if (row < 1)
        return 0;
    return idOf(vsCustomerList->TextMatrix(row, dgCol_id));
}

bool frm_customer::prepareListMenu()
{
    // Bills can be started only once the bill windows are part of the program.
    menu_import_Add->setEnabled(WindowRegistry::has(BillDirectionFacts::Of(BillDirection::In).billWindow));
    menu_export_Add->setEnabled(WindowRegistry::has(BillDirectionFacts::Of(BillDirection::Out).billWindow));
    // Returns false when no partner row is chosen, so the caller doesn't show the menu at all.
    if (currentRowId() <= 0)
        return false;
    const int row = vsCustomerList->Row();
    // A disabled partner can start neither bill. A 客户 can't start an inbound (入库) bill and a 供应商
    // can't start an outbound (出库) one, while 两者都是 keeps both.
    if (vsCustomerList->TextMatrix(row, dgCol_status).trimmed() == QStringLiteral("禁用")) {
        menu_import_Add->setEnabled(false);
        menu_export_Add->setEnabled(false);
    }
    const QString kind = vsCustomerList->TextMatrix(row, dgCol_type).trimmed();
    if (kind == QStringLiteral("客户"))
        menu_import_Add->setEnabled(false);
    else if (kind == QStringLiteral("供应商"))
        menu_export_Add->setEnabled(false);
    return true;
}

void frm_customer::vsCustomerList_MouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::RightButton)
        return;
    if (prepareListMenu())
        vs_pop_menu->popup(vsCustomerList->viewport()->mapToGlobal(QPoint(x, y))); // at the pointer
}

void frm_customer::startBill(BillDirection direction)
{
    const int row = vsCustomerList->Row();
    // Needs a real row, a selection and an id; disabled partners are refused again here, since the
    // menu state could be out of date.
    if (row < 1 || vsCustomerList->RowSel() < 1 || currentRowId() < 1)
        return;
    if (vsCustomerList->TextMatrix(row, dgCol_status).trimmed() != QStringLiteral("启用"))
        return;
    QWidget* window = WindowRegistry::Show(BillDirectionFacts::Of(direction).billWindow);
    // A registered window that isn't a BillWindow is shown but gets no partner.
    auto* bill = dynamic_cast<BillWindow*>(window);
    if (!bill)
        return;
    // The new bill starts with this partner, number and name, as the bill window shows it.
    bill->NewBillFor(currentRowId(), vsCustomerList->TextMatrix(row, dgCol_name));
    WindowRegistry::BringToFront(window);
}

void frm_customer::set_CheckRows(int mode)
{
    FlexGrid* g = vsCustomerList;
    // Does nothing on an empty list or a blank row.
    if (g->Rows() <= 1 || currentRowId() <= 0)
        return;
    const int last = g->Rows() - 1;
    // Covers the selected range in either direction, limited to the last row and at least row 1.
    // For example, Row 5 and RowSel 2 give rows 2 to 5. Mode 1 sets every row to "-1" (checked),
    // and any other mode toggles each row.
    const int from = std::min(std::min(g->Row(), g->RowSel()), last);
    const int to = std::min(std::max(g->Row(), g->RowSel()), last);
    for (int r = std::max(from, 1); r <= to; ++r) {
        const bool checked = g->TextMatrix(r, dgCol_check) == QLatin1String("-1");
        g->setTextMatrix(r, dgCol_check,
                         (mode == 1 || !checked) ? QStringLiteral("-1") : QStringLiteral("0"));
    }
}

void frm_customer::export_CustomerList()
{
    // The second argument to check_FunRight is passed as true for every right checked in this
    // window.
    if (!check_FunRight(FunCodeTable.customer_export(), true))
        return;
    // Uses the conditions of the last search, so the file holds the rows the list shows, with the
    // sixteen columns named below.
    RecordSetPtr rs = m_dal.GetDataTable(m_searchConditions, true);
    ExportToExcel(
        RecordSetToArray(rs), QStringLiteral("往来单位信息"),
        QStringLiteral("固定类别,自定义类别,编码,往来单位名称,联系人,公司名称,税务号,开户银行,开户帐号,地址,"
                       "电话,Email,传真,状态,创建人,创建时间"));
}

// ---- the trees ----

QString frm_customer::nodeKey(const QTreeWidgetItem* node)
{
    return KeyedTree::NodeKey(node);
}

QString frm_customer::nodeImage(const QTreeWidgetItem* node)
{
    return KeyedTree::NodeImage(node);
}

QTreeWidgetItem* frm_customer::findNode(const QString& strKey) const
{
    return KeyedTree::Find(tv_type, strKey);
}

void frm_customer::load_CustomTypeCombo()
{
    // Only enabled categories are offered; a partner still using a disabled one gets it back as an
    // extra entry through selectComboText.
    FillComboBox(cobo_CustomTypeName, dal_dictionary::EnabledOfType(QStringLiteral("customerType")),
                 QStringLiteral("uname"));
}

// A category shown stays: listed, disabled since (as the partner's own), or
// empty when deleted; a new partner's empty box takes the first category, as a
// clearing does.
void frm_customer::reloadCategoryBox()
{
    // Remembers the shown text, because refilling the list would lose the selection.
    const QString shown = cobo_CustomTypeName->currentText();
    load_CustomTypeCombo();
    if (shown.isEmpty()) {
        // With nothing shown, a stored partner stays empty (its category was deleted), while a new
        // partner takes the first entry unless the list is empty.
        const bool stored = idOf(txt_id->text()) > 0;
        cobo_CustomTypeName->setCurrentIndex(stored || cobo_CustomTypeName->count() == 0 ? -1 : 0);
        return;
    }
    // Looks the name up in the dictionary. A name that still exists is kept, as an extra entry if
    // it is now disabled; a deleted one empties the box, so a save asks for a category.
    const bool kept = m_dalDictionary.GetModelForName(kCategoryType, shown).id > 0;
    selectComboText(cobo_CustomTypeName, kept ? shown : QString(), true);
}

void frm_customer::Opt_treeType_Click(int index)
{
    // Checking the button here is needed when this is called from the constructor rather than from
    // a click.
    Opt_treeType[index]->setChecked(true);
    // Other methods read this tag to tell the trees apart, so it must be set before the tree is
    // loaded and the search runs.
    txt_TreeType->setText(Opt_treeType[index]->property("tag").toString());
    if (index == 0)
        load_FixedTypeTree();
    else
        load_CustomTypeTree();
    // The search uses the new tree's current node, for example the custom root, which lists every
    // partner.
    btn_search_Click();
}

void frm_customer::load_FixedTypeTree()
{
    // The root is key_3, so its id of 3 adds no type filter, and the children key_0 to key_2 carry
    // the ids GetTypeId gives their types.
    m_tree.Reload(QStringLiteral("key_3"), QStringLiteral("固定类别"), [this](QTreeWidgetItem* root) {
        root->addChild(
            m_tree.NewNode(QStringLiteral("key_0"), QStringLiteral("供应商"), QStringLiteral("open")));
        root->addChild(
            m_tree.NewNode(QStringLiteral("key_1"), QStringLiteral("客户"), QStringLiteral("open")));
        root->addChild(
            m_tree.NewNode(QStringLiteral("key_2"), QStringLiteral("两者都是"), QStringLiteral("open")));
    });
}

void frm_customer::load_CustomTypeTree()
{
    m_tree.Reload(QStringLiteral("key_0"), QStringLiteral("自定义分类"), [this](QTreeWidgetItem* root) {
        // The root is made current while loading, so the search after it lists every partner.
        tv_type->setCurrentItem(root);
        addCategoryNodes(root, 0);
    });
}

void frm_customer::addCategoryNodes(QTreeWidgetItem* node, qint64 parentId)
{
    // Adds the categories whose parent is parentId as child nodes, showing each category's uname.
    m_tree.AddRows(node, m_dalDictionary.GetList(kCategoryType, parentId), QStringLiteral("uname"));
}

void frm_customer::load_CustomTypeChildNodes(QTreeWidgetItem* node)
{
    // Only the custom tree loads children on demand; the fixed tree is complete when it is built.
    if (txt_TreeType->text().trimmed() != kCustomTree)
        return;
    // The root is asked again too while it has no categories, so categories made since show up.
    m_tree.LoadChildren(node, [this](QTreeWidgetItem* n, qint64 id) { addCategoryNodes(n, id); });
}

void frm_customer::tv_type_NodeClick(QTreeWidgetItem* node)
{
    // A missing node is possible when an arrow key leaves the tree with no current item.
    if (!node)
        return;
    load_CustomTypeChildNodes(node);
    btn_search_Click();
}

void frm_customer::menu_customTypeMg_Click()
{
    const QString name = QStringLiteral("frm_dictionary");
    QWidget* editor = WindowRegistry::Show(name);
    if (!editor)
        return;
    WindowRegistry::Init(name, 5);
    WindowRegistry::BringToFront(editor);
}

// ---- keys ----

bool frm_customer::eventFilter(QObject* watched, QEvent* event)
{
    // A right press on the tree is always swallowed, so it never reaches the tree; only the custom
    // tree shows a menu for it.
    if (watched == tv_type->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // Only the custom tree has a menu; the press has taken its node already, as a click does.
        if (txt_TreeType->text().trimmed() == kCustomTree)
            PopUpOnRightPress(event, tv_pop);
        return true;
    }
    // Moving through the tree with the arrow keys runs the same code as a click, so the list
    // follows the keyboard; the key event itself still passes on.
    if (watched == tv_type && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)
            Guarded(this, [&] { tv_type_NodeClick(tv_type->currentItem()); });
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the panel ----

void frm_customer::ClearForm()
{
    // Clearing txt_id as well turns the panel into a new partner for save and delete.
    for (QLineEdit* b :
         {txt_id, txt_customerCode, txt_Name, txt_companyName, txt_contact, txt_address, txt_bankName,
          txt_bankAccount, txt_taxNumber, txt_createTime, txt_creator, txt_tel, txt_fax, txt_email})
        b->clear();
    // Extra stored entries are removed from the end back to the start, so the indices still to be
    // visited stay valid; then the first real entry is selected.
    for (QComboBox* c : {cobo_TypeName, cobo_status, cobo_CustomTypeName}) {
        for (int i = c->count() - 1; i >= 0; --i) {
            if (c->itemData(i, kStoredRole).toBool())
                c->removeItem(i);
        }
        if (c->count() > 0)
            c->setCurrentIndex(0);
    }
    // The colour for required fields comes from the system setting, or a fixed default when the
    // setting is 0.
    const QColor required = FlexGrid::OleColor(SysVar.Sys_NotNullColor ? SysVar.Sys_NotNullColor : 12640511);
    for (QWidget* w :
         std::initializer_list<QWidget*>{txt_Name, cobo_TypeName, cobo_status, cobo_CustomTypeName}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, required);
        p.setColor(QPalette::Button, required);
        w->setPalette(p);
    }
}

void frm_customer::cobo_status_Click()
{
    const QString s = cobo_status->currentText();
    QColor colour = Qt::black;
    // 禁用 is red, 启用 is dark grey, and any other text is black.
    if (s == QStringLiteral("禁用"))
        colour = QColor(255, 0, 0);
    else if (s == QStringLiteral("启用"))
        colour = QColor(64, 64, 64);
    QPalette p = lab_status->palette();
    p.setColor(QPalette::WindowText, colour);
    lab_status->setPalette(p);
}

void frm_customer::btn_CustomerAdd_Click()
{
    ClearForm();
    txt_Name->setFocus();
}

void frm_customer::btn_CustomerCopy_Click()
{
    // A copy keeps the panel's fields but clears the id and code, so the save inserts a new
    // partner. Fields the panel doesn't show come from m_current, the partner that was copied.
    txt_id->clear();
    txt_customerCode->clear();
    txt_Name->setFocus();
}

void frm_customer::utoolbar_ButtonClick(const QString& key)
{
    if (key == QLatin1String("add"))
        btn_CustomerAdd_Click();
    else if (key == QLatin1String("save"))
        btn_CustomerSave_Click();
    else if (key == QLatin1String("delete"))
        btn_CustomerDelete_Click();
    else if (key == QLatin1String("export"))
        export_CustomerList();
    else if (key == QLatin1String("close"))
        close();
}

// The order matters: required fields, then the duplicate-name question, then the confirmation, and
// only then is anything written. A name already agreed to is passed as agreed, so storeCustomer
// doesn't ask about it again.
void frm_customer::btn_CustomerSave_Click()
{
    if (!requiredFieldsGiven())
        return;
    const QString name = txt_Name->text();
    const qint64 shownId = idOf(txt_id->text());
    bool agreed = false;
    if (m_dal.NameTaken(shownId, name)) {
        if (!sameNameAgreed(name))
            return;
        agreed = true;
    }
    if (!MsgBox::Ask(QStringLiteral("确定保存当前往来单位?"), kCaption, this))
        return;
    m_customer m = customerFromFields(shownId, name);
    if (!storeCustomer(m, shownId, agreed))
        return;
    // m_current is replaced by the saved model, and reselect uses that model's id to find the row
    // after the search.
    m_current = m;
    btn_search_Click();
    reselect(m);
    MsgBox::Info(QStringLiteral("保存成功!"), kCaption, this);
}

bool frm_customer::requiredFieldsGiven()
{
    // IsNullOrEmpty is used for the name, while the two lists only need a non-empty current text;
    // a list with no selection gives an empty text.
    if (IsNullOrEmpty(txt_Name->text())) {
        MsgBox::Warn(QStringLiteral("往来单位名称不能为空!"), kCaption, this);
        txt_Name->setFocus();
        return false;
    }
    if (cobo_TypeName->currentText().isEmpty()) {
        MsgBox::Warn(QStringLiteral("类别不能为空!"), kCaption, this);
        cobo_TypeName->setFocus();
        return false;
    }
    if (cobo_CustomTypeName->currentText().isEmpty()) {
        MsgBox::Warn(QStringLiteral("自定义类别不能为空!"), kCaption, this);
        cobo_CustomTypeName->setFocus();
        return false;
    }
    return true;
}

bool frm_customer::sameNameAgreed(const QString& name)
{
    // Yes lets the save go on; no returns focus to the name box so the clerk can change it.
    if (MsgBox::Ask(QStringLiteral("往来单位名称[") + name + QStringLiteral("]存在,是否继续保存!"), kCaption,
                    this))
        return true;
    txt_Name->setFocus();
    return false;
}

m_customer frm_customer::customerFromFields(qint64 shownId, const QString& name)
{
    const QString now = GetNowStr(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Starting from m_current keeps the fields the panel doesn't edit from the loaded (or copied)
    // partner.
    m_customer m = m_current;
    m.id = shownId;
    m.customerCode = txt_customerCode->text();
    m.utype = GetTypeId(cobo_TypeName->currentText());
    // The category is stored by id, found by name, so a name that is no longer in the dictionary
    // gives no real id here.
    m.customType = m_dalDictionary.GetModelForName(kCategoryType, cobo_CustomTypeName->currentText()).id;
    m.uname = name;
    m.pinyin = GetPinyin(name);
    m.contact = txt_contact->text();
    m.companyName = txt_companyName->text();
    m.taxNumber = txt_taxNumber->text();
    m.bankName = txt_bankName->text();
    m.bankAccount = txt_bankAccount->text();
    m.address = txt_address->text();
    m.tel = txt_tel->text();
    m.email = txt_email->text();
    m.fax = txt_fax->text();
    m.status = GetStatusId(cobo_status->currentText());
    m.imageUrl.clear();
    // Creator, create time and last-update fields are all set to the current user and time, on
    // updates as well as inserts.
    m.creator = CurrentUser.user;
    m.createTime = now;
    m.updateLastUser = CurrentUser.user;
    m.updateLastTime = now;
    m.userId = CurrentUser.id;
    return m;
}

bool frm_customer::storeCustomer(m_customer& m, qint64 shownId, bool agreed)
{
    // The name is checked again inside the write: another workstation may
    // have stored it meanwhile, and then the clerk is asked after all.
    const auto save = [&] {
        // If the first write is not Saved, the clerk is asked about the name and, on yes, the
        // write is tried again with agreed set to true.
        return m_dal.Save(m, agreed) == dal_customer::SaveOutcome::Saved ||
               (sameNameAgreed(m.uname) && m_dal.Save(m, true) == dal_customer::SaveOutcome::Saved);
    };
    // Updating and inserting each need their own right; a refused right stops the save before any
    // write.
    if (shownId > 0) {
        if (!check_FunRight(FunCodeTable.customer_update(), true))
            return false;
    } else {
        if (!check_FunRight(FunCodeTable.customer_save(), true))
            return false;
        // The id and the code are taken in the insert's own transaction.
        m.id = 0;
    }
    // A partner gone or changed elsewhere, or its category deleted elsewhere
    // meanwhile, is refused by the write and said in the window's own words.
    try {
        return save();
    } catch (const DbError& e) {
        if (e.message() == dal_customer::kCategoryMissingText) {
            MsgBox::Warn(e.message(), kCaption, this);
            cobo_CustomTypeName->setFocus();
            return false;
        }
        if (e.message() != kForbiddenText && (shownId <= 0 || (e.message() != dal_customer::kMissingText &&
                                                               e.message() != kRecordChangedText)))
            throw;
        MsgBox::Warn(e.message(), kCaption, this);
        return false;
    }
}

// After a save the panel holds the saved partner, selected in the list. When
// the search in force does not show it, the tree takes its kind or category,
// and then the keyword goes.
void frm_customer::reselect(const m_customer& saved)
{
    // Tries, in order: the list as it is, the tree node of the partner's kind or category, and
    // then the same search without the keyword. For example, a partner renamed so it no longer
    // matches the keyword is found only on the third try.
    int row = listRowOf(saved.id);
    if (row < 1 && showNodeOf(saved))
        row = listRowOf(saved.id);
    if (row < 1 && !txt_KeyWord->text().isEmpty()) {
        txt_KeyWord->clear();
        btn_search_Click();
        row = listRowOf(saved.id);
    }
    if (row < 1) {
        // Gone meanwhile (another workstation deleted it): no other partner takes its place.
        ClearForm();
        return;
    }
    FlexGrid* g = vsCustomerList;
    // Moving the row, scroll and selection with m_filling set avoids a panel reload for each step;
    // the call at the end then loads the saved partner once.
    m_filling = true;
    g->setRow(row);
    g->setCol(dgCol_code);
    g->setTopRow(row);
    g->setLeftCol(dgCol_code);
    g->Select(row, dgCol_code);
    m_filling = false;
    vsCustomerList_Click();
}

int frm_customer::listRowOf(qint64 id) const
{
    // The id of the found row is compared again, so only a row with exactly this id counts and
    // anything else gives 0.
    const int row = vsCustomerList->FindRow(QString::number(id), 1, dgCol_id, true, true);
    return row > 0 && idOf(vsCustomerList->TextMatrix(row, dgCol_id)) == id ? row : 0;
}

bool frm_customer::showNodeOf(const m_customer& partner)
{
    QTreeWidgetItem* root = tv_type->topLevelItem(0);
    QTreeWidgetItem* chosen = tv_type->currentItem();
    // With no node or the root chosen, the list already covers every partner, so changing the tree
    // can't help.
    if (!chosen || chosen == root)
        return false; // the root lists every partner
    QTreeWidgetItem* node = nullptr;
    if (txt_TreeType->text() == kFixedTree) {
        node = findNode(KeyedTree::KeyOf(partner.utype));
    } else {
        // The chosen category holds the partner already when it is its own or one above it.
        const QList<qint64> path = m_dalDictionary.PathTo(partner.customType);
        if (path.contains(KeyedTree::NodeId(chosen)))
            return false;
        // Reveal follows the path down from the root, loading each level's children on the way,
        // and can return null when a category on the path isn't in the tree.
        node = KeyedTree::Reveal(root, path, [this](QTreeWidgetItem* n) { load_CustomTypeChildNodes(n); });
    }
    // A category the tree does not show yet: every partner.
    if (!node)
        node = root;
    // Choosing the node that is already current would only repeat the same search, so false is
    // returned.
    if (!node || node == chosen)
        return false;
    tv_type->setCurrentItem(node);
    tv_type->scrollToItem(node);
    // The node click runs the search for the new node, so the caller can then look for the row
    // again.
    tv_type_NodeClick(node);
    return true;
}

void frm_customer::btn_CustomerDelete_Click()
{
    // Only a loaded partner can be deleted; a new or cleared panel does nothing.
    const qint64 id = idOf(txt_id->text());
    if (id <= 0)
        return;
    if (!check_FunRight(FunCodeTable.customer_delete(), true))
        return;
    // The question names the partner it deletes: the one the panel was loaded with.
    const QString name = m_current.id == id ? m_current.uname : txt_Name->text();
    if (!MsgBox::Ask(QStringLiteral("删除后将不能恢复,确定删除当前往来单位[") + name + QStringLiteral("]?"),
                     kCaption, this))
        return;

    // The reference checks and the delete share one write transaction, so no
    // bill can start naming the partner in between.
    const m_DBresult result = m_dal.Delete(id);
    // A refused delete, for example when the partner is still referenced, shows the message the
    // data layer returns and leaves the list as it is.
    if (!result.isResult) {
        MsgBox::Warn(result.str_MsgBox, kCaption, this);
        return;
    }
    // The search after it refills the list, which loads the first row into the panel.
    btn_search_Click();
    MsgBox::Info(QStringLiteral("删除成功!"), kCaption, this);
}
