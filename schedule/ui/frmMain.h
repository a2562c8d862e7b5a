#pragma once

#include <QWidget>

class MonthCalendar;
class QToolBar;

// The free-standing calendar main window: a toolbar of the program's
// commands above a month calendar, one per program (instance()).
class frmMain : public QWidget
{
    Q_OBJECT
  public:
    explicit frmMain(QWidget* parent = nullptr);
    // The single instance (made on first use).
    static frmMain* instance();
    // Whether another running copy of the program holds the program folder.
    static bool AnotherCopyRunning();
    void shrink();
    MonthCalendar* calendar() const { return m_calendar; }

  protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

  private:
    // The parts of the window: the toolbar with its menus, the month
    // calendar's panel, and both placed, the window sized to them.
    QToolBar* buildToolbar();
    QWidget* buildCalendarPanel();
    void layOut(QToolBar* bar, QWidget* panel);
    void toolbarKey(const QString& key);
    MonthCalendar* m_calendar;
    bool m_centred = false;
};
