/*
 * Runs the goods window. The type tree and the keyword box build a search whose rows fill the
 * list, and selecting a list row reads that item, its default unit and all its packing units into
 * the form and the unit grid. The item and its default unit are written through dal_goods_head and
 * the other units through the detail layer, each write passing the stamp m_goods was read with.
 * m_storedBoxes remembers the stored figure each number box was filled with, so a box the clerk
 * leaves is written back as stored. m_fillingList is set while the code itself moves the list's
 * current row, so that such a move loads nothing.
 */
#include "frmGoods.h"

#include "BindGrid.h"
#include "DataAccess.h"
#include "DbError.h"
#include "ExcelExport.h"
#include "FlexGrid.h"
#include "FormHelpers.h"
#include "GetvalueFunction.h"
#include "GoodsListRows.h"
#include "GoodsTypeTree.h"
#include "GoodsUnitGrid.h"
#include "Guarded.h"
#include "InputBox.h"
#include "KeyedTree.h"
#include "MsgBox.h"
#include "Numbers.h"
#include "ProcessFuntionValues.h"
#include "ToPinyin.h"
#include "WindowChrome.h"
#include "WindowRegistry.h"
#include "m_funCode.h"
#include "mod_public.h"
#include "sqlHelper.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{

// The window title, also the caption of every message box the window shows.
const QString kCaption = QStringLiteral("货品信息");
const QString kGoodsType = QStringLiteral("goodsType");
// A type entry of the type box that is not an enabled type: the stored type of
// the loaded item, kept so that a save does not move the item elsewhere.
constexpr int kExtraTypeRole = Qt::UserRole + 3;
// saveUnits refuses a grid with more non-empty rows than this.
constexpr int kMaxUnits = 30;

// The goods list's columns by key, in the order the list shows them.
const QString kColNo = QStringLiteral("no");
const QString kColCheck = QStringLiteral("check");
const QString kColId = QStringLiteral("id");
const QString kColStatus = QStringLiteral("status");
const QString kColCode = QStringLiteral("goodsCode");
const QString kColName = QStringLiteral("goodsName");
const QString kColDesc = QStringLiteral("goodsDesc");
const QString kColType = QStringLiteral("goodsTypeName");
const QString kColUpqty = QStringLiteral("upqty");
const QString kColDownqty = QStringLiteral("downqty");
const QString kColCreator = QStringLiteral("creator");
const QString kColCreateTime = QStringLiteral("createTime");
// Column c of the list gets key kListKeys[c]; kListFormat gives the captions in the same order.
const QStringList kListKeys = {kColNo,   kColCheck, kColId,    kColStatus,  kColCode,    kColName,
                               kColDesc, kColType,  kColUpqty, kColDownqty, kColCreator, kColCreateTime};
const QString kListFormat = QStringLiteral(
    "^序号|^选中 |<ID|^状态   |<货品编码       |<货品名称                 |<规格       |<货品类别  "
    "|>库存上限|>库存下限|>创建人 |>创建时间  ");

// A picture file for a toolbar button, drawn at the bar's icon size as its
// neighbours' pictures are (the file may hold a small picture only); the
// style's picture when the file is missing.
QIcon toolbarPicture(const QString& file, const QSize& size, const QIcon& otherwise)
{
    // A file that cannot be read gives a null pixmap, hence the style's icon.
    const QPixmap picture(file);
    if (picture.isNull())
        return otherwise;
    QIcon icon(picture);
    // The file's own picture stays as the icon's first pixmap, and a copy scaled to the bar's
    // size, aspect kept, is added beside it.
    if (picture.size() != size)
        icon.addPixmap(picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    return icon;
}

qint64 idOf(const QString& text)
{
    return ReadId(text);
}

// The most decimals a typed number keeps.
constexpr int kNumberPlaces = 9;

// Whether a box or cell keeps its text: a blank one holds no figure (0),
// any other text goes through the number gate.
NumberFit fitOf(const QString& text)
{
    return IsNullOrEmpty(text) ? NumberFit::Kept : FitOfNumber(text, kNumberPlaces);
}

// The refusal of a number a box or cell cannot keep as typed.
QString tooLongText(const QString& name, NumberFit fit)
{
    return NumberRefusal(name, fit, kNumberPlaces);
}

QPixmap flagPixmap(const QColor& color)
{
    // A 14-pixel dark pole with a triangular pennant filled in the given colour.
    QPixmap pm(14, 14);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1.2));
    p.drawLine(QPointF(3, 1), QPointF(3, 13));
    QPainterPath flag;
    flag.moveTo(3.5, 1.5);
    flag.lineTo(12.5, 4.5);
    flag.lineTo(3.5, 7.5);
    flag.closeSubpath();
    p.fillPath(flag, color);
    return pm;
}

// The status pictures of the list: 启用, 替代, 禁用.
QPixmap statusPixmap(const QString& status)
{
    // Any other status text gets a null pixmap, so no picture.
    if (status == QStringLiteral("启用"))
        return flagPixmap(QColor(0, 160, 0));
    if (status == QStringLiteral("替代"))
        return flagPixmap(QColor(0, 0, 192));
    if (status == QStringLiteral("禁用"))
        return flagPixmap(QColor(220, 0, 0));
    return {};
}

QColor statusColor(const QString& status)
{
    if (status == QStringLiteral("启用"))
        return QColor(64, 64, 64);
    if (status == QStringLiteral("替代"))
        return QColor(0, 0, 192);
    if (status == QStringLiteral("禁用"))
        return QColor(255, 0, 0);
    // Any other status text leaves the label black.
    return Qt::black;
}

void paintBox(QWidget* box, const QColor& color)
{
    // Base colours a line edit's field and Button a combo box, so one call serves both kinds of
    // required box.
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Button, color);
    box->setPalette(pal);
}

} // namespace

frmGoods::frmGoods(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGoods"));
    setWindowTitle(kCaption);
    buildWindow();

    // Loading: the type box is filled after the clearing, and the search's
    // first row then fills the form.
    Guarded(this, [this] {
        ClearForm();
        load_GoodsTypeCombo();
        // load leaves the top node current, so the search that follows lists every item.
        tv_type->load();
        btn_search_Click();
    });
    m_uvg.uInit(vsflg_Detail, 0);
    m_uvg.IsCheckEnterToTab = true;
    m_uvg.IsResetRowNum = true;
    m_uvg.uHeightRow = 350;
    // Types added or changed in the dictionary are offered once its editor closes.
    WindowRegistry::WhenClosed(QStringLiteral("frm_dictionary"), this,
                               [this] { Guarded(this, [this] { reloadTypeBox(); }); });
}

frmGoods::~frmGoods() = default;

// ---- building the window ----

