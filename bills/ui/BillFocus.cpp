#include "BillFocus.h"

#include "ButtonKeys.h"
#include "FlexGrid.h"
#include "Guarded.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

BillFocus::BillFocus(Parts parts) : m_parts(std::move(parts))
{
    qApp->installEventFilter(this);
}

BillFocus::~BillFocus()
{
    qApp->removeEventFilter(this);
}

bool BillFocus::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* const window = m_parts.window;
    auto* w = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == m_parts.codeBox && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
            m_parts.codeBoxBack();
        break;
    case QEvent::ParentChange:
        if (watched == window)
            watchHolder();
        break;
    case QEvent::Show:
        if (watched == window)
            homeLater();
        break;
    case QEvent::MouseButtonPress:
        if (w && (w == window || w == m_holder || window->isAncestorOf(w)))
            pressed(w, event);
        break;
    case QEvent::KeyPress:
        if (w && keyPressed(watched, w, static_cast<QKeyEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void BillFocus::pressed(QWidget* w, const QEvent* event)
{
    const auto* press = static_cast<const QMouseEvent*>(event);
    // A press passed on to the parents is one press.
    if (press->timestamp() == m_lastPressTime)
        return;
    m_lastPressTime = press->timestamp();
    ++m_presses;
    const BillMove move = MoveOfPress(partPressed(w, press->position()), press->button());
    // The line pointed at is made current by the grid itself, under the press.
    m_lastPressHome = move.focus == FocusMove::Home;
    if (m_lastPressHome)
        homeLater();
}

bool BillFocus::keyPressed(QObject* watched, QWidget* w, QKeyEvent* event)
{
    QWidget* const window = m_parts.window;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    // Enter on a focused button presses it, here as in every window.
    if (PressesFocusedButton(watched, event))
        return false;
    if (redirectScanKey(w, event))
        return true;
    if (w->window() != window->window() || !window->isAncestorOf(w))
        return false;
    // The key map judges a key once, where it arrives: at the window's own
    // focus control (or inside it, a combo box's line edit or a cell editor),
    // whichever window the system calls active. A key passed on to a parent
    // is not judged again.
    QWidget* focus = control();
    if (!focus || (w != focus && !focus->isAncestorOf(w)))
        return false;
    bool handled = false;
    Guarded(window, [&] { handled = m_parts.keyMap(event->key(), event->modifiers()); });
    return handled;
}

QWidget* BillFocus::control() const
{
    QWidget* focus = m_parts.window->window()->focusWidget();
    return focus && m_parts.window->isAncestorOf(focus) ? focus : nullptr;
}

void BillFocus::back(QWidget* control)
{
    QWidget* top = m_parts.window->window();
    control->setFocus(Qt::OtherFocusReason);
    if (top->isVisible() && !top->isActiveWindow())
        top->activateWindow();
}

void BillFocus::home()
{
    m_homePending = false;
    if (!m_parts.window->isVisible() || QApplication::activeModalWidget())
        return;
    // Inside the frame only the window the clerk works in takes the keys.
    if (auto* holder = qobject_cast<QMdiSubWindow*>(m_holder.data())) {
        QMdiArea* area = holder->mdiArea();
        if (area && area->currentSubWindow() != holder)
            return;
    }
    m_parts.grid->FinishEdit();
    back(m_parts.codeBox);
}

void BillFocus::homeLater()
{
    // The window comes back under a press on one of its controls: the clerk
    // chose that control.
    if (!m_lastPressHome && QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    m_pressesAsked = m_presses;
    if (m_homePending)
        return;
    m_homePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_homePending)
                return;
            m_homePending = false;
            // A control the clerk clicked into meanwhile (the press that
            // brought the window back, too) keeps the focus.
            if (m_presses != m_pressesAsked && !m_lastPressHome)
                return;
            home();
        },
        Qt::QueuedConnection);
}

void BillFocus::watchHolder()
{
    auto* holder = qobject_cast<QMdiSubWindow*>(m_parts.window->parentWidget());
    if (holder == m_holder)
        return;
    if (m_holder)
        disconnect(m_holder, nullptr, this, nullptr);
    m_holder = holder;
    if (!holder)
        return;
    connect(holder, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates was, Qt::WindowStates now) {
                showKeyHints(now & Qt::WindowActive);
                if ((now & Qt::WindowActive) && !(was & Qt::WindowActive))
                    homeLater();
            });
    showKeyHints(holder->windowState() & Qt::WindowActive);
}

