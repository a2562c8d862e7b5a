/*
 * Stores every grid row, the fixed rows included, and serves the data rows to the view, whose row
 * i is grid row i + fixedRows. Rows created by loadRows hold only an index into a shared
 * FlexGridRows, and their texts are read from it until ownRow copies them into cells before the
 * first write. Each change of shape is wrapped in the matching begin/end notification. cellChanged
 * routes fixed-row changes to the header's repaint and data-row changes to dataChanged, and
 * setSuspended gathers them into one repaint. sortData reorders the data rows in place and moves
 * persistent indexes with them.
 */
#include "FlexGridModel.h"

#include "Decimal.h"
#include "FlexGrid.h"
#include "FlexGridRows.h"
#include "TextOrder.h"

#include <QFont>
#include <QHeaderView>
#include <algorithm>
#include <deque>
#include <string>

bool FlexTextIsTrue(const QString& text)
{
    // Trimmed first, so " TRUE " counts. Any text that parses as a non-zero number is true as
    // well: "-1" and "0.5" give true, "0" and "yes" give false.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v != 0;
}

bool FlexTextIsNumber(const QString& text, double* value)
{
    // One number and nothing else: "nan" and "inf" hold none.
    const std::optional<Decimal> d = Decimal::FromText(QStringView(text));
    // value is written only on success, so the caller's value is left unchanged when the text is
    // not a number.
    if (d && value)
        *value = d->toDouble();
    return d.has_value();
}

bool FlexFigureChar(char16_t u)
{
    return (u >= '0' && u <= '9') || u == '.' || u == ',' || u == '-' || u == '+' || u == '%' || u == 'e' ||
           u == 'E' || u == u'\uFFE5' || u == u'\u00A5';
}

