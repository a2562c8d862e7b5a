/*
 * Shows the schedule entries in a paged list dialog, with a day and keyword filter above and a
 * pager below. OpenScheduleList fills the filter, runs the first search and executes the dialog.
 * The search, pager, page-size and header controls all reload through load_listView, which clamps
 * the page number in txt_PageIndex, asks dal_events for one page ordered by m_orderColumn and
 * m_isDesc, and refills the rows and the pager. Each row keeps its entry id as key_<id> in column
 * 0, and the delete and open actions strip that back to the id. Destroying the dialog reloads the
 * current calendar's events.
 */
#include "frm_qjcx.h"

#include "CalendarMonth.h"
#include "Clock.h"
#include "DateBox.h"
#include "DialogRunner.h"
#include "FormHelpers.h"
#include "FrmCalendar.h"
#include "Guarded.h"
#include "MsgBox.h"
#include "Numbers.h"
#include "PageRow.h"
#include "ScheduleHelpers.h"
#include "dal_events.h"
#include "frmEvents.h"
#include "sqlHelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace ScheduleUi;

namespace
{

// The small pictures of the schedule list.
QIcon dotIcon(const QColor& color, bool cross = false)
{
    // Draws a filled circle 12 pixels wide inside a transparent 16 by 16 square, outlined in a
    // darker shade of its colour. With cross set, a white X is drawn over the circle;
    // load_listView uses this form for entries whose isStart is 0.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(color.darker(140));
    p.drawEllipse(2, 2, 12, 12);
    if (cross) {
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(5, 5, 11, 11);
        p.drawLine(11, 5, 5, 11);
    }
    return QIcon(pm);
}

// The page sizes offered by comb_pageSize. The first, 15, is selected at start, and load_listView
// reads the choice back as a number from its text.
const QStringList PageSizes = {QStringLiteral("15"), QStringLiteral("30"), QStringLiteral("50"),
                               QStringLiteral("80"), QStringLiteral("100")};

} // namespace

void OpenScheduleList(QWidget* owner, const QDate* day)
{
    // The dialog lives on this stack frame, so it is destroyed, and its destructor reloads the
    // calendar, as soon as Exec returns.
    frm_qjcx list(owner);
    // With a day, the date box is set and the date filter stays checked, as buildFilter left it.
    // Without one, the filter is switched off, so entries of all days are listed.
    if (day)
        list.dt_time->setDate(*day);
    else
        list.chk_date->setChecked(false);
    // Loads the first page before the dialog shows. This also sets IsLoad, so later page-size
    // changes reload the list.
    list.btn_search_Click();
    DialogRunner::Exec(&list);
}

frm_qjcx::frm_qjcx(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_qjcx"));
    setWindowTitle(u"日程列表"_qs);
    // The steps run in this order because layOut places widgets the earlier steps made, and
    // connectControls wires them all; buildMenu wires its own actions.
    buildFilter();
    buildList();
    buildPager();
    buildMenu();
    layOut();
    connectControls();
}

// Runs f when sender sends signal, with the window's guard around it.
template <class Sender, class Signal>
void frm_qjcx::onGuarded(Sender* sender, Signal signal, std::function<void()> f)
{
    // f is copied into the connection. Qt drops the connection when either sender or this window
    // is destroyed.
    connect(sender, signal, this, [this, f] { Guarded(this, f); });
}

// The day, the keyword and the search button.
void frm_qjcx::buildFilter()
{
    dt_time = MakeDateBox(this, QStringLiteral("dt_time"));
    // By default the list is filtered to today's entries; the keyword is limited to 20 characters.
    dt_time->setDate(Clock::Today());
    chk_date = new QCheckBox(u"指定日期"_qs, this);
    chk_date->setObjectName(QStringLiteral("chk_date"));
    chk_date->setChecked(true);
    txt_KeyWord = new QLineEdit(this);
    txt_KeyWord->setObjectName(QStringLiteral("txt_KeyWord"));
    txt_KeyWord->setMaxLength(20);
    btn_search = makeButton(this, "btn_search", u"查询"_qs);
}

