#include "Guarded.h"

#include "DbError.h"
#include "WorkProgress.h"
#include "m_DBresult.h"
#include "sqlHelper.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <exception>

bool Guarded(QWidget* window, const std::function<void()>& work)
{
    return Guarded(window, GuardStyle{}, work);
}

namespace
{
int g_busyDepth = 0;

// A wait for another workstation's lock that comes outside any handler (a
// handler already shows the busy cursor) shows it for as long as it lasts.
//
// Every such wait, at start or in a window's handler (a save, a search), has
// a small window say what it waits for, over the program's active window
// (in the middle of the screen while none shows yet).
void showLockWait(bool waiting)
{
    static bool shown = false;
    static QPointer<QWidget> window;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (waiting && !shown && !BusyCursor::Active()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        shown = true;
    } else if (!waiting && shown) {
        QGuiApplication::restoreOverrideCursor();
        shown = false;
    }
    const QString reason = waiting ? LockWaitReason() : QString();
    if (!reason.isEmpty() && !window && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QWidget* over = QApplication::activeWindow();
        auto* w = new QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        w->setObjectName(QStringLiteral("lockWaitWindow"));
        w->setWindowTitle(MsgBox::DefaultTitle());
        w->setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(24, 18, 24, 18);
        layout->addWidget(new QLabel(reason, w));
        w->adjustSize();
        // Where a message box would stand: over the window at work, or in
        // the middle of the screen while no window of the program shows.
        // Kept whole on the screen, whatever the window under it reaches.
        const QScreen* screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
        const QRect room = screen ? screen->availableGeometry() : QRect();
        QPoint at =
            (over && over->isVisible() ? over->frameGeometry().center() : room.center()) - w->rect().center();
        if (!room.isEmpty()) {
            at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - w->width())));
            at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - w->height())));
        }
        w->move(at);
        w->show();
        w->raise();
        window = w;
    } else if (reason.isEmpty() && window) {
        delete window.data();
    }
}

// A wait that ran out asks the clerk whether to wait again.
bool askToWaitAgain(const QString& question)
{
    return MsgBox::Ask(question, QStringLiteral("System"));
}

// While a statement waits for that lock, the windows keep drawing: what the
// window system asks to be drawn again (a closed question box's place) and
// the busy cursor reach the screen. Only drawing and window events are
// handled: no key, mouse or other input, no timer and no socket, so nothing
// starts work of its own while the statement waits.
void keepDrawn()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
}
} // namespace

void InstallBusySigns()
{
    static const bool installed = [] {
        WorkProgress::Install();
        SetLockWaitHook(showLockWait);
        SetLockWaitPoll(keepDrawn);
        SetLockWaitRetryHook(askToWaitAgain);
        return true;
    }();
    Q_UNUSED(installed);
}

BusyCursor::BusyCursor()
{
    InstallBusySigns();
    ++g_busyDepth;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_shown = true;
    }
}

BusyCursor::~BusyCursor()
{
    --g_busyDepth;
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

bool BusyCursor::Active()
{
    return g_busyDepth > 0;
}

DialogCursor::DialogCursor()
{
    if (QGuiApplication::overrideCursor() && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        m_shown = true;
    }
}

DialogCursor::~DialogCursor()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

bool Guarded(QWidget* window, const GuardStyle& style, const std::function<void()>& work)
{
    QString failure;
    QString details;
    {
        const BusyCursor busy;
        try {
            work();
            return true;
        } catch (const DbError& e) {
            failure = e.message();
            details = e.details();
        } catch (const std::exception& e) {
            failure = ExceptionSentence(e);
        } catch (...) {
            failure = QStringLiteral("未知错误");
        }
    }
    MsgBox::ShowWithDetails(style.prefix + failure, details, style.icon, style.title, window);
    return false;
}

bool ShowIfFailed(QWidget* window, const m_DBresult& result)
{
    if (result.isResult)
        return true;
    MsgBox::SystemError(result.str_MsgBox, window, result.str_Details);
    return false;
}
