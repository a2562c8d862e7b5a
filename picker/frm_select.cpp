/*
 * Runs the picker dialog: a keyword box, a count label, a two-button panel and a grid that search
 * one of the picker's lists and answer the rows the user picks. A keyword change or a sort on a
 * list column goes through RunSearch, which builds a PickerQuery from the mode's conditions, reads
 * its first page into a shared FlexGridRows that the grid shows, and resets the counters m_fetched
 * and m_total. Scrolling to the end reads later pages onto the same rows through fetchRows, and
 * m_marked carries marks across a re-sort. 确定, a double click or Enter in the grid turns the
 * marked rows, or the current row when the check column is hidden, into records of the mode's type
 * in resultVal before the dialog closes.
 */
#include "frm_select.h"

#include "BillDirection.h"
#include "BillRecords.h"
#include "BillSetup.h"
#include "DbError.h"
#include "FlexGrid.h"
#include "FlexGridRows.h"
#include "FormHelpers.h"
#include "GridCellHelpers.h"
#include "Guarded.h"
#include "MsgBox.h"
#include "Numbers.h"
#include "PickerQuery.h"
#include "ProcessFuntionValues.h"
#include "m_customer.h"
#include "m_dictionary.h"
#include "m_goods_detail.h"
#include "m_location.h"
#include "mod_public.h"
#include "uvg.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

// search reads the first page with this size and fetchMore reads each later one with it; search
// asks for a count only when a first page comes back full.
const int frm_select::kPageRows = 200;

namespace
{

// Design sizes of the dialog, in twips.
constexpr int kClientWidth = 8385;
constexpr int kClientHeight = 5145;
// The grid starts here, below the keyword box and the panel; Form_Resize keeps it stretched from
// this line to the bottom.
constexpr int kGridTop = 840;
constexpr int kPanelWidth = 5000;

// The grid's columns by their keys: the row's id, its mark (-1 marked) and
// then the list's fields under their own names (PickerQuery::Fields).
const QString kIdCol = QStringLiteral("id");
// Matches the second field name PickerQuery gives a row, so the mark column has this key both when
// the query names the fields and when RunSearch keys the columns itself for a list with no fields.
const QString kMarkCol = QStringLiteral("marked");

// The grid's format of each list: one caption and alignment a shown field.
struct Mode {
    // Compared with utbName by findMode.
    QString name;
    // search joins these after the row-number, id and mark captions, so the first entry heads the
    // list's first shown field.
    QStringList format;
};

// Shared by both partner modes: the supplier and customer lists differ only in the kinds search
// filters on.
const QStringList kPartnerFormat = {QStringLiteral("|<往来单位名称       "),
                                    QStringLiteral("|<往来单位编码     "), QStringLiteral("|<联系人    "),
                                    QStringLiteral("|<公司名称         "),
                                    QStringLiteral("|<类别          ")};

// Goods for an inbound bill show the purchase price, for an outbound bill the sale price.
QStringList goodsFormat(const QString& priceCaption)
{
    // The price caption is the eighth column; every other caption is the same for both goods
    // lists.
    return {QStringLiteral("|<货品编码或条码     "),
            QStringLiteral("|<货品名称           "),
            QStringLiteral("|<规格              "),
            QStringLiteral("|<货品类别     "),
            QStringLiteral("|^单位     "),
            QStringLiteral("|>内装数 "),
            QStringLiteral("|>重量  "),
            priceCaption,
            QStringLiteral("|<状态   ")};
}

// A direction's bill list: its number, type and partner headings are the direction's words.
QStringList billListFormat(const BillSetup& direction)
{
    // The bill number, bill type and partner captions take the direction's report words, so each
    // bill list is headed in its own terms.
    const BillSetup::Reports& words = direction.reports;
    return {QStringLiteral("|<%1       ").arg(words.billNoWord),
            QStringLiteral("|<自定义单号     "),
            QStringLiteral("|<%1 ").arg(words.billTypeWord),
            QStringLiteral("|<%1       ").arg(words.partnerWord),
            QStringLiteral("|<账目标识   "),
            QStringLiteral("|^单据项目  "),
            QStringLiteral("|<创建人   "),
            QStringLiteral("|<状态   ")};
}

// Partner, goods and bill names come from BillDirectionFacts, so utbName must use those words;
// only location and dictionary are fixed names here.
const QList<Mode>& modes()
{
    const BillDirectionFacts& in = BillDirectionFacts::Of(BillDirection::In);
    const BillDirectionFacts& out = BillDirectionFacts::Of(BillDirection::Out);
    // Built on the first call only; later calls return the same list, though in and out are
    // fetched again each time.
    static const QList<Mode> list = {
        {in.partnerKind, kPartnerFormat},
        {out.partnerKind, kPartnerFormat},
        {QStringLiteral("location"),
         {QStringLiteral("|<库位编码       "), QStringLiteral("|<名称         "),
          QStringLiteral("|<库容量  "), QStringLiteral("|<父节点       "), QStringLiteral("|^锁定     "),
          QStringLiteral("|<库位类别 "), QStringLiteral("|<状态   ")}},
        {in.goodsList, goodsFormat(QStringLiteral("|>进价   "))},
        {out.goodsList, goodsFormat(QStringLiteral("|>销售价   "))},
        {QStringLiteral("dictionary"),
         {QStringLiteral("|<名称             "), QStringLiteral("|<状态      "),
          QStringLiteral("|<父节点           "), QStringLiteral("|<备注             ")}},
        {in.billList, billListFormat(BillSetup::In())},
        {out.billList, billListFormat(BillSetup::Out())},
    };
    return list;
}

// Null both for a name with no mode and for a mode PickerQuery has no list for, so search lists
// nothing and B_SelectInput_Click closes without an answer in either case.
const Mode* findMode(const QString& name)
{
    for (const Mode& m : modes()) {
        if (name == m.name && PickerQuery::HasList(name))
            return &m;
    }
    return nullptr;
}

} // namespace

