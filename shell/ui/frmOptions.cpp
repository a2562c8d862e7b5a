/*
 * Builds the options dialog, a tab bar over a stacked widget with two pages. One page empties all
 * data after a backup; the other has a checkable tree of data groups that can be emptied, backed
 * up or compacted. The constructor builds both pages, fills the tree and opens the first tab, then
 * stores the permission check in m_loaded. exec and showEvent refuse to run the dialog when that
 * check failed. Every tab change, whether by click, index change or Ctrl+Tab in the event filter,
 * ends in tbsOptions_Click, and emptying walks m_nodes in their fixed order.
 */
#include "frmOptions.h"

#include "DataClearing.h"
#include "DbMaintenance.h"
#include "GetvalueFunction.h"
#include "MsgBox.h"
#include "m_funCode.h"
#include "sqlHelper.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// Role under which each tree item stores its group key; node and cmd_clear_Click read it back from
// the same role.
constexpr int kKeyRole = Qt::UserRole;

// Buttons are not auto-default, so pressing Enter does not fire whichever button has focus, such
// as the ones that empty data.
QPushButton* button(const char* name, const char* text, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmOptions::frmOptions(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("选项"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    tbsOptions = new QTabBar(this);
    tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
    tbsOptions->addTab(QStringLiteral("系统初始化"));
    tbsOptions->setTabData(0, QStringLiteral("Group1"));
    tbsOptions->addTab(QStringLiteral("数据管理"));
    tbsOptions->setTabData(1, QStringLiteral("Group2"));
    tbsOptions->setFocusPolicy(Qt::TabFocus);

    m_pages = new QStackedWidget(this);
    m_pages->setFrameShape(QFrame::StyledPanel);

    m_pages->addWidget(buildInitPage());
    m_pages->addWidget(buildDataPage());
    // picOptions holds the pages in tab order because tbsOptions_Click enables them by tab index,
    // so page i must belong to tab i.
    picOptions = {m_pages->widget(0), m_pages->widget(1)};

    QPushButton* cmdCancel = button("cmdCancel", "关闭", this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbsOptions);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);
    resize(470, 330);

    // tabBarClicked can report -1 for a click beside the tabs, which the handler ignores;
    // currentChanged covers changes made from the keyboard or by selectTab.
    connect(tbsOptions, &QTabBar::tabBarClicked, this, &frmOptions::tbsOptions_Click);
    connect(tbsOptions, &QTabBar::currentChanged, this, &frmOptions::tbsOptions_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The window sees Ctrl+Tab before any of its controls.
    installEventFilter(this);
    // Only children that exist at this point get the filter; both pages are already built, so all
    // their controls are covered.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    // Load
    load_DbTableTree();
    // addTab already made tab 0 current without a change signal, so the page states are set here
    // by calling the handler through selectTab.
    selectTab(0);
    // The check runs once the dialog is built; a false result leaves it constructed but unusable
    // through exec or show.
    m_loaded = check_FunRight(FunCodeTable.optionset(), true);
}

// 系统初始化: the warning and the button that empties everything.
QWidget* frmOptions::buildInitPage()
{
    auto* page0 = new QWidget(m_pages);
    page0->setObjectName(QStringLiteral("picOptions_0"));
    auto* icon = new QLabel(page0);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* note = new QLabel(QStringLiteral("注意："), page0);
    auto* note1 = new QLabel(QStringLiteral("执行初始化后,会把所有的业务数据,基础信息清空。"), page0);
    auto* note2 = new QLabel(QStringLiteral("数据清空后无法恢复,请慎重该操作。"), page0);
    QPushButton* cmd_clearAll = button("cmd_clearAll", "执行初始化", page0);
    auto* grid0 = new QGridLayout(page0);
    grid0->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid0->addWidget(note, 0, 1);
    grid0->addWidget(note1, 1, 1);
    grid0->addWidget(note2, 2, 1);
    grid0->setRowStretch(3, 1);
    grid0->addWidget(cmd_clearAll, 4, 1, Qt::AlignRight);
    grid0->setColumnStretch(1, 1);
    connect(cmd_clearAll, &QPushButton::clicked, this, &frmOptions::cmd_clearAll_Click);
    return page0;
}

// 数据管理: the data-group tree, with checking, emptying, backup and compaction beside it.
QWidget* frmOptions::buildDataPage()
{
    auto* page1 = new QWidget(m_pages);
    page1->setObjectName(QStringLiteral("picOptions_1"));
    auto* listLabel = new QLabel(QStringLiteral("数据列表:"), page1);
    tv_db_table = new QTreeWidget(page1);
    tv_db_table->setObjectName(QStringLiteral("tv_db_table"));
    tv_db_table->setHeaderHidden(true);
    tv_db_table->setColumnCount(1);
    QPushButton* btn_checkall = button("btn_checkall", "全选", page1);
    QPushButton* btn_check = button("btn_check", "反选", page1);
    QPushButton* cmd_clear = button("cmd_clear", "清空", page1);
    QPushButton* cmd_copyData = button("cmd_copyData", "备份数据", page1);
    QPushButton* cmd_ysData = button("cmd_ysData", "压缩数据", page1);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {btn_checkall, btn_check, cmd_clear, cmd_copyData, cmd_ysData})
        side->addWidget(b);
    side->addStretch(1);
    auto* grid1 = new QGridLayout(page1);
    grid1->addWidget(listLabel, 0, 0);
    grid1->addWidget(tv_db_table, 1, 0);
    grid1->addLayout(side, 1, 1);
    grid1->setColumnStretch(0, 1);
    connect(tv_db_table, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int) { tv_db_table_NodeCheck(item); });
    connect(btn_checkall, &QPushButton::clicked, this, [this] { set_AllChecked(true); });
    connect(btn_check, &QPushButton::clicked, this, [this] { set_AllChecked(false); });
    connect(cmd_clear, &QPushButton::clicked, this, &frmOptions::cmd_clear_Click);
    connect(cmd_copyData, &QPushButton::clicked, this, &frmOptions::cmd_copyData_Click);
    connect(cmd_ysData, &QPushButton::clicked, this, &frmOptions::cmd_ysData_Click);
    return page1;
}