// The list: a check box, the mark, the subject and the start of each entry.
void frm_qjcx::buildList()
{
    listview_List = new QTreeWidget(this);
    listview_List->setObjectName(QStringLiteral("listview_List"));
    listview_List->setRootIsDecorated(false);
    // The tree does no sorting of its own. A header click changes m_orderColumn and m_isDesc, and
    // the database returns the page in that order.
    listview_List->setSortingEnabled(false);
    listview_List->setColumnCount(4);
    listview_List->setHeaderLabels({u"选择"_qs, u"标注"_qs, u"主题内容"_qs, u"开始时间"_qs});
    const int widths[] = {1200, 1500, 4500, 2000};
    // The widths are in the units px converts for this window, not in pixels.
    for (int c = 0; c < 4; ++c)
        listview_List->setColumnWidth(c, px(this, widths[c]));
    listview_List->header()->setSectionsClickable(true);
    // The custom policy makes the tree emit customContextMenuRequested, which connectControls
    // answers with menu_pop.
    listview_List->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter routes the list's key presses through eventFilter, which handles Delete and
    // Enter.
    listview_List->installEventFilter(this);
}

// The pager below the list: check all, the record count, the page size and the page buttons.
void frm_qjcx::buildPager()
{
    m_pager = new QWidget(this);
    m_pager->setObjectName(QStringLiteral("Pic_PagerBottom"));
    CheckAll = new QCheckBox(u"全选"_qs, m_pager);
    CheckAll->setObjectName(QStringLiteral("CheckAll"));
    lab_recordCount = new QLabel(m_pager);
    lab_recordCount->setObjectName(QStringLiteral("lab_recordCount"));
    comb_pageSize = new QComboBox(m_pager);
    comb_pageSize->setObjectName(QStringLiteral("comb_pageSize"));
    comb_pageSize->addItems(PageSizes);
    comb_pageSize->setCurrentIndex(0);
    // The page index is typed text. load_listView reads it as a number and rounds it, so it need
    // not be a whole number.
    txt_PageIndex = new QLineEdit(QStringLiteral("1"), m_pager);
    txt_PageIndex->setObjectName(QStringLiteral("txt_PageIndex"));
    txt_PageIndex->setFixedWidth(40);
    txt_MaxPageIndex = new QLineEdit(QStringLiteral("1"), m_pager);
    txt_MaxPageIndex->setObjectName(QStringLiteral("txt_MaxPageIndex"));
    // The page count is display only: updatePager writes it, and load_listView clamps the page
    // index to it.
    txt_MaxPageIndex->setEnabled(false);
    txt_MaxPageIndex->setFixedWidth(40);
    btn_FirstPage = makeButton(m_pager, "btn_FirstPage", u"首页"_qs);
    btn_PrevPage = makeButton(m_pager, "btn_PrevPage", u"上一页"_qs);
    btn_NextPage = makeButton(m_pager, "btn_NextPage", u"下一页"_qs);
    btn_LastPage = makeButton(m_pager, "btn_LastPage", u"尾页"_qs);
    auto* pagerLayout = new QHBoxLayout(m_pager);
    pagerLayout->setContentsMargins(4, 2, 4, 2);
    pagerLayout->addWidget(CheckAll);
    pagerLayout->addStretch();
    // The count, page size, page fields and buttons share one inner box, which the stretch after
    // CheckAll pushes to the right.
    auto* inner = new QWidget(m_pager);
    inner->setObjectName(QStringLiteral("Pic_PagerInnerBox"));
    auto* innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->addWidget(lab_recordCount);
    innerLayout->addWidget(new QLabel(u"显示:"_qs, inner));
    for (QWidget* w : {static_cast<QWidget*>(comb_pageSize), static_cast<QWidget*>(txt_PageIndex)})
        innerLayout->addWidget(w);
    innerLayout->addWidget(new QLabel(QStringLiteral("/"), inner));
    for (QWidget* w : {static_cast<QWidget*>(txt_MaxPageIndex), static_cast<QWidget*>(btn_FirstPage),
                       static_cast<QWidget*>(btn_PrevPage), static_cast<QWidget*>(btn_NextPage),
                       static_cast<QWidget*>(btn_LastPage)})
        innerLayout->addWidget(w);
    pagerLayout->addWidget(inner);
}