void BillFocus::showKeyHints(bool shown)
{
    // The key hints are the keys of this window: another window over it,
    // shorter than it, does not show them as its own. Their room is kept.
    for (const char* name : {"lab_vs_Desc", "lab_keys"}) {
        if (auto* hint = m_parts.window->findChild<QLabel*>(QLatin1String(name))) {
            QSizePolicy keep = hint->sizePolicy();
            keep.setRetainSizeWhenHidden(true);
            hint->setSizePolicy(keep);
            hint->setVisible(shown);
        }
    }
}

BillPart BillFocus::partPressed(QWidget* w, QPointF pos) const
{
    FlexGrid* const grid = m_parts.grid;
    if (w == m_holder)
        return BillPart::Blank; // its title bar and frame
    if (w == grid->viewport()) {
        const QModelIndex index = grid->indexAt(pos.toPoint());
        if (!index.isValid())
            return BillPart::GridBlank;
        return index.column() < grid->FixedCols() ? BillPart::RowNumber : BillPart::Cell;
    }
    if (w == grid || grid->isAncestorOf(w)) {
        for (QWidget* p = w; p && p != grid; p = p->parentWidget()) {
            if (p->parentWidget() == grid->viewport())
                return BillPart::CellEditor;
        }
        return BillPart::GridBlank;
    }
    for (QWidget* p = w; p && p != m_parts.window; p = p->parentWidget()) {
        if (qobject_cast<QToolBar*>(p))
            return BillPart::Toolbar;
        if (p->isEnabled() && (p->focusPolicy() & Qt::ClickFocus))
            return partOfFocus(p);
    }
    return BillPart::Blank;
}

BillPart BillFocus::partOfFocus(QWidget* w) const
{
    FlexGrid* const grid = m_parts.grid;
    if (w == grid)
        return BillPart::Cell;
    if (grid->isAncestorOf(w))
        return BillPart::CellEditor;
    if (qobject_cast<QAbstractButton*>(w))
        return BillPart::Button;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->isEditable() ? BillPart::Field : BillPart::PickList;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // A combo box's or a date box's own line edit is that box's.
        if (auto* box = qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            return box->isReadOnly() ? BillPart::ReadOnly : BillPart::Field;
        if (qobject_cast<QComboBox*>(w->parentWidget()))
            return partOfFocus(w->parentWidget());
        return edit->isReadOnly() ? BillPart::ReadOnly : BillPart::Field;
    }
    if (auto* box = qobject_cast<QAbstractSpinBox*>(w))
        return box->isReadOnly() ? BillPart::ReadOnly : BillPart::Field;
    if (auto* text = qobject_cast<QPlainTextEdit*>(w))
        return text->isReadOnly() ? BillPart::ReadOnly : BillPart::Field;
    return BillPart::Blank;
}

bool BillFocus::redirectScanKey(QWidget* w, QKeyEvent* event)
{
    QWidget* const window = m_parts.window;
    QLineEdit* const codeBox = m_parts.codeBox;
    if (w != window && w != m_holder && !window->isAncestorOf(w))
        return false;
    // Only where the key arrives: a key an inner control passes on to its
    // parents is that control's.
    if ((w == m_holder && w->window() != window->window()) || window->window()->focusWidget() != w)
        return false;
    const QString text = event->text();
    const bool typed = !text.isEmpty() && text.at(0).isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool ctrlZ = event->key() == Qt::Key_Z &&
                       (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
                           Qt::ControlModifier;
    const bool onWindow = w == window || w == m_holder;
    if (onWindow) {
        // On the window or its holder every key of a scan goes on.
        if (!(typed || ctrlZ || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
            return false;
    } else {
        // On a control only typed characters (Space and Enter press a
        // button), and only where no typing belongs.
        if (!typed || text == QLatin1String(" ") || w == codeBox ||
            MoveOfTyping(partOfFocus(w)).focus != FocusMove::Home)
            return false;
    }
    home();
    // Ctrl+Z from elsewhere goes to the code box, and no further.
    if (ctrlZ)
        return true;
    if (!codeBox->hasFocus() && window->window()->focusWidget() != codeBox)
        return false;
    QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                    ushort(event->count()));
    QCoreApplication::sendEvent(codeBox, &again);
    return true;
}
