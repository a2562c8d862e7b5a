/*
 * Builds the window every report shares: a toolbar, a title with a grid of search conditions, a
 * FlexGrid of rows, a pager, and an account-tag panel that floats hidden until it is asked for. A
 * subclass adds its conditions through the add... helpers, left to right, with newConditionRow
 * starting the next row. search clears the grid, requires chosen account tags, builds a ReportFill
 * and the list conditions, and asks dal_rpt_Report for a page. m_keptCount and m_page then drive
 * paging, page-size changes and header sorts, each of which reads the kept result again instead of
 * searching anew. Every signal handler runs its work inside Guarded(this, ...).
 */
#include "ReportFrame.h"

#include "BillSetup.h"

#include "dal_dictionary.h"

#include "BillWindow.h"
#include "Clock.h"
#include "DateBox.h"
#include "DbError.h"
#include "DialogRunner.h"
#include "ExcelExport.h"
#include "FlexGrid.h"
#include "FormHelpers.h"
#include "GetvalueFunction.h"
#include "Guarded.h"
#include "MsgBox.h"
#include "Numbers.h"
#include "PageRow.h"
#include "WindowChrome.h"
#include "WindowRegistry.h"
#include "frm_select.h"
#include "m_customer.h"
#include "mod_public.h"
#include "sqlHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace
{

// A label that acts on a click, as the captions beside the audit boxes do.
class ClickLabel : public QLabel
{
  public:
    ClickLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
        : QLabel(text, parent), m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    // Only a left-button release runs the action; the base class still gets every release.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onClick();
        QLabel::mouseReleaseEvent(event);
    }

  private:
    std::function<void()> m_onClick;
};

// The object name lets code find the button, and auto-default is off so the button never becomes
// the default button that Enter presses.
QPushButton* NamedButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// The text a cell shows of a value: Null as the empty text, a stored number
// whole, with every digit of its shortest form (a weight of 0.08325 is not
// cut to 0.0833, nor 1234567890123.456 to 1234567890123.46) and never "-0".
// Values the report formats (prices, amounts) come as texts already and pass
// unchanged.
QString ValueText(const QVariant& value)
{
    if (value.isNull())
        return {};
    // Only a Double goes through WholeNumber; integers and texts are shown as toString gives them.
    if (value.typeId() == QMetaType::Double)
        return WholeNumber(value.toDouble());
    return value.toString();
}

} // namespace

// buildFrame runs here, so every shared widget exists before a subclass adds its conditions; with
// WA_DeleteOnClose, closing deletes the window and, through m_data, its report data.
ReportFrame::ReportFrame(ReportLayout layout, std::unique_ptr<dal_rpt_Report> data, QWidget* parent)
    : QWidget(parent), m_layout(std::move(layout)), m_data(std::move(data))
{
    setObjectName(m_layout.objectName);
    setWindowTitle(m_layout.title);
    setAttribute(Qt::WA_DeleteOnClose);
    buildFrame();
}

ReportFrame::~ReportFrame() = default;

// ---------------------------------------------------------------- building

void ReportFrame::buildFrame()
{
    buildToolbar();
    buildTitle();
    buildGrid();
    buildPager();
    buildPopUpMenu();

    // pic_content takes stretch 1, so the grid gets every extra pixel of height.
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(utoolbar->bar());
    body->addWidget(pic_title);
    body->addWidget(pic_content, 1);
    body->addWidget(Pic_PagerBottom);

    // The account panel is built after the layout and stays out of it: it floats over the window
    // where openPanel places it.
    buildAccountPanel();
    resize(1000, 620);
}

// The toolbar of the report's buttons, "-" or a key "sp..." a separator.
void ReportFrame::buildToolbar()
{
    // Each button's key reaches toolbarClicked; a key beginning "sp" or a caption "-" gives a
    // separator instead of a button.
    utoolbar = new KeyedToolbar(this, QStringLiteral("utoolbar"),
                                [this](const QString& key) { Guarded(this, [&] { toolbarClicked(key); }); });
    for (const ReportToolButton& b : m_layout.toolbar) {
        if (b.key.startsWith(QLatin1String("sp")) || b.caption == QLatin1String("-"))
            utoolbar->bar()->addSeparator();
        else
            utoolbar->add(b.caption, b.key, b.image);
    }
}

// The report's title over the grid of its search conditions.
void ReportFrame::buildTitle()
{
    pic_title = new QWidget(this);
    pic_title->setObjectName(QStringLiteral("pic_title"));
    auto* titleBox = new QVBoxLayout(pic_title);
    titleBox->setContentsMargins(6, 4, 6, 4);
    lab_title = new QLabel(m_layout.title, pic_title);
    lab_title->setObjectName(QStringLiteral("lab_title"));
    QFont f = lab_title->font();
    f.setPointSize(14);
    f.setBold(true);
    lab_title->setFont(f);
    titleBox->addWidget(lab_title, 0, Qt::AlignHCenter);
    // Left empty here; addCondition fills it cell by cell.
    m_conditionGrid = new QGridLayout;
    m_conditionGrid->setHorizontalSpacing(6);
    titleBox->addLayout(m_conditionGrid);
}

