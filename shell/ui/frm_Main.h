#pragma once

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class frmLogin;
class StartLock;

// The program's main frame: a toolbar whose buttons open windows or pop up
// five menus, the business windows inside it, and a status bar. Every entry
// that opens a business window checks its function right first.
class frm_Main : public QMainWindow
{
    Q_OBJECT

  public:
    explicit frm_Main(QWidget* parent = nullptr);
    ~frm_Main() override;

    // Refuses a second running copy ("当前系统已打开!"), then shows the frame
    // and the login dialog; after the login, a copy that can save nothing
    // (the program folder or the database may only be read) says so. False
    // when the program is to end: a copy is already running, or the user
    // chose to end it at the login.
    bool Start();
    // True when no other copy runs from this program folder and this one may
    // (StartLock); the lock is then held where the folder lets it be made.
    bool LockInstance();
    // LockInstance, saying why when the start is refused. The
    // program asks it before it opens the database, so a copy that waits for
    // another workstation is never taken for none.
    bool ClaimProgram();
    static QString LockFileName();

    // The text of the status panel cur_userinfor.
    void SetUserInfor(const QString& text);
    // The status panels by key ("cur_userinfor", "comp_infor"; "" for the version panel).
    QLabel* Panel(const QString& key) const;
    QMdiArea* Area() const { return m_area; }

    // A toolbar button's action, by its key ("menu_ckMg", "menu_funRefresh", ...).
    void ToolbarClick(const QString& key);

    // The modeless window of that name, shown inside the frame (one instance).
    QWidget* ShowForm(const QString& name);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    enum class How { Front, LoadData, Init, Modal, Browser };

    void buildToolbar();
    void buildMenus();
    void buildStatusBar();
    void popMenu(QMenu* menu, const QString& buttonKey);
    void openGuarded(const QString& code, const QString& window, How how);
    void openWindow(const QString& window, How how);
    void runModal(const QString& window);
    void placeInside(QWidget* form);
    void funRefresh();
    // Closes the windows inside the frame, the one last worked in first; each
    // may ask about unsaved work. False when one stays open.
    bool closeInnerWindows();
    // Asks each window inside the frame that holds unsaved work whether it
    // may be given up, the one last worked in first; false at the first No.
    bool innerWindowsMayEnd();
    // A window inside the frame was closed: the one the clerk came from
    // comes back, by the order of activation.
    void innerWindowClosed(QMdiSubWindow* sub);
    // Tells the print tool the work area below the toolbar (SetPrintToolArea).
    void publishWorkArea();

    QToolBar* u_toolbar = nullptr;
    QMdiArea* m_area = nullptr;
    QLabel* m_panelVersion = nullptr;
    QLabel* m_panelUser = nullptr;
    QLabel* m_panelCompany = nullptr;
    QMenu* menu_ckMg = nullptr;
    QMenu* menu_report = nullptr;
    QMenu* menu_basic = nullptr;
    QMenu* menu_systemset = nullptr;
    QMenu* menu_help = nullptr;

    // The windows inside the frame, the one last activated at the end.
    QList<QPointer<QMdiSubWindow>> m_activated;
    QPointer<QMdiSubWindow> m_comingBack;
    bool m_bringingBack = false;

    std::unique_ptr<StartLock> m_lock;
    QPointer<frmLogin> m_login;
    bool m_ending = false;
};