int frmOptions::exec()
{
    // Without permission the dialog is never shown and callers see a plain rejection.
    if (!m_loaded)
        return QDialog::Rejected;
    return QDialog::exec();
}

void frmOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // show() bypasses exec, so the refusal is repeated here; the reject is queued on a zero timer
    // so it runs after this show event has returned.
    if (!m_loaded) {
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // Centring happens only on the first show, so later shows keep the position the user chose.
    // With a 470×330 dialog and an available area centred at (960, 520), it moves to (725, 355).
    if (!m_centred) {
        m_centred = true;
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void frmOptions::load_DbTableTree()
{
    // Parents must come before their children, because node() finds a parent only among items
    // already appended. This order also sets the order of emptying, and the two roots sit at
    // indexes 0 and 1.
    const struct {
        const char* key;
        const char* text;
        const char* parent;
    } nodes[] = {
        {"key_0", "业务数据", nullptr},           {"key_1", "基础数据", nullptr},
        {"tb_import", "入库数据", "key_0"},       {"tb_export", "出库数据", "key_0"},
        {"tb_customer", "往来单位信息", "key_1"}, {"tb_goods", "货品信息", "key_1"},
        {"tb_location", "库位信息", "key_1"},
    };
    // The signal blocker keeps the setCheckState calls below from running tv_db_table_NodeCheck;
    // it lasts until the function returns.
    tv_db_table->hide();
    const QSignalBlocker quiet(tv_db_table);
    tv_db_table->clear();
    m_nodes.clear();
    for (const auto& n : nodes) {
        // A parent key not yet in m_nodes yields nullptr, which makes the item a top-level one.
        QTreeWidgetItem* parent = n.parent ? node(QString::fromLatin1(n.parent)) : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tv_db_table);
        item->setText(0, QString::fromUtf8(n.text));
        item->setData(0, kKeyRole, QString::fromLatin1(n.key));
        item->setIcon(0, style()->standardIcon(parent ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        m_nodes.append(item);
    }
    // Indexes 0 and 1 are the two roots of the fixed table above.
    m_nodes.at(0)->setExpanded(true);
    m_nodes.at(1)->setExpanded(true);
    tv_db_table->show();
}

QTreeWidgetItem* frmOptions::node(const QString& key) const
{
    // Linear search where the first match wins; an absent key gives nullptr.
    for (QTreeWidgetItem* item : m_nodes) {
        if (item->data(0, kKeyRole).toString() == key)
            return item;
    }
    return nullptr;
}

int frmOptions::currentTab() const
{
    return m_pages->currentIndex();
}

void frmOptions::selectTab(int index)
{
    // Out-of-range indexes are ignored. The handler is called directly because setCurrentIndex
    // signals only on a real change; a second run after the signal does no harm.
    if (index < 0 || index >= tbsOptions->count())
        return;
    tbsOptions->setCurrentIndex(index);
    tbsOptions_Click(index);
}

void frmOptions::tbsOptions_Click(int index)
{
    if (index < 0)
        return;
    // Only the shown page stays enabled, so hidden controls cannot take input or focus.
    for (int i = 0; i < int(picOptions.size()); ++i)
        picOptions.at(i)->setEnabled(i == index);
    m_pages->setCurrentIndex(index);
}

bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl alone matches, not Ctrl+Shift. From the last tab (1) the index wraps to (1 +
        // 1) % 2 = 0. Returning true consumes the key so focus does not move.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            selectTab((tbsOptions->currentIndex() + 1) % tbsOptions->count());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmOptions::tv_db_table_NodeCheck(QTreeWidgetItem* item)
{
    // A checked node checks its whole subtree (each child's own change runs
    // this again); unchecking changes no other node.
    if (item->checkState(0) != Qt::Checked)
        return;
    for (int i = 0; i < item->childCount(); ++i)
        item->child(i)->setCheckState(0, Qt::Checked);
}

void frmOptions::set_AllChecked(bool checked)
{
    // Signals are live here, so each check also cascades through tv_db_table_NodeCheck; each node
    // is set explicitly because unchecking does not cascade.
    for (QTreeWidgetItem* item : m_nodes)
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void frmOptions::cmd_copyData_Click()
{
    BackUpDB(true);
}

void frmOptions::cmd_ysData_Click()
{
    RepairDB();
}

bool frmOptions::clearGroup(const QString& key, bool& cleared)
{
    // A failure shows a system error and a refusal shows its text. Both return false so the caller
    // stops, and cleared stays true once any group reports clearing.
    const ClearOutcome outcome = ClearDataGroup(key);
    if (!outcome.ok) {
        MsgBox::SystemError(outcome.error, this);
        return false;
    }
    if (!outcome.refusal.isEmpty()) {
        MsgBox::Show(outcome.refusal, MsgIcon::Exclamation, windowTitle(), MsgButtons::Ok, this);
        return false;
    }
    cleared = cleared || outcome.cleared;
    return true;
}

void frmOptions::cmd_clear_Click()
{
    if (!MsgBox::Ask(QStringLiteral("是否清空选中的数据?"), windowTitle(), this))
        return;
    // Emptying starts only after a backup succeeds; if the backup fails, nothing is touched.
    if (!BackUpDB(false).isResult)
        return;
    bool cleared = false;
    // Node order: the bill groups come before the master data, so bills
    // emptied in the same run no longer hold the master data back.
    for (QTreeWidgetItem* item : m_nodes) {
        if (item->checkState(0) != Qt::Checked)
            continue;
        // Root keys are passed along when checked. The loop stops at the first failed group;
        // groups emptied before it stay emptied and no completion message appears.
        if (!clearGroup(item->data(0, kKeyRole).toString(), cleared))
            return;
    }
    // The message appears only when some group reports clearing, so with nothing checked the click
    // ends silently.
    if (cleared)
        MsgBox::Show(QStringLiteral("数据清空完成!"), MsgIcon::Information, windowTitle(), MsgButtons::Ok,
                     this);
}

void frmOptions::cmd_clearAll_Click()
{
    if (!MsgBox::Ask(QStringLiteral("是否执行初始化操作?"), windowTitle(), this))
        return;
    // As with group emptying, the whole reset runs only after a successful backup.
    if (!BackUpDB(false).isResult)
        return;
    const m_DBresult result = InitialiseData();
    if (!result.isResult) {
        MsgBox::SystemError(result.str_MsgBox, this, result.str_Details);
        return;
    }
    MsgBox::Show(QStringLiteral("执行初始化完成!"), MsgIcon::Information, windowTitle(), MsgButtons::Ok,
                 this);
}