// The grid of the report's rows.
void ReportFrame::buildGrid()
{
    pic_content = new QWidget(this);
    pic_content->setObjectName(QStringLiteral("pic_content"));
    auto* contentBox = new QHBoxLayout(pic_content);
    // A right margin of 3 unless the layout wants the grid to reach the edge.
    contentBox->setContentsMargins(0, 0, m_layout.gridFullWidth ? 0 : 3, 0);
    dg_List = new FlexGrid(pic_content);
    dg_List->setObjectName(QStringLiteral("dg_List"));
    dg_List->setSelectionMode(FlexGrid::flexSelectionByRow);
    dg_List->setEditable(FlexGrid::flexEDNone);
    dg_List->setExplorerBar(FlexGrid::flexExSort);
    contentBox->addWidget(dg_List);
    // A header click never sorts the grid's own rows: headerSort re-orders the kept result and the
    // page is read again.
    connect(dg_List, &FlexGrid::BeforeSort, this, [this](int col, Qt::SortOrder, bool& cancel) {
        cancel = true; // the order comes from the work table, not from the grid
        Guarded(this, [&] { headerSort(col); });
    });
    // Only the tick box takes a click; every other cell is read only.
    connect(dg_List, &FlexGrid::BeforeEdit, this,
            [this](int, int col, bool& cancel) { cancel = col != m_layout.tickCol(); });
    // A double click opens the current row through openCurrent.
    connect(dg_List, &FlexGrid::DblClick, this, [this] { Guarded(this, [&] { openCurrent(); }); });
    connect(dg_List, &FlexGrid::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                // Only the right button pops the menu; other buttons leave the grid's own handling
                // alone.
                if (button == Qt::RightButton)
                    Guarded(this, [&] { popUpMenu(); });
            });
}

// The page size and record count under the grid, and the page buttons.
void ReportFrame::buildPager()
{
    Pic_PagerBottom = new QWidget(this);
    Pic_PagerBottom->setObjectName(QStringLiteral("Pic_PagerBottom"));
    auto* pager = new QHBoxLayout(Pic_PagerBottom);
    pager->setContentsMargins(6, 2, 6, 2);
    auto* label1 = new QLabel(QStringLiteral("显示:"), Pic_PagerBottom);
    label1->setObjectName(QStringLiteral("Label1"));
    comb_pageSize = new QComboBox(Pic_PagerBottom);
    comb_pageSize->setObjectName(QStringLiteral("comb_pageSize"));
    comb_pageSize->addItems({QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("100"),
                             QStringLiteral("150"), QStringLiteral("200")});
    // activated fires only on the user's choice, so LoadData's setCurrentIndex does not start a
    // second page load.
    connect(comb_pageSize, &QComboBox::activated, this,
            [this] { Guarded(this, [&] { comb_pageSize_Click(); }); });
    lab_recordCount = new QLabel(QStringLiteral("记录数: 0 条"), Pic_PagerBottom);
    lab_recordCount->setObjectName(QStringLiteral("lab_recordCount"));
    buildPageButtons();
    pager->addWidget(label1);
    pager->addWidget(comb_pageSize);
    pager->addSpacing(12);
    pager->addWidget(lab_recordCount);
    pager->addStretch(1);
    pager->addWidget(Pic_PagerInnerBox);
}

// First, previous, the page number of the pages, next and last.
void ReportFrame::buildPageButtons()
{
    Pic_PagerInnerBox = new QWidget(Pic_PagerBottom);
    Pic_PagerInnerBox->setObjectName(QStringLiteral("Pic_PagerInnerBox"));
    auto* inner = new QHBoxLayout(Pic_PagerInnerBox);
    inner->setContentsMargins(0, 0, 0, 0);
    btn_FirstPage = NamedButton(QStringLiteral("btn_FirstPage"), QStringLiteral("首页"), Pic_PagerInnerBox);
    btn_PrevPage = NamedButton(QStringLiteral("btn_PrevPage"), QStringLiteral("上一页"), Pic_PagerInnerBox);
    txt_PageIndex = new QLineEdit(QStringLiteral("0"), Pic_PagerInnerBox);
    txt_PageIndex->setObjectName(QStringLiteral("txt_PageIndex"));
    txt_PageIndex->setFixedWidth(48);
    txt_PageIndex->setAlignment(Qt::AlignCenter);
    auto* label2 = new QLabel(QStringLiteral("of"), Pic_PagerInnerBox);
    label2->setObjectName(QStringLiteral("Label2"));
    txt_MaxPageIndex = new QLineEdit(QStringLiteral("0"), Pic_PagerInnerBox);
    txt_MaxPageIndex->setObjectName(QStringLiteral("txt_MaxPageIndex"));
    txt_MaxPageIndex->setReadOnly(true);
    txt_MaxPageIndex->setFixedWidth(48);
    txt_MaxPageIndex->setAlignment(Qt::AlignCenter);
    btn_NextPage = NamedButton(QStringLiteral("btn_NextPage"), QStringLiteral("下一页"), Pic_PagerInnerBox);
    btn_LastPage = NamedButton(QStringLiteral("btn_LastPage"), QStringLiteral("尾页"), Pic_PagerInnerBox);
    for (QWidget* w : {static_cast<QWidget*>(btn_FirstPage), static_cast<QWidget*>(btn_PrevPage),
                       static_cast<QWidget*>(txt_PageIndex), static_cast<QWidget*>(label2),
                       static_cast<QWidget*>(txt_MaxPageIndex), static_cast<QWidget*>(btn_NextPage),
                       static_cast<QWidget*>(btn_LastPage)})
        inner->addWidget(w);
    // Page numbers go to goToPage as they are; the previous button on page 1 asks for page 0, and
    // GetPage brings that back to 1 and writes it back.
    connect(btn_FirstPage, &QPushButton::clicked, this, [this] { Guarded(this, [&] { goToPage(1); }); });
    connect(btn_PrevPage, &QPushButton::clicked, this,
            [this] { Guarded(this, [&] { goToPage(m_page.int_currentPageIndex - 1); }); });
    connect(btn_NextPage, &QPushButton::clicked, this,
            [this] { Guarded(this, [&] { goToPage(m_page.int_currentPageIndex + 1); }); });
    // The last page is whatever number the read-only max box shows, as setPager last wrote it.
    connect(btn_LastPage, &QPushButton::clicked, this,
            [this] { Guarded(this, [&] { goToPage(int(ReadNumber(txt_MaxPageIndex->text()))); }); });
    // A typed page number is read by ReadNumber when Enter is pressed; a number past the end shows
    // the last page after GetPage clamps it.
    connect(txt_PageIndex, &QLineEdit::returnPressed, this,
            [this] { Guarded(this, [&] { goToPage(int(ReadNumber(txt_PageIndex->text()))); }); });
}