void frmGoods::buildWindow()
{
    buildToolbar();
    buildSearchStrip();
    // pic_content exists before buildTree and buildList, which make the tree and the list its
    // children.
    pic_content = new QWidget(this);
    pic_content->setObjectName(QStringLiteral("pic_content"));
    buildTree();
    buildList();
    buildEditPanel();

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(vsGoodsList, 1);
    right->addWidget(pic_goods_detail);
    auto* content = new QHBoxLayout(pic_content);
    content->setContentsMargins(0, 1, 3, 3);
    content->setSpacing(2);
    content->addWidget(tv_type);
    content->addLayout(right, 1);

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addWidget(utoolbar);
    window->addWidget(pic_title);
    window->addWidget(pic_content, 1);

    // The grids' viewports report their resizes to eventFilter, which refits the shared column
    // widths.
    vsGoodsList->viewport()->installEventFilter(this);
    vsflg_Detail->viewport()->installEventFilter(this);
    // Both grids get their columns here, before any resize reaches the width code.
    // vsGoodsList_init ends in vsGoodsList_Click, which clears the form, so the edit panel must
    // already exist.
    vsGoodsDetail_init();
    vsGoodsList_init({});
    // TwipsToPixels turns the design size, given in twips, into pixels for this screen.
    resize(TwipsToPixels(13500, this), TwipsToPixels(8430, this));
    // The main frame shows the window maximised; restored, it has its design size.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmGoods::buildToolbar()
{
    // Each button carries a key that utoolbar_ButtonClick dispatches on.
    KeyedToolbar toolbar(this, QStringLiteral("utoolbar"),
                         [this](const QString& key) { utoolbar_ButtonClick(key); });
    utoolbar = toolbar.bar();
    toolbar.add(QStringLiteral("新增"), QStringLiteral("add"), QStyle::SP_FileIcon);
    toolbar.add(QStringLiteral("保存"), QStringLiteral("save"), QStyle::SP_DialogSaveButton);
    toolbar.add(QStringLiteral("删除"), QStringLiteral("delete"), QStyle::SP_TrashIcon);
    utoolbar->addSeparator()->setObjectName(QStringLiteral("sp2"));
    toolbar.add(QStringLiteral("打印"), QStringLiteral("print"), QStyle::SP_FileDialogDetailedView)
        ->setToolTip(QStringLiteral("打印货品条码标签"));
    toolbar.add(QStringLiteral("导出"), QStringLiteral("export"), QStyle::SP_DialogSaveButton);
    toolbar.add(QStringLiteral("刷新"), QStringLiteral("refresh"),
                toolbarPicture(GetAppPath() + QStringLiteral("Ico/refresh.ico"), utoolbar->iconSize(),
                               style()->standardIcon(QStyle::SP_BrowserReload)));
    toolbar.add(QStringLiteral("关闭"), QStringLiteral("close"), QStyle::SP_ArrowBack);
}

// The type caption, the keyword search, the list's delete and the type manager above the list.
void frmGoods::buildSearchStrip()
{
    pic_title = new QWidget(this);
    pic_title->setObjectName(QStringLiteral("pic_title"));
    auto* label1 = new QLabel(QStringLiteral("货品类别:"), pic_title);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label9 = new QLabel(QStringLiteral("关键字:"), pic_title);
    label9->setObjectName(QStringLiteral("Label9"));
    txt_KeyWord = new QLineEdit(pic_title);
    txt_KeyWord->setObjectName(QStringLiteral("txt_KeyWord"));
    txt_KeyWord->setMaxLength(50);
    txt_KeyWord->setMinimumWidth(200);
    txt_KeyWord->installEventFilter(this);
    btn_search = new QPushButton(QStringLiteral("查询"), pic_title);
    btn_search->setObjectName(QStringLiteral("btn_search"));
    btn_GoodsDeleteList = new QPushButton(QStringLiteral("删除"), pic_title);
    btn_GoodsDeleteList->setObjectName(QStringLiteral("btn_GoodsDeleteList"));
    lb_rowCount = new QLabel(QStringLiteral("找到[0]条信息"), pic_title);
    lb_rowCount->setObjectName(QStringLiteral("lb_rowCount"));
    btn_goodsTypeMg = new QPushButton(QStringLiteral("类别管理"), pic_title);
    btn_goodsTypeMg->setObjectName(QStringLiteral("btn_goodsTypeMg"));
    auto* strip = new QHBoxLayout(pic_title);
    strip->setContentsMargins(6, 4, 6, 4);
    strip->addWidget(label1);
    strip->addStretch(0);
    // The keyword label starts where the list does: the tree's width of 2775 twips, less the type
    // label and the strip's left margin of 6.
    strip->addSpacing(TwipsToPixels(2775, this) - label1->sizeHint().width() - 6);
    strip->addWidget(label9);
    strip->addWidget(txt_KeyWord);
    strip->addWidget(btn_search);
    strip->addWidget(btn_GoodsDeleteList);
    strip->addSpacing(12);
    strip->addWidget(lb_rowCount);
    strip->addStretch(1);
    strip->addWidget(btn_goodsTypeMg);
    connect(btn_search, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btn_search_Click(); }); });
    connect(btn_GoodsDeleteList, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btn_GoodsDelete_Click(); }); });
    connect(btn_goodsTypeMg, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btn_goodsTypeMg_Click(); }); });
}

// The goods type tree and its pop-up menu.
void frmGoods::buildTree()
{
    node_edit = new QMenu(this);
    node_edit->setObjectName(QStringLiteral("node_edit"));
    QAction* refresh = node_edit->addAction(QStringLiteral("刷新"));
    refresh->setObjectName(QStringLiteral("refresh"));
    QAction* menu_dictionary = node_edit->addAction(QStringLiteral("类别管理"));
    menu_dictionary->setObjectName(QStringLiteral("menu_dictionary"));
    node_edit->addSeparator()->setObjectName(QStringLiteral("sp"));
    QAction* addnew_type = node_edit->addAction(QStringLiteral("新增类别"));
    addnew_type->setObjectName(QStringLiteral("addnew_type"));
    connect(refresh, &QAction::triggered, this, [this] { Guarded(this, [this] { refresh_Click(); }); });
    connect(menu_dictionary, &QAction::triggered, this,
            [this] { Guarded(this, [this] { btn_goodsTypeMg_Click(); }); });
    connect(addnew_type, &QAction::triggered, this,
            [this] { Guarded(this, [this] { addnew_type_Click(); }); });

    // Every node the tree hands over, by click, right press or choose, reruns the search for that
    // node's types.
    tv_type =
        new GoodsTypeTree(pic_content, this, node_edit, [this](QTreeWidgetItem*) { btn_search_Click(); });
    tv_type->setFixedWidth(TwipsToPixels(2775, this));
}

void frmGoods::buildList()
{
    vsGoodsList = new FlexGrid(pic_content);
    vsGoodsList->setObjectName(QStringLiteral("vsGoodsList"));
    vsGoodsList->setFixedRows(1);
    vsGoodsList->setFixedCols(1);
    vsGoodsList->setEditable(FlexGrid::flexEDNone);
    vsGoodsList->setExplorerBar(FlexGrid::flexExSortShow);
    vsGoodsList->setSelectionMode(FlexGrid::flexSelectionByRow);
    vsGoodsList->setBackColorFixed(FlexGrid::ToOleColor(QColor(232, 232, 232)));
    // A click loads the row's item, and so does every move of the current
    // cell; a click that moved the cell loads it once.
    connect(vsGoodsList, &FlexGrid::AfterRowColChange, this, [this](int, int, int, int) {
        // Moves the code makes itself, such as a list refill or selecting a saved item, set
        // m_fillingList and load nothing here.
        if (m_fillingList)
            return;
        // Marks the load so that the Click following the same mouse press does not repeat it.
        m_loadedByMove = true;
        Guarded(this, [this] { vsGoodsList_Click(); });
    });
    // Trace: a press clears the mark; if it moves the cell, AfterRowColChange loads and sets the
    // mark, and Click only clears it again. A press on the current cell moves nothing, so Click
    // loads.
    connect(vsGoodsList, &FlexGrid::MouseDown, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { m_loadedByMove = false; });
    connect(vsGoodsList, &FlexGrid::Click, this, [this] {
        if (!m_loadedByMove)
            Guarded(this, [this] { vsGoodsList_Click(); });
        m_loadedByMove = false;
    });
    // Only the hidden check column could be edited; every other column stays read-only.
    connect(vsGoodsList, &FlexGrid::BeforeEdit, this,
            [this](int, int col, bool& cancel) { cancel = col != listCol(kColCheck); });
    connect(vsGoodsList, &FlexGrid::KeyDown, this, [this](int& keyCode, Qt::KeyboardModifiers) {
        // Backspace in the list hands the focus back to the keyword box.
        if (keyCode == Qt::Key_Backspace)
            txt_KeyWord->setFocus();
    });
    connect(vsGoodsList, &FlexGrid::KeyPress, this, [this](int& keyAscii) {
        // Enter moves to the loaded item's code box with its text selected; zeroing the key keeps
        // the grid from acting on it.
        if (keyAscii == 13) {
            keyAscii = 0;
            txt_goodsCode->setFocus();
            txt_goodsCode->selectAll();
        }
    });
}

