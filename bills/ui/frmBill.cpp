#include "frmBill.h"

#include "BillFocus.h"
#include "BillMoves.h"
#include "BindGrid.h"
#include "ButtonKeys.h"
#include "Clock.h"
#include "DateBox.h"
#include "DbError.h"
#include "DialogRunner.h"
#include "EditPanel.h"
#include "FlexGrid.h"
#include "FormHelpers.h"
#include "GetvalueFunction.h"
#include "GoodsEntry.h"
#include "Guarded.h"
#include "KeyValue.h"
#include "MsgBox.h"
#include "Numbers.h"
#include "PickOne.h"
#include "PrintXml.h"
#include "ProcessFuntionValues.h"
#include "WindowChrome.h"
#include "WindowRegistry.h"
#include "dal_dictionary.h"
#include "dal_goods_detail.h"
#include "dal_location.h"
#include "frm_select.h"
#include "m_customer.h"
#include "m_goods_detail.h"
#include "m_location.h"
#include "mod_public.h"
#include "uvg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>

frmBill::StockProbe frmBill::s_stockProbe;

void frmBill::SetStockProbe(StockProbe probe)
{
    s_stockProbe = std::move(probe);
}

namespace
{
QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

QLineEdit* box(QWidget* parent, const QString& name, int maxLength = 0)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    if (maxLength > 0)
        b->setMaxLength(maxLength);
    return b;
}

bool isNumberText(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    return number.match(text).hasMatch();
}

int roundEven(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode: halves to the even neighbour
}

// The most decimals a typed quantity or price keeps.
constexpr int kLinePlaces = GoodsEntry::kLinePlaces;

// A price as the grid shows it: in the price format where that format holds
// it ("12" shows "12.0"), else whole, as stored or typed ("1.0005").
QString priceText(const Decimal& price)
{
    return PriceText(price, SysVar.Sys_PriceFormat);
}

// The bill grid's columns, in order: the key is the line field the column
// shows, as the store's GetBillLines names it; the format is FlexGrid's
// (alignment, caption and width); a figure column holds a number. Only the
// outbound bill has the sale price column, and the location column takes the
// direction's caption. A line's ids are its row's data (BillLineIds); their
// hidden columns show them, nothing reads them.
struct GridColumn {
    const char* key;
    QString format;
    bool figure = false;
};

QList<GridColumn> gridColumns(const BillSetup& direction)
{
    QList<GridColumn> columns{{"rowNo", Q("^序号")},
                              {"selected", Q("^选中")},
                              {"id", Q("<ID")},
                              {"goodsId", Q("<goodsId")},
                              {"goodsTypeId", Q("<goodsTypeId")},
                              {"goodsCode", Q("<货品编码或条码    ")},
                              {"goodsDetailCode", Q("<goodsDetailCode")},
                              {"goodsName", Q("<货品名称        ")},
                              {"goodsDesc", Q("<规格        ")},
                              {"goodsTypeName", Q("<货品类别  ")},
                              {"unit", Q("^单位  ")},
                              {"packQty", Q(">内装数"), true},
                              {"weight", Q(">重量   "), true},
                              {"inPrice", Q(">进价     "), true},
                              {"salePrice", Q(">售价     "), true},
                              {"qty", Q(">数量   "), true},
                              {"totalAmount", Q(">金额     ")},
                              {"locationId", Q(">locationId")},
                              {"locationCode", Q(">") + direction.window.locationCaption + Q("   ")},
                              {"lotNo", Q("<批次号    ")},
                              {"remark", Q("<备注      ")}};
    if (!direction.hasSalePrice)
        columns.removeIf([](const GridColumn& c) { return c.key == std::string_view("salePrice"); });
    return columns;
}
} // namespace

frmBill::frmBill(BillDirection dir, QWidget* parent)
    : QWidget(parent), m_store(BillSetup::Of(dir)), m_uvg(std::make_unique<uvg>())
{
    setObjectName(direction().billWindow);
    setWindowTitle(direction().window.title);
    buildWindow();
    startGoodsEntry();
    setGridFormat();
    m_cols = Cols::Of(*vs_bill, direction());
    vsBill_init();
    loadLists();
    new_Bill();
    markSaved();
    m_uvg->uInit(vs_bill, 0);
    m_uvg->IsCheckEnterToTab = true;
    m_uvg->IsResetRowNum = true;
    m_uvg->uHeightRow = 350;
    m_uvg->AfterCellsReplaced = [this](int firstRow, int lastRow) { lineAmountsAgain(firstRow, lastRow); };
    watchLines();
    WindowRegistry::WhenClosed(QStringLiteral("frm_dictionary"), this,
                               [this] { Guarded(this, [this] { dictionaryClosed(); }); });
    // The window's own focus is the code box's (as when it is brought to the front).
    setFocusProxy(txt_GoodsCode);
    for (QPushButton* b : {btn_searchPartner, btn_addRow, btn_DeleteRow, btn_searchGoods})
        ShowFocusMark(b);
    m_focus = std::make_unique<BillFocus>(BillFocus::Parts{
        this, vs_bill, txt_GoodsCode,
        [this](int key, Qt::KeyboardModifiers mods) { return keyDown(key, mods); },
        [this] { m_entry->codeBoxBack(); }, [this](int row, int col) { return cellTakesTyping(row, col); },
        [](const QString& text) {
            try {
                return dal_goods_detail().IsBarcode(text);
            } catch (const DbError&) {
                return false; // unread, the typing stays the clerk's
            }
        },
        [this](const QString& code) { Guarded(this, [&] { m_entry->scanned(code); }); }});
}

frmBill::~frmBill() = default;

void frmBill::startGoodsEntry()
{
    m_entry = std::make_unique<GoodsEntry>(GoodsEntry::Parts{
        .window = this,
        .direction = &direction(),
        .backToCode = [this] { m_focus->back(txt_GoodsCode); },
        .codeBox = txt_GoodsCode,
        .goodsIdBox = txt_goodsId,
        .qtyBox = txt_Qty,
        .priceBox = txt_price,
        .locationBox = cobo_location,
        .noGoods = lb_NoGoods,
        .lastPrice =
            [this](const m_goods_detail& unit) {
                return m_store.GetLastPrice(m_partnerId.value_or(0),
                                            {unit.headId, unit.goodsDetailCode, unit.unit});
            },
        .stockOf = [](qint64 goodsId) { return s_stockProbe ? s_stockProbe(goodsId) : std::nullopt; },
        .addLine =
            [this](const m_goods_detail& goods) {
                addGoodsInforToVg(goods, vs_bill->Rows() - 1, true);
                InputBox_clear();
            },
    });
}

// ------------------------------------------------------------------ layout

void frmBill::buildWindow()
{
    QWidget* band = buildTitleBand();
    buildToolbar();
    QWidget* head = buildHead();
    buildGrid();
    QWidget* toolBox = buildGridTools();
    QWidget* strip = buildEntryStrip();

    auto* body = new QVBoxLayout;
    body->addWidget(head);
    body->addWidget(vs_bill, 1);
    body->addWidget(toolBox);
    body->addWidget(strip);
    StackWindowChrome(this, band, utoolbar, body);

    m_tabOrder = {btn_searchPartner, txt_billNo,      cobo_accountType, cobo_billType, dt_createDate,
                  txt_ubillNo,       txt_partnerName, txt_GoodsCode,    txt_Qty,       txt_price,
                  cobo_location,     txt_creator,     txt_remark,       vs_bill,       txt_BillAmount,
                  btn_DeleteRow,     btn_addRow,      btn_searchGoods};
    for (qsizetype i = 1; i < m_tabOrder.size(); ++i)
        setTabOrder(m_tabOrder.at(i - 1), m_tabOrder.at(i));
    resize(1000, 620);
}