// The list's context menu: delete the current or the checked entries.
void frm_qjcx::buildMenu()
{
    menu_pop = new QMenu(this);
    menu_pop->setObjectName(QStringLiteral("menu_pop"));
    QAction* mu_delete = menu_pop->addAction(u"删除当前行"_qs);
    mu_delete->setObjectName(QStringLiteral("mu_delete"));
    QAction* mu_deleteSelect = menu_pop->addAction(u"删除选中行"_qs);
    mu_deleteSelect->setObjectName(QStringLiteral("mu_deleteSelect"));
    onGuarded(mu_delete, &QAction::triggered, [this] { deleteCurrent(); });
    onGuarded(mu_deleteSelect, &QAction::triggered, [this] { deleteChecked(); });
}

void frm_qjcx::layOut()
{
    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(u"日期:"_qs, this));
    filter->addWidget(dt_time);
    filter->addWidget(chk_date);
    filter->addWidget(new QLabel(u"关键字:"_qs, this));
    filter->addWidget(txt_KeyWord);
    filter->addWidget(btn_search);
    filter->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    // Stretch factor 1 gives the list all the height the filter row and the pager do not need.
    layout->addWidget(listview_List, 1);
    layout->addWidget(m_pager);
    resize(px(this, 10000), px(this, 6000));
}

void frm_qjcx::connectControls()
{
    onGuarded(btn_search, &QPushButton::clicked, [this] { btn_search_Click(); });
    onGuarded(txt_KeyWord, &QLineEdit::returnPressed, [this] { btn_search_Click(); });
    // Unchecking the date filter disables the date box. The list itself changes only on the next
    // search.
    onGuarded(chk_date, &QCheckBox::clicked, [this] { dt_time->setEnabled(chk_date->isChecked()); });
    onGuarded(btn_FirstPage, &QPushButton::clicked, [this] { goPage(1); });
    // Previous and next step from the page shown, and goPage does not bound the result;
    // load_listView does. From page 1, previous asks for page 0, which becomes 1; past the last
    // page, the index falls back to the page count.
    onGuarded(btn_PrevPage, &QPushButton::clicked,
              [this] { goPage(int(ReadNumber(txt_PageIndex->text())) - 1); });
    onGuarded(btn_NextPage, &QPushButton::clicked,
              [this] { goPage(int(ReadNumber(txt_PageIndex->text())) + 1); });
    onGuarded(btn_LastPage, &QPushButton::clicked,
              [this] { goPage(int(ReadNumber(txt_MaxPageIndex->text()))); });
    onGuarded(txt_PageIndex, &QLineEdit::returnPressed,
              [this] { goPage(int(ReadNumber(txt_PageIndex->text()))); });
    connect(comb_pageSize, &QComboBox::activated, this, [this] {
        Guarded(this, [this] {
            // Before the first search there is nothing to repage, so a page-size pick is ignored.
            // After it, the list returns to page 1, since the old page number may lie past the new
            // page count.
            if (!IsLoad)
                return;
            txt_PageIndex->setText(QStringLiteral("1"));
            load_listView();
        });
    });
    connect(listview_List->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        Guarded(this, [&] {
            // Each click flips the direction, even when a different column is clicked. From the
            // start (column 3, descending), clicking column 2 gives column 2 ascending. The page
            // index is kept.
            m_isDesc = !m_isDesc;
            m_orderColumn = section;
            load_listView();
        });
    });
    // Any state but unchecked counts as checked, so the box checks every row unless it is now
    // unchecked.
    onGuarded(CheckAll, &QCheckBox::clicked, [this] { Check_All(CheckAll->checkState() != Qt::Unchecked); });
    connect(listview_List, &QTreeWidget::itemDoubleClicked, this,
            [this] { Guarded(this, [this] { openCurrent(); }); });
    connect(listview_List, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_pop->popup(listview_List->viewport()->mapToGlobal(pos)); });
}