// The item's form beside its packing units.
void frmGoods::buildEditPanel()
{
    pic_goods_detail = new QWidget(pic_content);
    pic_goods_detail->setObjectName(QStringLiteral("pic_goods_detail"));
    m_form = buildForm(pic_goods_detail);

    QVBoxLayout* units = buildUnits();

    auto* panel = new QHBoxLayout(pic_goods_detail);
    panel->setContentsMargins(0, 4, 0, 0);
    panel->addWidget(m_form);
    panel->addSpacing(8);
    panel->addLayout(units, 1);
}

// The packing units: their caption and buttons over their grid.
QVBoxLayout* frmGoods::buildUnits()
{
    auto* label16 = new QLabel(QStringLiteral("包装单位:"), pic_goods_detail);
    label16->setObjectName(QStringLiteral("Label16"));
    label16->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    auto* label17 = new QLabel(QStringLiteral("(单位和内装数必填)"), pic_goods_detail);
    label17->setObjectName(QStringLiteral("Label17"));
    label17->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192);"));
    const auto unitButton = [this](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, pic_goods_detail);
        b->setObjectName(name);
        b->setAutoDefault(false);
        // Narrower than the style's usual button when the window is: the
        // caption stays whole, and the edit panel fits a small screen.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(caption) + 24);
        return b;
    };
    btn_addBarCode = unitButton(QStringLiteral("新增"), QStringLiteral("btn_addBarCode"));
    btn_setDefault = unitButton(QStringLiteral("默认"), QStringLiteral("btn_setDefault"));
    btn_DetailDelete = unitButton(QStringLiteral("删除"), QStringLiteral("btn_DetailDelete"));
    btn_DetailSave = unitButton(QStringLiteral("保存"), QStringLiteral("btn_DetailSave"));
    connect(btn_addBarCode, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btn_addBarCode_Click(); }); });
    connect(btn_setDefault, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btn_setDefault_Click(); }); });
    connect(btn_DetailDelete, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btn_DetailDelete_Click(); }); });
    connect(btn_DetailSave, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btn_DetailSave_Click(); }); });

    vsflg_Detail = new GoodsUnitGrid(pic_goods_detail);

    auto* unitBar = new QHBoxLayout;
    unitBar->addWidget(label16);
    unitBar->addWidget(label17);
    unitBar->addStretch(1);
    for (QPushButton* b : {btn_addBarCode, btn_setDefault, btn_DetailDelete, btn_DetailSave})
        unitBar->addWidget(b);
    auto* units = new QVBoxLayout;
    units->setContentsMargins(0, 0, 0, 0);
    units->addLayout(unitBar);
    units->addWidget(vsflg_Detail, 1);
    return units;
}

QWidget* frmGoods::buildForm(QWidget* parent)
{
    auto* form = new QWidget(parent);
    form->setObjectName(QStringLiteral("goodsForm"));
    buildFormFields(form);
    buildFormButtons(form);
    layOutForm(form);

    // Enter moves through the fields in this order.
    const QList<QWidget*> order = {
        txt_goodsCode, cobo_status,   txt_goodsName,       txt_goodsDesc, cobo_goodsTypeName, txt_upqty,
        txt_downqty,   txt_unit,      txt_goodsDetailCode, txt_packQty,   txt_weight,         txt_inPrice,
        txt_salePrice, btn_GoodsSave, btn_GoodsAdd,        btn_GoodsCopy, btn_GoodsDelete};
    // Chains each field to the next, in the order above.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    InstallEnterToTab(form);
    return form;
}

void frmGoods::buildFormFields(QWidget* form)
{
    const auto box = [form](const QString& name, int maxLength) {
        auto* b = new QLineEdit(form);
        b->setObjectName(name);
        // A length of 0 leaves the box at QLineEdit's own limit.
        if (maxLength > 0)
            b->setMaxLength(maxLength);
        return b;
    };
    // A number box takes any length: a pasted number is kept or refused
    // whole by the save, never cut.
    const auto numberBox = [&](const QString& name) {
        QLineEdit* b = box(name, 0);
        InstallOnlyNumberKey(b);
        return b;
    };

    txt_goodsCode = box(QStringLiteral("txt_goodsCode"), 50);
    cobo_status = new QComboBox(form);
    cobo_status->setObjectName(QStringLiteral("cobo_status"));
    cobo_status->addItems({QStringLiteral("启用"), QStringLiteral("替代"), QStringLiteral("禁用")});
    txt_goodsName = box(QStringLiteral("txt_goodsName"), 255);
    txt_goodsDesc = box(QStringLiteral("txt_goodsDesc"), 255);
    cobo_goodsTypeName = new QComboBox(form);
    cobo_goodsTypeName->setObjectName(QStringLiteral("cobo_goodsTypeName"));
    txt_upqty = numberBox(QStringLiteral("txt_upqty"));
    txt_downqty = numberBox(QStringLiteral("txt_downqty"));
    txt_unit = box(QStringLiteral("txt_unit"), 5);
    txt_goodsDetailCode = box(QStringLiteral("txt_goodsDetailCode"), 50);
    txt_packQty = numberBox(QStringLiteral("txt_packQty"));
    txt_weight = numberBox(QStringLiteral("txt_weight"));
    txt_inPrice = numberBox(QStringLiteral("txt_inPrice"));
    txt_salePrice = numberBox(QStringLiteral("txt_salePrice"));
    // txt_id holds the loaded item's id, which currentId reads; the box is never shown or typed
    // into.
    txt_id = box(QStringLiteral("txt_id"), 20);
    txt_id->setEnabled(false);
    txt_id->setVisible(false);
    // Runs for every index change, including those made by ClearForm and by loading an item.
    connect(cobo_status, &QComboBox::currentIndexChanged, this, [this] { cobo_status_Click(); });
}

void frmGoods::buildFormButtons(QWidget* form)
{
    const auto button = [form](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, form);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };
    btn_GoodsSave = button(QStringLiteral("保存"), QStringLiteral("btn_GoodsSave"));
    btn_GoodsAdd = button(QStringLiteral("新建"), QStringLiteral("btn_GoodsAdd"));
    btn_GoodsCopy = button(QStringLiteral("复制"), QStringLiteral("btn_GoodsCopy"));
    btn_GoodsDelete = button(QStringLiteral("删除"), QStringLiteral("btn_GoodsDelete"));
    connect(btn_GoodsSave, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btn_GoodsSave_Click(); }); });
    connect(btn_GoodsAdd, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btn_GoodsAdd_Click(); }); });
    connect(btn_GoodsCopy, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btn_GoodsCopy_Click(); }); });
    connect(btn_GoodsDelete, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btn_GoodsDelete_Click(); }); });
}

