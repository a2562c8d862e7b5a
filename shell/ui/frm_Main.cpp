/*
 * Builds the program's main window and routes its toolbar, menus and status bar to business
 * windows. Those windows are created by name through WindowRegistry. Its host callback hands each
 * modeless one to placeInside, which wraps it in a FormSubWindow inside the MDI area. The area's
 * activation signal keeps m_activated in order, so innerWindowClosed can bring back the window
 * worked in before. Start must run first: it claims the single-instance lock, shows the frame and
 * runs the login. closeEvent then ends the whole program once the user confirms and no window
 * holds back unsaved work.
 */
#include "frm_Main.h"

#include "BillDirection.h"
#include "DataAccess.h"
#include "DbError.h"
#include "DialogRunner.h"
#include "FormHelpers.h"
#include "GetvalueFunction.h"
#include "Guarded.h"
#include "MsgBox.h"
#include "PrintToolArea.h"
#include "StartLock.h"
#include "ToolbarIcons.h"
#include "TypedWork.h"
#include "WindowChrome.h"
#include "WindowRegistry.h"
#include "frmLogin.h"
#include "m_funCode.h"
#include "mod_public.h"
#include "sqlHelper.h"

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// The frame that business windows are placed into. The host callback reads it, so a window shown
// while no frame is set opens as its own top-level window instead.
frm_Main* s_frame = nullptr;

// The sub-window that holds one business window inside the frame. When the
// window closes itself (and is deleted), its empty sub-window goes too.
class FormSubWindow : public QMdiSubWindow
{
  public:
    // The callback runs only after an accepted close; the frame uses it to bring back the window
    // the clerk came from.
    explicit FormSubWindow(QWidget* form, std::function<void(QMdiSubWindow*)> closed)
        : m_closed(std::move(closed))
    {
        // Closing deletes this sub-window, and with it the form, which is its child widget.
        setAttribute(Qt::WA_DeleteOnClose);
        setWidget(form);
        setWindowIcon(form->windowIcon());
        // Going through close rather than deleting directly also runs closeEvent, so the frame
        // hears of a form that ended itself.
        connect(form, &QObject::destroyed, this, [this] {
            // Deferred: the window is still being torn down right now.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        });
    }
    // The form is deleted as this window's child after this destructor. Without the disconnect,
    // its destroyed signal would queue a close against a window already being torn down.
    ~FormSubWindow() override
    {
        if (QWidget* form = widget())
            disconnect(form, nullptr, this, nullptr);
    }

  protected:
    void closeEvent(QCloseEvent* event) override
    {
        // The base asks the held form to close first. A form that refuses leaves the event
        // ignored, so the callback is skipped and the window keeps its place in the activation
        // order.
        QMdiSubWindow::closeEvent(event);
        if (event->isAccepted() && m_closed)
            m_closed(this);
    }

  private:
    std::function<void(QMdiSubWindow*)> m_closed;
};

// The text of the status panel comp_infor when the product title carries no
// brand of the other company.
const QString kCompanyText = QStringLiteral("朗岱科技");

} // namespace

frm_Main::frm_Main(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frm_Main"));
    setWindowTitle(ProductTitle());
    setWindowIcon(ToolbarIcon(QStringLiteral("house")));

    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    m_area->setBackground(QColor(171, 171, 171));
    // History order lets subWindowList(ActivationHistoryOrder), used when closing and when asking
    // about unsaved work, list the windows by when they were last active.
    m_area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_area);
    // Moves a window activated again from its old place to the end, so the last entry is always
    // the latest. Activations while m_bringingBack is set are the area's own choice after a close.
    // They are not recorded, so they cannot push aside the window that is to come back.
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (!sub || m_bringingBack)
            return;
        m_activated.removeAll(sub);
        m_activated.append(sub);
    });

    buildToolbar();
    buildMenus();
    buildStatusBar();
    resize(1024, 720);

    // Only the first frame made claims the pointer here; Start claims it for the frame that
    // actually runs.
    if (!s_frame)
        s_frame = this;
    // From now on every modeless window the registry shows goes inside the current frame.
    WindowRegistry::SetHost([](QWidget* form) {
        if (s_frame)
            s_frame->placeInside(form);
        else
            form->show();
    });
}