bool frmBill::focusNextPrevChild(bool next)
{
    QWidget* focus = m_focus ? m_focus->control() : nullptr;
    const auto at = std::find_if(m_tabOrder.cbegin(), m_tabOrder.cend(),
                                 [&](QWidget* w) { return focus && (w == focus || w->isAncestorOf(focus)); });
    if (at == m_tabOrder.cend())
        return QWidget::focusNextPrevChild(next);
    const qsizetype n = m_tabOrder.size();
    const qsizetype from = at - m_tabOrder.cbegin();
    for (qsizetype step = 1; step < n; ++step) {
        QWidget* w = m_tabOrder.at((from + (next ? step : n - step)) % n);
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}

// The title band with the audit stamps (已审核 / 未审核) on it.
QWidget* frmBill::buildTitleBand()
{
    const TitleBand title = MakeTitleBand(this, windowTitle());
    img_pass = new QLabel(Q("已审核"), title.band);
    img_pass->setObjectName(QStringLiteral("img_pass"));
    img_nopass = new QLabel(Q("未审核"), title.band);
    img_nopass->setObjectName(QStringLiteral("img_nopass"));
    for (auto [stamp, color] : {std::pair{img_pass, "#1a8f1a"}, std::pair{img_nopass, "#d01010"}}) {
        stamp->setFixedSize(92, 34);
        stamp->setAlignment(Qt::AlignCenter);
        stamp->setStyleSheet(QStringLiteral("color:%1;border:2px solid %1;border-radius:6px;font:bold 16px;")
                                 .arg(QLatin1String(color)));
        stamp->hide();
    }
    return title.band;
}

void frmBill::buildToolbar()
{
    KeyedToolbar toolbar(this, QStringLiteral("utoolbar"), [this](const QString& key) {
        if (const std::optional<BillCommand> command = CommandOfToolbarKey(key))
            run(*command);
    });
    utoolbar = toolbar.bar();
    toolbar.add(Q("新增"), QStringLiteral("add"), QStyle::SP_FileIcon);
    toolbar.add(Q("保存"), QStringLiteral("save"), QStyle::SP_DialogSaveButton);
    toolbar.add(Q("删除"), QStringLiteral("delete"), QStyle::SP_TrashIcon);
    passAction = toolbar.add(Q("审核"), QStringLiteral("pass"), QStyle::SP_DialogApplyButton);
    utoolbar->addSeparator()->setObjectName(QStringLiteral("sp2"));
    toolbar.add(Q("打印"), QStringLiteral("print"), QStyle::SP_FileDialogDetailedView);
    toolbar.add(Q("查单"), QStringLiteral("seachBill"), QStyle::SP_FileDialogContentsView);
    toolbar.add(Q("刷新"), QStringLiteral("refresh"), QStyle::SP_BrowserReload);
    toolbar.add(Q("关闭"), QStringLiteral("close"), QStyle::SP_ArrowBack);
}

// The head: partner, account tag, numbers, bill type, date, creator and remark.
QWidget* frmBill::buildHead()
{
    auto* head = new QWidget(this);
    head->setObjectName(direction().window.word + QStringLiteral("Bill_infor"));
    auto* hg = new QGridLayout(head);
    const QString partner = direction().partnerKind;
    const QString Partner = partner.left(1).toUpper() + partner.mid(1);
    txt_partnerName = box(head, QStringLiteral("txt_%1Name").arg(partner));
    txt_partnerName->setReadOnly(true);
    txt_partnerId = box(head, QStringLiteral("txt_%1Id").arg(partner));
    txt_partnerId->hide();
    btn_searchPartner = new QPushButton(QStringLiteral("..."), head);
    btn_searchPartner->setObjectName(QStringLiteral("btn_search%1").arg(Partner));
    btn_searchPartner->setFixedWidth(28);
    connect(btn_searchPartner, &QPushButton::clicked, this, [this] { run(BillCommand::PickPartner); });
    cobo_accountType = new QComboBox(head);
    cobo_accountType->setObjectName(QStringLiteral("cobo_accountType"));
    cobo_billType = new QComboBox(head);
    cobo_billType->setObjectName(QStringLiteral("cobo_") + direction().window.word + QStringLiteral("Type"));
    txt_billNo = box(head, QStringLiteral("txt_billNo"));
    txt_billNo->setReadOnly(true);
    txt_ubillNo = box(head, QStringLiteral("txt_ubillNo"), 30);
    txt_remark = new QPlainTextEdit(head);
    txt_remark->setObjectName(QStringLiteral("txt_remark"));
    txt_remark->setFixedHeight(52);
    txt_remark->setTabChangesFocus(true);
    dt_createDate = MakeDateBox(head, QStringLiteral("dt_createDate"));
    txt_creator = box(head, QStringLiteral("txt_creator"));
    txt_creator->setReadOnly(true);
    for (QLineEdit* b : {txt_billNo, txt_creator})
        b->setStyleSheet(QStringLiteral("background:rgb(224,224,224);"));
    txt_id = box(this, QStringLiteral("txt_id"));
    txt_id->hide();
    auto* partnerBox = new QHBoxLayout;
    partnerBox->setContentsMargins(0, 0, 0, 0);
    partnerBox->addWidget(txt_partnerName, 1);
    partnerBox->addWidget(btn_searchPartner);
    hg->addWidget(new QLabel(direction().window.partnerCaption, head), 0, 0);
    hg->addLayout(partnerBox, 0, 1);
    hg->addWidget(new QLabel(Q("账目标识:"), head), 0, 2);
    hg->addWidget(cobo_accountType, 0, 3);
    hg->addWidget(new QLabel(direction().window.billNoCaption, head), 0, 4);
    hg->addWidget(txt_billNo, 0, 5);
    hg->addWidget(new QLabel(Q("备注:"), head), 1, 0);
    hg->addWidget(txt_remark, 1, 1, 2, 1);
    hg->addWidget(new QLabel(direction().window.billTypeCaption, head), 1, 2);
    hg->addWidget(cobo_billType, 1, 3);
    hg->addWidget(new QLabel(Q("原始单号:"), head), 1, 4);
    hg->addWidget(txt_ubillNo, 1, 5);
    hg->addWidget(new QLabel(Q("建单日期:"), head), 2, 2);
    hg->addWidget(dt_createDate, 2, 3);
    hg->addWidget(new QLabel(Q("建单人:"), head), 2, 4);
    hg->addWidget(txt_creator, 2, 5);
    hg->setColumnStretch(1, 3);
    hg->setColumnStretch(3, 2);
    hg->setColumnStretch(5, 2);
    return head;
}

// The bill grid, its cell rules and its right-click menu.
void frmBill::buildGrid()
{
    vs_bill = new FlexGrid(this);
    vs_bill->setObjectName(QStringLiteral("vs_") + direction().window.word);
    vs_bill->setFont(QFont(Q("宋体")));
    connect(vs_bill, &FlexGrid::AfterEdit, this,
            [this](int row, int) { Guarded(this, [&] { set_totalAmount(row); }); });
    connect(vs_bill, &FlexGrid::AfterRowColChange, this, [this](int oldRow, int, int newRow, int) {
        if (m_inTotal)
            return;
        Guarded(this, [&] {
            if (newRow >= 1)
                set_totalAmount(newRow);
            if (newRow != oldRow && vs_bill->Rows() > 1)
                paintRequired();
        });
    });
    connect(vs_bill, &FlexGrid::BeforeEdit, this,
            [this](int row, int col, bool& cancel) { cancel = !cellTakesTyping(row, col); });
    connect(vs_bill, &FlexGrid::KeyDown, this, [this](int& key, Qt::KeyboardModifiers mods) {
        if (const std::optional<BillCommand> command = CommandOfKey(key, mods, true)) {
            key = 0;
            run(*command);
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const QString jump = ReturnJumpOf(vs_bill->ColKey(vs_bill->Col()));
            if (!jump.isEmpty())
                vs_bill->setCol(vs_bill->ColIndex(jump));
        }
    });
    connect(vs_bill, &FlexGrid::KeyPressEdit, this, [this](int row, int col, int& ascii) {
        if (!m_cols.figures.contains(col) || !cellTakesTyping(row, col))
            return;
        // A full-width key (a Chinese input method's "１２．５") types the
        // character it widens. A cell holds one number: a second point, or a
        // minus after its start, is refused too.
        ascii = NumberKey(ascii);
        const bool figure = (ascii >= '0' && ascii <= '9') || ascii == '.' || ascii == '-';
        const bool ok = ascii == 8 || ascii == 13 || (figure && vs_bill->EditKeepsOneNumber(ascii));
        if (!ok) {
            ascii = 0;
            QApplication::beep();
        }
    });
    vs_pop_menu = new QMenu(this);
    vs_pop_menu->setObjectName(QStringLiteral("vs_pop_menu"));
    AddMenuEntry(vs_pop_menu, Q("增加行"), QStringLiteral("menu_addRow"), this,
                 [this] { run(BillCommand::AddRow); });
    AddMenuEntry(vs_pop_menu, Q("删除行"), QStringLiteral("menu_deleteRow"), this,
                 [this] { run(BillCommand::DeleteRows); });
    vs_pop_menu->addSeparator()->setObjectName(QStringLiteral("sp1"));
    AddMenuEntry(vs_pop_menu, Q("批量设置库位"), QStringLiteral("menu_Batch_setLocation"), this,
                 [this] { run(BillCommand::BatchLocation); });
    // The right button, on the header too, pops the menu up at the pointer;
    // on a row outside the selected rows the grid has taken that row first.
    connect(vs_bill, &FlexGrid::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                if (button == Qt::RightButton)
                    vs_pop_menu->popup(vs_bill->viewport()->mapToGlobal(QPoint(x, y)));
            });
}