void ReportFrame::buildPopUpMenu()
{
    vs_pop_menu = new QMenu(this);
    vs_pop_menu->setObjectName(QStringLiteral("vs_pop_menu"));
    for (const ReportMenuItem& item : m_layout.menu) {
        // An item without a name is a separator; every other action carries its item name as its
        // object name and hands it to menuClicked.
        if (item.name.isEmpty()) {
            vs_pop_menu->addSeparator();
            continue;
        }
        QAction* a = vs_pop_menu->addAction(item.caption);
        a->setObjectName(item.name);
        connect(a, &QAction::triggered, this,
                [this, name = item.name] { Guarded(this, [&] { menuClicked(name); }); });
    }
}

void ReportFrame::buildAccountPanel()
{
    pic_Box = new QFrame(this);
    pic_Box->setObjectName(QStringLiteral("pic_Box"));
    pic_Box->setFrameShape(QFrame::Box);
    pic_Box->setAutoFillBackground(true);
    auto* box = new QVBoxLayout(pic_Box);
    auto* head = new QHBoxLayout;
    auto* listTitle = new QLabel(QStringLiteral("请选中账目标识:"), pic_Box);
    listTitle->setObjectName(QStringLiteral("lb_ListTitle"));
    auto* close = NamedButton(QStringLiteral("lb_close"), QStringLiteral("X"), pic_Box);
    close->setFlat(true);
    close->setFixedWidth(24);
    head->addWidget(listTitle, 1);
    head->addWidget(close);
    tv_accountType = new QTreeWidget(pic_Box);
    tv_accountType->setObjectName(QStringLiteral("tv_accountType"));
    tv_accountType->setHeaderHidden(true);
    tv_accountType->setRootIsDecorated(false);
    auto* buttons = new QHBoxLayout;
    auto* all = NamedButton(QStringLiteral("btn_AllSelectAccountType"), QStringLiteral("全选"), pic_Box);
    auto* none =
        NamedButton(QStringLiteral("btn_NoneSelectAccountType"), QStringLiteral("取消全选"), pic_Box);
    auto* ok = NamedButton(QStringLiteral("btn_SelectBath"), QStringLiteral("确定"), pic_Box);
    auto* cancel = NamedButton(QStringLiteral("btn_cancel"), QStringLiteral("取消"), pic_Box);
    for (QPushButton* b : {all, none, ok, cancel})
        buttons->addWidget(b);
    box->addLayout(head);
    box->addWidget(tv_accountType, 1);
    box->addLayout(buttons);
    pic_Box->resize(360, 260);
    pic_Box->hide();
    // Select-all and select-none change only the ticks; txt_accountType and its Tag change only on
    // the OK button.
    connect(all, &QPushButton::clicked, this, [this] { Guarded(this, [&] { selectAccountType(true); }); });
    connect(none, &QPushButton::clicked, this, [this] { Guarded(this, [&] { selectAccountType(false); }); });
    connect(ok, &QPushButton::clicked, this, [this] { Guarded(this, [&] { btn_SelectBath_Click(); }); });
    // Cancel and close only hide the panel, so the chosen tags stay as they were, while any ticks
    // changed in the tree remain until the next load_accountTypeTree.
    connect(cancel, &QPushButton::clicked, pic_Box, &QWidget::hide);
    connect(close, &QPushButton::clicked, pic_Box, &QWidget::hide);
}