frm_Main::~frm_Main()
{
    // Clears the pointer, so the host callback stops placing windows into a destroyed frame.
    if (s_frame == this)
        s_frame = nullptr;
}

void frm_Main::buildToolbar()
{
    // The toolbar sits in a container set as the menu widget, so it takes the menu bar's place
    // above the work area and cannot be docked elsewhere.
    auto* pic_toolbar = new QWidget(this);
    pic_toolbar->setObjectName(QStringLiteral("pic_toolbar"));
    auto* layout = new QVBoxLayout(pic_toolbar);
    layout->setContentsMargins(0, 0, 0, 0);

    // Each button's key is passed to ToolbarClick. popMenu later looks up the same key as the
    // action's object name to find where to drop a menu.
    KeyedToolbar toolbar(
        this, QStringLiteral("u_toolbar"), [this](const QString& key) { ToolbarClick(key); }, pic_toolbar);
    u_toolbar = toolbar.bar();
    u_toolbar->setMovable(false);
    u_toolbar->setFloatable(false);
    u_toolbar->setIconSize(QSize(32, 32));
    layout->addWidget(u_toolbar);
    setMenuWidget(pic_toolbar);

    struct Button {
        const char16_t* caption;
        const char* key;
        const char* image;
    };
    // Buttons appear in table order; an all-null row stands for a separator line.
    static const Button buttons[] = {
        {u"往来单位", "menu_MyCustomer", "customer"},   {u"仓库管理", "menu_ckMg", "house"},
        {u"报表分析", "menu_report", "report"},         {u"系统网站", "menu_web", "web"},
        {u"日程管理", "menu_Calendar", "calendar"},     {nullptr, nullptr, nullptr},
        {u"基础档案", "menu_BasicInfor", "basic"},      {u"模板设置", "menu_Templeteset", "docset"},
        {u"系统管理", "menu_SystemSet", "sysset"},      {nullptr, nullptr, nullptr},
        {u"权限刷新", "menu_funRefresh", "funLimited"}, {u"帮助", "menu_Help", "help"},
        {u"退出系统", "menu_SystemExit", "back"},
    };
    for (const Button& b : buttons) {
        if (!b.caption) {
            u_toolbar->addSeparator();
            continue;
        }
        toolbar.add(QString::fromUtf16(b.caption), QString::fromLatin1(b.key),
                    ToolbarIcon(QString::fromLatin1(b.image)));
    }
}