frm_select::frm_select(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_select"));
    setWindowTitle(QStringLiteral("信息查找"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    utxtkeyword = new QLineEdit(this);
    utxtkeyword->setObjectName(QStringLiteral("utxtkeyword"));
    // Caps the keyword each keystroke searches on.
    utxtkeyword->setMaxLength(30);

    Lblinfor = new QLabel(QStringLiteral("当前找到[ 0 ]条记录"), this);
    Lblinfor->setObjectName(QStringLiteral("Lblinfor"));

    ProgressBar1 = new QWidget(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Both buttons are children of the panel, so their geometry is relative to it and moving the
    // panel in Form_Resize moves them together.
    B_AllSelect = new QPushButton(QStringLiteral("全选"), ProgressBar1);
    B_AllSelect->setObjectName(QStringLiteral("B_AllSelect"));
    B_SelectInput = new QPushButton(QStringLiteral("确定"), ProgressBar1);
    B_SelectInput->setObjectName(QStringLiteral("B_SelectInput"));
    // Neither button answers Enter: Enter in the keyword box confirms nothing.
    for (QPushButton* b : {B_AllSelect, B_SelectInput}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    vgInput = new FlexGrid(this);
    vgInput->setObjectName(QStringLiteral("vgInput"));
    QFont gridFont = vgInput->font();
    gridFont.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                          QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    gridFont.setPointSize(9);
    vgInput->setFont(gridFont);
    // One header row and one row-number column, with the three columns RunSearch also restores
    // before each refill.
    vgInput->setFixedRows(1);
    vgInput->setFixedCols(1);
    vgInput->setRows(2);
    vgInput->setCols(3);
    // No cell is edited; the mark column is toggled by vgInput_Click instead.
    vgInput->setEditable(FlexGrid::flexEDNone);
    // Header clicks raise BeforeSort, which vgInput_BeforeSort always cancels and turns into a new
    // search in the clicked order.
    vgInput->setExplorerBar(FlexGrid::flexExSortShow);
    vgInput->setSelectionMode(FlexGrid::flexSelectionByRow);

    utxtkeyword->setGeometry(0, 0, twips(kClientWidth), twips(375));
    Lblinfor->setGeometry(twips(120), twips(500), twips(2775), twips(225));
    ProgressBar1->setGeometry(twips(kClientWidth - kPanelWidth - 50), twips(400), twips(kPanelWidth),
                              twips(400));
    B_AllSelect->setGeometry(twips(2880), 0, twips(975), twips(375));
    B_SelectInput->setGeometry(twips(3960), 0, twips(975), twips(375));
    vgInput->setGeometry(0, twips(kGridTop), twips(kClientWidth), twips(kClientHeight - kGridTop));
    setFixedSize(twips(kClientWidth), twips(kClientHeight));

    InstallFilterQuoteKey(utxtkeyword);
    // Lets the Down arrow reach utxtkeyword_KeyDown before the line edit consumes it.
    utxtkeyword->installEventFilter(this);
    connect(utxtkeyword, &QLineEdit::textChanged, this, [this] { utxtkeyword_Change(); });
    connect(B_SelectInput, &QPushButton::clicked, this, &frm_select::B_SelectInput_Click);
    connect(B_AllSelect, &QPushButton::clicked, this, &frm_select::B_AllSelect_Click);
    connect(vgInput, &FlexGrid::Click, this, [this] { vgInput_Click(); });
    connect(vgInput, &FlexGrid::DblClick, this, [this] { vgInput_DblClick(); });
    connect(vgInput, &FlexGrid::KeyPress, this, [this](int& keyAscii) { vgInput_KeyPress(keyAscii); });
    connect(vgInput, &FlexGrid::KeyDown, this,
            [this](int& keyCode, Qt::KeyboardModifiers) { vgInput_KeyDown(keyCode); });
    connect(vgInput, &FlexGrid::BeforeSort, this,
            [this](int col, Qt::SortOrder order, bool& cancel) { vgInput_BeforeSort(col, order, cancel); });
    // Both dragging the scroll bar and moving the current row with the keyboard can read the next
    // page.
    connect(vgInput->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fetchMoreIfNeeded(); });
    connect(vgInput, &FlexGrid::AfterRowColChange, this, [this] { fetchMoreIfNeeded(); });
}

frm_select::~frm_select() = default;

int frm_select::twips(int value) const
{
    return TwipsToPixels(value, this);
}

// Runs once; the button's visibility follows isHideCheckCol as it is at the first search or show,
// so a later change of the flag does not show or hide it.
void frm_select::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    B_AllSelect->setVisible(!isHideCheckCol);
}

int frm_select::search(QString& format)
{
    // Dropped first, so a list that is unknown or fails to read leaves no rows for fetchRows to
    // read onto.
    m_rows.reset();
    const Mode* mode = findMode(utbName);
    if (!mode)
        return 0;

    m_conditions conds;
    const QString name = utbName;
    const BillDirectionFacts& in = BillDirectionFacts::Of(BillDirection::In);
    const BillDirectionFacts& out = BillDirectionFacts::Of(BillDirection::Out);
    // Each mode filters to its usable rows; the last branch is reached only by the bill lists,
    // since findMode accepted the name and the other modes are caught above.
    if (name == in.partnerKind || name == out.partnerKind) {
        // Suppliers are kinds 0 and 2, customers 1 and 2 (both).
        conds.append(
            m_condition(SearchKey::Type, LinkOp::In,
                        NList(name == in.partnerKind ? QStringLiteral("0,2") : QStringLiteral("1,2"))));
        conds.append(m_condition(SearchKey::Status, LinkOp::Eq, 1));
    } else if (name == QLatin1String("location")) {
        conds.append(m_condition(SearchKey::State, LinkOp::Eq, 1));
        conds.append(m_condition(SearchKey::Id, LinkOp::In, NList(JoinIdNow(QStringLiteral("l")))));
    } else if (name == in.goodsList || name == out.goodsList) {
        conds.append(m_condition(SearchKey::Status, LinkOp::Eq, QStringLiteral("启用")));
    } else if (name == QLatin1String("dictionary")) {
        conds.append(m_condition(SearchKey::Started, LinkOp::Eq, 1));
    } else {
        conds.append(m_condition(SearchKey::Account, LinkOp::In, NList(JoinIdNow(QStringLiteral("a")))));
    }
    // The extra condition applies to the dictionary mode only and is ignored for any other list.
    if (name == QLatin1String("dictionary") && append_Condition)
        conds.append(*append_Condition);

    // The three fixed captions head the row-number column and the query's first two fields, id and
    // the mark.
    format = QStringLiteral("^行号 |^id |^选定   ") + mode->format.join(QString());

    // Search as you type runs on every keystroke: it reads the first page in
    // the list's order and counts the matches only when there are more; the
    // rest is read page by page as the user scrolls.
    m_query =
        PickerQuery(name, conds, utxtkeyword->text(), m_sortCol - 1, m_sortOrder == Qt::DescendingOrder);
    auto rows = std::make_shared<FlexGridRows>(m_query.FieldCount());
    const int read = m_query.FirstPage(*rows, kPageRows);
    // Counting costs a second query, so a short page is its own count: 150 rows read gives 150
    // found; a full page of 200 asks Count(), which may also answer 200.
    const int found = read >= kPageRows ? m_query.Count() : read;
    // Set only after the read succeeded; a DbError leaves m_rows empty.
    m_rows = std::move(rows);
    return found;
}

bool frm_select::canFetchMore() const
{
    // m_total holds the count search reported, so reading goes on while fewer rows are listed than
    // matched.
    return m_fetched < m_total;
}

void frm_select::fetchMore()
{
    fetchRows(kPageRows);
}

void frm_select::fetchRows(int count, bool marked)
{
    if (!canFetchMore() || !m_rows)
        return;
    // The growth of the grid, not the value NextPage answers, advances m_fetched, so the counter
    // always equals the data rows shown.
    const int before = vgInput->Rows();
    int read = 0;
    std::optional<DbError> failed;
    try {
        read = m_query.NextPage(*m_rows, count, marked);
    } catch (const DbError& e) {
        failed = e;
    }
    // The rows read are listed, also those read before a failure.
    vgInput->AppendLoadedRows();
    m_fetched += vgInput->Rows() - before;
    if (!marked)
        markKept(before);
    if (failed || read == 0)
        m_total = m_fetched; // a failure, or the matches shrank since they were counted
    if (failed)
        MsgBox::ShowWithDetails(failed->message(), failed->details(), MsgIcon::Critical,
                                QStringLiteral("System"), this);
}

void frm_select::fetchMoreIfNeeded()
{
    // Only the user's scrolling reads on, not the refill of a search.
    if (m_refilling || !canFetchMore() || !vgInput->isVisible())
        return;
    const QScrollBar* bar = vgInput->verticalScrollBar();
    // Reads on when the bar is at its end or the current row is the last, so stepping down with
    // the keyboard also loads the next page.
    if (bar->value() >= bar->maximum() || vgInput->Row() >= vgInput->Rows() - 1)
        fetchMore();
}

void frm_select::vgInput_BeforeSort(int col, Qt::SortOrder order, bool& cancel)
{
    // The whole list is sorted where it is read, not only the rows read so far.
    cancel = true;
    // Clicks on the row-number, id or mark column change nothing.
    if (col <= vgInput->ColIndex(kMarkCol))
        return;
    m_sortCol = col;
    m_sortOrder = order;
    // Marked rows stay marked in the new order, also those read later.
    m_marked.clear();
    for (int r = vgInput->FixedRows(); r < vgInput->Rows(); ++r) {
        if (ReadNumber(vgInput->TextMatrix(r, kMarkCol)) == -1)
            m_marked.insert(vgInput->TextMatrix(r, kIdCol));
    }
    RunSearch();
}

void frm_select::markKept(int firstRow)
{
    // With no kept marks the scan is skipped entirely.
    if (m_marked.isEmpty())
        return;
    for (int r = firstRow; r < vgInput->Rows(); ++r) {
        if (m_marked.contains(vgInput->TextMatrix(r, kIdCol)))
            vgInput->setTextMatrix(r, kMarkCol, QStringLiteral("-1"));
    }
}

void frm_select::RunSearch()
{
    // Applies isHideCheckCol to the buttons before the first search.
    Form_Load();
    QString format;
    int found = 0;
    // When Guarded answers false, the grid, the counters and the label are left as the previous
    // search left them.
    if (!Guarded(this, GuardStyle{MsgIcon::Critical}, [&] { found = search(format); }))
        return;
    // An unknown mode gives no format; the grid then keeps just its three fixed captions.
    if (format.isEmpty())
        format = QStringLiteral("^行号 |^id |^选定   ");

    vgInput->raise();
    // Shrinking to the header row first drops every row of the previous search before the blank
    // row is restored.
    vgInput->setRows(1);
    vgInput->setRows(2);
    vgInput->setCols(3);
    vgInput->setRedraw(false);
    vgInput->setRowHeightMin(300);
    m_fetched = 0;
    m_total = 0;
    // Keeps fetchMoreIfNeeded from reading while the rows and scroll bar are reset below.
    m_refilling = true;
    const bool listed = m_rows && m_rows->count() > 0;
    if (listed) {
        m_fetched = m_rows->count();
        // The count from search; when it equals the rows read, canFetchMore is false from the
        // start.
        m_total = found;
        vgInput->LoadRows(m_rows);
    }
    vgInput->setFormatString(format);
    const QStringList& fields = m_query.Fields();
    // Column k + 1 takes field k's name, so id lands in column 1 and marked in column 2, matching
    // the fixed captions.
    vgInput->setColKey(0, QStringLiteral("rowNo"));
    for (int k = 0; k < fields.size(); ++k)
        vgInput->setColKey(k + 1, fields.at(k));
    // A list with no fields still needs these keys, since ColIndex(kIdCol) and ColIndex(kMarkCol)
    // are used below and by every handler.
    if (fields.isEmpty()) {
        vgInput->setColKey(1, kIdCol);
        vgInput->setColKey(2, kMarkCol);
    }
    // Every listed row shows its number; the blank row of no match none.
    vgInput->setColRowNumbers(0, listed);
    vgInput->setColHidden(vgInput->ColIndex(kIdCol), true);
    vgInput->setColHidden(vgInput->ColIndex(kMarkCol), isHideCheckCol);
    vgInput->setColDataType(vgInput->ColIndex(kMarkCol), FlexGrid::flexDTBoolean);
    SetGridRowCell(vgInput, 0, 0, 0);
    // Shows the chosen order on the header, as the grid's own sort was cancelled.
    vgInput->setSortIndicator(m_sortCol, m_sortOrder);
    vgInput->setRedraw(true);
    vgInput->verticalScrollBar()->setValue(0);
    // Restores marks kept over a sort on every row loaded by this search.
    markKept(vgInput->FixedRows());
    m_refilling = false;

    // Never shown below zero.
    const QString count = QString::number(std::max(found, 0));
    Lblinfor->setText(QStringLiteral("当前找到[ ") + count + QStringLiteral(" ]条记录"));
    // Stored in twips for searchWidth and for the width Form_Resize sets.
    m_width = GetGridWidth(vgInput);
    // A hidden dialog is sized by showEvent when it opens.
    if (isVisible())
        Form_Resize();
}

void frm_select::Form_Resize()
{
    // The width follows the columns of the last search, but the dialog never
    // grows past the screen nor leaves it.
    const QRect screen =
        (this->screen() ? this->screen() : QApplication::primaryScreen())->availableGeometry();
    // The frame's share of the outer width, so a wanted outer width can be turned into a client
    // width.
    const int frame = frameGeometry().width() - geometry().width();
    int outer = m_width > 0 ? twips(m_width) : frameGeometry().width();
    outer = std::min(outer, screen.width());
    // At least the panel's width plus a margin, so both buttons stay on screen however narrow the
    // columns are.
    const int client = std::max(outer - frame, twips(kPanelWidth + 100));
    if (client != width())
        setFixedSize(client, height());

    const int w = width();
    vgInput->setGeometry(0, twips(kGridTop), w, height() - twips(kGridTop));
    utxtkeyword->setGeometry(0, 0, w, twips(375));
    // Keeps the panel right-aligned, 50 twips in from the right edge.
    ProgressBar1->move(w - twips(kPanelWidth) - twips(50), twips(400));

    const QRect outerRect = frameGeometry();
    int x = screen.left() + (screen.width() - outerRect.width()) / 2;
    int y = outerRect.top();
    // The upper bound never falls below the lower one, as std::clamp requires, even when the
    // window is wider or taller than the screen; it then sits at the screen's left or top.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - outerRect.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - outerRect.height()));
    if (QPoint(x, y) != outerRect.topLeft())
        move(x, y);
}

void frm_select::showEvent(QShowEvent* event)
{
    Form_Load();
    QDialog::showEvent(event);
    // Centred on the screen when it opens, then kept inside it.
    const QRect screen =
        (this->screen() ? this->screen() : QApplication::primaryScreen())->availableGeometry();
    // Centred both ways once; Form_Resize then sets the width, centres horizontally again and only
    // clamps the vertical position.
    move(screen.left() + (screen.width() - frameGeometry().width()) / 2,
         screen.top() + (screen.height() - frameGeometry().height()) / 2);
    Form_Resize();
}

void frm_select::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before the dialog is shown, showEvent and RunSearch do the layout.
    if (isVisible())
        Form_Resize();
}

void frm_select::utxtkeyword_Change()
{
    // A new keyword starts with no kept marks, so markKept marks nothing in its rows.
    m_marked.clear();
    Form_Load();
    RunSearch();
}

bool frm_select::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == utxtkeyword && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down) {
            utxtkeyword_KeyDown(key->key());
            // Consumed, so the line edit never sees the Down key.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frm_select::utxtkeyword_KeyDown(int keyCode)
{
    if (keyCode != Qt::Key_Down)
        return;
    vgInput->setFocus();
    // More than the header row means a data row exists, even the blank row of no match.
    if (vgInput->Rows() > 1) {
        vgInput->setRow(1);
        // The first scrolled-in column that is not fixed.
        vgInput->setCol(std::max(vgInput->LeftCol(), vgInput->FixedCols()));
    }
}

void frm_select::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the picker with nothing picked, as its close box does (a
    // display without a window manager gives it none). Enter does not
    // confirm it: only the list answers Enter.
    switch (event->key()) {
    case Qt::Key_Escape:
        // Esc clears any answer before rejecting; with a modifier it is swallowed and does
        // nothing.
        if (event->modifiers() == Qt::NoModifier) {
            event->accept();
            resultVal = m_result();
            reject();
            return;
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Swallowed so QDialog does not press a default button; the grid's Enter is handled by
        // vgInput_KeyPress.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void frm_select::vgInput_KeyPress(int& keyAscii)
{
    if (keyAscii == 13) {
        // Zeroed so the grid does nothing more with the key.
        keyAscii = 0;
        vgInput_DblClick();
    }
}

void frm_select::vgInput_KeyDown(int& keyCode)
{
    if (keyCode == Qt::Key_Backspace) {
        // Zeroed so the grid does nothing more with the key; the focus returns to the keyword for
        // editing.
        keyCode = 0;
        utxtkeyword->setFocus();
    }
}

void frm_select::vgInput_Click()
{
    // Only a click in the mark column of a data row toggles its mark between "-1" and "0".
    if (vgInput->Col() != vgInput->ColIndex(kMarkCol))
        return;
    const int row = vgInput->Row();
    if (row < vgInput->FixedRows() || row >= vgInput->Rows())
        return;
    const bool marked = ReadNumber(vgInput->TextMatrix(row, kMarkCol)) == -1;
    vgInput->setTextMatrix(row, kMarkCol, marked ? QStringLiteral("0") : QStringLiteral("-1"));
}

void frm_select::vgInput_DblClick()
{
    const int row = vgInput->Row();
    // The double-clicked row is marked, then confirmed; with the check column shown the answer
    // holds every marked row, not only this one.
    if (row >= vgInput->FixedRows() && row < vgInput->Rows())
        vgInput->setTextMatrix(row, kMarkCol, QStringLiteral("-1"));
    B_SelectInput_Click();
}

void frm_select::set_AllChecked(int value)
{
    // Drawn once when all are marked, not once a row; a row that shows the
    // mark already is left as it is.
    const bool redraw = vgInput->Redraw();
    vgInput->setRedraw(false);
    const QString mark = QString::number(value);
    const int col = vgInput->ColIndex(kMarkCol);
    for (int r = vgInput->FixedRows(); r < vgInput->Rows(); ++r) {
        if (vgInput->TextMatrix(r, col) != mark)
            vgInput->setTextMatrix(r, col, mark);
    }
    // Restores the earlier redraw state, so a caller that had drawing off keeps it off.
    vgInput->setRedraw(redraw);
}

void frm_select::B_AllSelect_Click()
{
    // Every match, also those not read yet: the rows listed are marked, the
    // rest are read marked, in one read.
    set_AllChecked(-1);
    // Asks for all the remaining rows at once, at least a page: with 200 of 950 listed it reads
    // 750. A short read loops again, and a read of zero ends the loop through fetchRows.
    while (canFetchMore())
        fetchRows(std::max(m_total - m_fetched, kPageRows), true);
}

QVariant frm_select::recordOfRow(int row) const
{
    // Cells are read by column key, so each key must equal a field name the query gives the list.
    const auto cell = [&](const char* key) { return vgInput->TextMatrix(row, QLatin1String(key)); };
    const qint64 id = ReadId(vgInput->TextMatrix(row, kIdCol));
    const QString name = utbName;
    const BillDirectionFacts& in = BillDirectionFacts::Of(BillDirection::In);
    const BillDirectionFacts& out = BillDirectionFacts::Of(BillDirection::Out);
    // Only the id and the one or two fields below are filled; every other member keeps its
    // default.
    if (name == in.partnerKind || name == out.partnerKind) {
        m_customer m;
        m.id = id;
        m.uname = cell("uname");
        m.customerCode = cell("customerCode");
        return QVariant::fromValue(m);
    }
    if (name == QLatin1String("location")) {
        m_location m;
        m.id = id;
        m.locationCode = cell("locationCode");
        return QVariant::fromValue(m);
    }
    if (name == in.goodsList || name == out.goodsList) {
        m_goods_detail m;
        m.id = id;
        m.inputGoodsCode = cell("inputGoodsCode");
        return QVariant::fromValue(m);
    }
    if (name == QLatin1String("dictionary")) {
        m_dictionary m;
        m.id = id;
        m.uname = cell("uname");
        return QVariant::fromValue(m);
    }
    BillHead m; // the bill of either list
    m.id = id;
    return QVariant::fromValue(m);
}

void frm_select::B_SelectInput_Click()
{
    if (findMode(utbName)) {
        QVariantList picked;
        const int current = vgInput->Row();
        // With the check column hidden and a current data row, that row alone is the pick;
        // otherwise every row marked "-1" is picked.
        if (isHideCheckCol && current >= vgInput->FixedRows() && current < vgInput->Rows()) {
            picked.append(recordOfRow(current));
        } else {
            for (int r = vgInput->FixedRows(); r < vgInput->Rows(); ++r) {
                if (ReadNumber(vgInput->TextMatrix(r, kMarkCol)) == -1)
                    picked.append(recordOfRow(r));
            }
        }
        // Set even when nothing is picked, so callers must also check that resultValue is not
        // empty.
        resultVal.isHasObject = true;
        resultVal.resultValue = picked;
    }
    // An unknown mode closes without touching resultVal.
    accept();
}

void frm_select::Form_Unload()
{
    // Without an answer the result holds no value after any close.
    if (!resultVal.isHasObject) {
        resultVal.resultValue.clear();
        resultVal.isHasObject = false;
    }
}

void frm_select::done(int result)
{
    // Every close, by 确定, Esc or the close box, passes here, so Form_Unload always runs.
    Form_Unload();
    QDialog::done(result);
}