// Nothing is reloaded when no calendar window is current.
frm_qjcx::~frm_qjcx()
{
    // The calendar shows what the list left: deletions and changes included.
    if (FrmCalendar::current())
        FrmCalendar::current()->load_Events();
}

void frm_qjcx::btn_search_Click()
{
    // A new search keeps the page number shown, and load_listView clamps it to the page count of
    // the previous load. IsLoad is set only after the first load has run.
    load_listView();
    IsLoad = true;
}

void frm_qjcx::load_listView()
{
    // Clamping uses the page count that the previous load left in txt_MaxPageIndex (1 before any
    // load), so a new filter can still ask for a page past its own end.
    listview_List->clear();
    if (ReadNumber(txt_PageIndex->text()) < 1)
        txt_PageIndex->setText(QStringLiteral("1"));
    if (ReadNumber(txt_MaxPageIndex->text()) < ReadNumber(txt_PageIndex->text()))
        txt_PageIndex->setText(txt_MaxPageIndex->text());
    // The index is rounded half away from zero, so a typed 2.5 asks for page 3.
    int pageIndex = int(RoundHalfAway(ReadNumber(txt_PageIndex->text()), 0));
    const int pageSize = int(ReadNumber(comb_pageSize->currentText()));
    const m_recordSet page =
        dal_events().ListPage(chk_date->isChecked(), dt_time->date(), txt_KeyWord->text(), pageIndex,
                              pageSize, m_orderColumn, m_isDesc);
    // The icons are function statics: they are drawn on the first load and shared by every row
    // after it.
    static const QIcon start = dotIcon(QColor(0, 150, 0));
    static const QIcon cancel = dotIcon(QColor(160, 160, 160), true);
    static const QIcon yb = dotIcon(QColor(0, 128, 0));
    static const QIcon zy = dotIcon(QColor(0, 0, 192));
    static const QIcon fczy = dotIcon(QColor(192, 0, 0));
    if (page.recordSet) {
        const RecordSet& rs = *page.recordSet;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            auto* item = new QTreeWidgetItem(listview_List);
            const qint64 id = rs.id(r, QStringLiteral("id"));
            // The user data holds the id as key_<id>. GetCheckItemID, deleteCurrent and
            // openCurrent drop the four-character prefix with mid(4).
            item->setData(0, Qt::UserRole, QStringLiteral("key_%1").arg(id));
            item->setText(0, QString::number(id));
            item->setCheckState(0, Qt::Unchecked);
            // The dot in column 0 is green when isStart is not zero, and grey with a cross
            // otherwise.
            item->setIcon(0, ReadNumber(rs.value(r, QStringLiteral("isStart"))) != 0 ? start : cancel);
            const QString flg = rs.text(r, QStringLiteral("flgType"));
            item->setText(1, flg);
            // The two flag texts compared here get their own colours; any other text, empty
            // included, gets the red dot.
            item->setIcon(1, flg == u"一般"_qs ? yb : flg == u"重要"_qs ? zy : fczy);
            item->setText(2, rs.text(r, QStringLiteral("eventContent")));
            // A start time that ParseEventTime cannot read is shown as stored rather than blanked.
            const QDateTime t = ParseEventTime(rs.text(r, QStringLiteral("createTime")));
            item->setText(3, t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                                         : rs.text(r, QStringLiteral("createTime")));
        }
    }
    updatePager(int(ReadNumber(txt_PageIndex->text())), page.recordCount);
    // Making the first row current gives Delete, Enter and the current-row delete a target
    // straight after each load that returns rows.
    if (listview_List->topLevelItemCount() > 0)
        listview_List->setCurrentItem(listview_List->topLevelItem(0));
}