void frm_Main::buildMenus()
{
    struct Entry {
        const char* name; // nullptr: a separator line (named by caption)
        const char16_t* caption;
        QString code;   // the right; empty: none
        QString window; // empty: none
        How how;
    };
    const m_funCode& f = FunCodeTable;
    // Inbound and outbound entries open whichever window BillDirectionFacts names for that
    // direction.
    const auto billWindow = [](BillDirection d) { return BillDirectionFacts::Of(d).billWindow; };
    // Each entry's code, window and how are copied into the action's handler, so they outlive the
    // temporary entry list.
    auto makeMenu = [this](const char* name, const char16_t* title, const QList<Entry>& entries) {
        auto* menu = new QMenu(QString::fromUtf16(title), this);
        menu->setObjectName(QString::fromLatin1(name));
        for (const Entry& e : entries) {
            if (!e.name) {
                QAction* line = menu->addSeparator();
                line->setObjectName(QString::fromUtf16(e.caption));
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf16(e.caption));
            action->setObjectName(QString::fromLatin1(e.name));
            const QString code = e.code;
            const QString window = e.window;
            const How how = e.how;
            connect(action, &QAction::triggered, this, [this, code, window, how] {
                // An entry with no right code opens directly; all others go through the right
                // check in openGuarded.
                if (code.isEmpty())
                    openWindow(window, how);
                else
                    openGuarded(code, window, how);
            });
        }
        return menu;
    };

    menu_ckMg = makeMenu("menu_ckMg", u"仓库管理",
                         {{"menu_rk", u"入库业务", f.import(), billWindow(BillDirection::In), How::Front},
                          {"menu_ck", u"出库业务", f.export_(), billWindow(BillDirection::Out), How::Front}});
    // LoadData entries fill the report with data after it opens; the separators carry the names
    // sp1 and sp2.
    menu_report = makeMenu(
        "menu_report", u"报表分析",
        {{"menu_kcbill", u"库存总账", f.rpt_kczz(), "frm_rpt_stock", How::LoadData},
         {nullptr, u"sp1", {}, {}, How::Front},
         {"menu_rk_bill", u"入库单据", f.rpt_rkbill(), "frm_rpt_rkHead", How::LoadData},
         {"menu_rk_detail_bill", u"入库明细", f.rpt_rk_detail_bill(), "frm_rpt_rkDetail", How::LoadData},
         {"menu_rksum", u"入库汇总", f.rpt_rksum(), "frm_rpt_rkSum", How::LoadData},
         {nullptr, u"sp2", {}, {}, How::Front},
         {"menu_ck_bill", u"出库单据", f.rpt_ckbill(), "frm_rpt_ckHead", How::LoadData},
         {"menu_ck_detail_bill", u"出库明细", f.rpt_ck_detail_bill(), "frm_rpt_ckDetail", How::LoadData},
         {"menu_cksum", u"出库汇总", f.rpt_cksum(), "frm_rpt_ckSum", How::LoadData}});
    menu_basic = makeMenu("menu_basic", u"基础档案",
                          {{"menu_goods", u"货品信息", f.goodsInfor(), "frmGoods", How::Front},
                           {"menu_location", u"库位信息", f.locationInfor(), "frmLocation", How::Front}});
    menu_systemset = makeMenu("menu_systemset", u"系统设置",
                              {{"menu_dictionary", u"数据字典", f.dictionary(), "frm_dictionary", How::Init},
                               {"menu_fun", u"权限设置", f.limited(), "frm_department_fun", How::Front},
                               {"menu_opt", u"选项", f.optionset(), "frmOptions", How::Modal},
                               {nullptr, u"sp3", {}, {}, How::Front},
                               {"menu_user", u"用户信息", f.user(), "frm_user", How::Front},
                               {"menu_modiflypw", u"修改密码", f.modifyPW(), "FrmModifypwd", How::Modal}});
    // Which about window opens depends on check_Brand(0). Neither help entry has a right code, so
    // both are open to every user.
    menu_help =
        makeMenu("menu_help", u"帮助",
                 {{"menu_aboutus", u"关于我们", {}, check_Brand(0) ? "FrmHelp" : "FrmHelpQZ", How::Modal},
                  {"menu_wydz", u"我要定制软件...", {}, {}, How::Front}});

    // The custom-software entry only tells whom to ask.
    QAction* wydz = menu_help->findChild<QAction*>(QStringLiteral("menu_wydz"));
    // Removes the generic handler makeMenu connected, which would find an empty window name and do
    // nothing, and puts a plain message in its place.
    disconnect(wydz, &QAction::triggered, this, nullptr);
    connect(wydz, &QAction::triggered, this, [this] {
        MsgBox::Show(QStringLiteral("如果需要根据你的要求来定制软件,请与我们联系!"), MsgIcon::Information,
                     ProductTitle(), MsgButtons::Ok, this);
    });
}

void frm_Main::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor(232, 232, 232));
    bar->setPalette(pal);
    bar->setAutoFillBackground(true);

    auto panel = [bar](const QString& name, const QString& text) {
        auto* label = new QLabel(text, bar);
        label->setObjectName(name);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        return label;
    };
    m_panelVersion = panel(QStringLiteral("ver_infor"),
                           QStringLiteral("Version 1.0 [ Building: 20080925 Update:20120803]"));
    m_panelUser = panel(QStringLiteral("cur_userinfor"), QStringLiteral("当前用户:"));
    // check_Brand(1) decides between the other company text and kCompanyText.
    m_panelCompany =
        panel(QStringLiteral("comp_infor"), check_Brand(1) ? QStringLiteral("澄屿科技") : kCompanyText);
    m_panelUser->setMinimumWidth(200);
    bar->addWidget(m_panelVersion);
    // Stretch factor 1 gives the user panel the spare width. The company panel, added as
    // permanent, stays at the right end.
    bar->addWidget(m_panelUser, 1);
    bar->addPermanentWidget(m_panelCompany);
}

QString frm_Main::LockFileName()
{
    // The lock file lives in the program folder, so only copies started from the same folder
    // exclude each other.
    return GetAppPath() + QStringLiteral("wms.lock");
}