Qt::Alignment FlexQtAlignment(int setting, const QString& text)
{
    switch (setting) {
    case FlexGrid::flexAlignLeftTop:
        return Qt::AlignLeft | Qt::AlignTop;
    case FlexGrid::flexAlignLeftCenter:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case FlexGrid::flexAlignLeftBottom:
        return Qt::AlignLeft | Qt::AlignBottom;
    case FlexGrid::flexAlignCenterTop:
        return Qt::AlignHCenter | Qt::AlignTop;
    case FlexGrid::flexAlignCenterCenter:
        return Qt::AlignCenter;
    case FlexGrid::flexAlignCenterBottom:
        return Qt::AlignHCenter | Qt::AlignBottom;
    case FlexGrid::flexAlignRightTop:
        return Qt::AlignRight | Qt::AlignTop;
    case FlexGrid::flexAlignRightCenter:
        return Qt::AlignRight | Qt::AlignVCenter;
    case FlexGrid::flexAlignRightBottom:
        return Qt::AlignRight | Qt::AlignBottom;
    default:
        // Every setting outside the nine named ones ends here, flexAlignGeneral among them. Text
        // that FlexTextIsNumber accepts goes right and anything else goes left, both centred
        // vertically.
        return (FlexTextIsNumber(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
}

FlexGridModel::FlexGridModel(FlexGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    // m_hideData reports no data rows while setFixedRows moves the header border. Otherwise 5 grid
    // rows with 1 fixed give 4.
    return parent.isValid() || m_hideData ? 0 : int(rows.size()) - fixedRows;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(cols.size());
}

QString FlexGridModel::text(int row, int col) const
{
    // row is a grid row, fixed rows included. Out-of-range cells read as empty.
    if (row < 0 || row >= gridRows() || col < 0 || col >= gridCols())
        return {};
    const FlexRow& r = rows[size_t(row)];
    // A loaded row reads its columns from the loaded rows and ignores its own cells. A column
    // outside the loaded fields falls through to the row-number rule below.
    if (r.loaded >= 0) {
        const int field = loadedField(col);
        if (field >= 0)
            return m_loaded->text(r.loaded, field);
    } else if (size_t(col) < r.cells.size() && !r.cells[size_t(col)].text.isEmpty()) {
        return r.cells[size_t(col)].text;
    }
    // Only an empty cell of a data row shows its number: with fixedRows 1, grid row 3 shows "3".
    if (row >= fixedRows && cols[size_t(col)].rowNumbers)
        return QString::number(row - fixedRows + 1);
    return {};
}

QPixmap FlexGridModel::picture(int row, int col) const
{
    const FlexCellFormat* f = format(row, col);
    if (f && !f->picture.isNull())
        return f->picture;
    // The column's pictures are looked up by the cell's text. A text with no entry gives QHash's
    // default, a null pixmap.
    if (row >= fixedRows && row < gridRows() && col >= 0 && col < gridCols() &&
        !cols[size_t(col)].pictures.isEmpty())
        return cols[size_t(col)].pictures.value(text(row, col));
    return {};
}

int FlexGridModel::loadedField(int col) const
{
    // With m_loadedCol 2 and 3 fields, col 2 gives 0, col 4 gives 2, and cols 1 and 5 give -1.
    const int field = col - m_loadedCol;
    return m_loaded && field >= 0 && field < m_loaded->fields() ? field : -1;
}

bool FlexGridModel::isLoaded(int row) const
{
    return row >= fixedRows && row < gridRows() && rows[size_t(row)].loaded >= 0;
}

// row must be a valid grid row, since nothing is checked here. Afterwards the row reads only its
// cells, so every loaded text is copied in first, or it would read as empty.
FlexRow& FlexGridModel::ownRow(int row)
{
    FlexRow& r = rows[size_t(row)];
    if (r.loaded < 0)
        return r;
    const int from = r.loaded;
    r.loaded = -1;
    r.cells.resize(size_t(gridCols()));
    for (int col = 0; col < gridCols(); ++col) {
        const int field = loadedField(col);
        if (field >= 0)
            r.cells[size_t(col)].text = m_loaded->text(from, field);
    }
    return r;
}

void FlexGridModel::loadRows(std::shared_ptr<const FlexGridRows> loaded, int firstCol)
{
    // Clears every old data row and releases the previous loaded rows before the new ones are
    // taken.
    dropDataRows();
    m_loaded = std::move(loaded);
    m_loadedCol = firstCol;
    const int count = m_loaded ? m_loaded->count() : 0;
    // Records how many loaded rows have data rows, so appendLoadedRows adds only the ones after
    // them.
    m_loadedShown = std::max(count, 0);
    if (count <= 0)
        return;
    beginInsertRows({}, 0, count - 1);
    // One pass over the new rows: each is written once, as it is made.
    rows.reserve(size_t(fixedRows + count));
    for (int i = 0; i < count; ++i)
        rows.emplace_back().loaded = i;
    endInsertRows();
}

void FlexGridModel::appendLoadedRows()
{
    // With 100 shown and a count of 150, 50 data rows are appended, showing loaded rows 100 to
    // 149.
    const int from = m_loadedShown;
    const int count = m_loaded ? m_loaded->count() : 0;
    if (count <= from)
        return;
    m_loadedShown = count;
    appendDataRows(count - from, [from](FlexRow& row, int i) { row.loaded = from + i; });
}

void FlexGridModel::setText(int row, int col, const QString& text)
{
    if (row < 0 || row >= gridRows() || col < 0 || col >= gridCols())
        return;
    // Converting first keeps the row's other loaded texts, because after the write the row stops
    // reading the loaded rows.
    FlexRow& r = ownRow(row);
    if (size_t(col) >= r.cells.size()) {
        // A missing cell already reads as empty, so clearing it needs no storage and sends no
        // notification.
        if (text.isEmpty())
            return;
        r.cells.resize(size_t(col) + 1);
    }
    r.cells[size_t(col)].text = text;
    cellChanged(row, col);
    // Fixed rows are header text and are not passed on to the grid.
    if (row >= fixedRows)
        m_grid->noteCellText(row, col, text);
}

const FlexCellFormat* FlexGridModel::format(int row, int col) const
{
    if (row < 0 || row >= gridRows() || col < 0)
        return nullptr;
    const FlexRow& r = rows[size_t(row)];
    // Cells past the row's end have no format. This also covers a still-loaded row, which has no
    // cells.
    if (size_t(col) >= r.cells.size())
        return nullptr;
    return r.cells[size_t(col)].format.get();
}

FlexCellFormat& FlexGridModel::formatForWrite(int row, int col)
{
    // Converts a loaded row and creates a default format on demand. It sends no repaint, so the
    // caller must call cellChanged.
    FlexRow& r = ownRow(row);
    if (size_t(col) >= r.cells.size())
        r.cells.resize(size_t(col) + 1);
    auto& f = r.cells[size_t(col)].format;
    if (!f)
        f = std::make_unique<FlexCellFormat>();
    return *f;
}

void FlexGridModel::clearFormat(int row, int col)
{
    if (row < 0 || row >= gridRows() || col < 0)
        return;
    // A loaded row has no formats, so this needs no ownRow conversion.
    FlexRow& r = rows[size_t(row)];
    if (size_t(col) < r.cells.size())
        r.cells[size_t(col)].format.reset();
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The view's rows start after the fixed rows.
    const int row = index.row() + fixedRows;
    const int col = index.column();
    const FlexColumn& column = cols[size_t(col)];
    // A boolean column outside the fixed columns shows a check box instead of text. The edit role
    // still gives the raw text.
    const bool boolean = column.dataType == FlexGrid::flexDTBoolean && col >= fixedCols;
    const FlexCellFormat* f = format(row, col);
    switch (role) {
    case Qt::DisplayRole:
        if (boolean)
            return {};
        return text(row, col);
    case Qt::EditRole:
        return text(row, col);
    case Qt::CheckStateRole:
        if (!boolean)
            return {};
        return FlexTextIsTrue(text(row, col)) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const int setting = f && f->align >= 0 ? f->align : column.align;
        return QVariant::fromValue(FlexQtAlignment(setting, text(row, col)));
    }
    case Qt::BackgroundRole:
        if (f && f->back >= 0)
            return FlexGrid::OleColor(f->back);
        if (col < fixedCols)
            return backFixed >= 0 ? QVariant(FlexGrid::OleColor(backFixed))
                                  : QVariant(m_grid->palette().button());
        // Parity is counted on data rows, so the first data row is never tinted.
        if (backAlternate >= 0 && index.row() % 2 == 1)
            return FlexGrid::OleColor(backAlternate);
        return {};
    case Qt::ForegroundRole:
        if (f && f->fore >= 0)
            return FlexGrid::OleColor(f->fore);
        if (col < fixedCols && foreFixed >= 0)
            return FlexGrid::OleColor(foreFixed);
        return {};
    case Qt::FontRole: {
        // A font is built only when the format overrides bold, italic or size. Otherwise the
        // view's font applies.
        if (!f || (f->bold < 0 && f->italic < 0 && f->size <= 0))
            return {};
        QFont font = m_grid->font();
        if (f->bold >= 0)
            font.setBold(f->bold != 0);
        if (f->italic >= 0)
            font.setItalic(f->italic != 0);
        if (f->size > 0)
            font.setPointSizeF(f->size);
        return font;
    }
    case Qt::DecorationRole: {
        const QPixmap shown = picture(row, col);
        return shown.isNull() ? QVariant() : QVariant(shown);
    }
    default:
        return {};
    }
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Fixed cells are never current, selected or edited; the delegate still draws them as enabled.
    if (index.column() < fixedCols)
        return Qt::ItemNeverHasChildren;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const FlexColumn& column = cols[size_t(index.column())];
    // Boolean columns never become editable, so no text editor opens on their check box.
    if (column.editable && column.dataType != FlexGrid::flexDTBoolean)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return fixedRows > 0 ? QVariant(text(fixedRows - 1, section)) : QVariant();
    // Row headers number grid rows: with one fixed row, section 0 reads "1".
    return QString::number(section + fixedRows);
}

void FlexGridModel::cellChanged(int row, int col)
{
    // While drawing is suspended, changes are only counted, and one full repaint follows when it
    // resumes.
    if (m_suspended) {
        m_dirty = true;
        return;
    }
    // Fixed rows are painted by the horizontal header, which has no model index to signal, so its
    // viewport is repainted instead.
    if (row < fixedRows) {
        m_grid->horizontalHeader()->viewport()->update();
        return;
    }
    const QModelIndex i = index(row - fixedRows, col);
    emit dataChanged(i, i);
}

void FlexGridModel::setSuspended(bool on)
{
    m_suspended = on;
    // Only when changes were made: this repaints the whole data range and the header once.
    if (!on && m_dirty) {
        m_dirty = false;
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        m_grid->horizontalHeader()->viewport()->update();
    }
}

void FlexGridModel::dropDataRows()
{
    const int data = rowCount();
    if (data <= 0)
        return;
    beginRemoveRows({}, 0, data - 1);
    // Keeps the fixed rows and releases the loaded rows, since no data row refers to them any
    // more.
    rows.resize(size_t(fixedRows));
    m_loaded.reset();
    m_loadedShown = 0;
    endRemoveRows();
}

void FlexGridModel::resizeRows(int count)
{
    count = std::max(count, 0);
    // Shrinks the fixed rows first, so fixedRows never exceeds the row count. The rows left beyond
    // it are then removed below.
    if (count < fixedRows)
        setFixedRows(count);
    const int current = gridRows();
    if (count > current) {
        beginInsertRows({}, current - fixedRows, count - fixedRows - 1);
        rows.resize(size_t(count));
        endInsertRows();
    } else if (count < current) {
        // Model rows are offsets from fixedRows: with 1 fixed row, 5 rows shrinking to 3 removes
        // model rows 2 and 3.
        beginRemoveRows({}, count - fixedRows, current - fixedRows - 1);
        rows.resize(size_t(count));
        // With no data rows left, nothing refers to the loaded rows, so they are released.
        if (count <= fixedRows) {
            m_loaded.reset();
            m_loadedShown = 0;
        }
        endRemoveRows();
    }
}

void FlexGridModel::resizeCols(int count)
{
    count = std::max(count, 0);
    const int current = gridCols();
    if (count > current) {
        beginInsertColumns({}, current, count - 1);
        cols.resize(size_t(count));
        endInsertColumns();
    } else if (count < current) {
        beginRemoveColumns({}, count, current - 1);
        cols.resize(size_t(count));
        // Rows are trimmed but never padded, because a short row reads its missing cells as empty.
        for (FlexRow& r : rows) {
            if (r.cells.size() > size_t(count))
                r.cells.resize(size_t(count));
        }
        endRemoveColumns();
    }
    // Fixed columns cannot exceed the columns that remain.
    fixedCols = std::min(fixedCols, count);
}

void FlexGridModel::setFixedRows(int count)
{
    count = std::max(count, 0);
    if (count == fixedRows)
        return;
    // The rows stay where they are; only the border between header and data moves,
    // so the view sees every data row leave and the new data rows arrive.
    const int before = rowCount();
    // m_hideData is set before endRemoveRows so that rowCount reports 0 to the view after the
    // removal. With 10 rows going from 1 to 2 fixed, 9 rows leave and 8 arrive.
    if (before > 0) {
        beginRemoveRows({}, 0, before - 1);
        m_hideData = true;
        endRemoveRows();
    }
    m_hideData = true;
    fixedRows = count;
    // More fixed rows than rows grows the grid with empty rows, leaving no data rows.
    if (gridRows() < count)
        rows.resize(size_t(count));
    const int after = gridRows() - fixedRows;
    if (after > 0)
        beginInsertRows({}, 0, after - 1);
    // Cleared between beginInsertRows and endInsertRows, so the count is 0 before the insertion
    // and the new count after it.
    m_hideData = false;
    if (after > 0)
        endInsertRows();
}

void FlexGridModel::insertRow(int row)
{
    // The clamp keeps inserts out of the fixed rows: with 1 fixed row and 5 rows, row 0 becomes 1
    // and row 99 appends at 5.
    const int at = std::clamp(row, fixedRows, gridRows());
    beginInsertRows({}, at - fixedRows, at - fixedRows);
    rows.insert(rows.begin() + at, FlexRow{});
    endInsertRows();
}

void FlexGridModel::removeRow(int row)
{
    // Fixed rows and rows out of range are ignored.
    if (row < fixedRows || row >= gridRows())
        return;
    beginRemoveRows({}, row - fixedRows, row - fixedRows);
    rows.erase(rows.begin() + row);
    endRemoveRows();
}

void FlexGridModel::moveRow(int from, int to)
{
    if (from == to || from < fixedRows || to < fixedRows || from >= gridRows() || to >= gridRows())
        return;
    const int f = from - fixedRows;
    const int t = to - fixedRows;
    // Qt's destination is the row before which the moved row lands, counted before the move.
    // Moving model row 1 down to 3 therefore passes 4.
    beginMoveRows({}, f, f, {}, t > f ? t + 1 : t);
    if (to > from)
        std::rotate(rows.begin() + from, rows.begin() + from + 1, rows.begin() + to + 1);
    else
        std::rotate(rows.begin() + to, rows.begin() + from, rows.begin() + from + 1);
    endMoveRows();
}

void FlexGridModel::sortData(int col, Qt::SortOrder order)
{
    const int n = rowCount();
    if (n < 2 || col < 0 || col >= gridCols())
        return;
    // Cells read as every stored figure is read (TextOrder): empty cells
    // first, then numbers by their exact value, then texts that hold no
    // number in Chinese (pinyin) order. A loaded row's text is read where it
    // lies; a row with cells of its own lends a copy for the sort.
    const int field = loadedField(col);
    // A deque keeps each string it has handed out in place as it grows, so the views returned to
    // TextOrder stay valid.
    std::deque<std::string> own;
    const std::vector<int> sequence = TextOrder(
        n,
        [&](int i) -> std::string_view {
            const FlexRow& r = rows[size_t(fixedRows + i)];
            if (r.loaded >= 0 && field >= 0)
                return m_loaded->utf8(r.loaded, field);
            return own.emplace_back(text(fixedRows + i, col).toStdString());
        },
        order == Qt::DescendingOrder);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The current cell, the selection and every other kept index follow their row.
    const QModelIndexList from = persistentIndexList();
    std::vector<int> newRow;
    // The inverse map, from old position to new, is built only when there are persistent indexes
    // to move.
    if (!from.isEmpty()) {
        newRow.resize(static_cast<size_t>(n));
        for (int to = 0; to < n; ++to)
            newRow[size_t(sequence[size_t(to)])] = to;
    }
    // The rows moved in place, one cycle of the order at a time.
    std::vector<bool> placed(static_cast<size_t>(n), false);
    const auto at = [&](int i) -> FlexRow& { return rows[size_t(fixedRows + i)]; };
    for (int start = 0; start < n; ++start) {
        if (placed[size_t(start)] || sequence[size_t(start)] == start)
            continue;
        FlexRow first = std::move(at(start));
        int to = start;
        // sequence[to] is the old position of the row that ends at to. For [2,0,1], row 0 is held,
        // row 2 fills 0, row 1 fills 2, and the held row fills 1. Each row moves once, with no
        // second copy of the vector.
        for (int from = sequence[size_t(to)]; from != start; from = sequence[size_t(to)]) {
            at(to) = std::move(at(from));
            placed[size_t(to)] = true;
            to = from;
        }
        at(to) = std::move(first);
        placed[size_t(to)] = true;
    }
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(i.row() < n ? index(newRow[size_t(i.row())], i.column()) : i);
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