void frm_qjcx::updatePager(int pageIndex, int count)
{
    ShowPage({lab_recordCount, txt_PageIndex, txt_MaxPageIndex, btn_FirstPage, btn_PrevPage, btn_NextPage,
              btn_LastPage},
             pageIndex, count, int(ReadNumber(comb_pageSize->currentText())));
}

void frm_qjcx::goPage(int page)
{
    // Any value, even 0 or one past the end, is written as given; load_listView bounds it.
    txt_PageIndex->setText(QString::number(page));
    load_listView();
}

QString frm_qjcx::GetCheckItemID() const
{
    // Returns the checked rows' ids joined by commas, for example 12,40. When no row is checked it
    // returns an empty string, which deleteChecked reports as nothing selected.
    QStringList ids;
    for (int i = 0; i < listview_List->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = listview_List->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ids << item->data(0, Qt::UserRole).toString().mid(4);
    }
    return ids.join(QLatin1Char(','));
}

void frm_qjcx::Check_All(bool isCheck)
{
    // Sets each row's box in column 0. Rows loaded later start unchecked.
    for (int i = 0; i < listview_List->topLevelItemCount(); ++i)
        listview_List->topLevelItem(i)->setCheckState(0, isCheck ? Qt::Checked : Qt::Unchecked);
}

void frm_qjcx::deleteCurrent()
{
    QTreeWidgetItem* item = listview_List->currentItem();
    // With no current row, a warning is shown and nothing is deleted.
    if (!item) {
        MsgBox::Warn(u"当前行未选中!"_qs, windowTitle(), this);
        return;
    }
    // The question quotes the entry's subject from column 2; declining leaves everything as it is.
    if (!MsgBox::Ask(u"删除后将不能恢复,确定删除当前行["_qs + item->text(2) + u"]?"_qs, windowTitle(), this))
        return;
    const qint64 id = ReadId(item->data(0, Qt::UserRole).toString().mid(4));
    const m_DBresult result = dal_events().Delete(id);
    // A failed delete is reported. The list is reloaded either way, so it shows what the database
    // holds.
    ShowIfFailed(this, result);
    load_listView();
}

void frm_qjcx::deleteChecked()
{
    const QString ids = GetCheckItemID();
    if (ids.isEmpty()) {
        MsgBox::Warn(u"没有选中项!"_qs, windowTitle(), this);
        return;
    }
    if (!MsgBox::Ask(u"删除后将不能恢复,确定删除选中项?"_qs, windowTitle(), this))
        return;
    // All checked ids go to DeleteMore as one comma-separated list.
    const m_DBresult result = dal_events().DeleteMore(ids);
    ShowIfFailed(this, result);
    load_listView();
    // setChecked does not emit clicked, so Check_All does not run; the reload has already left
    // every row unchecked.
    CheckAll->setChecked(false);
}

void frm_qjcx::openCurrent()
{
    QTreeWidgetItem* item = listview_List->currentItem();
    if (!item)
        return;
    const qint64 id = ReadId(item->data(0, Qt::UserRole).toString().mid(4));
    // The editor gets the current time and the entry's id. The list reloads only when the editor
    // returns true.
    if (OpenEventEditor(this, Clock::Now(), id))
        load_listView();
}

bool frm_qjcx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == listview_List && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true consumes the key, so it goes no further than this filter.
        if (key == Qt::Key_Delete) {
            Guarded(this, [this] { deleteCurrent(); });
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded(this, [this] { openCurrent(); });
            return true;
        }
    }
    // All other keys and events take the usual path.
    return QDialog::eventFilter(watched, event);
}

void frm_qjcx::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
}