// The strip under the grid: the key hint and the add and delete row buttons.
QWidget* frmBill::buildGridTools()
{
    auto* toolBox = new QWidget(this);
    toolBox->setObjectName(QStringLiteral("picBox_vsToolBox"));
    auto* tl = new QHBoxLayout(toolBox);
    tl->setContentsMargins(0, 0, 0, 0);
    auto* hint = new QLabel(Q("快捷键: Ctrl + Z : 切换"), toolBox);
    hint->setObjectName(QStringLiteral("lab_vs_Desc"));
    hint->setStyleSheet(QStringLiteral("color:rgb(128,128,128);"));
    btn_addRow = new QPushButton(QStringLiteral("+"), toolBox);
    btn_addRow->setObjectName(QStringLiteral("btn_addRow"));
    btn_addRow->setToolTip(Q("增加明细行"));
    btn_DeleteRow = new QPushButton(QStringLiteral("-"), toolBox);
    btn_DeleteRow->setObjectName(QStringLiteral("btn_DeleteRow"));
    btn_DeleteRow->setToolTip(Q("删除明细行"));
    for (QPushButton* b : {btn_addRow, btn_DeleteRow})
        b->setFixedWidth(32);
    connect(btn_addRow, &QPushButton::clicked, this, [this] { run(BillCommand::AddRow); });
    connect(btn_DeleteRow, &QPushButton::clicked, this, [this] { run(BillCommand::DeleteRows); });
    tl->addWidget(hint);
    tl->addStretch(1);
    tl->addWidget(btn_addRow);
    tl->addWidget(btn_DeleteRow);
    return toolBox;
}

// The goods entry strip: code, quantity, price, location and the bill's amount.
QWidget* frmBill::buildEntryStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Frame_inputBox"));
    auto* sg = new QGridLayout(strip);
    txt_GoodsCode = box(strip, QStringLiteral("txt_GoodsCode"), 50);
    connect(txt_GoodsCode, &QLineEdit::textChanged, this, [this] { m_entry->codeEdited(); });
    txt_goodsId = box(strip, QStringLiteral("txt_goodsId"));
    txt_goodsId->hide();
    btn_searchGoods = new QPushButton(QStringLiteral("..."), strip);
    btn_searchGoods->setObjectName(QStringLiteral("btn_searchGoods"));
    btn_searchGoods->setFixedWidth(28);
    connect(btn_searchGoods, &QPushButton::clicked, this, [this] { run(BillCommand::PickGoods); });
    // The number boxes take any length: a pasted number is kept or refused
    // whole, never cut.
    txt_Qty = box(strip, QStringLiteral("txt_Qty"));
    txt_Qty->setText(QStringLiteral("1"));
    txt_price = box(strip, direction().window.priceBox);
    InstallOnlyNumberKey(txt_Qty);
    InstallOnlyNumberKey(txt_price);
    cobo_location = new QComboBox(strip);
    cobo_location->setObjectName(QStringLiteral("cobo_location"));
    txt_BillAmount = box(strip, QStringLiteral("txt_BillAmount"));
    txt_BillAmount->setReadOnly(true);
    txt_BillAmount->setText(QStringLiteral("0.00"));
    txt_BillAmount->setStyleSheet(QStringLiteral("color:blue;background:white;"));
    ShowTextWhole(txt_BillAmount);
    lb_NoGoods = new QLabel(Q("没有找到货品,请重新输入..."), strip);
    lb_NoGoods->setObjectName(QStringLiteral("lb_NoGoods"));
    lb_NoGoods->setStyleSheet(QStringLiteral("color:red;"));
    lb_NoGoods->hide();
    auto* keys = new QLabel(Q("F3:数量       F5:价格         F6:库位  "), strip);
    keys->setObjectName(QStringLiteral("lab_keys"));
    keys->setStyleSheet(QStringLiteral("color:rgb(128,128,128);"));
    auto* codeBox = new QHBoxLayout;
    codeBox->addWidget(txt_GoodsCode, 1);
    codeBox->addWidget(btn_searchGoods);
    sg->addWidget(new QLabel(Q("货品信息"), strip), 0, 0);
    sg->addLayout(codeBox, 0, 1);
    sg->addWidget(new QLabel(Q("数量"), strip), 0, 2);
    sg->addWidget(txt_Qty, 0, 3);
    sg->addWidget(new QLabel(Q("价格"), strip), 0, 4);
    sg->addWidget(txt_price, 0, 5);
    sg->addWidget(new QLabel(Q("库位"), strip), 0, 6);
    sg->addWidget(cobo_location, 0, 7);
    sg->addWidget(new QLabel(Q("本单金额"), strip), 0, 8);
    sg->addWidget(txt_BillAmount, 0, 9);
    sg->addWidget(lb_NoGoods, 1, 1);
    sg->addWidget(keys, 1, 3, 1, 4);
    sg->setColumnStretch(1, 3);
    return strip;
}

void frmBill::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (img_pass && img_pass->parentWidget()) {
        const int left = img_pass->parentWidget()->width() - img_pass->width() - 30;
        img_pass->move(left, (img_pass->parentWidget()->height() - img_pass->height()) / 2);
        img_nopass->move(img_pass->pos());
    }
    vsBill_Resize();
}

void frmBill::vsBill_Resize()
{
    if (!vs_bill)
        return;
    const int extra = roundEven(vs_bill->PixelsToTwips(width()) - 12830.0);
    const std::pair<int, std::pair<int, double>> widths[] = {
        {m_cols.goodsCode, {1710, 0.1}}, {m_cols.goodsName, {1530, 0.2}}, {m_cols.goodsDesc, {1170, 0.1}},
        {m_cols.price, {900, 0.1}},      {m_cols.amount, {900, 0.1}},     {m_cols.locationCode, {1080, 0.1}},
        {m_cols.lotNo, {990, 0.1}},      {m_cols.remark, {900, 0.2}}};
    for (const auto& [col, w] : widths)
        vs_bill->setColWidth(col, w.first + (extra >= 1 ? roundEven(extra * w.second) : 0));
}

void frmBill::loadLists()
{
    FillComboBox(cobo_accountType, dal_dictionary::PermittedAccountTags(JoinIdNow(QStringLiteral("a"))),
                 Q("uname"));
    FillComboBox(cobo_billType, dal_dictionary::EnabledOfType(direction().window.billTypeKind), Q("uname"));
    FillComboBox(cobo_location, dal_location::PermittedLocations(JoinIdNow(QStringLiteral("l"))),
                 Q("locationCode"));
}

QString frmBill::billTagRefusal(const BillHead& h) const
{
    // A tag deleted from an older file names none: it is chosen anew before a save.
    if (h.accountName.isEmpty())
        return {};
    const RecordSetPtr tags = dal_dictionary::PermittedAccountTags(JoinIdNow(QStringLiteral("a")));
    for (int r = 0; tags && r < tags->RecordCount(); ++r) {
        if (tags->id(r, Q("id")) == h.accountId)
            return {};
    }
    return Q("账目标识[") + h.accountName + Q("]不在可用的账目标识中!");
}

