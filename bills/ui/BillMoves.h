#pragma once

#include <QString>
#include <QStringView>
#include <Qt>
#include <functional>
#include <optional>

// The moves of the bill window, in one place: for each part of the window a
// clerk can press, for the keys of a scan where no typing belongs, for a text
// typed where typing belongs that is a scan all the same (a barcode), for each
// column of the line grid, for each key of the window's key map and for each
// command, the line that becomes current, where the focus goes and so what
// the next scan does. BillFocus carries out the presses and the scan's keys,
// frmBill the keys, the cells and the commands; both read these tables and
// nothing else.

// The part of the bill window a press falls on, or the focus stands in.
enum class BillPart {
    Cell,       // a line's cell that takes typing (name, spec, price, quantity, lot number, remark)
    FixedCell,  // a line's cell that takes none (code, unit, the goods' figures, amount, location)
    RowNumber,  // a line's grey row number
    GridBlank,  // the header, the area below the rows or right of the columns, the scroll bars
    CellEditor, // the editor open in a cell
    Field,      // a box or a remark that takes typing
    Date,       // the bill date: takes a typed date, drops its calendar down
    PickList,   // a pick-only list (account tag, bill type, location), closed
    OpenList,   // an open drop-down (a pick list's list, the date's calendar) or pop-up menu
    ReadOnly,   // a read-only box (bill number, creator, partner, amount): read and copied
    Button,     // a push button ("...", "+", "-")
    Toolbar,    // a toolbar button
    Blank,      // a label, a frame, the title band, the window or its holder itself
};

// Which line is current after a press.
enum class LineMove {
    Kept,    // the current line stays, whatever the press fell on
    Pointed, // the line under the pointer becomes current (the menu and "-" act on it);
             // a right press inside the selected lines keeps them (the menu acts on them)
};

// Where the focus goes, and so where the next scan lands.
enum class FocusMove {
    Stays,  // the control the clerk chose keeps it: the scan is typed there
    Home,   // the goods code box: the scan is a new line
    Leaves, // another window takes it (the bill list) or the window closes
};

struct BillMove {
    LineMove line;
    FocusMove focus;
};

// A press of the left or right button on part.
BillMove MoveOfPress(BillPart part, Qt::MouseButton button);

// The keys a scan is made of, as they arrive where the focus stands.
enum class ScanKey {
    Text,   // a printable character other than a space (no Ctrl, no Alt)
    Space,  // a space: it presses a focused button, opens a list
    Return, // Return or Enter
    Switch, // Ctrl+Z
};
// The scan key of a key with its mods and the text it carries; none for
// every other key (Tab, Delete, the arrows, Shift alone...).
std::optional<ScanKey> ScanKeyOf(int key, Qt::KeyboardModifiers mods, const QString& text);
// Where a scan's key arriving in part goes: Home (on to the code box, where
// it is typed), or Stays (the control, or the window's key map, takes it).
// In an open list Home leaves the list's choice as it was.
FocusMove MoveOfScanKey(BillPart part, ScanKey key);

// What a scanner sends is recognised by what it is, wherever it is typed:
// a text is a scan when it is exactly (letter case aside) the barcode of a
// packing unit in the catalogue, at least kBarcodeLength characters long,
// and ended by Return. A quantity of 12 or a lot number "L1" never is one,
// however fast it came: only the characters count.
constexpr qsizetype kBarcodeLength = 8;
// Where the scan starts in text, the characters typed in a row into one
// cell or box and ended by Return: the longest tail of text that isBarcode
// takes (the whole text first, then after the clerk's own leading
// characters); none when no tail is a barcode.
std::optional<qsizetype> ScanStart(QStringView text, const std::function<bool(const QString&)>& isBarcode);

// Where the focus goes once the drop-down of part (PickList, Date) closes,
// picked from or left with Esc: Home sends the next scan to the code box.
FocusMove MoveOfDropDownClosed(BillPart part);

// The line grid's columns, by key (the line field a column shows, as the
// grid's column keys name it): whether the clerk types into its cells, and
// the column Return puts the cursor on before the grid's Enter step moves on
// (from the code and the unit to the weight, so the step lands in the price).
bool ColumnTakesTyping(QStringView key);
// The column key Return in column key jumps to; empty for none.
QString ReturnJumpOf(QStringView key);

// The window's commands, by toolbar button, push button, menu entry or key.
enum class BillCommand {
    NewBill,       // 新增, Ctrl+A outside the grid
    Save,          // 保存, Ctrl+S
    Delete,        // 删除
    Pass,          // 审核 / 反审
    Print,         // 打印, Ctrl+P
    BillList,      // 查单
    Refresh,       // 刷新
    Close,         // 关闭
    AddRow,        // "+", 增加行, Ctrl+A in the grid
    InsertRow,     // Ctrl+I in the grid
    DeleteRows,    // "-", 删除行, Ctrl+D in the grid
    CopyCells,     // Ctrl+C in the grid
    CutCells,      // Ctrl+X in the grid
    PasteCells,    // Ctrl+V in the grid
    BatchLocation, // 批量设置库位
    PickPartner,   // the partner's "..."
    PickGoods,     // the goods "...", Ctrl+F
};

// Where the focus goes once a command is done. A command acts on the line
// the clerk pointed at last (the grid's current line, as the presses left it).
FocusMove MoveOfCommand(BillCommand command);
// The command of a toolbar button's key ("add", "save" ...); none for another key.
std::optional<BillCommand> CommandOfToolbarKey(const QString& key);
// The command of a key: in the grid (Ctrl+A, Ctrl+I, Ctrl+D, Ctrl+C, Ctrl+X,
// Ctrl+V) or elsewhere in the window (Ctrl+A, Ctrl+S, Ctrl+P, Ctrl+F); none
// for another key.
std::optional<BillCommand> CommandOfKey(int key, Qt::KeyboardModifiers mods, bool inGrid);

// Where the focus stands when a key of the window's key map arrives.
enum class KeyPlace {
    Grid,     // the grid, no cell being edited
    Editor,   // a cell's editor: the grid's own keys
    CodeBox,  // the goods code box
    StripBox, // the quantity or the price of the entry strip
    Location, // the location of the entry strip, a pick-only list
    PickList, // another pick-only list (its Up and Down are its own)
    Remark,   // the remark (its Up and Down are its own)
    Other,    // any other control of the window
};

// What a key of the window's key map does.
enum class KeyMove {
    Own,        // nothing here: the control takes the key
    ToCode,     // the focus to the code box, its text selected
    SwitchCode, // Ctrl+Z: the focus to the code box, its text as it was
    SwitchGrid, // Ctrl+Z: the focus to the grid, in the price column
    ToQty,      // F3: the quantity, selected
    ToPrice,    // F5: the price, selected
    ToLocation, // F6: the location
    EnterCode,  // the code into a line (or the picker, or the hint)
    Next,       // the next control (out of the grid: its open cell committed), a box's text selected
    Previous,   // the previous control, as Next
    Command,    // a command (CommandOfKey)
};

// The key map: what key (with mods) does where the focus stands.
KeyMove MoveOfKey(int key, Qt::KeyboardModifiers mods, KeyPlace place);
