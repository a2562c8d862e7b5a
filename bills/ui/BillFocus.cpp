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
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <algorithm>
#include <utility>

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
        // Characters typed in a row stay in one place: another place begins anew.
        if (w && m_typed.place && typingPlace(w) != m_typed.place)
            m_typed = {};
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
    m_typed = {};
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
    if (typedKey(w, event))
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

bool BillFocus::isOwnMenu(QWidget* popup) const
{
    QWidget* owner = popup->parentWidget();
    return qobject_cast<QMenu*>(popup) && owner &&
           (owner == m_parts.window || m_parts.window->isAncestorOf(owner));
}

namespace
{
// Whether the character of event picks an entry of menu by its underlined key.
bool PicksEntry(QMenu* menu, QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() != 1)
        return false;
    const int typed = text.at(0).toUpper().unicode();
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
            continue;
        const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
        if (!mnemonic.isEmpty() && (mnemonic[0].toCombined() & 0xffff) == typed)
            return true;
    }
    return false;
}
} // namespace

bool BillFocus::openListKey(QWidget* popup, QWidget* w, QKeyEvent* event)
{
    QWidget* owner = dropDownOwner(popup);
    auto* menu = isOwnMenu(popup) ? static_cast<QMenu*>(popup) : nullptr;
    // Judged once, where the key arrives.
    if ((!owner && !menu) || w != (popup->focusWidget() ? popup->focusWidget() : popup))
        return false;
    const std::optional<ScanKey> key = ScanKeyOf(event->key(), event->modifiers(), event->text());
    if (!key || MoveOfScanKey(BillPart::OpenList, *key) != FocusMove::Home)
        return false;
    // A menu closes with nothing chosen, unless the character is an entry's
    // own key; a drop-down closes keeping the list's choice as it was and
    // the date as the box shows it (the day the calendar's arrows moved to).
    if (menu) {
        if (PicksEntry(menu, event))
            return false;
        menu->close();
    } else if (auto* list = qobject_cast<QComboBox*>(owner)) {
        list->hidePopup();
    } else {
        popup->close();
    }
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

namespace
{
// Puts box back to the value it has now, was, by its setter put.
template <class Box, class Value>
std::function<void()> PutBack(Box* box, Value was, void (Box::*put)(const Value&))
{
    return [box = QPointer<Box>(box), was = std::move(was), put] {
        if (box)
            (box.data()->*put)(was);
    };
}
} // namespace

QWidget* BillFocus::typingPlace(QWidget* w) const
{
    if (w == m_parts.codeBox)
        return nullptr;
    switch (partOfFocus(w)) {
    case BillPart::Cell:
    case BillPart::CellEditor:
        return m_parts.grid;
    case BillPart::Field:
    case BillPart::Date: {
        QWidget* parent = w->parentWidget();
        return qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent) ? parent : w;
    }
    default:
        return nullptr;
    }
}

std::function<void()> BillFocus::keepState(QWidget* place) const
{
    if (place == m_parts.grid) {
        FlexGrid* const grid = m_parts.grid;
        const int row = grid->Row();
        const int col = grid->Col();
        const QString text = grid->IsEditing() ? grid->EditText() : grid->TextMatrix(row, col);
        // The run is of one cell: an editor open now is that cell's.
        return [grid = QPointer<FlexGrid>(grid), row, col, text] {
            if (grid && grid->IsEditing())
                grid->setEditText(text);
            else if (grid)
                grid->setTextMatrix(row, col, text);
        };
    }
    if (auto* date = qobject_cast<QDateTimeEdit*>(place))
        return PutBack(date, date->dateTime(), &QDateTimeEdit::setDateTime);
    if (auto* list = qobject_cast<QComboBox*>(place))
        return PutBack(list, list->currentText(), &QComboBox::setEditText);
    if (auto* edit = qobject_cast<QLineEdit*>(place))
        return PutBack(edit, edit->text(), &QLineEdit::setText);
    if (auto* text = qobject_cast<QPlainTextEdit*>(place))
        return PutBack(text, text->toPlainText(), &QPlainTextEdit::setPlainText);
    return [] {};
}

bool BillFocus::typedKey(QWidget* w, QKeyEvent* event)
{
    // Judged once, where the key arrives; a modifier alone (the Shift of a
    // capital letter) neither adds to the run nor ends it.
    if (w != m_parts.window->window()->focusWidget() || !m_parts.window->isAncestorOf(w))
        return false;
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
        return false;
    default:
        break;
    }
    FlexGrid* const grid = m_parts.grid;
    QWidget* place = typingPlace(w);
    const std::optional<ScanKey> key = ScanKeyOf(event->key(), event->modifiers(), event->text());
    const int row = place == grid ? grid->Row() : -1;
    const int col = place == grid ? grid->Col() : -1;
    if (place && key == ScanKey::Text) {
        if (m_typed.place != place || m_typed.row != row || m_typed.col != col)
            m_typed = {place, row, col, {}, {}};
        m_typed.states.append({m_typed.text.size(), keepState(place)});
        m_typed.text += event->text();
        return false;
    }
    const TypedRun run = std::exchange(m_typed, TypedRun{});
    if (!place || key != ScanKey::Return || run.place != place || run.row != row || run.col != col)
        return false;
    const std::optional<qsizetype> start = ScanStart(run.text, m_parts.isBarcode);
    if (!start)
        return false;
    // The place as it was before the scan's first character; the clerk's own
    // characters before it stay.
    for (auto state = run.states.crbegin(); state != run.states.crend(); ++state) {
        if (state->first <= *start) {
            state->second();
            break;
        }
    }
    home();
    m_parts.enterScan(run.text.mid(*start));
    return true;
}
