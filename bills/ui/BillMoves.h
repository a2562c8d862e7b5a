#pragma once

#include <QString>
#include <Qt>

// The moves of the bill window, in one place: for each part of the window a
// clerk can press, for typed text where no typing belongs, for each key of
// the window's key map and for each command, the line that becomes current,
// where the focus goes and so what the next scan does. BillFocus carries out
// the presses and typed text, frmBill the keys and commands; both read these
// tables and nothing else.

// The part of the bill window a press falls on, or the focus stands in.
enum class BillPart {
    Cell,       // a line's cell: the grid's cursor, where the clerk types into the line
    RowNumber,  // a line's grey row number
    GridBlank,  // the header, the area below the rows or right of the columns, the scroll bars
    CellEditor, // the editor open in a cell
    Field,      // a box, the date or a remark that takes typing
    PickList,   // a pick-only list (account tag, bill type, location)
    ReadOnly,   // a read-only box (bill number, creator, partner, amount): read and copied
    Button,     // a push button ("...", "+", "-")
    Toolbar,    // a toolbar button
    Blank,      // a label, a frame, the title band, the holder's frame
};

// Which line is current after the move.
enum class LineMove {
    Kept,    // the current line stays
    Pointed, // the line under the pointer becomes current (the menu and "-" act on it)
    Added,   // a new line at the end becomes current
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
// Typed text (a scan) arriving where the focus stands in part: Home where no
// typing belongs there, else Stays.
BillMove MoveOfTyping(BillPart part);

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
    CutCells,      // Ctrl+X in the grid
    PasteCells,    // Ctrl+V in the grid
    BatchLocation, // 批量设置库位
    PickPartner,   // the partner's "..."
    PickGoods,     // the goods "...", Ctrl+F
};

// What a command does to the current line and the focus once it is done.
BillMove MoveOfCommand(BillCommand command);
// The command of a toolbar button's key ("add", "save" ...); false for none.
bool CommandOfToolbarKey(const QString& key, BillCommand& command);
// The command of a key: in the grid (Ctrl+A, Ctrl+I, Ctrl+D, Ctrl+X, Ctrl+V)
// or elsewhere in the window (Ctrl+A, Ctrl+S, Ctrl+P, Ctrl+F); false for none.
bool CommandOfKey(int key, Qt::KeyboardModifiers mods, bool inGrid, BillCommand& command);

// Where the focus stands when a key of the window's key map arrives.
enum class KeyPlace {
    Grid,     // the grid or a cell's editor: the grid's own keys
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
    Next,       // the next control, a box's text selected
    Previous,   // the previous control, a box's text selected
    Command,    // a command (CommandOfKey)
};

// The key map: what key (with mods) does where the focus stands.
KeyMove MoveOfKey(int key, Qt::KeyboardModifiers mods, KeyPlace place);
