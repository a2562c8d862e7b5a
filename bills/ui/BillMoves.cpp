#include "BillMoves.h"

#include <QLatin1String>

namespace
{

constexpr LineMove Kept = LineMove::Kept;
constexpr LineMove Pointed = LineMove::Pointed;
constexpr LineMove Added = LineMove::Added;
constexpr FocusMove Stays = FocusMove::Stays;
constexpr FocusMove Home = FocusMove::Home;
constexpr FocusMove Leaves = FocusMove::Leaves;

// The presses: the part, the left button's move, the right button's move. A
// right press on a line pops the grid's menu up, which acts on that line; the
// scan after it (the menu left or an entry chosen) is a new line. A button or
// toolbar button sends the focus home once its command is done (below); the
// right button on it only gives it the focus, where typed keys go on home.
struct PressRow {
    BillPart part;
    BillMove left;
    BillMove right;
};
constexpr PressRow kPresses[] = {
    {BillPart::Cell, {Pointed, Stays}, {Pointed, Home}},
    {BillPart::RowNumber, {Pointed, Home}, {Pointed, Home}},
    {BillPart::GridBlank, {Kept, Home}, {Kept, Home}},
    {BillPart::CellEditor, {Kept, Stays}, {Kept, Stays}},
    {BillPart::Field, {Kept, Stays}, {Kept, Stays}},
    {BillPart::PickList, {Kept, Stays}, {Kept, Stays}},
    {BillPart::ReadOnly, {Kept, Stays}, {Kept, Stays}},
    {BillPart::Button, {Kept, Stays}, {Kept, Stays}},
    {BillPart::Toolbar, {Kept, Stays}, {Kept, Stays}},
    {BillPart::Blank, {Kept, Home}, {Kept, Home}},
};

// Typed text where the focus stands: the grid, a cell's editor and a box that
// takes typing keep it; everywhere else it is a scan for the code box.
struct TypingRow {
    BillPart part;
    FocusMove focus;
};
constexpr TypingRow kTyping[] = {
    {BillPart::Cell, Stays},       {BillPart::RowNumber, Home}, {BillPart::GridBlank, Home},
    {BillPart::CellEditor, Stays}, {BillPart::Field, Stays},    {BillPart::PickList, Home},
    {BillPart::ReadOnly, Home},    {BillPart::Button, Home},    {BillPart::Toolbar, Home},
    {BillPart::Blank, Home},
};

struct CommandRow {
    BillCommand command;
    const char* toolbarKey; // its toolbar button, if any
    BillMove move;
};
// Every command that changes the lines or the bill leaves the next scan to
// the code box; the bill list opens over the window and 关闭 ends it.
constexpr CommandRow kCommands[] = {
    {BillCommand::NewBill, "add", {Added, Home}},
    {BillCommand::Save, "save", {Kept, Home}},
    {BillCommand::Delete, "delete", {Added, Home}},
    {BillCommand::Pass, "pass", {Kept, Home}},
    {BillCommand::Print, "print", {Kept, Home}},
    {BillCommand::BillList, "seachBill", {Kept, Leaves}},
    {BillCommand::Refresh, "refresh", {Kept, Home}},
    {BillCommand::Close, "close", {Kept, Leaves}},
    {BillCommand::AddRow, nullptr, {Added, Home}},
    {BillCommand::InsertRow, nullptr, {Pointed, Home}},
    {BillCommand::DeleteRows, nullptr, {Pointed, Home}},
    {BillCommand::CutCells, nullptr, {Pointed, Home}},
    {BillCommand::PasteCells, nullptr, {Pointed, Home}},
    {BillCommand::BatchLocation, nullptr, {Pointed, Home}},
    {BillCommand::PickPartner, nullptr, {Kept, Home}},
    {BillCommand::PickGoods, nullptr, {Added, Home}},
};

// The command keys: Ctrl with a letter, in the grid or elsewhere.
struct KeyRow {
    int key;
    bool inGrid;
    BillCommand command;
};
constexpr KeyRow kKeys[] = {
    {Qt::Key_A, true, BillCommand::AddRow},     {Qt::Key_I, true, BillCommand::InsertRow},
    {Qt::Key_D, true, BillCommand::DeleteRows}, {Qt::Key_X, true, BillCommand::CutCells},
    {Qt::Key_V, true, BillCommand::PasteCells}, {Qt::Key_A, false, BillCommand::NewBill},
    {Qt::Key_S, false, BillCommand::Save},      {Qt::Key_P, false, BillCommand::Print},
    {Qt::Key_F, false, BillCommand::PickGoods},
};

// The key map, first row that fits: Ctrl+Z switches between the code box
// and the grid from anywhere; the grid keeps every other key; F3, F5 and F6
// (with any modifier) go to the strip's boxes; Enter enters the code, comes
// back from the strip and moves on elsewhere, Down and Up move on and back
// except in a pick list and the remark.
enum class Mods { Any, CtrlOnly };
constexpr int kAnyKey = 0;
struct KeyMapRow {
    int key;
    Mods mods;
    KeyPlace place; // Other here: any place
    bool anyPlace;
    KeyMove move;
};
constexpr KeyMapRow kKeyMap[] = {
    {Qt::Key_Z, Mods::CtrlOnly, KeyPlace::CodeBox, false, KeyMove::SwitchGrid},
    {Qt::Key_Z, Mods::CtrlOnly, KeyPlace::Other, true, KeyMove::SwitchCode},
    {kAnyKey, Mods::Any, KeyPlace::Grid, false, KeyMove::Own},
    {Qt::Key_F3, Mods::Any, KeyPlace::Other, true, KeyMove::ToQty},
    {Qt::Key_F5, Mods::Any, KeyPlace::Other, true, KeyMove::ToPrice},
    {Qt::Key_F6, Mods::Any, KeyPlace::Other, true, KeyMove::ToLocation},
    {Qt::Key_Return, Mods::Any, KeyPlace::CodeBox, false, KeyMove::EnterCode},
    {Qt::Key_Enter, Mods::Any, KeyPlace::CodeBox, false, KeyMove::EnterCode},
    {Qt::Key_Return, Mods::Any, KeyPlace::StripBox, false, KeyMove::ToCode},
    {Qt::Key_Enter, Mods::Any, KeyPlace::StripBox, false, KeyMove::ToCode},
    {Qt::Key_Return, Mods::Any, KeyPlace::Location, false, KeyMove::ToCode},
    {Qt::Key_Enter, Mods::Any, KeyPlace::Location, false, KeyMove::ToCode},
    {Qt::Key_Up, Mods::Any, KeyPlace::Location, false, KeyMove::Own},
    {Qt::Key_Down, Mods::Any, KeyPlace::Location, false, KeyMove::Own},
    {Qt::Key_Up, Mods::Any, KeyPlace::PickList, false, KeyMove::Own},
    {Qt::Key_Down, Mods::Any, KeyPlace::PickList, false, KeyMove::Own},
    {Qt::Key_Up, Mods::Any, KeyPlace::Remark, false, KeyMove::Own},
    {Qt::Key_Down, Mods::Any, KeyPlace::Remark, false, KeyMove::Own},
    {Qt::Key_Return, Mods::Any, KeyPlace::Other, true, KeyMove::Next},
    {Qt::Key_Enter, Mods::Any, KeyPlace::Other, true, KeyMove::Next},
    {Qt::Key_Down, Mods::Any, KeyPlace::Other, true, KeyMove::Next},
    {Qt::Key_Up, Mods::Any, KeyPlace::Other, true, KeyMove::Previous},
};

bool ctrlOnly(Qt::KeyboardModifiers mods)
{
    return (mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
}

} // namespace

KeyMove MoveOfKey(int key, Qt::KeyboardModifiers mods, KeyPlace place)
{
    for (const KeyMapRow& row : kKeyMap) {
        if (row.key != kAnyKey && row.key != key)
            continue;
        if (row.mods == Mods::CtrlOnly && !ctrlOnly(mods))
            continue;
        if (!row.anyPlace && row.place != place)
            continue;
        return row.move;
    }
    BillCommand command;
    return CommandOfKey(key, mods, false, command) ? KeyMove::Command : KeyMove::Own;
}

BillMove MoveOfPress(BillPart part, Qt::MouseButton button)
{
    for (const PressRow& row : kPresses)
        if (row.part == part)
            return button == Qt::RightButton ? row.right : row.left;
    return {Kept, Home};
}

BillMove MoveOfTyping(BillPart part)
{
    for (const TypingRow& row : kTyping)
        if (row.part == part)
            return {Kept, row.focus};
    return {Kept, Home};
}

BillMove MoveOfCommand(BillCommand command)
{
    for (const CommandRow& row : kCommands)
        if (row.command == command)
            return row.move;
    return {Kept, Home};
}

bool CommandOfToolbarKey(const QString& key, BillCommand& command)
{
    for (const CommandRow& row : kCommands) {
        if (row.toolbarKey && key == QLatin1String(row.toolbarKey)) {
            command = row.command;
            return true;
        }
    }
    return false;
}

bool CommandOfKey(int key, Qt::KeyboardModifiers mods, bool inGrid, BillCommand& command)
{
    // Ctrl alone: Ctrl+Shift+S and the like are no command.
    if ((mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) != Qt::ControlModifier)
        return false;
    for (const KeyRow& row : kKeys) {
        if (row.key == key && row.inGrid == inGrid) {
            command = row.command;
            return true;
        }
    }
    return false;
}
