/*
 * A modal calendar dialog built around a MonthCalendar: it places the calendar's controls,
 * connects the editor and list callbacks, sizes itself to the grid and opens over the frame that
 * owns it. A file-level QPointer holds the most recently built instance, so current() lets the
 * entry editor reload this window's marks and answers null once the dialog is destroyed.
 * Construction runs in a fixed order: the controls are placed, the stored view type is read and
 * the grid is initialised, then the window is laid out from the grid's geometry, and finally
 * today's day is selected. Lock, minimise, about and change-password commands are built and
 * connected but kept hidden.
 */
#include "FrmCalendar.h"

#include "Clock.h"
#include "DialogRunner.h"
#include "FlexGrid.h"
#include "FrmLockSystem.h"
#include "FrmShowMin.h"
#include "Guarded.h"
#include "MonthCalendar.h"
#include "ScheduleHelpers.h"
#include "UpDown.h"
#include "WindowRegistry.h"
#include "frmEvents.h"
#include "frm_qjcx.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace ScheduleUi;

namespace
{

QPointer<FrmCalendar> g_calendar;

} // namespace

FrmCalendar::FrmCalendar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCalendar"));
    setWindowTitle(u"日程管理"_qs);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Each new dialog replaces the previous one here; QPointer resets to null when the dialog is
    // destroyed.
    g_calendar = this;

    m_calendar = new MonthCalendar(this, 1380);
    MonthCalendar* c = m_calendar;
    place(c->utxtYear, 20, 50, 1080);
    place(c->uUpDownYear, 1100, 50, 255);
    place(c->uCombMonth, 1400, 50, 1215);
    place(c->comb_ViewType, 2640, 50, 1215);
    place(c->btn_reset, 3900, 50, 975);
    place(c->btn_today, 4890, 50, 610);
    buildHiddenCommands();

    // No reload is needed here: OpenEventEditor itself reloads FrmCalendar::current() after a new
    // entry is saved.
    c->openEditor = [this](const QDateTime& start) { OpenEventEditor(this, start); };
    // The list can change or delete entries, so the marks are reloaded after it returns, whatever
    // was done there.
    c->openList = [this](const QDate* day) {
        OpenScheduleList(this, day);
        load_Events();
    };

    // Setting the arrows' value may refill the month before the month combo has items;
    // shownMonth() is then 0 and fillMonth returns early, so the real fill happens inside
    // initCalendar.
    Guarded(this, [&] {
        const QString view = readStoredViewType();
        c->uUpDownYear->setValue(Clock::Today().year());
        c->utxtYear->setText(QString::number(Clock::Today().year()));
        c->initCalendar(view);
    });
    // Must follow initCalendar, because layOut reads the grid geometry that setCalendarSize sets.
    layOut(parent);
    Guarded(this, [&] { c->selectDay(Clock::Today().day()); });
}

// Commands kept hidden: nothing in the window shows them.
void FrmCalendar::buildHiddenCommands()
{
    auto* btn_lock = makeButton(this, "btn_lock", u"锁定"_qs);
    auto* btn_ShowMin = makeButton(this, "btn_ShowMin", u"最小化"_qs);
    auto* btn_about = makeButton(this, "btn_about", u"关于我们"_qs);
    auto* btn_modifyPw = makeButton(this, "btn_modifyPw", u"修改密码"_qs);
    place(btn_lock, 5520, 50, 610);
    place(btn_ShowMin, 5760, 50, 855);
    place(btn_about, 6240, 50, 975);
    place(btn_modifyPw, 7800, 50, 975);
    btn_lock->setToolTip(u"最小化"_qs);
    btn_ShowMin->setToolTip(u"最小化"_qs);
    auto* picMain = new QLabel(this);
    picMain->setObjectName(QStringLiteral("picMain"));
    picMain->setToolTip(u"双击打开主窗口"_qs);
    picMain->setGeometry(px(this, 360), px(this, 3840), px(this, 750), px(this, 750));
    for (QWidget* w : {static_cast<QWidget*>(btn_lock), static_cast<QWidget*>(btn_ShowMin),
                       static_cast<QWidget*>(btn_about), static_cast<QWidget*>(btn_modifyPw),
                       static_cast<QWidget*>(picMain)})
        w->hide();
    connect(btn_about, &QPushButton::clicked, this, [this] {
        Guarded(this, [] {
            // The registry may return null. A dialog is run modally, and the widget is deleted
            // afterwards whether or not it was a dialog.
            if (QWidget* w = WindowRegistry::create(QStringLiteral("FrmHelp"))) {
                if (auto* d = qobject_cast<QDialog*>(w))
                    DialogRunner::Exec(d);
                delete w;
            }
        });
    });
    connect(btn_modifyPw, &QPushButton::clicked, this, [this] {
        Guarded(this, [] {
            if (QWidget* w = WindowRegistry::create(QStringLiteral("FrmModifypwd"))) {
                if (auto* d = qobject_cast<QDialog*>(w))
                    DialogRunner::Exec(d);
                delete w;
            }
        });
    });
    connect(btn_lock, &QPushButton::clicked, this, [this] {
        Guarded(this, [] {
            FrmLockSystem lock;
            DialogRunner::Exec(&lock);
        });
    });
    connect(btn_ShowMin, &QPushButton::clicked, this, [this] {
        Guarded(this, [this] {
            // The floating window deletes itself when it closes (WA_DeleteOnClose); the hidden
            // calendar stays alive.
            hide();
            auto* floating = new FrmShowMin;
            floating->setAttribute(Qt::WA_DeleteOnClose);
            floating->show();
        });
    });
}

// The window sized to the calendar, its two buttons at its right edge, and
// placed in the middle of the frame it opens over.
void FrmCalendar::layOut(QWidget* parent)
{
    const MonthCalendar* c = m_calendar;
    const int width = px(this, c->gridWidthTwips());
    // The height is the grid's top plus its height plus 8 pixels of margin.
    const int height =
        c->VgCalendar->geometry().top() + px(this, c->gridHeightTwips()) + px(this, 390) - px(this, 390) + 8;
    setFixedSize(width, height);
    // Add-new sits 150 twips in from the right edge, and the list button sits one button width to
    // its left.
    c->btn_addNew->setGeometry(width - px(this, 610) - px(this, 150), px(this, 50), px(this, 610),
                               px(this, 300));
    c->btn_list->setGeometry(width - px(this, 610) - px(this, 610) - px(this, 150), px(this, 50),
                             px(this, 610), px(this, 300));
    // The offsets come from the frame's size. The vertical offset keeps px(this, 1500) clear and
    // never goes below 0: a frame 800 high and a dialog 600 high, with 100 for that margin, give
    // (800 - 600 - 100) / 2 = 50.
    if (QWidget* frame = parent ? parent->window() : nullptr)
        move((frame->width() - width) / 2, qMax(0, (frame->height() - height - px(this, 1500)) / 2));
}

FrmCalendar::~FrmCalendar() = default;

FrmCalendar* FrmCalendar::current()
{
    return g_calendar.data();
}

void FrmCalendar::load_Events()
{
    // Errors from the database read are handled by Guarded and do not escape the call.
    Guarded(this, [this] { m_calendar->load_Events(); });
}

bool FrmCalendar::event(QEvent* e)
{
    // Each time the dialog is activated again, for example after the editor or the list closes,
    // keyboard focus goes back to the grid.
    if (e->type() == QEvent::WindowActivate)
        m_calendar->VgCalendar->setFocus();
    return QDialog::event(e);
}