// Each call takes two grid cells on the current row: the caption at m_condCol and the control at
// the next column. Without a label the caption cell stays empty but is still taken, and null comes
// back. Example: on a fresh row the first call uses columns 0 and 1, the second 2 and 3.
QLabel* ReportFrame::addCondition(const QString& label, QWidget* control)
{
    QLabel* caption = nullptr;
    if (!label.isEmpty()) {
        caption = new QLabel(label, pic_title);
        m_conditionGrid->addWidget(caption, m_condRow, m_condCol, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_conditionGrid->addWidget(control, m_condRow, m_condCol + 1);
    m_condCol += 2;
    return caption;
}

void ReportFrame::newConditionRow()
{
    // The next addCondition starts at column 0 of the new row.
    ++m_condRow;
    m_condCol = 0;
}

// Re-parents both widgets into one holder, so the box stretches and the 28-wide button stays at
// its right.
QWidget* ReportFrame::boxWithButton(QLineEdit* box, QPushButton* button)
{
    auto* holder = new QWidget(pic_title);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    box->setParent(holder);
    button->setParent(holder);
    button->setFixedWidth(28);
    row->addWidget(box, 1);
    row->addWidget(button);
    return holder;
}

void ReportFrame::addAccountCondition()
{
    txt_accountType = new QLineEdit(pic_title);
    txt_accountType->setObjectName(QStringLiteral("txt_accountType"));
    // Read only: only the panel's OK button writes its text and its Tag, which holds the chosen
    // ids.
    txt_accountType->setReadOnly(true);
    txt_accountType->setMinimumWidth(150);
    btn_selectAccountType =
        NamedButton(QStringLiteral("btn_selectAccountType"), QStringLiteral("..."), pic_title);
    connect(btn_selectAccountType, &QPushButton::clicked, this,
            [this] { Guarded(this, [&] { chooseAccountTypes(); }); });
    addCondition(QStringLiteral("账目标识:"), boxWithButton(txt_accountType, btn_selectAccountType));
}

void ReportFrame::addDateCondition()
{
    auto* holder = new QWidget(pic_title);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    dt_createDateFrom = MakeDateBox(holder, QStringLiteral("dt_createDateFrom"));
    dt_createDateTo = MakeDateBox(holder, QStringLiteral("dt_createDateTo"));
    row->addWidget(dt_createDateFrom);
    row->addWidget(new QLabel(QStringLiteral("至"), holder));
    row->addWidget(dt_createDateTo);
    addCondition(QStringLiteral("建单日期:"), holder);
}

void ReportFrame::addPartnerCondition(BillDirection dir)
{
    const BillSetup& setup = BillSetup::Of(dir);
    // Kept for searchPartner, which hands it to the picker as the table to search.
    m_partnerMode = setup.partnerKind;
    txt_partnerName = new QLineEdit(pic_title);
    txt_partnerName->setObjectName(QStringLiteral("txt_%1Name").arg(setup.partnerKind));
    // Names follow the kind: a kind "customer" gives "txt_customerName" and "btn_searchCustomer".
    auto* button = NamedButton(QStringLiteral("btn_search") + setup.partnerKind.left(1).toUpper() +
                                   setup.partnerKind.mid(1),
                               QStringLiteral("..."), pic_title);
    connect(button, &QPushButton::clicked, this, [this] { Guarded(this, [&] { searchPartner(); }); });
    QLabel* label = addCondition(setup.window.partnerCaption, boxWithButton(txt_partnerName, button));
    label->setObjectName(QStringLiteral("Label10"));
}

void ReportFrame::addAuditCondition()
{
    auto* holder = new QWidget(pic_title);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    check_pass = new QCheckBox(holder);
    check_pass->setObjectName(QStringLiteral("check_pass"));
    check_nopass = new QCheckBox(holder);
    check_nopass->setObjectName(QStringLiteral("check_nopass"));
    // Both boxes start ticked, so the first search finds audited and unaudited bills alike.
    check_pass->setChecked(true);
    check_nopass->setChecked(true);
    // Clicking a caption toggles its box, as a click on the box itself does.
    auto* labPass = new ClickLabel(
        QStringLiteral("已审核"), [this] { check_pass->toggle(); }, holder);
    labPass->setObjectName(QStringLiteral("lab_pass"));
    auto* labNopass = new ClickLabel(
        QStringLiteral("未审核"), [this] { check_nopass->toggle(); }, holder);
    labNopass->setObjectName(QStringLiteral("lab_nopass"));
    row->addWidget(check_pass);
    row->addWidget(labPass);
    row->addWidget(check_nopass);
    row->addWidget(labNopass);
    row->addStretch(1);
    addCondition(QStringLiteral("审核状态:"), holder);
}

void ReportFrame::addKeywordCondition()
{
    txt_KeyWord = new QLineEdit(pic_title);
    txt_KeyWord->setObjectName(QStringLiteral("txt_KeyWord"));
    // Enter in the keyword box runs the same search as the search button.
    connect(txt_KeyWord, &QLineEdit::returnPressed, this, [this] { Guarded(this, [&] { search(); }); });
    addCondition(QStringLiteral("关键字:"), txt_KeyWord);
}

void ReportFrame::addSearchButton()
{
    btn_search = NamedButton(QStringLiteral("btn_search"), QStringLiteral("查询"), pic_title);
    connect(btn_search, &QPushButton::clicked, this, [this] { Guarded(this, [&] { search(); }); });
    addCondition(QString(), btn_search);
}

void ReportFrame::addGoodsTypeCondition()
{
    cobo_goodsTypeName = new QComboBox(this);
    cobo_goodsTypeName->setObjectName(QStringLiteral("cobo_goodsTypeName"));
    // Editable, so a typed type name counts as well as a chosen one.
    cobo_goodsTypeName->setEditable(true);
    cobo_goodsTypeName->setMinimumWidth(110);
    addCondition(QStringLiteral("货品类别:"), cobo_goodsTypeName);
}

// Puts the type, the keyword, the zero-balance box and the search button on the current condition
// row, in that order.
void ReportFrame::addGoodsSearch(const QString& zeroCaption)
{
    addGoodsTypeCondition();
    addKeywordCondition();
    Chk_ContainerZero = new QCheckBox(zeroCaption, this);
    Chk_ContainerZero->setObjectName(QStringLiteral("Chk_ContainerZero"));
    Chk_ContainerZero->setChecked(true);
    addCondition(QString(), Chk_ContainerZero);
    addSearchButton();
}

m_conditions ReportFrame::goodsConditions() const
{
    m_conditions list;
    // Each condition is added only when its control is set; with a blank type and keyword and the
    // box ticked, the list is empty.
    if (!IsBlank(cobo_goodsTypeName->currentText()))
        list.append(m_condition(SearchKey::GoodsTypeName, LinkOp::Eq, cobo_goodsTypeName->currentText()));
    if (!IsBlank(txt_KeyWord->text()))
        list.append(m_condition(SearchKey::Keyword, LinkOp::Like, txt_KeyWord->text()));
    // Unticking the box adds Balance != 0, leaving out rows with a zero balance; ticked, the
    // default, keeps them.
    if (!Chk_ContainerZero->isChecked())
        list.append(m_condition(SearchKey::Balance, LinkOp::Ne, 0));
    return list;
}

void ReportFrame::formLoad()
{
    Guarded(this, [&] {
        // Order matters: the empty grid first, then the subclass's controls, then the tag tree, so
        // the tree exists before LoadData ticks every tag.
        dg_List_init();
        fillLoadControls();
        load_accountTypeTree();
        if (dt_createDateFrom) {
            const QDate today = Clock::Today();
            // The date range defaults to the current month up to today: on the 17th of a month it
            // runs from that month's 1st to the 17th.
            dt_createDateFrom->setDate(QDate(today.year(), today.month(), 1));
            dt_createDateTo->setDate(today);
        }
        // The first order is the report's own key, descending, on page 1.
        m_page.sortKey = m_data->DefaultSort();
        m_page.isDesc = true;
        m_page.int_currentPageIndex = 1;
    });
}

void ReportFrame::FillDictionaryCombo(QComboBox* combo, const QString& utype)
{
    FillComboBox(combo, dal_dictionary::EnabledOfType(utype), QStringLiteral("uname"));
    // Index -1 and cleared text leave the combo empty, so goodsConditions adds no type condition
    // until the user picks or types one.
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

// ---------------------------------------------------------------- account tags

void ReportFrame::chooseAccountTypes()
{
    // The tags offered are those of the department as stored now (the clerk
    // may have been moved, or the department given or denied a tag, since
    // the window opened); the marks of tags still offered stay.
    load_accountTypeTree();
    // Drops the panel just below the tag box.
    openPanel(pic_Box, txt_accountType);
}

void ReportFrame::load_accountTypeTree()
{
    if (!tv_accountType)
        return;
    // Ticked keys are remembered before the tree is rebuilt, so a tag that is still offered keeps
    // its tick.
    QSet<QString> checked;
    for (int i = 0; i < tv_accountType->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = tv_accountType->topLevelItem(i);
        if (node->checkState(0) == Qt::Checked)
            checked.insert(node->data(0, Qt::UserRole).toString());
    }
    tv_accountType->hide();
    tv_accountType->clear();
    const RecordSetPtr rs = dal_dictionary::PermittedAccountTags(JoinIdNow(QStringLiteral("a")));
    // A null record set gives an empty tree.
    for (int r = 0; rs && r < rs->RecordCount(); ++r) {
        auto* node = new QTreeWidgetItem(tv_accountType, {rs->text(r, QStringLiteral("uname"))});
        // The key is "key_" and the trimmed id: id "12" gives "key_12", and btn_SelectBath_Click's
        // mid(4) takes "12" back.
        node->setData(0, Qt::UserRole, QStringLiteral("key_") + rs->text(r, QStringLiteral("id")).trimmed());
        node->setCheckState(0, checked.contains(node->data(0, Qt::UserRole).toString()) ? Qt::Checked
                                                                                        : Qt::Unchecked);
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    }
    tv_accountType->show();
}

void ReportFrame::selectAccountType(bool isCheck)
{
    for (int i = 0; i < tv_accountType->topLevelItemCount(); ++i)
        tv_accountType->topLevelItem(i)->setCheckState(0, isCheck ? Qt::Checked : Qt::Unchecked);
}

void ReportFrame::btn_SelectBath_Click()
{
    // Both texts end in a comma: ticked tags with ids 3 and 7 give Tag "3,7,", and none ticked
    // gives an empty Tag, which search refuses.
    QString text, tag;
    for (int i = 0; i < tv_accountType->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* node = tv_accountType->topLevelItem(i);
        if (node->checkState(0) != Qt::Checked)
            continue;
        text += node->text(0) + QLatin1Char(',');
        tag += node->data(0, Qt::UserRole).toString().mid(4) + QLatin1Char(',');
    }
    txt_accountType->setText(text);
    txt_accountType->setProperty("Tag", tag);
    pic_Box->hide();
}

void ReportFrame::openPanel(QWidget* panel, QWidget* under)
{
    // The bottom-left corner of under in the frame's coordinates, so the panel opens right under
    // that control and is raised over the grid.
    const QPoint at = under->mapTo(this, QPoint(0, under->height()));
    panel->move(at);
    panel->raise();
    panel->show();
}

// ---------------------------------------------------------------- conditions

void ReportFrame::searchPartner()
{
    frm_select picker(this);
    picker.utbName = m_partnerMode;
    picker.isHideCheckCol = true;
    // The picker runs its search before it is shown.
    picker.RunSearch();
    DialogRunner::Exec(&picker);
    // A cancelled picker or an empty result leaves the partner box as it was.
    if (!picker.resultVal.isHasObject || picker.resultVal.resultValue.isEmpty())
        return;
    const m_customer partner = picker.resultVal.resultValue.at(0).value<m_customer>();
    // Only the first result counts, and only when its customerCode is not blank.
    if (!partner.customerCode.trimmed().isEmpty())
        txt_partnerName->setText(partner.uname);
}

ReportFill ReportFrame::fillConditions()
{
    ReportFill fill;
    if (dt_createDateFrom) {
        // The bill date is the first ten characters of createTime; comparing
        // the whole text against the day after "to" keeps the index usable.
        fill.conditions.append(m_condition(SearchKey::CreateTime, LinkOp::Ge,
                                           dt_createDateFrom->date().toString(QStringLiteral("yyyy-MM-dd"))));
        fill.conditions.append(
            m_condition(SearchKey::CreateTime, LinkOp::Lt,
                        dt_createDateTo->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd"))));
    }
    // The comma list always ends in '0': Tag "3,7," gives "3,7,0", and an empty Tag gives "0" with
    // no account condition added.
    const QString tag = txt_accountType ? txt_accountType->property("Tag").toString() : QString();
    fill.accountList = tag + QLatin1Char('0');
    if (!IsBlank(tag))
        fill.conditions.append(m_condition(SearchKey::Account, LinkOp::In, NList(fill.accountList)));
    // Audit list example: only the audited box ticked gives "1,3"; both ticked give "1,0,3".
    if (check_pass) {
        QString list;
        if (check_pass->isChecked())
            list += QStringLiteral("1,");
        if (check_nopass->isChecked())
            list += QStringLiteral("0,");
        list += QStringLiteral("3"); // no bill has 3: with both boxes clear nothing is found
        fill.conditions.append(m_condition(SearchKey::Audit, LinkOp::In, NList(list)));
    }
    return fill;
}

// ---------------------------------------------------------------- search

void ReportFrame::emptyKept()
{
    // Only the window's count is cleared; the data object keeps its last result until a search
    // succeeds, but paging and sorting return at once while the count is 0.
    m_keptCount = 0;
}

void ReportFrame::LoadData()
{
    Guarded(this, [&] {
        // Ticks and applies every permitted tag, resets the page size to the combo's first choice,
        // then searches.
        selectAccountType(true);
        btn_SelectBath_Click();
        emptyKept();
        comb_pageSize->setCurrentIndex(0);
        search();
    });
}

void ReportFrame::search()
{
    // The grid is emptied and the count zeroed before anything else, so a refused, empty or failed
    // search leaves an empty grid with paging inactive.
    dg_List_init();
    emptyKept();
    // No search runs without a chosen tag; the panel opens so the user can choose.
    if (!txt_accountType || IsBlank(txt_accountType->property("Tag").toString())) {
        MsgBox::Show(QStringLiteral("请选中账目标识!"), MsgIcon::Exclamation, windowTitle(), MsgButtons::Ok,
                     this);
        if (txt_accountType)
            chooseAccountTypes();
        return;
    }
    const ReportFill fill = fillConditions();
    const m_conditions list = listConditions();
    // The page index stays as m_page holds it; GetListForCondition brings it into 1..pages and
    // writes it back.
    m_page.int_PageSize = pageSizeChosen();
    const m_recordSet result = m_data->GetListForCondition(fill, list, m_page, ReportRows::Grid);
    // Only a positive count is kept and shown; zero rows leave the empty grid from dg_List_init.
    if (result.recordCount > 0) {
        m_keptCount = result.recordCount;
        m_page.recordCount = m_keptCount;
        showRows(*result.recordSet);
    }
    // Any error text is shown, with its details, after whatever rows did come back.
    if (!result.str_MsgBox.isEmpty())
        MsgBox::ShowWithDetails(result.str_MsgBox, result.str_Details, MsgIcon::Critical, windowTitle(),
                                this);
}

int ReportFrame::pageSizeChosen() const
{
    // Never below 1, whatever the combo's text reads as.
    return qMax(1, int(ReadNumber(comb_pageSize->currentText())));
}

// ---------------------------------------------------------------- grid

void ReportFrame::setUpHeader()
{
    // Centres every cell of the header rows across all columns.
    dg_List->setCellAlignment(0, 0, m_layout.headerRows - 1, dg_List->Cols() - 1,
                              FlexGrid::flexAlignCenterCenter);
}

void ReportFrame::dg_List_init()
{
    // Content and pager stay hidden while the grid is rebuilt, so the empty grid and page 1 of 0
    // appear together.
    pic_content->hide();
    Pic_PagerBottom->hide();
    dg_List->setRedraw(false);
    dg_List->Clear();
    QString format;
    for (const ReportColumn& c : m_layout.columns)
        format += c.piece;
    dg_List->setFixedRows(m_layout.headerRows);
    // The header rows plus one empty data row, numbered 1, so the grid never shows only its
    // header.
    dg_List->setRows(m_layout.headerRows + 1);
    dg_List->setFixedCols(1);
    dg_List->setFormatString(format);
    dg_List->setTextMatrix(m_layout.headerRows, m_layout.column(ReportColumn::RowNumber),
                           QStringLiteral("1"));
    if (m_layout.tickCol() >= 0)
        dg_List->setColDataType(m_layout.tickCol(), FlexGrid::flexDTBoolean);
    for (int c = 0; c < m_layout.columns.size(); ++c)
        dg_List->setColHidden(c, m_layout.columns.at(c).hidden);
    setUpHeader();
    // The status column shows its picture beside the text: room for both.
    if (m_layout.statusCol() >= 0)
        dg_List->setColWidth(m_layout.statusCol(), qMax(dg_List->ColWidth(m_layout.statusCol()), 1140));
    dg_List->setRowHeightMin(330);
    dg_List->setRedraw(true);
    dg_List->setRow(m_layout.headerRows);
    dg_List->setCol(m_layout.cursorCol());
    dg_List_Resize();
    setPager(1, 0);
    pic_content->show();
    Pic_PagerBottom->show();
}

void ReportFrame::dg_List_Resize()
{
    // Without a width threshold the layout's widths stand, and only code and number columns are
    // widened to their text.
    if (m_layout.widthThreshold <= 0) {
        fitColumnsToContent();
        return;
    }
    // The window's width in twips beyond the threshold; each column with a base width grows by its
    // share of it. Example: 1000 twips over and a share of 0.25 give 250; a window narrower than
    // the threshold gives the base widths.
    const long extra = std::lround(double(dg_List->PixelsToTwips(width())) - m_layout.widthThreshold);
    for (int c = 0; c < m_layout.columns.size(); ++c) {
        const ReportColumn& col = m_layout.columns.at(c);
        if (col.baseWidth <= 0)
            continue;
        // Halves go to the even whole number.
        const int grow = extra >= 1 ? int(std::nearbyint(double(extra) * col.share)) : 0;
        dg_List->setColWidth(c, col.baseWidth + grow);
    }
    fitColumnsToContent();
}

// Bill numbers, codes and numbers are read whole: their columns are never
// narrower than their longest text on the page, whatever width the caption or
// the width rule gives them (a number cut on its left would read as another).
void ReportFrame::fitColumnsToContent()
{
    static const QStringList codeFields = {QStringLiteral("billNo"),       QStringLiteral("ubillNo"),
                                           QStringLiteral("goodsCode"),    QStringLiteral("goodsDetailCode"),
                                           QStringLiteral("locationCode"), QStringLiteral("lotNo")};
    static const QRegularExpression number(QStringLiteral(R"(^-?[0-9]+(\.[0-9]+)?$)"));
    const QFontMetrics fm(dg_List->font());
    for (int c = 0; c < m_layout.columns.size(); ++c) {
        const QString& field = m_layout.columns.at(c).field;
        if (field.isEmpty() || dg_List->ColHidden(c))
            continue;
        // A column qualifies by its field name, or when every non-empty cell on the page is a
        // plain number: "-12.5" matches, while "1,234" does not because of the comma.
        const bool code = codeFields.contains(field);
        int widest = 0;
        bool numbers = true;
        for (int r = m_layout.headerRows; r < dg_List->Rows(); ++r) {
            const QString text = dg_List->TextMatrix(r, c);
            if (!text.isEmpty() && !number.match(text).hasMatch())
                numbers = false;
            widest = qMax(widest, fm.horizontalAdvance(text));
        }
        if (!code && !numbers)
            continue;
        // The room the cells leave around their text, as the grid sizes its columns.
        const int needed = dg_List->PixelsToTwips(widest + 10);
        // Only widens: a column already wide enough, or one with no text at all, keeps its width.
        if (widest > 0 && dg_List->ColWidth(c) < needed)
            dg_List->setColWidth(c, needed);
    }
}

void ReportFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Widths are worked out again on every resize of the window.
    dg_List_Resize();
}

// ---------------------------------------------------------------- paging

void ReportFrame::loadPage()
{
    if (m_keptCount < 1)
        return;
    // GetPage needs the count to work out the pages; it re-orders first when the order has changed
    // and writes the clamped index back into m_page.
    m_page.recordCount = m_keptCount;
    const RecordSetPtr rows = m_data->GetPage(m_page, ReportRows::Grid);
    showRows(*rows);
}

void ReportFrame::showRows(const RecordSet& rows)
{
    const int first = m_layout.headerRows;
    dg_List->setRedraw(false);
    dg_List->setRows(first + rows.RecordCount());
    // Rows are numbered across pages: on page 3 of 20 rows the base is 40, so the rows read 41 to
    // 60.
    const int base = (m_page.int_currentPageIndex - 1) * m_page.int_PageSize;
    for (int k = 0; k < rows.RecordCount(); ++k) {
        const int r = first + k;
        for (int c = 0; c < m_layout.columns.size(); ++c) {
            const QString& field = m_layout.columns.at(c).field;
            // Columns without a field and the tick column get no value from the rows.
            if (field.isEmpty() || field == ReportColumn::Tick)
                continue;
            if (field == ReportColumn::RowNumber)
                dg_List->setTextMatrix(r, c, QString::number(base + k + 1));
            else if (c == m_layout.statusCol())
                setStatusCell(r, ValueText(rows.value(k, field)));
            else
                dg_List->setTextMatrix(r, c, ValueText(rows.value(k, field)));
        }
    }
    // Widths follow the new page's text before the grid is drawn again, then the pager shows the
    // index as GetPage wrote it back.
    fitColumnsToContent();
    dg_List->setRedraw(true);
    setPager(m_page.int_currentPageIndex, m_keptCount);
}

void ReportFrame::setStatusCell(int row, const QString& text)
{
    dg_List->setTextMatrix(row, m_layout.statusCol(), text);
    // A text without an icon in the layout gets an empty picture, which clears the icon the cell
    // showed before.
    const QString icon = m_layout.statusIcons.value(text);
    dg_List->setCellPicture(row, m_layout.statusCol(), icon.isEmpty() ? QPixmap() : StatusPicture(icon));
}

QPixmap ReportFrame::StatusPicture(const QString& file)
{
    // Each path is loaded or drawn once per run, drawn fallbacks included, and then served from
    // this cache.
    static QHash<QString, QPixmap> cache;
    const QString path = GetAppPath() + QStringLiteral("Ico/") + file;
    if (cache.contains(path))
        return cache.value(path);
    QPixmap pix(path);
    if (pix.isNull()) {
        // Without the icon files the marks are drawn here: a green tick for
        // an audited bill, flags in the colour of the state otherwise.
        pix = QPixmap(16, 16);
        pix.fill(Qt::transparent);
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        if (file.startsWith(QLatin1String("ok"))) {
            p.setPen(QPen(QColor(0, 150, 0), 2.5));
            p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
        } else {
            // "flg3" gives red and "flg2" orange, and any other flag, such as "flg.ico", gives
            // green.
            const QColor colour = file.startsWith(QLatin1String("flg3"))   ? QColor(200, 0, 0)
                                  : file.startsWith(QLatin1String("flg2")) ? QColor(230, 140, 0)
                                                                           : QColor(0, 150, 0);
            p.setPen(QPen(Qt::darkGray, 1.5));
            p.drawLine(QPointF(4, 2), QPointF(4, 15));
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPolygon(QPolygonF({QPointF(5, 2), QPointF(14, 5), QPointF(5, 9)}));
        }
    }
    cache.insert(path, pix);
    return pix;
}

void ReportFrame::setPager(int pageIndex, int recordCount)
{
    // The page size comes from the combo, not from m_page.
    ShowPage({lab_recordCount, txt_PageIndex, txt_MaxPageIndex, btn_FirstPage, btn_PrevPage, btn_NextPage,
              btn_LastPage},
             pageIndex, recordCount, pageSizeChosen());
}

void ReportFrame::goToPage(int page)
{
    if (m_keptCount < 1)
        return;
    // Stored as asked; GetPage brings it into range.
    m_page.int_currentPageIndex = page;
    loadPage();
}

void ReportFrame::comb_pageSize_Click()
{
    if (m_keptCount < 1)
        return;
    m_page.int_PageSize = pageSizeChosen();
    // A new page size always starts again at page 1.
    m_page.int_currentPageIndex = 1;
    loadPage();
}

void ReportFrame::headerSort(int col)
{
    if (m_keptCount < 1 || col < 0 || col >= m_layout.columns.size())
        return;
    // A column without a sort field cannot be ordered, and its click does nothing.
    const QString field = m_layout.columns.at(col).sortField;
    if (field.isEmpty())
        return;
    // The rows of the last search in the new order; the page stays (clamped).
    m_page.sortKey = m_data->SortBy(field);
    // The direction flips on every click, also when the column is new: a column clicked after a
    // descending order starts ascending.
    m_page.isDesc = !m_page.isDesc;
    // Reorder gives the kept count; 0 resets the grid, otherwise the current page is read in the
    // new order, its index clamped by GetPage.
    m_keptCount = m_data->Reorder(m_page);
    if (m_keptCount < 1) {
        dg_List_init();
        return;
    }
    loadPage();
}

// ---------------------------------------------------------------- actions

void ReportFrame::toolbarClicked(const QString& key)
{
    // Only these three keys act here; any other key does nothing in the shared window.
    if (key == QLatin1String("export"))
        exportExcel();
    else if (key == QLatin1String("print"))
        printReport();
    else if (key == QLatin1String("close"))
        close();
}

// The shared window acts on no menu item.
void ReportFrame::menuClicked(const QString&) {}

void ReportFrame::exportExcel()
{
    // The right is checked before anything is read.
    if (!check_FunRight(m_layout.exportRight, true))
        return;
    // The rows of the last search in the order shown go to the workbook as
    // they are read, whatever their number; the export reads them again
    // when a value past its first rows changes a column's kind.
    ExportToExcel([this] { return m_data->ReadKeptRows(true); }, m_layout.exportTitle,
                  m_layout.exportHeaders);
}

void ReportFrame::popUpMenu()
{
    // No menu pops when it has no action at all.
    if (vs_pop_menu->actions().isEmpty())
        return;
    vs_pop_menu->popup(QCursor::pos());
}

int ReportFrame::currentDataRow() const
{
    const int r = dg_List->Row();
    // -1 when the cursor is on a header row or past the last row.
    return r >= m_layout.headerRows && r < dg_List->Rows() ? r : -1;
}

QString ReportFrame::cellText(const QString& field) const
{
    const int r = currentDataRow();
    const int c = m_layout.column(field);
    // Empty text without a current data row or without a column for field.
    return r < 0 || c < 0 ? QString() : dg_List->TextMatrix(r, c);
}

// ---------------------------------------------------------------- bill windows

QHash<QString, QString> GoodsStatusIcons()
{
    // Status texts of goods mapped to icon file names; StatusPicture draws green, orange and red
    // flags for these names when their files are missing.
    return {{QStringLiteral("启用"), QStringLiteral("flg.ico")},
            {QStringLiteral("替代"), QStringLiteral("flg2.ico")},
            {QStringLiteral("禁用"), QStringLiteral("flg3.ico")}};
}

void OpenBillWindow(BillDirection dir, qint64 id)
{
    // Shows the registered bill window of the direction; DbError is thrown when there is none, or
    // when it is not a BillWindow.
    QWidget* w = WindowRegistry::Show(BillSetup::Of(dir).billWindow);
    if (!w)
        throw DbError(QStringLiteral("单据窗口不可用"));
    auto* bill = dynamic_cast<BillWindow*>(w);
    if (!bill)
        throw DbError(QStringLiteral("单据窗口不能打开单据"));
    // An id above 0 goes into the window's txt_id box, when it has one, and is loaded; otherwise a
    // new bill is started.
    if (id > 0) {
        if (auto* box = w->findChild<QLineEdit*>(QStringLiteral("txt_id")))
            box->setText(QString::number(id));
        bill->LoadBill(id);
    } else {
        bill->NewBillFor(0, {});
    }
    WindowRegistry::BringToFront(w);
}

// These getters give empty text or a null QDate when the window has no such condition, so a
// subclass can call them whatever conditions it added.
QString ReportFrame::partnerText() const
{
    return txt_partnerName ? txt_partnerName->text() : QString();
}

QString ReportFrame::keywordText() const
{
    return txt_KeyWord ? txt_KeyWord->text() : QString();
}

QString ReportFrame::accountTags() const
{
    return txt_accountType ? txt_accountType->property("Tag").toString() : QString();
}

QDate ReportFrame::dateFrom() const
{
    return dt_createDateFrom ? dt_createDateFrom->date() : QDate();
}

QDate ReportFrame::dateTo() const
{
    return dt_createDateTo ? dt_createDateTo->date() : QDate();
}

void ReportFrame::dropMenuUnder(const QString& key)
{
    // The toolbar action is found by its key as object name; the menu drops under its button, or
    // pops at the cursor when there is no such button.
    QAction* action = utoolbar->bar()->findChild<QAction*>(key);
    QWidget* button = action ? utoolbar->bar()->widgetForAction(action) : nullptr;
    if (button)
        vs_pop_menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    else
        popUpMenu();
}
