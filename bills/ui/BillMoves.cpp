#include "BillMoves.h"

#include <QLatin1String>

namespace
{

constexpr LineMove Kept = LineMove::Kept;
constexpr LineMove Pointed = LineMove::Pointed;
constexpr FocusMove Stays = FocusMove::Stays;
constexpr FocusMove Home = FocusMove::Home;
constexpr FocusMove Leaves = FocusMove::Leaves;

// The presses: the part, the left button's move, the right button's move. A
// right press on a line pops the grid's menu up, which acts on that line; the
// scan after it (the menu left or an entry chosen) is a new line. A left
// press on a cell keeps the focus in the grid, where a cell that takes no
// typing passes a scan on (below). A button or toolbar button sends the
// focus home once its command is done (kCommands); the right button on it
// only gives it the focus, where a scan goes on home.
struct PressRow {
    BillPart part;
    BillMove left;
    BillMove right;
};
constexpr PressRow kPresses[] = {
    {BillPart::Cell, {Pointed, Stays}, {Pointed, Home}},
    {BillPart::FixedCell, {Pointed, Stays}, {Pointed, Home}},
    {BillPart::RowNumber, {Pointed, Home}, {Pointed, Home}},
    {BillPart::GridBlank, {Kept, Home}, {Kept, Home}},
    {BillPart::CellEditor, {Kept, Stays}, {Kept, Stays}},
    {BillPart::Field, {Kept, Stays}, {Kept, Stays}},
    {BillPart::Date, {Kept, Stays}, {Kept, Stays}},
    {BillPart::PickList, {Kept, Stays}, {Kept, Stays}},
    {BillPart::ReadOnly, {Kept, Stays}, {Kept, Stays}},
    {BillPart::Button, {Kept, Stays}, {Kept, Stays}},
    {BillPart::Toolbar, {Kept, Stays}, {Kept, Stays}},
    {BillPart::Blank, {Kept, Home}, {Kept, Home}},
};

// The keys of a scan where the focus stands: a cell, box or list that takes
// typing keeps typed text; one that takes none (an open list too, whose
// choice stays, and a pop-up menu, left with nothing chosen) passes it on to
// the code box. Space and Return press a
// focused button and open or pick a list, Return walks the grid, and Ctrl+Z
// is the key map's, wherever a control has the focus; on the window itself
// (or its holder) every key of a scan goes on.
struct ScanRow {
    BillPart part;
    FocusMove text, space, enter, switchKey;
};
constexpr ScanRow kScanKeys[] = {
    {BillPart::Cell, Stays, Stays, Stays, Stays},       {BillPart::FixedCell, Home, Stays, Stays, Stays},
    {BillPart::CellEditor, Stays, Stays, Stays, Stays}, {BillPart::Field, Stays, Stays, Stays, Stays},
    {BillPart::Date, Stays, Stays, Stays, Stays},       {BillPart::PickList, Home, Stays, Stays, Stays},
    {BillPart::OpenList, Home, Stays, Stays, Stays},    {BillPart::ReadOnly, Home, Stays, Stays, Stays},
    {BillPart::Button, Home, Stays, Stays, Stays},      {BillPart::Blank, Home, Home, Home, Home},
};

// A drop-down closed: a pick list keeps the focus (a scan there goes on
// home by itself); the date's calendar sends it home, as a dialog does.
struct DropDownRow {
    BillPart part;
    FocusMove focus;
};
constexpr DropDownRow kDropDowns[] = {
    {BillPart::PickList, Stays},
    {BillPart::Date, Home},
};

// The grid's columns the clerk types into (every other column takes no
// typing), and the Return jumps.
struct ColumnRow {
    const char* key;
    bool typing;
    const char* returnTo; // the column Return jumps to first, if any
};
constexpr ColumnRow kColumns[] = {
    {"goodsCode", false, "weight"}, {"goodsName", true, nullptr}, {"goodsDesc", true, nullptr},
    {"unit", false, "weight"},      {"inPrice", true, nullptr},   {"salePrice", true, nullptr},
    {"qty", true, nullptr},         {"lotNo", true, nullptr},     {"remark", true, nullptr},
};

const ColumnRow* columnRow(QStringView key)
{
    for (const ColumnRow& row : kColumns)
        if (key == QLatin1String(row.key))
            return &row;
    return nullptr;
}

struct CommandRow {
    BillCommand command;
    const char* toolbarKey; // its toolbar button, if any
    FocusMove focus;
};
// Every command leaves the next scan to the code box; the bill list opens
// over the window and 关闭 ends it.
constexpr CommandRow kCommands[] = {
    {BillCommand::NewBill, "add", Home},         {BillCommand::Save, "save", Home},
    {BillCommand::Delete, "delete", Home},       {BillCommand::Pass, "pass", Home},
    {BillCommand::Print, "print", Home},         {BillCommand::BillList, "seachBill", Leaves},
    {BillCommand::Refresh, "refresh", Home},     {BillCommand::Close, "close", Leaves},
    {BillCommand::AddRow, nullptr, Home},        {BillCommand::InsertRow, nullptr, Home},
    {BillCommand::DeleteRows, nullptr, Home},    {BillCommand::CopyCells, nullptr, Home},
    {BillCommand::CutCells, nullptr, Home},      {BillCommand::PasteCells, nullptr, Home},
    {BillCommand::BatchLocation, nullptr, Home}, {BillCommand::PickPartner, nullptr, Home},
    {BillCommand::PickGoods, nullptr, Home},
};

// The command keys: Ctrl alone with a letter, in the grid or elsewhere.
struct KeyRow {
    int key;
    bool inGrid;
    BillCommand command;
};
constexpr KeyRow kKeys[] = {
    {Qt::Key_A, true, BillCommand::AddRow},     {Qt::Key_I, true, BillCommand::InsertRow},
    {Qt::Key_D, true, BillCommand::DeleteRows}, {Qt::Key_C, true, BillCommand::CopyCells},
    {Qt::Key_X, true, BillCommand::CutCells},   {Qt::Key_V, true, BillCommand::PasteCells},
    {Qt::Key_A, false, BillCommand::NewBill},   {Qt::Key_S, false, BillCommand::Save},
    {Qt::Key_P, false, BillCommand::Print},     {Qt::Key_F, false, BillCommand::PickGoods},
};

// The key map, first row that fits: Ctrl+Z switches between the code box
// and the grid from anywhere; Tab and Shift+Tab leave the grid by the tab
// order; a cell's editor keeps every other key; F3, F5 and F6 (with any
// modifier) go to the strip's boxes, from the grid too while no cell is
// being edited; the grid keeps every other key (Return walks it); Enter enters the code, comes
// back from the strip and moves on elsewhere, Down and Up move on and back
// except in a pick list and the remark.
enum class Mods { Any, CtrlAlone };
constexpr int kAnyKey = 0;
constexpr std::optional<KeyPlace> kAnywhere;
struct KeyMapRow {
    int key;
    Mods mods;
    std::optional<KeyPlace> place;
    KeyMove move;
};
constexpr KeyMapRow kKeyMap[] = {
    {Qt::Key_Z, Mods::CtrlAlone, KeyPlace::CodeBox, KeyMove::SwitchGrid},
    {Qt::Key_Z, Mods::CtrlAlone, kAnywhere, KeyMove::SwitchCode},
    {Qt::Key_Tab, Mods::Any, KeyPlace::Grid, KeyMove::Next},
    {Qt::Key_Tab, Mods::Any, KeyPlace::Editor, KeyMove::Next},
    {Qt::Key_Backtab, Mods::Any, KeyPlace::Grid, KeyMove::Previous},
    {Qt::Key_Backtab, Mods::Any, KeyPlace::Editor, KeyMove::Previous},
    {kAnyKey, Mods::Any, KeyPlace::Editor, KeyMove::Own},
    {Qt::Key_F3, Mods::Any, kAnywhere, KeyMove::ToQty},
    {Qt::Key_F5, Mods::Any, kAnywhere, KeyMove::ToPrice},
    {Qt::Key_F6, Mods::Any, kAnywhere, KeyMove::ToLocation},
    {kAnyKey, Mods::Any, KeyPlace::Grid, KeyMove::Own},
    {Qt::Key_Return, Mods::Any, KeyPlace::CodeBox, KeyMove::EnterCode},
    {Qt::Key_Enter, Mods::Any, KeyPlace::CodeBox, KeyMove::EnterCode},
    {Qt::Key_Return, Mods::Any, KeyPlace::StripBox, KeyMove::ToCode},
    {Qt::Key_Enter, Mods::Any, KeyPlace::StripBox, KeyMove::ToCode},
    {Qt::Key_Return, Mods::Any, KeyPlace::Location, KeyMove::ToCode},
    {Qt::Key_Enter, Mods::Any, KeyPlace::Location, KeyMove::ToCode},
    {Qt::Key_Up, Mods::Any, KeyPlace::Location, KeyMove::Own},
    {Qt::Key_Down, Mods::Any, KeyPlace::Location, KeyMove::Own},
    {Qt::Key_Up, Mods::Any, KeyPlace::PickList, KeyMove::Own},
    {Qt::Key_Down, Mods::Any, KeyPlace::PickList, KeyMove::Own},
    {Qt::Key_Up, Mods::Any, KeyPlace::Remark, KeyMove::Own},
    {Qt::Key_Down, Mods::Any, KeyPlace::Remark, KeyMove::Own},
    {Qt::Key_Return, Mods::Any, kAnywhere, KeyMove::Next},
    {Qt::Key_Enter, Mods::Any, kAnywhere, KeyMove::Next},
    {Qt::Key_Down, Mods::Any, kAnywhere, KeyMove::Next},
    {Qt::Key_Up, Mods::Any, kAnywhere, KeyMove::Previous},
};

// Whether mods hold Ctrl alone (no Shift, no Alt): Ctrl+Shift+S is no Ctrl+S.
bool CtrlAlone(Qt::KeyboardModifiers mods)
{
    return (mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier;
}

} // namespace

KeyMove MoveOfKey(int key, Qt::KeyboardModifiers mods, KeyPlace place)
{
    for (const KeyMapRow& row : kKeyMap) {
        if (row.key != kAnyKey && row.key != key)
            continue;
        if (row.mods == Mods::CtrlAlone && !CtrlAlone(mods))
            continue;
        if (row.place && *row.place != place)
            continue;
        return row.move;
    }
    return CommandOfKey(key, mods, false) ? KeyMove::Command : KeyMove::Own;
}

BillMove MoveOfPress(BillPart part, Qt::MouseButton button)
{
    for (const PressRow& row : kPresses)
        if (row.part == part)
            return button == Qt::RightButton ? row.right : row.left;
    return {Kept, Home};
}

std::optional<ScanKey> ScanKeyOf(int key, Qt::KeyboardModifiers mods, const QString& text)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return ScanKey::Return;
    if (key == Qt::Key_Z && CtrlAlone(mods))
        return ScanKey::Switch;
    if (text.isEmpty() || !text.at(0).isPrint() || (mods & (Qt::ControlModifier | Qt::AltModifier)))
        return std::nullopt;
    return text == QLatin1String(" ") ? ScanKey::Space : ScanKey::Text;
}