// The labels and the grid of the fields, the buttons below them.
void frmGoods::layOutForm(QWidget* form)
{
    const auto label = [form](const QString& text, const QString& name = {}) {
        auto* l = new QLabel(text, form);
        if (!name.isEmpty())
            l->setObjectName(name);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, QColor(64, 64, 64));
        l->setPalette(pal);
        return l;
    };
    // lab_status is kept as a member because cobo_status_Click recolours it.
    lab_status = label(QStringLiteral("状态:"), QStringLiteral("lab_status"));
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(4, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    int row = 0;
    grid->addWidget(label(QStringLiteral("货品编码:")), row, 0);
    grid->addWidget(txt_goodsCode, row, 1);
    grid->addWidget(lab_status, row, 2);
    grid->addWidget(cobo_status, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("货品名称:")), row, 0);
    grid->addWidget(txt_goodsName, row, 1, 1, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("描述:")), row, 0);
    grid->addWidget(txt_goodsDesc, row, 1, 1, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("货品类别:")), row, 0);
    grid->addWidget(cobo_goodsTypeName, row, 1, 1, 3);
    ++row;
    // Each tuple fills one grid row, as label, box, label, box in columns 0 to 3.
    const QList<std::tuple<QString, QLineEdit*, QString, QLineEdit*>> pairs = {
        {QStringLiteral("库存上限:"), txt_upqty, QStringLiteral("库存下限:"), txt_downqty},
        {QStringLiteral("单位:"), txt_unit, QStringLiteral("条码:"), txt_goodsDetailCode},
        {QStringLiteral("内装数:"), txt_packQty, QStringLiteral("重量:"), txt_weight},
        {QStringLiteral("进货价:"), txt_inPrice, QStringLiteral("销售价:"), txt_salePrice},
    };
    for (const auto& [l1, b1, l2, b2] : pairs) {
        grid->addWidget(label(l1), row, 0);
        grid->addWidget(b1, row, 1);
        grid->addWidget(label(l2), row, 2);
        grid->addWidget(b2, row, 3);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btn_GoodsSave, btn_GoodsAdd, btn_GoodsCopy, btn_GoodsDelete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, row, 0, 1, 4);
    // Columns 1 and 3 hold the boxes; they share the spare width equally and keep at least 110
    // pixels each.
    grid->setColumnMinimumWidth(1, 110);
    grid->setColumnMinimumWidth(3, 110);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

// ---- messages, small helpers ----

void frmGoods::warn(const QString& text)
{
    MsgBox::Warn(text, kCaption, this);
}

bool frmGoods::showFailure(const m_DBresult& result)
{
    // A refusal that the head layer recognises by its text is shown as a plain warning; any other
    // outcome goes through ShowIfFailed. Callers stop when this returns false.
    if (!result.isResult && dal_goods_head::IsSaveRefusal(result.str_MsgBox)) {
        warn(result.str_MsgBox);
        return false;
    }
    return ShowIfFailed(this, result);
}

void frmGoods::info(const QString& text)
{
    MsgBox::Info(text, kCaption, this);
}

qint64 frmGoods::currentId() const
{
    return idOf(txt_id->text());
}

m_DBresult frmGoods::check_GoodsCode(const QStringList& newValues, const QList<GoodsBarcode>& units)
{
    return ::check_GoodsCode(newValues, units);
}

void frmGoods::resizeEvent(QResizeEvent* event)
{
    // Both grids refit their column widths to the new size.
    QWidget::resizeEvent(event);
    vsGoodsList_Resize();
    vsGoodsDetail_Resize();
}