bool frm_Main::LockInstance()
{
    // The StartLock is made once and kept in m_lock for the frame's life; a second call asks the
    // same object again.
    if (!m_lock)
        m_lock = std::make_unique<StartLock>(LockFileName());
    // Every outcome other than Refused lets the program go on.
    return m_lock->take() != StartLock::Outcome::Refused;
}

bool frm_Main::ClaimProgram()
{
    if (LockInstance())
        return true;
    // m_lock exists here because LockInstance has just made it; its refusal text tells the user
    // why.
    MsgBox::Show(m_lock->refusal(), MsgIcon::Information, QStringLiteral("System"), MsgButtons::Ok, this);
    return false;
}

bool frm_Main::Start()
{
    if (!ClaimProgram())
        return false;
    // The frame that actually starts becomes the host of business windows, even if another frame
    // was made first.
    s_frame = this;
    setWindowTitle(ProductTitle());
    // The frame fills the screen it starts on: maximised, and sized to the
    // screen as well, for a display without a window manager to carry out
    // the maximising.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();

    // The dialog lives on the stack. m_login lets closeEvent end it if the program is closed
    // mid-login, and is cleared before the dialog goes out of scope.
    frmLogin login(this);
    m_login = &login;
    DialogRunner::Exec(&login);
    m_login = nullptr;
    // m_ending is set when closeEvent ended the program while the login was running.
    if (m_ending || !login.LoginSucceeded)
        return false;
    // A copy that can save nothing says so before the clerk starts work.
    const QString readOnly = ReadOnlyStartNote(GetAppPath(), CurrentDbFile());
    // ReadOnlyStartNote gives an empty text when the copy can save, and then nothing is shown.
    if (!readOnly.isEmpty())
        MsgBox::Show(readOnly, MsgIcon::Exclamation, QStringLiteral("System"), MsgButtons::Ok, this);
    return true;
}

void frm_Main::SetUserInfor(const QString& text)
{
    m_panelUser->setText(text);
}

QLabel* frm_Main::Panel(const QString& key) const
{
    if (key == QLatin1String("cur_userinfor"))
        return m_panelUser;
    if (key == QLatin1String("comp_infor"))
        return m_panelCompany;
    // An empty key gives the version panel; any other unknown key gives nullptr.
    return key.isEmpty() ? m_panelVersion : nullptr;
}

void frm_Main::ToolbarClick(const QString& key)
{
    const m_funCode& f = FunCodeTable;
    // Menu buttons drop their menu under the button, the others open a window directly, and an
    // unknown key does nothing. The web button opens the browser without any right check.
    if (key == QLatin1String("menu_MyCustomer"))
        openGuarded(f.customer(), QStringLiteral("frm_customer"), How::Front);
    else if (key == QLatin1String("menu_ckMg"))
        popMenu(menu_ckMg, key);
    else if (key == QLatin1String("menu_report"))
        popMenu(menu_report, key);
    else if (key == QLatin1String("menu_web"))
        openWindow(QStringLiteral("frmBrowser"), How::Browser);
    else if (key == QLatin1String("menu_Calendar"))
        openGuarded(f.rcmg(), QStringLiteral("FrmCalendar"), How::Modal);
    else if (key == QLatin1String("menu_BasicInfor"))
        popMenu(menu_basic, key);
    else if (key == QLatin1String("menu_SystemSet"))
        popMenu(menu_systemset, key);
    else if (key == QLatin1String("menu_funRefresh"))
        funRefresh();
    else if (key == QLatin1String("menu_Help"))
        popMenu(menu_help, key);
    else if (key == QLatin1String("menu_SystemExit"))
        close();
}

void frm_Main::popMenu(QMenu* menu, const QString& buttonKey)
{
    QAction* button = u_toolbar->findChild<QAction*>(buttonKey);
    QWidget* buttonWidget = button ? u_toolbar->widgetForAction(button) : nullptr;
    // The menu drops at the button's left edge. A button that is not found puts it at the
    // toolbar's left end.
    const int left = buttonWidget ? buttonWidget->x() : 0;
    ShowPopMenu(this, menu, u_toolbar, left, TwipsToPixels(20, this), 0);
}