void frmBill::reloadLists()
{
    QComboBox* const boxes[] = {cobo_accountType, cobo_billType, cobo_location};
    QString shown[std::size(boxes)];
    for (size_t i = 0; i < std::size(boxes); ++i)
        shown[i] = boxes[i]->currentText();
    loadLists();
    // An entry still stored stays chosen; one deleted leaves the box empty.
    for (size_t i = 0; i < std::size(boxes); ++i)
        boxes[i]->setCurrentIndex(shown[i].isEmpty() ? -1 : boxes[i]->findText(shown[i]));
}

void frmBill::dictionaryClosed()
{
    const std::pair<QComboBox*, QString> boxes[] = {{cobo_accountType, Q("accountType")},
                                                    {cobo_billType, direction().window.billTypeKind}};
    QString shown[std::size(boxes)];
    for (size_t i = 0; i < std::size(boxes); ++i)
        shown[i] = boxes[i].first->currentText();
    reloadLists();
    dal_dictionary dictionary;
    for (size_t i = 0; i < std::size(boxes); ++i) {
        QComboBox* box = boxes[i].first;
        if (shown[i].isEmpty() || box->currentIndex() >= 0 ||
            dictionary.GetModelForName(boxes[i].second, shown[i]).id < 1)
            continue;
        box->addItem(shown[i]);
        box->setCurrentIndex(box->count() - 1);
    }
}

// ------------------------------------------------------------------ grid

void frmBill::vsBill_init(const RecordSetPtr& rs)
{
    vs_bill->setRedraw(false);
    vs_bill->setRows(1);
    vs_bill->setRows(2);
    vs_bill->setCols(m_cols.count);
    vs_bill->setFixedRows(1);
    vs_bill->setFixedCols(1);
    vs_bill->setRowHeightMin(350);
    setGridFormat();
    if (rs && !rs->isEmpty()) {
        vs_bill->setRows(1 + rs->RecordCount());
        std::vector<BillLineIds> lines(size_t(rs->RecordCount()));
        // Each field goes to the column keyed by its name; a field without a column is not shown.
        // A stored figure shows whole (another tool's text as written) and is kept as the line's own.
        for (int f = 0; f < rs->fieldCount(); ++f) {
            const int col = vs_bill->ColIndex(rs->fields().at(f));
            if (col < 1)
                continue;
            for (int r = 0; r < rs->RecordCount(); ++r) {
                const QVariant v = rs->value(r, f);
                QString text = v.toString();
                if (col == m_cols.amount) {
                    // A line of no amount (a figure that is no finite number) shows none.
                    text = v.isNull() ? QString() : FormatNumber(ReadDecimal(v), SysVar.Sys_AmountFormat);
                } else if (m_cols.figures.contains(col)) {
                    const StoredFigure figure(v);
                    text = figureText(col, figure);
                    lines[size_t(r)].stored.insert(col, figure);
                }
                vs_bill->setTextMatrix(r + 1, col, text);
            }
        }
        for (int r = 0; r < rs->RecordCount(); ++r) {
            BillLineIds& ids = lines[size_t(r)];
            ids.id = rs->id(r, QStringLiteral("id"));
            ids.goodsId = rs->id(r, QStringLiteral("goodsId"));
            ids.goodsTypeId = rs->id(r, QStringLiteral("goodsTypeId"));
            ids.locationId = rs->id(r, QStringLiteral("locationId"));
            setLineIds(r + 1, ids);
        }
    }
    SetGridRowNo(vs_bill, 1, vs_bill->Rows() - 1, 0, 350, 1);
    if (vs_bill->Rows() > 2)
        paintRequired();
    vs_bill->setEditable(FlexGrid::flexEDKbdMouse);
    vs_bill->setColDataType(m_cols.selected, FlexGrid::flexDTBoolean);
    for (int col : {m_cols.selected, m_cols.id, m_cols.goodsId, m_cols.goodsTypeId, m_cols.goodsDetailCode,
                    m_cols.locationId, m_cols.goodsTypeName})
        vs_bill->setColHidden(col, true);
    // The purchase price is shown where it is the line's price.
    vs_bill->setColHidden(m_cols.inPrice, m_cols.price != m_cols.inPrice);
    vs_bill->setRedraw(true);
    vs_bill->setRow(1);
    vs_bill->setCol(m_cols.goodsCode);
    set_totalAmount(1);
    for (int col = 1; col < m_cols.count; ++col)
        vs_bill->setCellAlignment(0, col, 0, col, FlexGrid::flexAlignLeftCenter);
    vsBill_Resize();
}

void frmBill::setGridFormat()
{
    QStringList format;
    QStringList keys;
    for (const GridColumn& column : gridColumns(direction())) {
        format << column.format;
        keys << QLatin1String(column.key);
    }
    vs_bill->setFormatString(format.join(QLatin1Char('|')));
    for (int col = 0; col < keys.size(); ++col)
        vs_bill->setColKey(col, keys.at(col));
}

frmBill::Cols frmBill::Cols::Of(const FlexGrid& grid, const BillSetup& direction)
{
    const auto at = [&](const char* key) { return grid.ColIndex(QLatin1String(key)); };
    Cols cols;
    cols.rowNo = at("rowNo");
    cols.selected = at("selected");
    cols.id = at("id");
    cols.goodsId = at("goodsId");
    cols.goodsTypeId = at("goodsTypeId");
    cols.goodsCode = at("goodsCode");
    cols.goodsDetailCode = at("goodsDetailCode");
    cols.goodsName = at("goodsName");
    cols.goodsDesc = at("goodsDesc");
    cols.goodsTypeName = at("goodsTypeName");
    cols.unit = at("unit");
    cols.packQty = at("packQty");
    cols.weight = at("weight");
    cols.inPrice = at("inPrice");
    cols.salePrice = at("salePrice");
    cols.price = grid.ColIndex(direction.priceCol);
    cols.qty = at("qty");
    cols.amount = at("totalAmount");
    cols.locationId = at("locationId");
    cols.locationCode = at("locationCode");
    cols.lotNo = at("lotNo");
    cols.remark = at("remark");
    cols.count = grid.Cols();
    for (const GridColumn& column : gridColumns(direction)) {
        const int col = at(column.key);
        if (column.figure && col >= 0)
            cols.figures << col;
    }
    return cols;
}

void frmBill::paintRequired()
{
    const int last = vs_bill->Rows() - 1;
    if (last < 1)
        return;
    for (int col : {m_cols.price, m_cols.qty, m_cols.locationCode})
        vs_bill->setCellBackColor(1, col, last, col, SysVar.Sys_NotNullColor);
}

void frmBill::set_totalAmount(int row)
{
    if (row < 1 || row >= vs_bill->Rows())
        return;
    m_inTotal = true;
    const int before = vs_bill->Row();
    vs_bill->setRow(row);
    m_inTotal = false;
    if (before != row && vs_bill->Rows() > 1)
        paintRequired();
    // One gate for every number cell, typed or pasted: a text that spells a
    // number alone ("4.", "-0", "7.25" and a line end) is shown in its
    // column's form, a price in the price form, a quantity plainly; any
    // other text stays as it is, for the save to take or refuse.
    for (const int col : {m_cols.price, m_cols.qty}) {
        const QString text = vs_bill->TextMatrix(row, col);
        if (!isNumberText(text) || storedFigure(row, col).isRead())
            continue;
        const Decimal number = Decimal::Leading(QStringView(text));
        vs_bill->setTextMatrix(row, col, col == m_cols.price ? priceText(number) : number.toString());
    }
    // The bill's amount by the one rule of the reports, views and prints:
    // each line's exact product rounded once, the lines summed exactly.
    // A figure the cell still shows as stored counts exactly as stored, as
    // the reports count it.
    const auto cell = [this](int r, int col) { return cellFigure(r, col); };
    // A stored infinity or NaN (another tool's) makes no amount: the line
    // shows none, as the reports show it, and counts nothing.
    const auto finite = [&](int col) { return !storedFigure(row, col).notFinite(); };
    vs_bill->setTextMatrix(row, m_cols.amount,
                           finite(m_cols.qty) && finite(m_cols.price)
                               ? FormatNumber(LineAmount(cell(row, m_cols.qty), cell(row, m_cols.price)),
                                              SysVar.Sys_AmountFormat)
                               : QString());
    showBillAmount();
}

