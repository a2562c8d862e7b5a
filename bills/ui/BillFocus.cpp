#include "BillFocus.h"

#include "ButtonKeys.h"
#include "FlexGrid.h"
#include "Guarded.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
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
#include <algorithm>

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
    case QEvent::Hide:
        if (w && w->windowType() == Qt::Popup)
            dropDownClosed(w);
        break;
    case QEvent::MouseButtonPress:
        if (w && !m_deliveringPress && (w == window || w == m_holder || window->isAncestorOf(w)) &&
            pressed(w, event))
            return true;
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

bool BillFocus::pressed(QWidget* w, QEvent* event)
{
    auto* press = static_cast<QMouseEvent*>(event);
    // A press passed on to the parents is one press.
    if (press->timestamp() == m_lastPressTime)
        return false;
    m_lastPressTime = press->timestamp();
    ++m_presses;
    const BillMove move = MoveOfPress(partPressed(w, press->position()), press->button());
    m_lastPressHome = move.focus == FocusMove::Home;
    const bool onLines = w == m_parts.grid->viewport();
    if (onLines)
        pressOnLines(w, press, move.line);
    if (m_lastPressHome)
        homeLater();
    return onLines;
}

void BillFocus::pressOnLines(QWidget* viewport, QMouseEvent* press, LineMove line)
{
    FlexGrid* const grid = m_parts.grid;
    const int before = grid->Row();
    const int beforeCol = grid->Col();
    const QModelIndex index = grid->indexAt(press->position().toPoint());
    const int pointed = index.isValid() ? index.row() + grid->FixedRows() : -1;
    const bool inBlock =
        pointed >= std::min(before, grid->RowSel()) && pointed <= std::max(before, grid->RowSel());
    // The grid takes the press (a cell, a selection, its menu), then the
    // line is the one the table names.
    m_deliveringPress = true;
    QCoreApplication::sendEvent(viewport, press);
    m_deliveringPress = false;
    press->accept();
    if (line == LineMove::Pointed) {
        if (pointed >= grid->FixedRows() && grid->Row() != pointed &&
            !(press->button() == Qt::RightButton && inBlock))
            grid->setRow(pointed);
    } else if (grid->Row() != before && before >= grid->FixedRows()) {
        grid->Select(before, beforeCol);
    }
}

bool BillFocus::keyPressed(QObject* watched, QWidget* w, QKeyEvent* event)
{
    QWidget* const window = m_parts.window;
    if (QApplication::activeModalWidget())
        return false;
    if (QWidget* popup = QApplication::activePopupWidget())
        return openListKey(popup, w, event);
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
        return m_parts.cellTakesTyping(grid->Row(), grid->Col()) ? BillPart::Cell : BillPart::FixedCell;
    if (grid->isAncestorOf(w))
        return BillPart::CellEditor;
    if (qobject_cast<QAbstractButton*>(w))
        return BillPart::Button;
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->isEditable() ? BillPart::Field : BillPart::PickList;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // A combo box's or a date box's own line edit is that box's.
        if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
            return partOfFocus(w->parentWidget());
        return edit->isReadOnly() ? BillPart::ReadOnly : BillPart::Field;
    }
    if (auto* box = qobject_cast<QAbstractSpinBox*>(w)) {
        if (box->isReadOnly())
            return BillPart::ReadOnly;
        return qobject_cast<QDateTimeEdit*>(box) ? BillPart::Date : BillPart::Field;
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(w))
        return text->isReadOnly() ? BillPart::ReadOnly : BillPart::Field;
    return BillPart::Blank;
}

bool BillFocus::redirectScanKey(QWidget* w, QKeyEvent* event)
{
    QWidget* const window = m_parts.window;
    if (w != window && w != m_holder && !window->isAncestorOf(w))
        return false;
    // Only where the key arrives: a key an inner control passes on to its
    // parents is that control's.
    if ((w == m_holder && w->window() != window->window()) || window->window()->focusWidget() != w)
        return false;
    const std::optional<ScanKey> key = ScanKeyOf(event->key(), event->modifiers(), event->text());
    const BillPart part = w == window || w == m_holder ? BillPart::Blank : partOfFocus(w);
    if (!key || MoveOfScanKey(part, *key) != FocusMove::Home)
        return false;
    home();
    // Ctrl+Z from elsewhere goes to the code box, and no further.
    if (*key == ScanKey::Switch)
        return true;
    return typeAtCodeBox(event);
}

QWidget* BillFocus::dropDownOwner(QWidget* popup) const
{
    QWidget* owner = popup->parentWidget();
    if (!owner || !m_parts.window->isAncestorOf(owner))
        return nullptr;
    return qobject_cast<QComboBox*>(owner) || qobject_cast<QDateTimeEdit*>(owner) ? owner : nullptr;
}

bool BillFocus::openListKey(QWidget* popup, QWidget* w, QKeyEvent* event)
{
    QWidget* owner = dropDownOwner(popup);
    // Judged once, where the key arrives.
    if (!owner || w != (popup->focusWidget() ? popup->focusWidget() : popup))
        return false;
    const std::optional<ScanKey> key = ScanKeyOf(event->key(), event->modifiers(), event->text());
    if (!key || MoveOfScanKey(BillPart::OpenList, *key) != FocusMove::Home)
        return false;
    // The drop-down closes: the list's choice as it was, the date as the box
    // shows it (the day the calendar's arrows moved to).
    if (auto* list = qobject_cast<QComboBox*>(owner))
        list->hidePopup();
    else
        popup->close();
    home();
    return typeAtCodeBox(event);
}

void BillFocus::dropDownClosed(QWidget* popup)
{
    QWidget* owner = dropDownOwner(popup);
    if (owner && MoveOfDropDownClosed(partOfFocus(owner)) == FocusMove::Home)
        homeLater();
}

bool BillFocus::typeAtCodeBox(QKeyEvent* event)
{
    QLineEdit* const codeBox = m_parts.codeBox;
    if (!codeBox->hasFocus() && m_parts.window->window()->focusWidget() != codeBox)
        return false;
    QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                    ushort(event->count()));
    QCoreApplication::sendEvent(codeBox, &again);
    return true;
}