void frm_Main::openGuarded(const QString& code, const QString& window, How how)
{
    // Without the right, nothing opens.
    if (!check_FunRight(code, true))
        return;
    openWindow(window, how);
}

void frm_Main::openWindow(const QString& window, How how)
{
    // Business windows are reached by their registered name, so the frame
    // needs no link to them; an entry whose window is not registered (a build
    // or test without it) does nothing.
    if (window.isEmpty() || !WindowRegistry::has(window))
        return;
    Guarded(this, [&] {
        // Modal windows are created afresh and run to their end.
        if (how == How::Modal) {
            runModal(window);
            return;
        }
        // Other windows go through ShowForm, which keeps one instance each, and are then loaded or
        // initialised as the entry asks.
        QWidget* form = ShowForm(window);
        if (!form)
            return;
        if (how == How::LoadData)
            WindowRegistry::LoadData(window);
        else if (how == How::Init)
            WindowRegistry::Init(window, 0);
        // The browser is shown but not brought to the front.
        if (how != How::Browser)
            WindowRegistry::BringToFront(WindowRegistry::instance(window));
    });
}

void frm_Main::runModal(const QString& window)
{
    // A QPointer is used because the window may delete itself while it runs.
    QPointer<QWidget> form = WindowRegistry::create(window);
    if (!form)
        return;
    // A dialog keeps its own flags plus Qt::Dialog, so it stays over the frame. It runs to its end
    // and is deleted here; a dialog that already deleted itself leaves a null pointer, and
    // deleting null does nothing.
    if (auto* dialog = qobject_cast<QDialog*>(form.data())) {
        dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
        DialogRunner::Exec(dialog);
        delete form.data();
        return;
    }
    // A plain widget becomes an application-modal window that deletes itself on close; show
    // returns at once.
    form->setParent(this, Qt::Dialog);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
}

QWidget* frm_Main::ShowForm(const QString& name)
{
    return WindowRegistry::Show(name);
}

void frm_Main::placeInside(QWidget* form)
{
    // Uses the size the form was explicitly given, or its size hint otherwise.
    const QSize wanted = form->testAttribute(Qt::WA_Resized) ? form->size() : form->sizeHint();
    // As in a frame of child windows: while one child fills the frame, the
    // next one opens filling it too.
    const QList<QMdiSubWindow*> others = m_area->subWindowList();
    // The new window opens maximised when the form asks for it, or when any visible sibling is
    // maximised.
    const bool maximized = (form->windowState() & Qt::WindowMaximized) ||
                           std::any_of(others.begin(), others.end(),
                                       [](QMdiSubWindow* s) { return s->isVisible() && s->isMaximized(); });
    auto* sub = new FormSubWindow(form, [this](QMdiSubWindow* closed) { innerWindowClosed(closed); });
    // The size is set before the area places the sub-window, so that the
    // place it finds is one where the whole window fits, and the size it
    // goes back to from maximised is this one.
    const QSize room =
        m_area->isVisible() ? m_area->viewport()->size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (wanted.isValid()) {
        // Inside the area the sub-window knows the width of its edges and title.
        sub->setParent(m_area->viewport(), sub->windowFlags());
        const QMargins edge = sub->contentsMargins();
        // Example: a 600x400 form with margins 4, 30, 4, 4 becomes 608x434, which stays 608x434 in
        // an 800x600 viewport.
        const QSize size = wanted.grownBy(edge).boundedTo(room);
        sub->resize(size.expandedTo(sub->minimumSizeHint().boundedTo(room)));
    }
    m_area->addSubWindow(sub);
    // Pulls the window back inside the viewport. With a room width of 800, a width of 608 and a
    // placement at x 300, x becomes 192. A window wider than the room gets x 0.
    const int x = qMax(0, qMin(sub->x(), room.width() - sub->width()));
    const int y = qMax(0, qMin(sub->y(), room.height() - sub->height()));
    sub->move(x, y);
    if (maximized)
        sub->showMaximized();
    else
        sub->show();
}