void frmBill::showBillAmount()
{
    m_amountPending = false;
    BillAmount total;
    for (int r = 1; r < vs_bill->Rows(); ++r)
        total.addLineAmount(Decimal::Leading(QStringView(vs_bill->TextMatrix(r, m_cols.amount))));
    txt_BillAmount->setText(FormatNumber(total.total(), QStringLiteral("￥#,##0.0#")));
}

void frmBill::billAmountLater()
{
    if (m_amountPending)
        return;
    m_amountPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_amountPending)
                Guarded(this, [&] { showBillAmount(); });
        },
        Qt::QueuedConnection);
}

void frmBill::watchLines()
{
    QAbstractItemModel* lines = vs_bill->model();
    // Rows come and go: the amount at once (the last line deleted moves no cursor).
    const auto rowsChanged = [this] { Guarded(this, [&] { showBillAmount(); }); };
    connect(lines, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(lines, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(lines, &QAbstractItemModel::rowsMoved, this, rowsChanged);
    connect(lines, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(lines, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    // A cell's text: once the change under way is done (a block pasted, a bill loaded).
    connect(lines, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole)) {
                    if (from.column() <= m_cols.amount && m_cols.amount <= to.column())
                        billAmountLater();
                }
            });
}

void frmBill::lineAmountsAgain(int firstRow, int lastRow)
{
    const int row = vs_bill->Row();
    const int col = vs_bill->Col();
    const int rowSel = vs_bill->RowSel();
    const int colSel = vs_bill->ColSel();
    Guarded(this, [&] {
        for (int r = std::max(firstRow, 1); r <= std::min(lastRow, vs_bill->Rows() - 1); ++r)
            set_totalAmount(r);
    });
    m_inTotal = true;
    vs_bill->Select(row, col, rowSel, colSel);
    m_inTotal = false;
    showBillAmount();
}

bool frmBill::rowHasGoods(int row) const
{
    return lineIds(row).goodsId > 0;
}

BillLineIds frmBill::lineIds(int row) const
{
    return vs_bill->RowData(row).value<BillLineIds>();
}

QString frmBill::figureText(int col, const StoredFigure& figure) const
{
    if (figure.value().typeId() != QMetaType::Double)
        return figure.text();
    const std::optional<Decimal> exact = figure.exact();
    return col == m_cols.price && exact ? priceText(*exact) : figure.text();
}

StoredFigure frmBill::storedFigure(int row, int col) const
{
    const BillLineIds ids = lineIds(row);
    const auto it = ids.stored.constFind(col);
    if (it == ids.stored.constEnd() || vs_bill->TextMatrix(row, col) != figureText(col, it.value()))
        return {};
    return it.value();
}

Decimal frmBill::cellFigure(int row, int col) const
{
    const StoredFigure stored = storedFigure(row, col);
    return stored.isRead() ? stored.number() : Decimal::Leading(QStringView(vs_bill->TextMatrix(row, col)));
}

bool frmBill::checkFigure(int row, int col, const QString& word, const QString& title)
{
    if (storedFigure(row, col).isRead())
        return true;
    const NumberFit fit = FitOfNumber(vs_bill->TextMatrix(row, col), kLinePlaces);
    if (fit == NumberFit::Kept)
        return true;
    // The refusal names its line, as the store's line refusals do.
    MsgBox::Warn(Q("第") + QString::number(row) + Q("行:") + NumberRefusal(word, fit, kLinePlaces), title,
                 this);
    vs_bill->setFocus();
    vs_bill->Select(row, col);
    return false;
}

void frmBill::setLineIds(int row, const BillLineIds& ids)
{
    vs_bill->setRowData(row, QVariant::fromValue(ids));
    const auto show = [](qint64 id) { return id != 0 ? QString::number(id) : QString(); };
    vs_bill->setTextMatrix(row, m_cols.id, show(ids.id));
    vs_bill->setTextMatrix(row, m_cols.goodsId, show(ids.goodsId));
    vs_bill->setTextMatrix(row, m_cols.goodsTypeId, show(ids.goodsTypeId));
    vs_bill->setTextMatrix(row, m_cols.locationId, show(ids.locationId));
}

void frmBill::addGoodsInforToVg(const m_goods_detail& g, int row, bool isAddRow)
{
    vs_bill->setRow(row);
    if (rowHasGoods(row) && isAddRow) {
        vs_bill->setRows(vs_bill->Rows() + 1);
        row = row + 1;
        vs_bill->setRow(row);
    }
    // A catalogue figure keeps every decimal the goods window took, exact.
    auto num = [](const Decimal& v) { return v.toString(); };
    // The row's stored line, if any, stays the line written here, with the figures given here.
    BillLineIds ids = lineIds(row);
    ids.stored.clear();
    ids.goodsId = g.headId;
    ids.goodsTypeId = g.goodsTypeId;
    ids.locationId = g.locationId;
    setLineIds(row, ids);
    vs_bill->setTextMatrix(row, m_cols.goodsCode, g.inputGoodsCode);
    vs_bill->setTextMatrix(row, m_cols.goodsName, g.goodsName);
    vs_bill->setTextMatrix(row, m_cols.goodsDesc, g.goodsDesc);
    vs_bill->setTextMatrix(row, m_cols.goodsTypeName, g.goodsTypeName);
    vs_bill->setTextMatrix(row, m_cols.unit, g.unit);
    vs_bill->setTextMatrix(row, m_cols.packQty, num(g.packQty));
    vs_bill->setTextMatrix(row, m_cols.weight, num(g.weight));
    vs_bill->setTextMatrix(row, m_cols.inPrice, num(g.inPrice));
    if (m_cols.salePrice >= 0)
        vs_bill->setTextMatrix(row, m_cols.salePrice, num(g.salePrice));
    vs_bill->setTextMatrix(row, m_cols.qty, num(g.qty));
    vs_bill->setTextMatrix(row, m_cols.goodsDetailCode, g.goodsDetailCode);
    vs_bill->setTextMatrix(row, m_cols.locationCode, g.locationCode);
    vs_bill->setTopRow(row);
    set_totalAmount(row);
    SetGridRowNo(vs_bill, 1, vs_bill->Rows() - 1, 0, 350, 1);
}

void frmBill::Batch_setLocation(const m_location& location)
{
    const int row = vs_bill->Row();
    const int col = vs_bill->Col();
    const int other = vs_bill->RowSel();
    if (row < 1 || other < 1)
        return;
    for (int r = std::max(row, other); r >= std::min(row, other); --r) {
        vs_bill->setTextMatrix(r, m_cols.locationCode, location.locationCode);
        BillLineIds ids = lineIds(r);
        ids.locationId = location.id;
        setLineIds(r, ids);
    }
    vs_bill->Select(row, col);
}

void frmBill::batchLocation()
{
    const m_location picked = PickOne<m_location>(this, QStringLiteral("location"));
    m_focus->home();
    if (picked.id > 0)
        Batch_setLocation(picked);
}

void frmBill::searchPartner()
{
    const m_customer picked = PickOne<m_customer>(this, direction().partnerKind);
    m_focus->home();
    if (picked.customerCode.trimmed().isEmpty())
        return;
    txt_partnerName->setText(picked.uname);
    setPartnerId(picked.id);
}

// ------------------------------------------------------------------ new, load

void frmBill::set_PassInfor(int ispass)
{
    m_audited = ispass != 0;
    img_pass->setVisible(ispass != 0);
    img_nopass->setVisible(ispass == 0);
    (ispass != 0 ? img_pass : img_nopass)->raise();
    passAction->setText(ispass != 0 ? Q("反审") : Q("审核"));
    passAction->setIcon(
        style()->standardIcon(ispass != 0 ? QStyle::SP_DialogCancelButton : QStyle::SP_DialogApplyButton));
}

void frmBill::setBillId(std::optional<qint64> id)
{
    m_billId = id;
    txt_id->setText(id ? QString::number(*id) : QString());
}

void frmBill::setPartnerId(std::optional<qint64> id)
{
    m_partnerId = id;
    txt_partnerId->setText(id ? QString::number(*id) : QString());
}

void frmBill::new_Bill()
{
    m_rowVersion = 0;
    setBillId(std::nullopt);
    setPartnerId(std::nullopt);
    for (QLineEdit* b : {txt_partnerName, txt_ubillNo, txt_billNo})
        b->clear();
    txt_remark->clear();
    txt_creator->setText(CurrentUser.user);
    dt_createDate->setDate(Clock::Now().date());
    dt_createDate->setEnabled(true);
    txt_BillAmount->setText(QStringLiteral("0"));
    for (QComboBox* cb : {cobo_accountType, cobo_billType, cobo_location})
        if (cb->count() > 0)
            cb->setCurrentIndex(0);
    set_PassInfor(0);
    img_nopass->hide();
    img_pass->hide();
}

void frmBill::InputBox_clear()
{
    txt_GoodsCode->clear();
    m_entry->forgetPick();
    txt_goodsId->clear();
    txt_price->clear();
    txt_Qty->setText(QStringLiteral("1"));
}

void frmBill::NewBillFor(qint64 partnerId, const QString& partnerName)
{
    if (!mayDiscard())
        return;
    vsBill_init();
    reloadLists();
    new_Bill();
    setPartnerId(partnerId);
    txt_partnerName->setText(partnerName);
    markSaved();
}

void frmBill::newBillAsked()
{
    if (!mayDiscard())
        return;
    vsBill_init();
    // The tags and locations offered are the department's as stored now.
    reloadLists();
    new_Bill();
    markSaved();
}

QString frmBill::billContent() const
{
    QStringList parts{m_partnerId ? QString::number(*m_partnerId) : QString(),
                      txt_partnerName->text(),
                      cobo_accountType->currentText(),
                      cobo_billType->currentText(),
                      txt_ubillNo->text(),
                      txt_remark->toPlainText(),
                      dt_createDate->date().toString(Qt::ISODate)};
    for (int r = 1; r < vs_bill->Rows(); ++r) {
        QStringList line;
        const BillLineIds ids = lineIds(r);
        bool empty = true;
        for (const qint64 id : {ids.goodsId, ids.goodsTypeId, ids.locationId}) {
            empty = empty && id == 0;
            line << QString::number(id);
        }
        for (int col : {m_cols.goodsCode, m_cols.goodsDetailCode, m_cols.goodsName, m_cols.goodsDesc,
                        m_cols.goodsTypeName, m_cols.unit, m_cols.packQty, m_cols.weight, m_cols.inPrice,
                        m_cols.salePrice, m_cols.qty, m_cols.locationCode, m_cols.lotNo, m_cols.remark}) {
            QString text = vs_bill->TextMatrix(r, col);
            empty = empty && text.trimmed().isEmpty();
            // A price shown again in its format is the same price.
            if (isNumberText(text))
                text = Decimal::Leading(QStringView(text)).toString();
            line << text;
        }
        if (!empty)
            parts << line.join(QChar(0x1f));
    }
    return parts.join(QChar(0x1e));
}

void frmBill::markSaved()
{
    m_savedContent = billContent();
}

bool frmBill::hasUnsavedChanges() const
{
    return billContent() != m_savedContent;
}

void frmBill::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A window of its own (outside the frame) that comes back brings the focus home.
    if (event->type() == QEvent::ActivationChange && window() == this && isActiveWindow())
        m_focus->homeLater();
}

