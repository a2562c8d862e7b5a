#pragma once

#include "BillMoves.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class FlexGrid;
class QKeyEvent;
class QMouseEvent;
class QLineEdit;
class QWidget;

// Where a bill window's focus goes. A scan must land in the goods code box
// unless the clerk put the focus where typing belongs: the focus goes home
// (the code box) when the window is shown or comes back (by its title, the
// frame's menu or another window closing), after a press, a drop-down
// closed and a dialog of the window's own, as the table of moves has it
// (BillMoves.h); a press on the lines leaves the line the table names
// current. A scan's keys that reach a control, grid cell or open drop-down
// where no typing belongs go on to the code box, as do those that reach a
// pop-up menu of the window; the keys that reach the window's own focus
// control go to the window's key map. Where typing belongs, the characters
// typed in a row are read as they arrive: ended by Return, a tail of them
// that is a barcode (BillMoves.h) is a scan, the cell or box is put back as
// it was before the scan's first character and the code is entered as at
// the code box.
//
// It watches the whole application's events (a key or a press may arrive at
// the window's holder, or with no active window after a dialog) and knows of
// the window only what Parts gives.
class BillFocus : public QObject
{
    Q_OBJECT
  public:
    struct Parts {
        QWidget* window = nullptr; // the bill window
        FlexGrid* grid = nullptr;
        QLineEdit* codeBox = nullptr;
        // The window's key map; true when the key is used up there.
        std::function<bool(int key, Qt::KeyboardModifiers mods)> keyMap;
        // The code box got the focus other than by a click.
        std::function<void()> codeBoxBack;
        // Whether the clerk may type into the grid's cell at row, col.
        std::function<bool(int row, int col)> cellTakesTyping;
        // Whether text is the barcode of a packing unit in the catalogue.
        std::function<bool(const QString& text)> isBarcode;
        // A scan's code entered as at the code box (the focus is there).
        std::function<void(const QString& code)> enterScan;
    };
    explicit BillFocus(Parts parts);
    ~BillFocus() override;

    // The control of the window that the keys reach: the window's own focus
    // control, whether or not the system calls the window active.
    QWidget* control() const;
    // Puts the focus into control and activates the window, as after a dialog.
    void back(QWidget* control);
    // Where a scan goes: an open cell editor is committed and the focus goes
    // to the goods code box.
    void home();
    // home once the events under way are done, unless the clerk clicks into
    // a control meanwhile.
    void homeLater();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A press on the window or its holder: counted once, and moved as the
    // table of moves has it for the part it fell on; true when it has been
    // delivered here (a press on the grid's lines).
    bool pressed(QWidget* w, QEvent* event);
    // A press on the grid's lines, delivered to the grid, then its line made
    // current as the table has it: the line pointed at, or the one before.
    void pressOnLines(QWidget* viewport, QMouseEvent* press, LineMove line);
    // A scan's key arriving at the open drop-down of one of the window's pick
    // lists, or at a pop-up menu of the window: true when it went on to the
    // code box, the list closed as it was, the menu with nothing chosen.
    bool openListKey(QWidget* popup, QWidget* w, QKeyEvent* event);
    // Whether popup is a menu of the window's (the grid's, a box's own).
    bool isOwnMenu(QWidget* popup) const;
    // The pick list or date box of the window whose drop-down popup is; null for another popup.
    QWidget* dropDownOwner(QWidget* popup) const;
    // A drop-down of the window closed: the focus as the table has it.
    void dropDownClosed(QWidget* popup);
    // The key judged where it arrives: true when it is used up.
    bool keyPressed(QObject* watched, QWidget* w, QKeyEvent* event);
    // Watches the sub-window that holds the window, so its coming back
    // brings the focus home.
    void watchHolder();
    // The key hint lines show while the window is the frame's active one.
    void showKeyHints(bool shown);
    // The part of the window a mouse press on w at pos (w's own coordinates)
    // falls on, inside the window or on its holder.
    BillPart partPressed(QWidget* w, QPointF pos) const;
    // The part of the window the focus control w stands for.
    BillPart partOfFocus(QWidget* w) const;
    // A scan's key that reached a control where no typing belongs (the
    // window itself, its holder, a button, a read-only box, a pick list, a
    // grid cell that takes none) goes on to the code box.
    bool redirectScanKey(QWidget* w, QKeyEvent* event);
    // The key again, at the code box (once the focus is there).
    bool typeAtCodeBox(QKeyEvent* event);
    // A key that stays where typing belongs (w the focus control): a
    // character is kept with the run typed there; Return ending a run whose
    // tail is a barcode puts the cell or box back and enters the scan (true:
    // used up); any other key ends the run.
    bool typedKey(QWidget* w, QKeyEvent* event);
    // The cell or box that w types into: the grid for a cell or its editor, a
    // box for its own line edit; null where no typing belongs or in the code box.
    QWidget* typingPlace(QWidget* w) const;
    // Puts place back as it is now: a cell's text (its editor's when open), a box's text or date.
    std::function<void()> keepState(QWidget* place) const;

    // The characters typed in a row into one cell or box, and before each
    // key's characters (at its offset) how to put the place back.
    struct TypedRun {
        QPointer<QWidget> place;
        int row = -1, col = -1; // the grid's cell
        QString text;
        QList<std::pair<qsizetype, std::function<void()>>> states;
    };
    TypedRun m_typed;

    Parts m_parts;
    bool m_homePending = false;
    // The mouse presses on the window (and its holder) so far, at the last
    // homeLater, and whether the last one sent the focus home.
    int m_presses = 0;
    int m_pressesAsked = 0;
    bool m_lastPressHome = true;
    quint64 m_lastPressTime = 0;
    bool m_deliveringPress = false;
    QPointer<QWidget> m_holder;
};