bool frmGoods::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == vsGoodsList->viewport())
            vsGoodsList_Resize();
        else if (watched == vsflg_Detail->viewport())
            vsGoodsDetail_Resize();
    }
    if (watched == txt_KeyWord && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in the keyword box runs the search and is consumed there, so it goes no further.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded(this, [this] { btn_search_Click(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the goods form ----

void frmGoods::paintRequired()
{
    // The colour is kept as an OLE colour and converted for the palette.
    const QColor color = FlexGrid::OleColor(SysVar.Sys_NotNullColor);
    for (QWidget* w : QList<QWidget*>{txt_goodsCode, txt_goodsName, cobo_goodsTypeName, cobo_status, txt_unit,
                                      txt_packQty})
        paintBox(w, color);
}

void frmGoods::cobo_status_Click()
{
    QPalette pal = lab_status->palette();
    pal.setColor(QPalette::WindowText, statusColor(cobo_status->currentText()));
    lab_status->setPalette(pal);
}

void frmGoods::removeExtraTypes()
{
    // Walks backwards, so that removing an entry does not shift the ones still to be checked.
    for (int i = cobo_goodsTypeName->count() - 1; i >= 0; --i)
        if (cobo_goodsTypeName->itemData(i, kExtraTypeRole).toBool())
            cobo_goodsTypeName->removeItem(i);
}

void frmGoods::showStored(QLineEdit* box, const StoredFigure& value)
{
    // The box shows the figure's text and remembers the figure itself; storedBox trusts it only
    // while that text is unchanged.
    box->setText(value.text());
    m_storedBoxes.insert(box, value);
}

StoredFigure frmGoods::storedBox(const QLineEdit* box) const
{
    const auto it = m_storedBoxes.constFind(box);
    // Example: a box filled with "12.5" and retyped as "12.50" no longer counts as stored, so the
    // figure is read from its text instead.
    if (it == m_storedBoxes.constEnd() || box->text() != it->text())
        return {};
    return it.value();
}

Decimal frmGoods::boxFigure(const QLineEdit* box) const
{
    const StoredFigure stored = storedBox(box);
    // This is the value takeFields saves: the stored number for an untouched box, otherwise one
    // read from the text by Decimal::Leading.
    return stored.isRead() ? stored.number() : Decimal::Leading(QStringView(box->text()));
}

void frmGoods::ClearForm()
{
    // Stored figures go first, so no box can pass off a figure of the previous item as untouched.
    m_storedBoxes.clear();
    for (QLineEdit* box : {txt_id, txt_goodsCode, txt_goodsName, txt_goodsDesc, txt_upqty, txt_downqty})
        box->clear();
    // An entry added only for the previous item leaves the type box, which then falls back to its
    // first type.
    removeExtraTypes();
    if (cobo_goodsTypeName->count() > 0)
        cobo_goodsTypeName->setCurrentIndex(0);
    if (cobo_status->count() > 0)
        cobo_status->setCurrentIndex(0);
    for (QLineEdit* box : {txt_unit, txt_goodsDetailCode, txt_inPrice, txt_salePrice})
        box->clear();
    // A new item starts with a pack quantity of 1, which passes fieldsReady's check of at least 1.
    txt_packQty->setText(QStringLiteral("1"));
    txt_weight->clear();
    paintRequired();
}

void frmGoods::btn_GoodsAdd_Click()
{
    // The unit grid is emptied too, since a new item has no units until it is saved.
    ClearForm();
    vsGoodsDetail_init();
    txt_goodsCode->setFocus();
}

void frmGoods::btn_GoodsCopy_Click()
{
    // Only the id and the code go. The other boxes, and the stored figures of untouched ones, stay
    // for the copy. The unit grid is emptied because its units belong to the source item.
    txt_id->clear();
    txt_goodsCode->clear();
    vsGoodsDetail_init();
    txt_goodsCode->setFocus();
}

void frmGoods::utoolbar_ButtonClick(const QString& key)
{
    Guarded(this, [&] {
        // The print key shows an information message only.
        if (key == QLatin1String("add"))
            btn_GoodsAdd_Click();
        else if (key == QLatin1String("save"))
            btn_GoodsSave_Click();
        else if (key == QLatin1String("delete"))
            btn_GoodsDelete_Click();
        else if (key == QLatin1String("print"))
            info(QStringLiteral("请连接条码打印机!"));
        else if (key == QLatin1String("export"))
            export_GoodsList();
        else if (key == QLatin1String("close"))
            close();
    });
}

// Selects the item's type in the type box. A type that is no longer enabled
// is shown all the same, so that saving keeps it; a type that is gone leaves
// the box empty, and saving then asks for one.
void frmGoods::selectTypeOf(const m_goods_head& goods)
{
    removeExtraTypes();
    // Entries are matched by the type id stored as each entry's data, not by name.
    const int index = cobo_goodsTypeName->findData(goods.goodsTypeId);
    if (index >= 0) {
        cobo_goodsTypeName->setCurrentIndex(index);
        return;
    }
    // The extra entry is flagged with kExtraTypeRole, so removeExtraTypes takes it out at the next
    // clearing or load.
    if (goods.goodsTypeId > 0 && !goods.goodsTypeName.isEmpty()) {
        cobo_goodsTypeName->addItem(goods.goodsTypeName, goods.goodsTypeId);
        const int added = cobo_goodsTypeName->count() - 1;
        cobo_goodsTypeName->setItemData(added, true, kExtraTypeRole);
        cobo_goodsTypeName->setCurrentIndex(added);
        return;
    }
    // Index -1 leaves the box blank, which fieldsReady refuses.
    cobo_goodsTypeName->setCurrentIndex(-1);
}

void frmGoods::btn_GoodsSave_Click()
{
    saveGoods();
}

void frmGoods::saveGoods()
{
    // The steps stop at the first refusal: the fields, the code already taken, the clerk's
    // confirmation, code and barcode uniqueness, the type's existence, the right, and only then
    // the write.
    if (!fieldsReady())
        return;
    const QString code = txt_goodsCode->text();
    const qint64 storedId = currentId();
    // A form with a stored id updates that item; otherwise the item goes to Save with id 0.
    const bool stored = storedId > 0;
    // The checks are made here in their order for the clerk's sake, and again
    // inside the write's transaction, where they count.
    const QString taken = dal_goods_head::CodeTakenText(stored ? storedId : 0, code);
    if (!taken.isEmpty()) {
        warn(taken);
        txt_goodsCode->setFocus();
        return;
    }

    if (!MsgBox::Ask(QStringLiteral("确定保存当前货品?"), kCaption, this))
        return;

    const QString barcode = txt_goodsDetailCode->text();
    if (!codesUnique(stored ? storedId : 0, code, barcode))
        return;

    // The type must still exist: one deleted meanwhile would leave the item without a type.
    const qint64 typeId = cobo_goodsTypeName->currentData().toLongLong();
    // An id below 1 from GetModel means no dictionary row has that id any more.
    if (m_dalDictionary.GetModel(typeId).id < 1) {
        warn(QStringLiteral("货品类别不能为空!"));
        cobo_goodsTypeName->setFocus();
        return;
    }

    // Updating a stored item needs the update right; a new item needs the save right.
    if (!check_FunRight(stored ? FunCodeTable.goodsInfor_update() : FunCodeTable.goodsInfor_save(), true))
        return;

    takeFields(code, barcode, typeId);
    // Save works on copies. m_goods and m_defaultUnit take them back only after it succeeds, and
    // goods.id after Save is the id showSaved looks for in the list.
    m_goods_head goods = m_goods;
    goods.id = stored ? storedId : 0;
    m_goods_detail unit = m_defaultUnit;
    if (!showFailure(m_dalHead.Save(goods, unit)))
        return;
    m_goods = goods;
    m_defaultUnit = unit;
    showSaved(goods.id, goods.goodsTypeId);
}

bool frmGoods::fieldsReady()
{
    // Each failed check warns, puts the focus on the box at fault and stops at once, so the clerk
    // fixes one field at a time.
    if (IsNullOrEmpty(txt_goodsCode->text())) {
        warn(QStringLiteral("货品编码不能为空!"));
        txt_goodsCode->setFocus();
        return false;
    }
    if (IsNullOrEmpty(txt_goodsName->text())) {
        warn(QStringLiteral("货品名称不能为空!"));
        txt_goodsName->setFocus();
        return false;
    }
    // A box left blank by selectTypeOf (index -1) fails here.
    if (cobo_goodsTypeName->currentText().isEmpty() || cobo_goodsTypeName->currentIndex() < 0) {
        warn(QStringLiteral("货品类别不能为空!"));
        cobo_goodsTypeName->setFocus();
        return false;
    }
    if (IsNullOrEmpty(txt_unit->text())) {
        warn(QStringLiteral("单位不能为空!"));
        txt_unit->setFocus();
        return false;
    }
    // Another tool's infinity, kept as stored, is judged as the REAL it is.
    const StoredFigure storedPack = storedBox(txt_packQty);
    // Example: an untouched box holding a stored -inf fails as below 1, and +inf passes; any other
    // box is read by boxFigure, so a typed "0.5" fails.
    if (storedPack.notFinite() ? storedPack.value().toDouble() < 1 : boxFigure(txt_packQty) < Decimal(1)) {
        warn(QStringLiteral("内装数不能小于1!"));
        txt_packQty->setFocus();
        return false;
    }
    // A pasted number is kept as it reads, or refused as the units' cells are.
    for (const auto& [box, name] :
         {std::pair{txt_upqty, QStringLiteral("库存上限")},
          std::pair{txt_downqty, QStringLiteral("库存下限")},
          std::pair{txt_packQty, QStringLiteral("内装数")}, std::pair{txt_weight, QStringLiteral("重量")},
          std::pair{txt_inPrice, QStringLiteral("进货价")},
          std::pair{txt_salePrice, QStringLiteral("销售价")}}) {
        // An untouched stored figure skips the number gate, since it is written back as stored
        // whatever its length.
        const NumberFit fit = storedBox(box).isRead() ? NumberFit::Kept : fitOf(box->text());
        if (fit != NumberFit::Kept) {
            warn(tooLongText(name, fit));
            box->setFocus();
            return false;
        }
    }
    return true;
}

bool frmGoods::codesUnique(qint64 storedId, const QString& code, const QString& barcode)
{
    bool missing = false;
    // AddedCodes gives the codes this save would add and sets missing when the stored item is no
    // longer there.
    const QStringList values = dal_goods_head::AddedCodes(storedId, code, barcode, &missing);
    if (missing) {
        warn(dal_goods_head::kGoodsMissingText);
        return false;
    }
    // A false isResult carries the warning text to show.
    const m_DBresult unique = check_GoodsCode(values);
    if (!unique.isResult) {
        warn(unique.str_MsgBox);
        return false;
    }
    return true;
}

void frmGoods::takeFields(const QString& code, const QString& barcode, qint64 typeId)
{
    // One timestamp serves both the creation fields and the last-update fields.
    const QString now = GetNowStr(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_goods.goodsCode = code;
    m_goods.goodsName = txt_goodsName->text();
    // The pinyin is derived from the name on every save, so a renamed item's pinyin follows the
    // new name.
    m_goods.pinyin = GetPinyin(txt_goodsName->text());
    m_goods.goodsDesc = txt_goodsDesc->text();
    m_goods.goodsTypeId = typeId;
    m_goods.downqty = boxFigure(txt_downqty);
    m_goods.upqty = boxFigure(txt_upqty);
    // storedBox gives a figure only for a box the clerk left untouched; an edited box gives none,
    // leaving the Decimal above to carry its value.
    m_goods.downqtyStored = storedBox(txt_downqty);
    m_goods.upqtyStored = storedBox(txt_upqty);
    m_goods.imageUrl.clear();
    m_goods.status = cobo_status->currentText();
    m_goods.creator = CurrentUser.user;
    m_goods.updateLastUser = CurrentUser.user;
    m_goods.createTime = now;
    m_goods.updateLastTime = now;

    // The default unit is built anew from the boxes on each save, with isDefault set to 1.
    m_defaultUnit = m_goods_detail();
    m_defaultUnit.isDefault = 1;
    m_defaultUnit.goodsDetailCode = barcode;
    m_defaultUnit.unit = txt_unit->text();
    m_defaultUnit.packQty = boxFigure(txt_packQty);
    m_defaultUnit.weight = boxFigure(txt_weight);
    m_defaultUnit.inPrice = boxFigure(txt_inPrice);
    m_defaultUnit.salePrice = boxFigure(txt_salePrice);
    m_defaultUnit.packQtyStored = storedBox(txt_packQty);
    m_defaultUnit.weightStored = storedBox(txt_weight);
    m_defaultUnit.inPriceStored = storedBox(txt_inPrice);
    m_defaultUnit.salePriceStored = storedBox(txt_salePrice);
}

// After a save the form holds the saved item, selected in the list, so that
// what the clerk does next (its units above all) applies to it. When the
// search in force does not show it, the tree takes its type, and then the
// keyword goes.
void frmGoods::showSaved(qint64 id, qint64 typeId)
{
    // Trace: the search in force runs first. If the item is not listed, the tree moves to its
    // type, and that node's click reruns the search. If the item is still missing and a keyword is
    // set, the keyword is cleared and the search runs once more.
    btn_search_Click();
    int row = listRowOf(id);
    // showTypeNode returns false when the current node already covers the type, and then the
    // search just run needs no repeat.
    if (row < 1 && showTypeNode(typeId))
        row = listRowOf(id);
    if (row < 1 && !txt_KeyWord->text().isEmpty()) {
        txt_KeyWord->clear();
        btn_search_Click();
        row = listRowOf(id);
    }
    if (row < 1) {
        // Gone meanwhile (another workstation deleted it): no other item takes its place.
        ClearForm();
        vsGoodsDetail_init();
        info(QStringLiteral("保存成功!"));
        return;
    }
    // The selection is made with m_fillingList set, so it loads nothing by itself.
    m_fillingList = true;
    vsGoodsList->Select(row, listCol(kColCode));
    vsGoodsList->setTopRow(row);
    vsGoodsList->setLeftCol(listCol(kColCode));
    m_fillingList = false;
    // Row 1 was already loaded by the last search's vsGoodsList_init; any other row is loaded
    // here.
    if (row != 1)
        vsGoodsList_Click();
    info(QStringLiteral("保存成功!"));
}

int frmGoods::listCol(const QString& key) const
{
    return vsGoodsList->ColIndex(key);
}

int frmGoods::listRowOf(qint64 id) const
{
    // FindRow's hit is checked by reading its id back, so only a row whose id equals the saved one
    // counts; 0 means not listed.
    const int row = vsGoodsList->FindRow(QString::number(id), 1, listCol(kColId));
    return row > 0 && idOf(vsGoodsList->TextMatrix(row, kColId)) == id ? row : 0;
}

bool frmGoods::showTypeNode(qint64 typeId)
{
    // choose walks the type's path from the top node and returns false when the current node
    // already covers it.
    return tv_type->choose(m_dalDictionary.PathTo(typeId));
}

void frmGoods::btn_GoodsDelete_Click()
{
    deleteGoods();
}

void frmGoods::deleteGoods()
{
    const qint64 id = currentId();
    // A form without a stored id has nothing in the database to delete.
    if (id <= 0)
        return;
    if (!check_FunRight(FunCodeTable.goodsInfor_delete(), true))
        return;
    if (!MsgBox::Ask(QStringLiteral("删除后将不能恢复,确定删除当前货品?"), kCaption, this))
        return;

    const m_DBresult result = m_dalHead.Delete(id);
    if (!result.isResult) {
        // A refusing check counts its rows; any other failure is the database's.
        if (result.int_Count > 0)
            warn(result.str_MsgBox);
        else
            ShowIfFailed(this, result);
        return;
    }
    // The search reruns, so the list drops the deleted item and its first row fills the form.
    btn_search_Click();
    info(QStringLiteral("删除成功!"));
}

// ---- packing units ----

m_recordSet frmGoods::readUnits(qint64 headId)
{
    return m_dalDetail.GetUnitRows(headId);
}

void frmGoods::Load_GoodsDetailData()
{
    vsGoodsDetail_init(readUnits(currentId()).recordSet);
}

void frmGoods::vsGoodsDetail_init(RecordSetPtr rs)
{
    vsflg_Detail->showUnits(std::move(rs));
}

void frmGoods::vsGoodsDetail_Resize()
{
    // Does nothing until the unit grid exists.
    if (vsflg_Detail)
        vsflg_Detail->fitWidths();
}

void frmGoods::btn_addBarCode_Click()
{
    FlexGrid* g = vsflg_Detail;
    // The new row has no id and no stored figures, so saveUnits treats it as a new unit.
    g->setRows(g->Rows() + 1);
    vsflg_Detail->paintRequired();
    // Renumbers rows 1 to the last in the number column, the new row included.
    SetGridRowNo(g, 1, g->Rows() - 1, g->ColIndex(GoodsUnitGrid::kNo), 350, 1);
}

void frmGoods::btn_DetailDelete_Click()
{
    // Units can be deleted only from a stored item.
    if (currentId() <= 0) {
        warn(QStringLiteral("当前货品信息未保存,不能删除包装单位!"));
        return;
    }
    FlexGrid* g = vsflg_Detail;
    const int row = g->Row();
    if (row < 1 || row >= g->Rows())
        return;
    // The flag column holds 1 for the default unit, which must stay.
    if (idOf(g->TextMatrix(row, GoodsUnitGrid::kIsDefault)) == 1) {
        warn(QStringLiteral("默认包装单位,不能删除!"));
        return;
    }
    const qint64 unitId = idOf(g->TextMatrix(row, GoodsUnitGrid::kId));
    if (unitId > 0) {
        // A stored unit is a change of the stored item: its update right.
        if (!check_FunRight(FunCodeTable.goodsInfor_update(), true))
            return;
        // The item's stamp from its last read goes with the delete, since that stamp covers the
        // item's units.
        const m_DBresult result = m_dalDetail.Delete(unitId, m_goods.rowVersion);
        if (!showFailure(result))
            return;
    }
    // A row never saved (id 0) leaves the grid without touching the database.
    g->RemoveItem(row);
    info(QStringLiteral("删除成功!"));
}

void frmGoods::btn_DetailSave_Click()
{
    saveUnits();
}

void frmGoods::saveUnits()
{
    const qint64 headId = currentId();
    if (headId <= 0) {
        warn(QStringLiteral("当前货品信息未保存,不能保存包装单位!"));
        return;
    }
    if (!check_FunRight(FunCodeTable.goodsInfor_update(), true))
        return;
    if (!MsgBox::Ask(QStringLiteral("确定保存当前货品包装单位?"), kCaption, this))
        return;

    // An entirely empty row is left out; any other row must carry a unit and a
    // pack quantity above 0, or the save stops before anything is written.
    FlexGrid* g = vsflg_Detail;
    QList<m_goods_detail> rows;
    QStringList newBarcodes;
    QList<GoodsBarcode> storedBarcodes;
    for (int r = 1; r < g->Rows(); ++r) {
        // Example: a new row (id 0) with all six entry cells blank is skipped. A stored row is
        // never skipped, even when emptied, and so fails the unit check below.
        const qint64 unitId = idOf(g->TextMatrix(r, GoodsUnitGrid::kId));
        bool empty = unitId <= 0;
        for (const QString& key : GoodsUnitGrid::kEntryKeys)
            empty = empty && g->TextMatrix(r, key).trimmed().isEmpty();
        if (empty)
            continue;
        const QString unit = g->TextMatrix(r, GoodsUnitGrid::kUnit);
        const Decimal packQty = vsflg_Detail->cellFigure(r, GoodsUnitGrid::kPackQty);
        // Another tool's infinity, kept as stored, is judged as the REAL it is.
        const StoredFigure storedPack = vsflg_Detail->storedCell(r, GoodsUnitGrid::kPackQty);
        // Same infinity rule as fieldsReady, but the bound here is above 0 rather than at least 1.
        if (IsNullOrEmpty(unit) ||
            (storedPack.notFinite() ? storedPack.value().toDouble() <= 0 : packQty.sign() <= 0)) {
            warn(QStringLiteral("第") + g->TextMatrix(r, GoodsUnitGrid::kNo) +
                 QStringLiteral("行包装单位不完整,请填写单位和内装数!"));
            // The selection lands on the cell to fix: the unit when it is blank, otherwise the
            // pack quantity.
            g->Select(r, g->ColIndex(IsNullOrEmpty(unit) ? GoodsUnitGrid::kUnit : GoodsUnitGrid::kPackQty));
            return;
        }
        for (const auto& [col, name] : {std::pair{GoodsUnitGrid::kPackQty, QStringLiteral("内装数")},
                                        std::pair{GoodsUnitGrid::kWeight, QStringLiteral("重量")},
                                        std::pair{GoodsUnitGrid::kInPrice, QStringLiteral("进价")},
                                        std::pair{GoodsUnitGrid::kSalePrice, QStringLiteral("销售价")}}) {
            // An untouched stored cell skips the number gate, as in fieldsReady.
            const NumberFit fit =
                vsflg_Detail->storedCell(r, col).isRead() ? NumberFit::Kept : fitOf(g->TextMatrix(r, col));
            if (fit != NumberFit::Kept) {
                warn(QStringLiteral("第") + g->TextMatrix(r, GoodsUnitGrid::kNo) + QStringLiteral("行") +
                     tooLongText(name, fit));
                g->Select(r, g->ColIndex(col));
                return;
            }
        }
        m_goods_detail m;
        m.headId = headId;
        // rowNo takes the number the row shows in the grid.
        m.rowNo = idOf(g->TextMatrix(r, GoodsUnitGrid::kNo));
        m.isDefault = idOf(g->TextMatrix(r, GoodsUnitGrid::kIsDefault));
        m.goodsDetailCode = g->TextMatrix(r, GoodsUnitGrid::kBarcode);
        m.unit = unit;
        m.packQty = packQty;
        m.weight = vsflg_Detail->cellFigure(r, GoodsUnitGrid::kWeight);
        m.inPrice = vsflg_Detail->cellFigure(r, GoodsUnitGrid::kInPrice);
        m.salePrice = vsflg_Detail->cellFigure(r, GoodsUnitGrid::kSalePrice);
        m.packQtyStored = vsflg_Detail->storedCell(r, GoodsUnitGrid::kPackQty);
        m.weightStored = vsflg_Detail->storedCell(r, GoodsUnitGrid::kWeight);
        m.inPriceStored = vsflg_Detail->storedCell(r, GoodsUnitGrid::kInPrice);
        m.salePriceStored = vsflg_Detail->storedCell(r, GoodsUnitGrid::kSalePrice);
        // Stored units' barcodes go with their unit ids and new units' barcodes alone; blank
        // barcodes are left out of both lists.
        if (!IsNullOrEmpty(m.goodsDetailCode)) {
            if (unitId > 0)
                storedBarcodes.append({unitId, m.goodsDetailCode});
            else
                newBarcodes << m.goodsDetailCode;
        }
        rows.append(m);
    }
    // Counted after empty rows are left out; example: 31 filled rows are refused with nothing
    // written.
    if (rows.size() > kMaxUnits) {
        warn(QStringLiteral("最多只能保存30个包装单位,请适当调整到30个包装单位!"));
        return;
    }
    // The item's existence and the barcodes are checked inside the write's transaction.
    if (!showFailure(m_dalDetail.SaveUnits(headId, m_goods.rowVersion, rows, newBarcodes, storedBarcodes)))
        return;
    // Reloading the item refreshes m_goods, its stamp included, and rebuilds the grid from the
    // stored units.
    vsGoodsList_Click();
    info(QStringLiteral("保存成功!"));
}

void frmGoods::btn_setDefault_Click()
{
    const qint64 headId = currentId();
    if (headId <= 0) {
        warn(QStringLiteral("当前货品信息未保存,不能设置默认单位!"));
        return;
    }
    // The unit is the one in the grid's current row; only a saved unit has an id.
    const qint64 unitId = idOf(vsflg_Detail->TextMatrix(vsflg_Detail->Row(), GoodsUnitGrid::kId));
    if (unitId <= 0) {
        warn(QStringLiteral("请先保存该包装单位后,才能设置默认单位!"));
        return;
    }
    if (!check_FunRight(FunCodeTable.goodsInfor_update(), true))
        return;
    const m_DBresult result = m_dalDetail.Update_Default(unitId, headId, m_goods.rowVersion);
    if (!ShowIfFailed(this, result))
        return;
    // The reload shows the new default in the form's unit boxes and refreshes the stamp in
    // m_goods.
    vsGoodsList_Click();
    info(QStringLiteral("设置成功!"));
}

// ---- the list, the search and the export ----

void frmGoods::btn_search_Click()
{
    m_conditionList.clear();
    if (QTreeWidgetItem* node = tv_type->currentItem()) {
        // The top node gives type id 0 and so no type condition, and the search spans every type.
        const qint64 typeId = GoodsTypeTree::typeIdOf(node);
        if (typeId > 0)
            m_conditionList.append(
                m_condition(SearchKey::GoodsType, LinkOp::In, NList(DictionarySubtreeIds(typeId))));
    }
    if (!IsNullOrEmpty(txt_KeyWord->text()))
        m_conditionList.append(m_condition(SearchKey::Keyword, LinkOp::Like, txt_KeyWord->text()));
    // The rows shown now go before the new ones are read, so the two never
    // take memory together.
    m_fillingList = true;
    // m_fillingList keeps the emptying's row change from loading an item.
    vsGoodsList->setRows(1);
    m_fillingList = false;
    // The reader is owned here and released when the search returns.
    const std::unique_ptr<RowReader> reader = m_dalHead.OpenListRows(m_conditionList);
    vsGoodsList_init(
        ReadGoodsListRows(*reader, reader->fieldIndex(kColUpqty), reader->fieldIndex(kColDownqty)));
}

void frmGoods::vsGoodsList_init(std::shared_ptr<FlexGridRows> rows)
{
    FlexGrid* g = vsGoodsList;
    // A null rows pointer counts as none found.
    const int found = rows ? rows->count() : 0;
    // m_fillingList is held through the whole rebuild, so its row changes load nothing; the one
    // load comes at the end.
    m_fillingList = true;
    g->setRedraw(false);
    g->setRows(1);
    // One row, then two: the old rows go and a blank data row stays for an empty result.
    g->setRows(2);
    g->setCols(int(kListKeys.size()));
    g->setRowHeightMin(350);
    g->setFormatString(kListFormat);
    for (int c = 0; c < int(kListKeys.size()); ++c)
        g->setColKey(c, kListKeys[c]);
    g->setColRowNumbers(listCol(kColNo), true);
    // The rows are shown where they lie, never copied into the grid; the
    // status column shows one picture per status.
    static const QHash<QString, QPixmap> pictures = [] {
        QHash<QString, QPixmap> byStatus;
        for (const QString& status : {QStringLiteral("启用"), QStringLiteral("替代"), QStringLiteral("禁用")})
            byStatus.insert(status, statusPixmap(status));
        return byStatus;
    }();
    g->setColPictures(listCol(kColStatus), pictures);
    // The columns' kinds and the hidden ones first: the rows loaded are
    // measured for the columns shown.
    g->setColDataType(listCol(kColCheck), FlexGrid::flexDTBoolean);
    g->setColHidden(listCol(kColCheck), true);
    g->setColHidden(listCol(kColId), true);
    // With nothing found, the grid keeps its blank row.
    if (found > 0)
        g->LoadRows(std::move(rows));
    g->setRedraw(true);
    g->Select(1, listCol(kColCode));
    m_fillingList = false;
    vsGoodsList_Resize();
    lb_rowCount->setText(QStringLiteral("找到[") + QString::number(found) + QStringLiteral("]条信息"));
    // Loads the first row's item, or with a blank row only clears the form.
    vsGoodsList_Click();
}

// The code, name and description columns share whatever width the list has
// beyond the other columns: three tenths, a half and a fifth.
void frmGoods::vsGoodsList_Resize()
{
    // Does nothing until vsGoodsList_init has created all the columns.
    if (!vsGoodsList || vsGoodsList->Cols() < int(kListKeys.size()))
        return;
    FlexGrid* g = vsGoodsList;
    // The status shows its picture beside the text, the date its full ten characters.
    g->setColWidth(listCol(kColStatus), 1000);
    g->setColWidth(listCol(kColCreateTime), 1400);
    // used starts from the three shared columns' base widths. Example: an extra of 1000 twips
    // gives code 1740, name 2840 and description 1280.
    int used = 1440 + 2340 + 1080;
    const QList<int> shared = {listCol(kColCode), listCol(kColName), listCol(kColDesc)};
    for (int c = 0; c < g->Cols(); ++c)
        if (!shared.contains(c) && !g->ColHidden(c))
            used += g->ColWidth(c);
    const int extra = g->PixelsToTwips(g->viewport()->width()) - used - 30;
    const auto widen = [extra](int base, double share) {
        return base + (extra >= 1 ? int(std::nearbyint(extra * share)) : 0);
    };
    g->setColWidth(listCol(kColCode), widen(1440, 0.3));
    g->setColWidth(listCol(kColName), widen(2340, 0.5));
    g->setColWidth(listCol(kColDesc), widen(1080, 0.2));
}

void frmGoods::vsGoodsList_Click()
{
    // The form and the unit grid are cleared first, so a row without an item leaves nothing of the
    // previous one.
    ClearForm();
    vsGoodsDetail_init();
    const int row = vsGoodsList->Row();
    // Row 0 is the header row.
    if (row <= 0 || row >= vsGoodsList->Rows())
        return;
    txt_id->setText(vsGoodsList->TextMatrix(row, kColId));
    if (txt_id->text().isEmpty())
        return;

    // Everything is read before anything is shown, so a failed read leaves an
    // empty form rather than half of an item.
    m_goods_head goods;
    m_recordSet units;
    m_goods_detail defaultUnit;
    try {
        goods = m_dalHead.GetModel(currentId());
        if (goods.id >= 1) {
            units = readUnits(goods.id);
            defaultUnit = m_dalDetail.GetModelForDefault(goods.id);
        }
    } catch (...) {
        txt_id->clear();
        // On a failed read the id is cleared before the error goes on, so the form claims no item
        // it does not show.
        throw;
    }
    m_goods = goods;
    if (m_goods.id < 1) {
        warn(dal_goods_head::kGoodsMissingText);
        return;
    }
    selectTypeOf(m_goods);
    txt_goodsCode->setText(m_goods.goodsCode);
    txt_goodsName->setText(m_goods.goodsName);
    txt_goodsDesc->setText(m_goods.goodsDesc);
    showStored(txt_upqty, m_goods.upqtyStored);
    showStored(txt_downqty, m_goods.downqtyStored);
    // A status the box does not list gives index -1 and a blank status.
    cobo_status->setCurrentIndex(cobo_status->findText(m_goods.status));
    vsGoodsDetail_init(units.recordSet);
    m_defaultUnit = defaultUnit;
    // Without a default unit, the unit boxes keep their cleared state with a pack quantity of 1.
    if (m_defaultUnit.id > 0) {
        txt_goodsDetailCode->setText(m_defaultUnit.goodsDetailCode);
        txt_unit->setText(m_defaultUnit.unit);
        showStored(txt_packQty, m_defaultUnit.packQtyStored);
        showStored(txt_weight, m_defaultUnit.weightStored);
        showStored(txt_inPrice, m_defaultUnit.inPriceStored);
        showStored(txt_salePrice, m_defaultUnit.salePriceStored);
    }
}

void frmGoods::export_GoodsList()
{
    if (!check_FunRight(FunCodeTable.goodsInfor_export(), true))
        return;
    // m_conditionList is the one the last search built, so the export uses the list's conditions.
    RecordSetPtr rs = m_dalHead.GetDataTable(m_conditionList, true);
    ExportToExcel(RecordSetToArray(rs), QStringLiteral("货品信息"),
                  QStringLiteral("货品类别,货品编码,货品名称,规格,库存上限,库存下限,状态,创建人,创建时间"));
}

// ---- the goods-type tree ----

void frmGoods::load_GoodsTypeCombo()
{
    cobo_goodsTypeName->clear();
    const RecordSetPtr rs = dal_dictionary::EnabledOfType(kGoodsType);
    // Each entry's data is the type's id, which selectTypeOf and saveGoods read.
    for (int r = 0; rs && r < rs->RecordCount(); ++r)
        cobo_goodsTypeName->addItem(rs->value(r, QStringLiteral("uname")).toString(),
                                    rs->value(r, QStringLiteral("id")).toLongLong());
}

// A type shown stays: listed, disabled since (as the item's own), or empty
// when deleted; a new item's empty box takes the first type, as a clearing does.
void frmGoods::reloadTypeBox()
{
    // Whether an entry was chosen, and its id, are read before the box is refilled.
    const bool chosen = cobo_goodsTypeName->currentIndex() >= 0;
    m_goods_head shown;
    shown.goodsTypeId = cobo_goodsTypeName->currentData().toLongLong();
    load_GoodsTypeCombo();
    if (!chosen) {
        // A stored item with a blank box stays blank, its type being gone; a new item's box takes
        // the first type, or stays blank when there is none.
        cobo_goodsTypeName->setCurrentIndex(currentId() > 0 || cobo_goodsTypeName->count() == 0 ? -1 : 0);
        return;
    }
    const m_dictionary type = m_dalDictionary.GetModel(shown.goodsTypeId);
    // The name is taken only while the id is still a goods type. A deleted type therefore leaves
    // the name empty and the box blank in selectTypeOf, unless its id is still listed.
    if (type.utype == kGoodsType)
        shown.goodsTypeName = type.uname;
    selectTypeOf(shown);
}

void frmGoods::refresh_Click()
{
    // Types, tree and list are read again in this order; the tree's reload leaves the top node
    // current, so the search lists every item.
    load_GoodsTypeCombo();
    tv_type->load();
    btn_search_Click();
}

void frmGoods::btn_goodsTypeMg_Click()
{
    const QString name = QStringLiteral("frm_dictionary");
    // When Show returns false, the dictionary window is neither set up nor raised.
    if (!WindowRegistry::Show(name))
        return;
    WindowRegistry::Init(name, 0);
    WindowRegistry::BringToFront(WindowRegistry::instance(name));
}

void frmGoods::addnew_type_Click()
{
    // Loops only to ask again after a taken name; every other outcome ends it.
    for (;;) {
        QTreeWidgetItem* parent = tv_type->currentItem();
        if (!parent) {
            warn(QStringLiteral("请选择父节点!"));
            return;
        }
        const QString name =
            InputBox::Ask(QStringLiteral("请输入货品类别名称:"), QStringLiteral("新增货品类别"), {}, this);
        // A cancelled or blank input ends without adding a type.
        if (name.trimmed().isEmpty())
            return;
        m_dictionary type;
        type.utype = kGoodsType;
        type.uname = name;
        // Under the top node the parent id is 0.
        type.parentId = GoodsTypeTree::typeIdOf(parent);
        type.orderby = 0;
        type.isstart = 1;
        type.isSystemSet = 0;
        // The name and the parent are checked inside the write, so two
        // workstations never both add a type of one name.
        dal_dictionary::AddOutcome outcome = dal_dictionary::AddOutcome::Added;
        try {
            outcome = m_dalDictionary.AddNamed(type);
        } catch (const DbError& e) {
            // A clerk disabled at another desk since the login is told so
            // as any refusal of the window; a failure of the file is shown
            // with its details.
            if (e.message() == kForbiddenText)
                warn(e.message());
            else
                MsgBox::SystemError(e.message(), this, e.details());
            return;
        }
        if (outcome == dal_dictionary::AddOutcome::NameTaken) {
            warn(QStringLiteral("货品类别[") + name + QStringLiteral("]存在,请重新输入!"));
            continue;
        }
        if (outcome == dal_dictionary::AddOutcome::ParentMissing) {
            warn(QStringLiteral("请选择父节点!"));
            return;
        }
        // type.id after AddNamed is the id the new tree node and the new box entry are keyed by.
        m_type = type;
        tv_type->addTypeNode(parent, type.id, name);
        // The new type is offered in the type box at once and chosen there.
        cobo_goodsTypeName->addItem(name, type.id);
        cobo_goodsTypeName->setCurrentIndex(cobo_goodsTypeName->count() - 1);
        return;
    }
}
