/*
 * Keeps a process-wide registry of named window factories and of the single open instance of each
 * modeless window. Show either reuses the instance recorded in the open map or creates one with
 * WA_DeleteOnClose, so closing a window destroys it and its QPointer becomes null. A shared event
 * filter watches each window that Show creates and, on its Close event, runs the WhenClosed
 * callbacks registered for that name whose context object is still alive. SetHost decides where
 * new windows are placed.
 */
#include "WindowRegistry.h"

#include <QEvent>
#include <QHash>
#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace
{

// context is a QPointer, so a watch whose context object has been destroyed is recognized and
// skipped.
struct CloseWatch {
    QString name;
    QPointer<QObject> context;
    std::function<void()> onClose;
};

// Tells the watchers of a registered window that it is being closed.
class CloseWatcher : public QObject
{
  public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

struct Registry {
    QHash<QString, WindowRegistry::Entry> entries;
    QHash<QString, QPointer<QWidget>> open;
    WindowRegistry::Host host;
    QList<CloseWatch> closeWatches;
    CloseWatcher closeWatcher;
};

Registry& reg()
{
    // A single function-local static, created on first use and shared by every WindowRegistry
    // call.
    static Registry r;
    return r;
}

bool CloseWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close)
        return false;
    // The closing window's name is found by a reverse lookup in the open map. Windows that Show
    // did not create have no name there and are ignored.
    const QString name = reg().open.key(QPointer<QWidget>(qobject_cast<QWidget*>(watched)));
    if (name.isEmpty())
        return false;
    reg().closeWatches.removeIf([](const CloseWatch& w) { return !w.context; });
    // A watcher may add watches while it runs: the ones of now are told.
    const QList<CloseWatch> watches = reg().closeWatches;
    for (const CloseWatch& w : watches) {
        if (w.name == name && w.context)
            w.onClose();
    }
    // The Close event is never consumed, so the window still closes.
    return false;
}

QMdiSubWindow* holder(QWidget* w)
{
    // When a host has put the window inside an MDI area, its parent widget is the QMdiSubWindow.
    return w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
}

} // namespace

void WindowRegistry::addEntry(const QString& name, Entry entry)
{
    reg().entries.insert(name, std::move(entry));
}

void WindowRegistry::remove(const QString& name)
{
    reg().entries.remove(name);
    // The window itself is not closed; it just stops being found by name.
    reg().open.remove(name);
}

bool WindowRegistry::has(const QString& name)
{
    // A name counts as registered only if it has a non-empty factory.
    return reg().entries.contains(name) && reg().entries.value(name).create;
}

QWidget* WindowRegistry::create(const QString& name)
{
    if (!has(name))
        return nullptr;
    QWidget* w = reg().entries.value(name).create();
    if (w && w->objectName().isEmpty())
        w->setObjectName(name);
    return w;
}

QWidget* WindowRegistry::instance(const QString& name)
{
    // A window that has been closed and destroyed leaves a null QPointer here, so this returns
    // nullptr and Show creates a new instance.
    return reg().open.value(name).data();
}

QWidget* WindowRegistry::Show(const QString& name)
{
    if (QWidget* w = instance(name)) {
        if (QMdiSubWindow* sub = holder(w)) {
            // A minimized sub-window is restored before it is shown.
            if (sub->isMinimized())
                sub->showNormal();
            sub->show();
        }
        if (w->isMinimized())
            w->showNormal();
        w->show();
        return w;
    }
    QWidget* w = create(name);
    if (!w)
        return nullptr;
    w->setAttribute(Qt::WA_DeleteOnClose);
    // The window is recorded before the host runs, so instance(name) already finds it during
    // placement.
    reg().open.insert(name, w);
    w->installEventFilter(&reg().closeWatcher);
    if (reg().host)
        reg().host(w);
    else
        w->show();
    return w;
}

bool WindowRegistry::LoadData(const QString& name)
{
    QWidget* w = instance(name);
    // The entry is copied, so a callback that changes the registry cannot invalidate e while it
    // runs.
    const Entry e = reg().entries.value(name);
    if (!w || !e.loadData)
        return false;
    e.loadData(w);
    return true;
}

bool WindowRegistry::Init(const QString& name, int kind)
{
    QWidget* w = instance(name);
    const Entry e = reg().entries.value(name);
    if (!w || !e.init)
        return false;
    e.init(w, kind);
    return true;
}

void WindowRegistry::BringToFront(QWidget* window)
{
    if (!window)
        return;
    if (QMdiSubWindow* sub = holder(window)) {
        // Inside an MDI area, making the sub-window active brings it to the front. A top-level
        // window is raised and activated instead.
        if (QMdiArea* area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        sub->raise();
        window->setFocus();
        return;
    }
    window->raise();
    window->activateWindow();
}

void WindowRegistry::SetHost(Host host)
{
    reg().host = std::move(host);
}

void WindowRegistry::WhenClosed(const QString& name, QObject* context, std::function<void()> onClose)
{
    reg().closeWatches.append(CloseWatch{name, context, std::move(onClose)});
}