void frm_Main::innerWindowClosed(QMdiSubWindow* sub)
{
    // Drops the closed window and any entry whose QPointer went null when its window was deleted.
    m_activated.removeAll(sub);
    m_activated.removeAll(nullptr);
    // After these removals the last entry is the window worked in before this one.
    m_comingBack = m_activated.isEmpty() ? nullptr : m_activated.last().data();
    // The area activates a window of its own choice as this one goes; the
    // one the clerk came from is brought back once it has.
    m_bringingBack = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bringingBack = false;
            QMdiSubWindow* back = m_comingBack;
            m_comingBack = nullptr;
            // The window to bring back may have been deleted or hidden in the meantime.
            if (!back || !back->isVisible())
                return;
            if (m_area->activeSubWindow() == back)
                return;
            m_area->setActiveSubWindow(back);
        },
        Qt::QueuedConnection);
}

bool frm_Main::closeInnerWindows()
{
    // Prepending reverses the history order, so the window activated last is asked first. The
    // QPointers skip windows deleted by an earlier close.
    QList<QPointer<QMdiSubWindow>> open;
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::ActivationHistoryOrder))
        open.prepend(sub);
    for (const QPointer<QMdiSubWindow>& sub : open) {
        if (!sub)
            continue;
        // The window comes forward, so its question is seen over it.
        m_area->setActiveSubWindow(sub);
        // A refused close stops the loop at once, and the remaining windows stay open.
        if (!sub->close())
            return false;
    }
    return true;
}

bool frm_Main::innerWindowsMayEnd()
{
    QList<QPointer<QMdiSubWindow>> open;
    for (QMdiSubWindow* sub : m_area->subWindowList(QMdiArea::ActivationHistoryOrder))
        open.prepend(sub);
    for (const QPointer<QMdiSubWindow>& sub : open) {
        // Only forms that are TypedWork are asked; the others end without a question. Nothing is
        // closed here.
        auto* work = sub ? dynamic_cast<TypedWork*>(sub->widget()) : nullptr;
        if (!work)
            continue;
        // The window is brought forward, so its question is seen over it.
        m_area->setActiveSubWindow(sub);
        if (!work->mayDiscard())
            return false;
    }
    return true;
}

void frm_Main::funRefresh()
{
    // The user is asked first because the refresh closes every window.
    if (!MsgBox::Ask(QStringLiteral("刷新权限会关闭全部的窗口,是否继续?"), windowTitle(), this))
        return;
    // The rights are those of the user's record as stored now: its
    // department, or none for a user disabled since the login, who keeps the
    // windows as they are and is refused as any write of theirs is.
    bool enabled = false;
    // A false result from Guarded means the reload did not go through, so nothing changes.
    if (!Guarded(this, [&] { enabled = ReloadCurrentUser(); }))
        return;
    if (!enabled) {
        MsgBox::Show(kForbiddenText, MsgIcon::Exclamation, windowTitle(), MsgButtons::Ok, this);
        return;
    }
    // If any window refuses to close, the refresh stops before the forms are unloaded and
    // init_SysVar runs again.
    if (!closeInnerWindows())
        return;
    UnloadAllForms();
    Guarded(this, [] { init_SysVar(); });
    // The status panel shows the user name as reloaded.
    SetUserInfor(QStringLiteral("当前用户:") + CurrentUser.user);
}

void frm_Main::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // Republished on every move and resize, so the print area follows the frame.
    publishWorkArea();
}

void frm_Main::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    publishWorkArea();
}

void frm_Main::publishWorkArea()
{
    // The print preview opens there: the toolbar stays in view.
    SetPrintToolArea(QRect(m_area->mapToGlobal(QPoint(0, 0)), m_area->size()));
}

void frm_Main::closeEvent(QCloseEvent* event)
{
    // Once ending, any further close event is accepted without asking again.
    if (m_ending) {
        event->accept();
        return;
    }
    // A No to the question, or a window whose unsaved work is not to be given up, keeps the
    // program running.
    if (!MsgBox::Ask(QStringLiteral("是否退出系统?"), ProductTitle(), this) || !innerWindowsMayEnd()) {
        event->ignore();
        return;
    }
    // The program ends at once: the windows are not closed one by one.
    m_ending = true;
    // The recordsets are closed before the connection they use.
    CloseRs();
    CloseConn();
    event->accept();
    // When the program is closed during the login, the dialog is ended too. Start's Exec then
    // returns, and Start sees m_ending and returns false.
    if (m_login)
        m_login->EndWithoutLogin();
    QCoreApplication::exit(0);
}