void frmBill::closeEvent(QCloseEvent* event)
{
    // A window already closed (and about to go) is not asked again.
    bool close = true;
    if (isVisible())
        Guarded(this, [&] { close = mayDiscard(); });
    if (!close) {
        event->ignore();
        m_focus->home();
        return;
    }
    QWidget::closeEvent(event);
}

bool frmBill::mayDiscard()
{
    if (!hasUnsavedChanges())
        return true;
    return MsgBox::Show(Q("当前单据尚未保存,是否放弃修改?"), MsgIcon::Question, windowTitle(),
                        MsgButtons::YesNo, this, MsgDefault::Second) == MsgAnswer::Yes;
}

void frmBill::LoadBill(qint64 int_Id)
{
    if (!mayDiscard())
        return;
    Guarded(this, [&] {
        try {
            showStoredBill(int_Id);
            vs_bill->setFocus();
        } catch (...) {
            vsBill_init();
            new_Bill();
            markSaved();
            throw;
        }
    });
}

void frmBill::showStoredBill(qint64 int_Id)
{
    // Everything is read and checked before the window changes.
    const BillHead h = m_store.GetModel(int_Id);
    if (h.id < 1)
        throw DbError(BillStore::kMissingText);
    // A stored bill date may carry a time of day ("yyyy-MM-dd HH:mm:ss"); the day is what counts.
    const QDate date = QDate::fromString(h.createTime.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw DbError(Q("建单日期无效: ") + h.createTime);
    // The bill's tag is judged by the department as stored now (a
    // tag granted or taken since the window opened counts).
    const QString tagRefusal = billTagRefusal(h);
    if (!tagRefusal.isEmpty())
        throw DbError(tagRefusal);
    // The lists offer what the department holds now.
    reloadLists();
    // A tag deleted from an older file shows empty and is chosen anew before a save.
    const int account = cobo_accountType->findText(h.accountName, Qt::MatchExactly);
    const m_recordSet lines = m_store.GetBillLines(int_Id);

    setBillId(h.id);
    setPartnerId(h.partnerId);
    txt_partnerName->setText(h.partnerName);
    txt_billNo->setText(h.billNo);
    txt_ubillNo->setText(h.ubillNo);
    txt_creator->setText(h.creator);
    dt_createDate->setDate(date);
    dt_createDate->setEnabled(false);
    txt_remark->setPlainText(h.remark);
    cobo_accountType->setCurrentIndex(account);
    // A disabled type is no longer listed: the stored one is still shown.
    int type = cobo_billType->findText(h.utype, Qt::MatchExactly);
    if (type < 0 && !h.utype.isEmpty()) {
        cobo_billType->addItem(h.utype);
        type = cobo_billType->count() - 1;
    }
    cobo_billType->setCurrentIndex(type);
    set_PassInfor(h.ispass);
    m_rowVersion = h.rowVersion;
    vsBill_init(lines.recordSet);
    markSaved();
}

// ------------------------------------------------------------------ keyboard

// The window's key map; true when the key is used up here.
bool frmBill::keyDown(int key, Qt::KeyboardModifiers mods)
{
    QWidget* focus = m_focus->control();
    KeyPlace place = KeyPlace::Other;
    if (focus && (focus == vs_bill || vs_bill->isAncestorOf(focus)))
        place = vs_bill->IsEditing() ? KeyPlace::Editor : KeyPlace::Grid;
    else if (focus == txt_GoodsCode)
        place = KeyPlace::CodeBox;
    else if (focus == txt_Qty || focus == txt_price)
        place = KeyPlace::StripBox;
    else if (focus == cobo_location)
        place = KeyPlace::Location;
    else if (qobject_cast<QComboBox*>(focus))
        place = KeyPlace::PickList;
    else if (focus == txt_remark)
        place = KeyPlace::Remark;
    const auto select = [](QLineEdit* box) {
        box->setFocus();
        box->selectAll();
    };
    switch (MoveOfKey(key, mods, place)) {
    case KeyMove::Own:
        return false;
    case KeyMove::ToCode:
        select(txt_GoodsCode);
        return true;
    case KeyMove::SwitchCode:
        txt_GoodsCode->setFocus();
        return true;
    case KeyMove::SwitchGrid:
        vs_bill->setFocus();
        vs_bill->setCol(m_cols.price);
        return true;
    case KeyMove::ToQty:
        select(txt_Qty);
        return true;
    case KeyMove::ToPrice:
        select(txt_price);
        return true;
    case KeyMove::ToLocation:
        cobo_location->setFocus();
        return true;
    case KeyMove::EnterCode:
        m_entry->enter();
        return true;
    case KeyMove::Next:
    case KeyMove::Previous:
        // Out of the grid an open cell is committed first.
        if (place == KeyPlace::Grid || place == KeyPlace::Editor)
            vs_bill->FinishEdit();
        focusNextPrevChild(MoveOfKey(key, mods, place) == KeyMove::Next);
        if (auto* edit = qobject_cast<QLineEdit*>(m_focus->control()))
            edit->selectAll();
        return true;
    case KeyMove::Command:
        if (const std::optional<BillCommand> command = CommandOfKey(key, mods, false))
            run(*command);
        return true;
    }
    return false;
}

void frmBill::searchGoods(const QString& keyWord)
{
    m_entry->search(keyWord);
}

// ------------------------------------------------------------------ save, audit, delete

void frmBill::save_Bill()
{
    const bool stored = m_billId.has_value();
    if (!check_FunRight(stored ? direction().rights.update : direction().rights.save, true))
        return;
    const QString title = windowTitle();
    if (!checkHeadForSave(title) || !checkLinesForSave(title))
        return;
    if (vs_bill->Rows() <= 1)
        vsBill_init();
    if (!MsgBox::Ask(Q("确定保存当前单据吗?"), title, this))
        return;

    BillHead h = headForSave();
    QList<int> lineRows; // the grid row of each line
    QList<BillLine> lines = linesForSave(lineRows);
    const m_DBresult result = stored ? m_store.Update_All(h, lines) : m_store.Add(h, lines);
    if (!result.isResult) {
        // The bill as stored where it is not the one shown (audited
        // elsewhere, say), else its mark.
        showStoredAfter(result.str_MsgBox);
        // An entry deleted at another desk leaves the lists, so the clerk
        // picks again instead of meeting the same refusal (a location's
        // refusal names its line).
        if (result.str_MsgBox == BillStore::kAccountMissingText ||
            result.str_MsgBox == direction().window.billTypeMissing ||
            result.str_MsgBox.endsWith(direction().window.locationDeleted))
            reloadLists();
        MsgBox::Warn(result.str_MsgBox, title, this);
        return;
    }
    set_PassInfor(0);
    showSaved(h, lines, lineRows);
    MsgBox::Info(Q("保存成功!"), title, this);
}

// The head must name a partner, an account tag and a bill type, and the bill
// must not be audited.
bool frmBill::checkHeadForSave(const QString& title)
{
    if (IsNullOrEmpty(txt_partnerName->text()) || m_partnerId.value_or(0) < 1) {
        MsgBox::Warn(direction().window.partnerMissing, title, this);
        return false;
    }
    if (IsNullOrEmpty(cobo_accountType->currentText())) {
        MsgBox::Warn(BillStore::kAccountMissingText, title, this);
        return false;
    }
    if (IsNullOrEmpty(cobo_billType->currentText())) {
        MsgBox::Warn(direction().window.billTypeMissing, title, this);
        return false;
    }
    if (m_audited) {
        showStoredAfter(BillStore::kAuditedSaveText);
        MsgBox::Warn(BillStore::kAuditedSaveText, title, this);
        return false;
    }
    return true;
}

// Drops the rows that name no goods item and checks the others from the last
// up; the first refused cell is selected.
bool frmBill::checkLinesForSave(const QString& title)
{
    // The lines left after rows were dropped are numbered 1..n again, in the
    // grid and so in the file, whether or not a line is refused.
    bool dropped = false;
    const auto renumber = qScopeGuard([&] {
        if (dropped)
            SetGridRowNo(vs_bill, 1, vs_bill->Rows() - 1, 0, 350, 1);
    });
    for (int r = vs_bill->Rows() - 1; r >= 1; --r) {
        // Only a row that names no goods item is dropped; a line the clerk
        // sees (a goods item without a type too) is saved.
        if (!rowHasGoods(r)) {
            vs_bill->RemoveItem(r);
            dropped = true;
            continue;
        }
        auto refuse = [&](const QString& text, int col) {
            MsgBox::Warn(text, title, this);
            vs_bill->Select(r, col);
            return false;
        };
        if (IsNullOrEmpty(vs_bill->TextMatrix(r, m_cols.locationCode)))
            return refuse(direction().window.locationMissing, m_cols.locationCode);
        if (IsNullOrEmpty(vs_bill->TextMatrix(r, m_cols.goodsName)))
            return refuse(Q("货品名称不能为空!"), m_cols.goodsName);
        // A stored figure goes back as stored; a typed one is stored as
        // typed, or refused.
        if (!checkFigure(r, m_cols.qty, Q("数量"), title) ||
            !checkFigure(r, m_cols.price, direction().reports.priceWord, title))
            return false;
    }
    return true;
}

BillHead frmBill::headForSave() const
{
    dal_dictionary dictionary;
    BillHead h;
    h.id = m_billId.value_or(0);
    h.billNo = txt_billNo->text();
    h.accountId = dictionary.GetModelForName(Q("accountType"), cobo_accountType->currentText()).id;
    h.utypeId = dictionary.GetModelForName(direction().window.billTypeKind, cobo_billType->currentText()).id;
    h.ubillNo = txt_ubillNo->text();
    h.partnerId = m_partnerId.value_or(0);
    h.partnerName = txt_partnerName->text();
    h.remark = txt_remark->toPlainText();
    h.creator = CurrentUser.user;
    h.createTime = dt_createDate->date().toString(SysVar.Sys_DateFormat);
    h.updateLastUser = CurrentUser.user;
    h.updateLastTime = GetNowStr(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    h.userId = CurrentUser.id;
    h.rowVersion = m_rowVersion;
    return h;
}

// The lines of the rows that name a goods item; rows gets each line's grid row.
QList<BillLine> frmBill::linesForSave(QList<int>& rows) const
{
    QList<BillLine> lines;
    for (int r = 1; r < vs_bill->Rows(); ++r) {
        if (!rowHasGoods(r))
            continue;
        const BillLineIds ids = lineIds(r);
        BillLine l;
        l.id = ids.id;
        l.rowNo = int(ReadNumber(vs_bill->TextMatrix(r, m_cols.rowNo)));
        l.goodsId = ids.goodsId;
        l.goodsTypeId = ids.goodsTypeId;
        l.goodsCode = vs_bill->TextMatrix(r, m_cols.goodsCode);
        l.goodsDetailCode = vs_bill->TextMatrix(r, m_cols.goodsDetailCode);
        l.goodsName = vs_bill->TextMatrix(r, m_cols.goodsName);
        l.goodsDesc = vs_bill->TextMatrix(r, m_cols.goodsDesc);
        l.goodsTypeName = vs_bill->TextMatrix(r, m_cols.goodsTypeName);
        l.unit = vs_bill->TextMatrix(r, m_cols.unit);
        // Each figure with the stored one the cell still shows: a figure the
        // clerk left as stored is written back as stored.
        const struct {
            int col;
            Decimal BillLine::*figure;
            StoredFigure BillLine::*stored;
        } figures[] = {{m_cols.packQty, &BillLine::packQty, &BillLine::packQtyStored},
                       {m_cols.weight, &BillLine::weight, &BillLine::weightStored},
                       {m_cols.inPrice, &BillLine::inPrice, &BillLine::inPriceStored},
                       {m_cols.salePrice, &BillLine::salePrice, &BillLine::salePriceStored},
                       {m_cols.qty, &BillLine::qty, &BillLine::qtyStored}};
        for (const auto& f : figures) {
            if (f.col < 0)
                continue; // no sale price inbound
            l.*f.figure = cellFigure(r, f.col);
            l.*f.stored = storedFigure(r, f.col);
        }
        l.locationId = ids.locationId;
        l.lotNo = vs_bill->TextMatrix(r, m_cols.lotNo);
        l.remark = vs_bill->TextMatrix(r, m_cols.remark);
        lines.append(l);
        rows.append(r);
    }
    return lines;
}

void frmBill::showSaved(const BillHead& h, const QList<BillLine>& lines, const QList<int>& rows)
{
    // The id first: a later failure must never let the next save add the bill again.
    setBillId(h.id);
    m_rowVersion = h.rowVersion;
    // Each line keeps the id it is stored under, so the next save rewrites it in place.
    for (int k = 0; k < lines.size(); ++k) {
        BillLineIds ids = lineIds(rows.at(k));
        ids.id = lines.at(k).id;
        setLineIds(rows.at(k), ids);
    }
    txt_billNo->setText(h.billNo);
    dt_createDate->setEnabled(false);
    markSaved();
}

void frmBill::showStoredPass()
{
    if (!m_billId) {
        // A bill never stored has no audit state to show.
        set_PassInfor(0);
        img_nopass->hide();
        return;
    }
    // A bill deleted elsewhere keeps the mark it showed.
    const BillHead stored = m_store.GetModel(*m_billId);
    if (stored.id > 0)
        set_PassInfor(stored.ispass);
}

void frmBill::showStoredAfter(const QString& refusal)
{
    // The refusals that say the bill was audited or un-audited elsewhere. A
    // bill changed elsewhere is opened again by the clerk, as its refusal
    // says, so what was typed can still be read off the window meanwhile.
    const QString notAsShown[] = {BillStore::kAuditedSaveText, BillStore::kAuditedDeleteText,
                                  BillStore::PassRefusal(BillStore::PassOutcome::Audited),
                                  BillStore::PassRefusal(BillStore::PassOutcome::Unaudited)};
    if (!m_billId ||
        std::find(std::begin(notAsShown), std::end(notAsShown), refusal) == std::end(notAsShown)) {
        showStoredPass();
        return;
    }
    try {
        showStoredBill(*m_billId);
    } catch (const DbError&) {
        // Gone or out of reach since: the window keeps what it shows.
        showStoredPass();
    }
}

void frmBill::Form_Pass()
{
    const QString title = windowTitle();
    if (!m_billId) {
        MsgBox::Warn(BillStore::kMissingText, title, this);
        return;
    }
    // The action the button offers: 审核 an unaudited bill, 反审 an audited one.
    const QString caption = m_audited ? Q("反审") : Q("审核");
    const int ispass = m_audited ? 0 : 1;
    const QString right = ispass ? direction().rights.pass : direction().rights.nopass;
    if (!check_FunRight(right, true))
        return;
    if (!MsgBox::Ask(Q("是否 [") + caption + Q("] 当前单据[") + txt_billNo->text() + Q("]?"), title, this))
        return;
    // The stored state decides, not the one shown: a bill audited or
    // un-audited elsewhere since it was loaded is refused and shown as stored.
    // So does a bill saved elsewhere since it was loaded, and one the user
    // may no longer act on.
    const BillStore::PassOutcome outcome =
        m_store.SetPass(*m_billId, ispass != 0, CurrentUser.user,
                        GetNowStr(QStringLiteral("yyyy-MM-dd HH:mm:ss")), BillSeen{m_rowVersion});
    if (outcome != BillStore::PassOutcome::Done) {
        const QString refusal = m_store.Refusal(outcome);
        // Audited or un-audited elsewhere: the bill as stored.
        if (outcome == BillStore::PassOutcome::Audited || outcome == BillStore::PassOutcome::Unaudited)
            showStoredAfter(refusal);
        MsgBox::Warn(refusal, title, this);
        return;
    }
    set_PassInfor(ispass);
    MsgBox::Info(caption + Q("成功!"), title, this);
}

void frmBill::delete_Bill()
{
    const QString title = windowTitle();
    if (!check_FunRight(direction().rights.remove, true))
        return;
    if (!m_billId) {
        MsgBox::Warn(BillStore::kMissingText, title, this);
        return;
    }
    if (m_audited) {
        showStoredAfter(BillStore::kAuditedDeleteText);
        MsgBox::Warn(BillStore::kAuditedDeleteText, title, this);
        return;
    }
    if (!MsgBox::Ask(Q("是否删除当前单据[") + txt_billNo->text() + Q("]?"), title, this))
        return;
    const m_DBresult r = m_store.Delete(*m_billId, BillSeen{m_rowVersion});
    if (!r.isResult) {
        showStoredAfter(r.str_MsgBox);
        MsgBox::Warn(r.str_MsgBox, title, this);
        return;
    }
    new_Bill();
    vsBill_init();
    markSaved();
    MsgBox::Info(Q("删除成功!"), title, this);
}

void frmBill::print_Bill()
{
    if (!check_FunRight(direction().rights.print, true))
        return;
    const QString title = windowTitle();
    if (!m_billId) {
        MsgBox::Warn(BillStore::kMissingText, title, this);
        return;
    }
    const qint64 id = *m_billId;
    // A bill whose tag the department no longer holds is not printed.
    const BillHead stored = m_store.GetModel(id);
    if (stored.id < 1) {
        MsgBox::Warn(BillStore::kMissingText, title, this);
        return;
    }
    const QString tagRefusal = billTagRefusal(stored);
    if (!tagRefusal.isEmpty()) {
        MsgBox::Warn(tagRefusal, title, this);
        return;
    }
    // The data file and the command name the same template.
    const QString templ = direction().printTemplate;
    const QDomElement lines =
        m_store.GetDetailRowNode({m_condition(SearchKey::HeadId, LinkOp::Eq, id)}, templ);
    if (lines.isNull()) {
        MsgBox::Warn(direction().window.lineMissing, title, this);
        return;
    }
    const QDomElement head = m_store.GetGroupHeadRowNode({m_condition(SearchKey::Id, LinkOp::Eq, id)}, templ);
    if (head.isNull()) {
        MsgBox::Warn(direction().window.headMissing, title, this);
        return;
    }
    KeyValue nodes;
    nodes.AddItem(QStringLiteral("Content/DataGroupHead/DataRecord"), QVariant::fromValue(head));
    nodes.AddItem(QStringLiteral("Content/DataDetail/DataRecord"), QVariant::fromValue(lines));
    const QString file = CreatePrintXml(templ, nodes);
    RunPrint(PrintToolCommand(PrintKind::Bill, templ) + file);
}

void frmBill::run(BillCommand command)
{
    Guarded(this, [&] { doCommand(command); });
    if (MoveOfCommand(command) == FocusMove::Home)
        m_focus->home();
}

void frmBill::doCommand(BillCommand command)
{
    switch (command) {
    case BillCommand::NewBill:
        return newBillAsked();
    case BillCommand::Save:
        return save_Bill();
    case BillCommand::Delete:
        return delete_Bill();
    case BillCommand::Pass:
        return Form_Pass();
    case BillCommand::Print:
        return print_Bill();
    case BillCommand::BillList:
        return openBillList();
    case BillCommand::Refresh:
        if (m_billId)
            LoadBill(*m_billId);
        return;
    case BillCommand::Close:
        close();
        return;
    case BillCommand::AddRow:
        return m_uvg->uAddRow();
    case BillCommand::InsertRow:
        return m_uvg->uInsertRow();
    case BillCommand::DeleteRows:
        return m_uvg->uDeleteRow();
    case BillCommand::CopyCells:
        return m_uvg->uCopy();
    case BillCommand::CutCells:
        return m_uvg->uCut();
    case BillCommand::PasteCells:
        return m_uvg->uPaste();
    case BillCommand::BatchLocation:
        return batchLocation();
    case BillCommand::PickPartner:
        return searchPartner();
    case BillCommand::PickGoods:
        return m_entry->search();
    }
}

void frmBill::openBillList()
{
    if (!check_FunRight(direction().rights.billList, true))
        return;
    const QString report = direction().window.billList;
    if (QWidget* w = WindowRegistry::Show(report)) {
        WindowRegistry::LoadData(report);
        WindowRegistry::BringToFront(w);
    }
}

bool frmBill::cellTakesTyping(int row, int col) const
{
    if (row < 1 || row >= vs_bill->Rows() || col < 1 || col >= m_cols.count || vs_bill->ColHidden(col))
        return false;
    return ColumnTakesTyping(vs_bill->ColKey(col));
}