FocusMove MoveOfScanKey(BillPart part, ScanKey key)
{
    for (const ScanRow& row : kScanKeys) {
        if (row.part != part)
            continue;
        switch (key) {
        case ScanKey::Text:
            return row.text;
        case ScanKey::Space:
            return row.space;
        case ScanKey::Return:
            return row.enter;
        case ScanKey::Switch:
            return row.switchKey;
        }
    }
    return Stays;
}

std::optional<qsizetype> ScanStart(QStringView text, const std::function<bool(const QString&)>& isBarcode)
{
    for (qsizetype start = 0; text.size() - start >= kBarcodeLength; ++start) {
        if (isBarcode(text.mid(start).toString()))
            return start;
    }
    return std::nullopt;
}

FocusMove MoveOfDropDownClosed(BillPart part)
{
    for (const DropDownRow& row : kDropDowns)
        if (row.part == part)
            return row.focus;
    return Stays;
}

bool ColumnTakesTyping(QStringView key)
{
    const ColumnRow* row = columnRow(key);
    return row && row->typing;
}

QString ReturnJumpOf(QStringView key)
{
    const ColumnRow* row = columnRow(key);
    return row && row->returnTo ? QLatin1String(row->returnTo) : QString();
}

FocusMove MoveOfCommand(BillCommand command)
{
    for (const CommandRow& row : kCommands)
        if (row.command == command)
            return row.focus;
    return Home;
}

std::optional<BillCommand> CommandOfToolbarKey(const QString& key)
{
    for (const CommandRow& row : kCommands)
        if (row.toolbarKey && key == QLatin1String(row.toolbarKey))
            return row.command;
    return std::nullopt;
}

std::optional<BillCommand> CommandOfKey(int key, Qt::KeyboardModifiers mods, bool inGrid)
{
    if (!CtrlAlone(mods))
        return std::nullopt;
    for (const KeyRow& row : kKeys)
        if (row.key == key && row.inGrid == inGrid)
            return row.command;
    return std::nullopt;
}
