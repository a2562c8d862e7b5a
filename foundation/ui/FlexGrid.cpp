/*
 * A spreadsheet grid on a QTableView whose grid rows count its fixed heading rows too: the view's
 * model holds only the data rows, so grid row r is model row r minus FixedRows, and the header
 * shows only while fixed rows exist. Texts, formats and row and column settings live in
 * FlexGridModel's rows and cols, sizes in twips turned to pixels at the screen's dpi. Cursor moves
 * pass BeforeRowColChange, which may refuse them, and each real move is reported once by
 * AfterRowColChange; edits run through FlexGridDelegate between BeforeEdit, StartEdit and
 * AfterEdit, and columns widen to show their widest figure whole.
 */
#include "FlexGrid.h"

#include <cctype>
#include <charconv>

#include "FlexGridModel.h"
#include "FlexGridParts.h"
#include "FlexGridRows.h"
#include "Guarded.h"
#include "Numbers.h"
#include "RecordSet.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <charconv>
#include <cmath>

namespace
{

// A value of the database as the grid shows it: a stored number whole in
// the plain form (WholeNumber: every digit, no exponent, no "-0"), Null as
// the empty text.
QString valueText(const QVariant& value)
{
    // A Null value and an invalid one both show as the empty text.
    if (value.isNull() || !value.isValid())
        return {};
    // Float takes the same plain form as Double; a Bool reads True or False, and every other type
    // shows QVariant's own text.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return WholeNumber(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

// The sub-window of a frame that holds widget; null for a window of its own.
QWidget* subWindowOf(QWidget* widget)
{
    // The walk stops at the first top-level widget, and the widget itself counts, so a
    // QMdiSubWindow passed in is its own sub-window.
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow*>(w))
            return w;
    }
    return nullptr;
}

bool within(const QWidget* outer, const QWidget* w)
{
    // A null w is within nothing, and outer counts as within itself.
    return w && (w == outer || outer->isAncestorOf(w));
}

} // namespace

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent)
{
    m_model = new FlexGridModel(this);
    m_header = new FlexGridHeader(this);
    setHorizontalHeader(m_header);
    setModel(m_model);
    m_delegate = new FlexGridDelegate(this);
    setItemDelegate(m_delegate);

    // The header selects nothing: a click sorts (when asked for) and nothing else.
    disconnect(m_header, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(m_header, &QHeaderView::sectionEntered, this, nullptr);
    // A click sorts only through onHeaderClicked, which does nothing unless the ExplorerBar
    // setting asks for sorting.
    connect(m_header, &QHeaderView::sectionClicked, this, &FlexGrid::onHeaderClicked);
    // A width the user drags is kept, in twips, as the column's own width. applyColumn raises
    // m_settingWidth while it sets the shown width, which may be wider than the kept one to fit a
    // figure, so that width is never stored back; a size of 0, a column being hidden, is not
    // stored either.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (!m_settingWidth && size > 0 && validCol(col))
            m_model->cols[size_t(col)].width = PixelsToTwips(size);
    });
    // Every move of the view's current cell, by key, mouse or code, goes to reportRowColChange,
    // which drops repeats and moves made during a refill.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { reportRowColChange(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit SelChange(); });
    // Focus changes matter only while an edit is kept for a sub-window the focus left
    // (keepEditorOnFocusOut); focusMoved then decides when it ends.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (m_keptEditor)
            focusMoved(now);
    });

    // The view's own row header stays hidden; a row may be as low as one pixel, and rows without a
    // height of their own take what the font and RowHeightMin give.
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(defaultRowPixels());
    // 960 twips are 64 pixels at 96 dpi: the width of a column without one of its own.
    m_header->setDefaultSectionSize(TwipsToPixels(960));
    // Tab is handled by the grid itself (event, editorTab), not by the view's cell navigation.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(ScrollPerPixel);
    setSelectionBehavior(SelectItems);
    QTableView::setSelectionMode(ContiguousSelection);
    // Nothing opens an editor until setEditable chooses triggers.
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);
    // A narrow column shows as much of its text as fits, never "...": the
    // windows size columns for their figures and codes.
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);

    // A new grid has one fixed row and no data row, and two columns, the first fixed. setFixedCols
    // comes after setCols because it clamps to Cols(), so it must already see the two columns.
    setFixedRows(1);
    setRows(1);
    setCols(2);
    setFixedCols(1);
}

FlexGrid::~FlexGrid() = default;

// ---------------------------------------------------------------- shape

int FlexGrid::Rows() const
{
    return m_model->gridRows();
}

void FlexGrid::setRows(int rows)
{
    // When rows go, every column is measured again from the first data row, since its widest
    // figure may have gone with them; rows added are not measured here.
    const int before = Rows();
    m_model->resizeRows(rows);
    if (Rows() < before || m_model->fixedRows == 0)
        updateHeaderGeometry();
    if (Rows() < before)
        refitColumns(FixedRows());
    reportRowColChange();
}

int FlexGrid::Cols() const
{
    return m_model->gridCols();
}

void FlexGrid::setCols(int cols)
{
    const int before = Cols();
    m_model->resizeCols(cols);
    for (int c = before; c < Cols(); ++c)
        applyColumn(c);
    reportRowColChange();
}

int FlexGrid::FixedRows() const
{
    return m_model->fixedRows;
}

void FlexGrid::setFixedRows(int rows)
{
    // The cursor is taken in grid numbers before the fixed-row count changes, so the same grid row
    // is made current again if it is still a data row.
    const int oldRow = Row();
    const int oldCol = Col();
    m_model->setFixedRows(rows);
    // The header shows only while there are fixed rows to show.
    m_header->setVisible(m_model->fixedRows > 0);
    applyRowHeights();
    updateHeaderGeometry();
    // Measuring begins at FixedRows, so a new count changes which rows are measured and every
    // column is measured again.
    refitColumns(FixedRows());
    if (isDataRow(oldRow) && validCol(oldCol))
        setCurrentCell(oldRow, oldCol);
    reportRowColChange();
}

int FlexGrid::FixedCols() const
{
    return m_model->fixedCols;
}

void FlexGrid::setFixedCols(int cols)
{
    // Clamped to 0..Cols(): with 5 columns, 7 gives 5. Every model cell is then reported changed,
    // so the view asks the model again for what each one shows.
    m_model->fixedCols = std::clamp(cols, 0, Cols());
    if (m_model->rowCount() > 0 && Cols() > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(m_model->rowCount() - 1, Cols() - 1));
    viewport()->update();
}

void FlexGrid::AddItem(const QString& item, int index)
{
    // A negative index appends; any other is clamped between the first data row and the end, so an
    // item never goes among the fixed rows: with 1 fixed row and 4 rows, 0 inserts at row 1 and 9
    // at row 4.
    const int at = index < 0 ? Rows() : std::clamp(index, FixedRows(), Rows());
    m_model->insertRow(at);
    if (!item.isEmpty()) {
        // Tab-separated parts fill the columns from column 0, fixed columns included; parts beyond
        // the last column are dropped, so A, B and C in a grid of two columns give A and B.
        const QStringList parts = item.split(QLatin1Char('\t'));
        for (int c = 0; c < parts.size() && c < Cols(); ++c)
            m_model->setText(at, c, parts[c]);
    }
    reportRowColChange();
}

void FlexGrid::RemoveItem(int index)
{
    // Fixed rows are never removed this way.
    if (!isDataRow(index))
        return;
    m_model->removeRow(index);
    reportRowColChange();
}

void FlexGrid::Clear(int where, int what)
{
    int r1 = 0;
    int r2 = Rows() - 1;
    int c1 = 0;
    int c2 = Cols() - 1;
    // flexClearScrollable spares the fixed rows and columns; flexClearSelection takes the block
    // between the cursor and the selection's other end, whichever comes first; any other value
    // clears the whole grid.
    if (where == flexClearScrollable) {
        r1 = FixedRows();
        c1 = FixedCols();
    } else if (where == flexClearSelection) {
        r1 = std::min(Row(), RowSel());
        r2 = std::max(Row(), RowSel());
        c1 = std::min(Col(), ColSel());
        c2 = std::max(Col(), ColSel());
    }
    // Ends outside the grid, such as a cursor at -1, are cut to it, leaving no rows to clear.
    for (int r = std::max(r1, 0); r <= r2 && r < Rows(); ++r) {
        for (int c = std::max(c1, 0); c <= c2 && c < Cols(); ++c) {
            // flexClearFormatting keeps the text, flexClearText keeps the format; any other value
            // clears both.
            if (what != flexClearFormatting)
                m_model->setText(r, c, {});
            if (what != flexClearText) {
                m_model->clearFormat(r, c);
                m_model->cellChanged(r, c);
            }
        }
    }
    // Cleared texts may have been a column's widest figures, so every column is measured again.
    refitColumns(FixedRows());
}

void FlexGrid::setRowPosition(int row, int position)
{
    // Both the row and its new place must be data rows, or nothing moves.
    if (!isDataRow(row) || !isDataRow(position))
        return;
    m_model->moveRow(row, position);
    reportRowColChange();
}

// ---------------------------------------------------------------- cells

QString FlexGrid::TextMatrix(int row, int col) const
{
    return m_model->text(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    m_model->setText(row, col, text);
}

QString FlexGrid::TextMatrix(int row, const QString& colKey) const
{
    return TextMatrix(row, ColIndex(colKey));
}

void FlexGrid::setTextMatrix(int row, const QString& colKey, const QString& text)
{
    setTextMatrix(row, ColIndex(colKey), text);
}

QVariant FlexGrid::Cell(int property, int row, int col) const
{
    // A cell outside the grid reads as an empty QVariant for every property.
    if (!validRow(row) || !validCol(col))
        return {};
    // A cell without a format of its own reads the defaults below: the column's alignment,
    // left-centred pictures, -1 (no colour of its own) for both colours, and the grid font's size,
    // bold and italic.
    const FlexCellFormat* f = m_model->format(row, col);
    switch (property) {
    case flexcpText:
        return TextMatrix(row, col);
    case flexcpAlignment:
        return f && f->align >= 0 ? f->align : ColAlignment(col);
    case flexcpPicture:
        return QVariant(m_model->picture(row, col));
    case flexcpPictureAlignment:
        return f ? f->pictureAlign : int(flexAlignLeftCenter);
    // Checked is read from the text, which setCell and toggleCheck write as -1 for true and 0 for
    // false.
    case flexcpChecked:
        return FlexTextIsTrue(TextMatrix(row, col));
    case flexcpBackColor:
        return f ? f->back : -1;
    case flexcpForeColor:
        return f ? f->fore : -1;
    case flexcpFontSize:
        return f && f->size > 0 ? f->size : font().pointSizeF();
    case flexcpFontBold:
        return f && f->bold >= 0 ? f->bold != 0 : font().bold();
    case flexcpFontItalic:
        return f && f->italic >= 0 ? f->italic != 0 : font().italic();
    default:
        return {};
    }
}

void FlexGrid::setCell(int property, int row1, int col1, int row2, int col2, const QVariant& value)
{
    // A negative second corner means the single first cell; the corners may come in either order
    // and are cut to the grid, so rows 5 and 2 in a grid of 4 rows set rows 2 and 3.
    if (row2 < 0)
        row2 = row1;
    if (col2 < 0)
        col2 = col1;
    const int rLo = std::max(std::min(row1, row2), 0);
    const int rHi = std::min(std::max(row1, row2), Rows() - 1);
    const int cLo = std::max(std::min(col1, col2), 0);
    const int cHi = std::min(std::max(col1, col2), Cols() - 1);
    for (int r = rLo; r <= rHi; ++r) {
        for (int c = cLo; c <= cHi; ++c) {
            // Text and Checked change only the cell's text and leave its format alone.
            if (property == flexcpText) {
                m_model->setText(r, c, value.toString());
                continue;
            }
            if (property == flexcpChecked) {
                m_model->setText(r, c, value.toBool() ? QStringLiteral("-1") : QStringLiteral("0"));
                continue;
            }
            // Every other property writes into the cell's format from formatForWrite; the
            // properties not named here keep their values.
            FlexCellFormat& f = m_model->formatForWrite(r, c);
            switch (property) {
            case flexcpAlignment:
                f.align = value.toInt();
                break;
            case flexcpPicture:
                f.picture = value.value<QPixmap>();
                break;
            case flexcpPictureAlignment:
                f.pictureAlign = value.toInt();
                break;
            case flexcpBackColor:
                // A null colour goes back to -1, the same as a cell without a colour of its own.
                f.back = value.isNull() ? -1 : value.toInt();
                break;
            case flexcpForeColor:
                f.fore = value.isNull() ? -1 : value.toInt();
                break;
            case flexcpFontSize:
                f.size = value.toDouble();
                break;
            case flexcpFontBold:
                f.bold = value.toBool() ? 1 : 0;
                break;
            case flexcpFontItalic:
                f.italic = value.toBool() ? 1 : 0;
                break;
            default:
                break;
            }
            m_model->cellChanged(r, c);
            // A cell in a new font may need more room: its text is noted again with remeasure set,
            // so even an equal estimate is measured in the new font. This only ever widens a
            // column.
            if (property == flexcpFontSize || property == flexcpFontBold || property == flexcpFontItalic)
                noteCellText(r, c, m_model->text(r, c), true);
        }
    }
}

void FlexGrid::setCellBackColor(int row1, int col1, int row2, int col2, int oleColor)
{
    setCell(flexcpBackColor, row1, col1, row2, col2, oleColor);
}

void FlexGrid::setCellForeColor(int row1, int col1, int row2, int col2, int oleColor)
{
    setCell(flexcpForeColor, row1, col1, row2, col2, oleColor);
}

void FlexGrid::setCellAlignment(int row1, int col1, int row2, int col2, int alignment)
{
    setCell(flexcpAlignment, row1, col1, row2, col2, alignment);
}

void FlexGrid::setCellFontBold(int row1, int col1, int row2, int col2, bool bold)
{
    setCell(flexcpFontBold, row1, col1, row2, col2, bold);
}

int FlexGrid::CellBackColor(int row, int col) const
{
    const FlexCellFormat* f = m_model->format(row, col);
    return f ? f->back : -1;
}

QPixmap FlexGrid::CellPicture(int row, int col) const
{
    return m_model->picture(row, col);
}

void FlexGrid::setCellPicture(int row, int col, const QPixmap& picture)
{
    setCell(flexcpPicture, row, col, row, col, QVariant(picture));
}

int FlexGrid::FindRow(const QString& text, int startRow, int col, bool caseSensitive, bool fullMatch) const
{
    // An invalid column, or no match from startRow down, gives -1; a negative startRow starts at
    // the first data row.
    if (!validCol(col))
        return -1;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Loaded rows are compared in their own bytes, without a text made for each.
    const FlexGridRows* loaded = m_model->loadedRows();
    const int field = m_model->loadedField(col);
    // Bytes are compared only with loaded rows, a column fed by one of their fields, a whole match
    // and case: the text's UTF-8 is then matched against each loaded row's field bytes. Rows not
    // taken from the store, and every other search, compare texts, by prefix unless fullMatch.
    const bool bytewise = loaded && field >= 0 && fullMatch && cs == Qt::CaseSensitive;
    const QByteArray wanted = bytewise ? text.toUtf8() : QByteArray();
    for (int r = startRow < 0 ? FixedRows() : startRow; r < Rows(); ++r) {
        if (bytewise && m_model->isLoaded(r)) {
            if (loaded->utf8(m_model->rows[size_t(r)].loaded, field) == std::string_view(wanted))
                return r;
            continue;
        }
        const QString cell = m_model->text(r, col);
        if (fullMatch ? cell.compare(text, cs) == 0 : cell.startsWith(text, cs))
            return r;
    }
    return -1;
}

// The end of a refill: the rows measured, the cursor kept near where it
// stood, and one change reported, if any.
void FlexGrid::afterRefill(int oldRow, int oldCol)
{
    // Heights of their own and hidden rows go to the view again, and every column is measured from
    // scratch.
    applyRowHeights();
    refitColumns(FixedRows());
    if (Rows() > FixedRows()) {
        // The old cursor is kept where it fits: in a grid of 50 rows, one of them fixed, old row
        // 120 becomes row 49. An old column that no longer exists gives the first scrollable one
        // (the last column when every one is fixed), and shownCol moves it off a hidden column.
        const int row = std::clamp(oldRow, FixedRows(), Rows() - 1);
        const int col = shownCol(validCol(oldCol) ? oldCol : std::min(FixedCols(), Cols() - 1));
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (selectionBehavior() == SelectRows)
            flags |= QItemSelectionModel::Rows;
        // The current index is set directly, so no BeforeRowColChange goes out: a refill's cursor
        // cannot be refused.
        selectionModel()->setCurrentIndex(modelIndex(row, col), flags);
    }
    // Only now, with m_quiet down, does reportRowColChange compare the cursor with the one last
    // reported and send one change if it moved.
    m_quiet = false;
    reportRowColChange();
}

void FlexGrid::LoadRows(std::shared_ptr<const FlexGridRows> rows)
{
    // A null store counts as no fields. The columns grow to take every field after the fixed ones
    // and never shrink here.
    const int fields = rows ? rows->fields() : 0;
    const int first = FixedCols();
    if (Cols() < first + fields)
        setCols(first + fields);
    const int oldRow = Row();
    const int oldCol = Col();
    // Cursor moves while the rows are replaced are not reported; afterRefill reports once at the
    // end.
    m_quiet = true;
    m_model->loadRows(std::move(rows), first);
    afterRefill(oldRow, oldCol);
}

void FlexGrid::AppendLoadedRows()
{
    // Only the rows added are measured, against the widths the columns already fit, so a growing
    // list is not measured again whole.
    const int firstNew = Rows();
    m_model->appendLoadedRows();
    if (Rows() > firstNew)
        refitColumns(firstNew);
}

void FlexGrid::LoadRecordSet(const RecordSet& rs)
{
    const int fields = rs.fieldCount();
    const int first = FixedCols();
    // Without a FormatString the columns become exactly the fixed ones plus one per field, and the
    // field names become the headings in row 0; with one, the columns only grow and the format's
    // captions stay.
    const bool noFormat = m_formatString.isEmpty();
    if (noFormat)
        setCols(first + fields);
    else if (Cols() < first + fields)
        setCols(first + fields);
    if (noFormat && FixedRows() > 0) {
        for (int k = 0; k < fields; ++k)
            m_model->setText(0, first + k, rs.fields().at(k));
    }

    const int oldRow = Row();
    const int oldCol = Col();
    const QList<QVariantList>& source = rs.rows();
    // Row and column changes during the refill are not the user's moves: the
    // grid reports one change, if any, once it is full again.
    m_quiet = true;
    // Each record fills the cells after the fixed columns; the fixed columns' cells stay empty,
    // values beyond the fields are dropped, and missing ones leave their cells empty.
    m_model->replaceDataRows(int(source.size()), [&](FlexRow& row, int i) {
        const QVariantList& values = source.at(i);
        row.cells.resize(size_t(first + fields));
        for (int k = 0; k < fields && k < values.size(); ++k)
            row.cells[size_t(first + k)].text = valueText(values.at(k));
    });
    afterRefill(oldRow, oldCol);
}

// ---------------------------------------------------------------- columns

QString FlexGrid::ColKey(int col) const
{
    return validCol(col) ? m_model->cols[size_t(col)].key : QString();
}

void FlexGrid::setColKey(int col, const QString& key)
{
    if (validCol(col))
        m_model->cols[size_t(col)].key = key;
}

int FlexGrid::ColIndex(const QString& key) const
{
    // The first column carrying that key; -1 when none does.
    for (int c = 0; c < Cols(); ++c) {
        if (m_model->cols[size_t(c)].key == key)
            return c;
    }
    return -1;
}

int FlexGrid::ColWidth(int col) const
{
    if (!validCol(col))
        return 0;
    const int w = m_model->cols[size_t(col)].width;
    // A width below 0 is unset: the column shows the header's default width, given back in twips.
    return w >= 0 ? w : PixelsToTwips(m_header->defaultSectionSize());
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (!validCol(col))
        return;
    // A negative width is kept as 0, so after this call the column no longer falls back to the
    // default.
    m_model->cols[size_t(col)].width = std::max(twips, 0);
    applyColumn(col);
}

bool FlexGrid::ColHidden(int col) const
{
    return validCol(col) && m_model->cols[size_t(col)].hidden;
}

void FlexGrid::setColPictures(int col, const QHash<QString, QPixmap>& pictures)
{
    if (!validCol(col))
        return;
    m_model->cols[size_t(col)].pictures = pictures;
    viewport()->update();
}

void FlexGrid::setColRowNumbers(int col, bool on)
{
    if (!validCol(col))
        return;
    // Row numbers are figures the column must show whole, so every column is measured again.
    m_model->cols[size_t(col)].rowNumbers = on;
    refitColumns(FixedRows());
    viewport()->update();
}

void FlexGrid::setColHidden(int col, bool hidden)
{
    if (!validCol(col))
        return;
    // A column shown again is measured anew, since hidden columns are skipped when measuring.
    const bool shown = m_model->cols[size_t(col)].hidden && !hidden;
    m_model->cols[size_t(col)].hidden = hidden;
    if (shown)
        refitColumns(FixedRows());
    applyColumn(col);
    // A cursor in a column just hidden would be invisible, and the arrow keys
    // would no longer move it: it steps to a shown column.
    if (hidden && currentIndex().isValid() && currentIndex().column() == col) {
        const int to = shownCol(col);
        if (to != col) {
            QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
            if (selectionBehavior() == SelectRows)
                flags |= QItemSelectionModel::Rows;
            selectionModel()->setCurrentIndex(m_model->index(currentIndex().row(), to), flags);
        }
    }
}

int FlexGrid::shownCol(int col) const
{
    // A shown column, or one out of range, is its own answer. Otherwise the search goes right from
    // the hidden column, never into the fixed ones, then left through every column, fixed ones
    // too: with column 0 fixed and 1 hidden, 1 gives 2; with 1 and 2 hidden in three columns, 1
    // gives 0. With all hidden, the column itself comes back.
    if (!validCol(col) || !ColHidden(col))
        return col;
    for (int c = std::max(col, FixedCols()); c < Cols(); ++c) {
        if (!ColHidden(c))
            return c;
    }
    for (int c = col - 1; c >= 0; --c) {
        if (!ColHidden(c))
            return c;
    }
    return col;
}

int FlexGrid::ColAlignment(int col) const
{
    return validCol(col) ? m_model->cols[size_t(col)].align : int(flexAlignGeneral);
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    if (!validCol(col))
        return;
    m_model->cols[size_t(col)].align = alignment;
    viewport()->update();
    m_header->viewport()->update();
}

int FlexGrid::ColDataType(int col) const
{
    return validCol(col) ? m_model->cols[size_t(col)].dataType : int(flexDTEmpty);
}

void FlexGrid::setColDataType(int col, int dataType)
{
    if (!validCol(col))
        return;
    m_model->cols[size_t(col)].dataType = dataType;
    viewport()->update();
}

QString FlexGrid::ColComboList(int col) const
{
    return validCol(col) ? m_model->cols[size_t(col)].comboList : QString();
}

void FlexGrid::setColComboList(int col, const QString& list)
{
    if (validCol(col))
        m_model->cols[size_t(col)].comboList = list;
}

QList<FlexGrid::ComboItem> FlexGrid::parseComboList(const QString& list, bool* userMayType)
{
    // "a|b" lists texts; "#1;a|#2;b" gives each text its data; a leading "|" lets the user type.
    QString body = list;
    // The leading bar is removed before splitting, so a list of a bar, #1;Box, a bar and #2;Bag
    // lets the user type and gives the items (1, Box) and (2, Bag); an empty list gives no items.
    const bool typing = body.startsWith(QLatin1Char('|'));
    if (typing)
        body.remove(0, 1);
    if (userMayType)
        *userMayType = typing;
    QList<ComboItem> items;
    if (body.isEmpty())
        return items;
    // Dots match line breaks too, so an item's text may span lines; a part not in the hash form
    // becomes a text with empty data.
    static const QRegularExpression dataItem(QStringLiteral("^#([^;]*);(.*)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    for (const QString& part : body.split(QLatin1Char('|'))) {
        const QRegularExpressionMatch m = dataItem.match(part);
        if (m.hasMatch())
            items.append({m.captured(1), m.captured(2)});
        else
            items.append({QString(), part});
    }
    return items;
}

QString FlexGrid::ColComboData(int col, const QString& itemText) const
{
    // The data of the first item with exactly that text; the empty text when none has it.
    for (const ComboItem& item : parseComboList(ColComboList(col))) {
        if (item.text == itemText)
            return item.data;
    }
    return {};
}

bool FlexGrid::ColEditable(int col) const
{
    return validCol(col) && m_model->cols[size_t(col)].editable;
}

void FlexGrid::setColEditable(int col, bool editable)
{
    if (validCol(col))
        m_model->cols[size_t(col)].editable = editable;
}

void FlexGrid::AutoSize(int col1, int col2)
{
    if (col2 < 0)
        col2 = col1;
    // Every row, fixed ones included, is measured in the grid's font, cell fonts aside, with 10
    // pixels to spare; a negative col2 sizes col1 alone.
    const QFontMetrics fm(font());
    for (int c = std::max(col1, 0); c <= col2 && c < Cols(); ++c) {
        int widest = 0;
        for (int r = 0; r < Rows(); ++r)
            widest = std::max(widest, fm.horizontalAdvance(m_model->text(r, c)));
        setColWidth(c, PixelsToTwips(widest + 10));
    }
}

QString FlexGrid::FormatString() const
{
    return m_formatString;
}

void FlexGrid::setFormatString(const QString& format)
{
    m_formatString = format;
    // Each part makes a column, so the column count becomes the number of parts, growing or
    // shrinking the grid. A leading <, ^ or > aligns the column left, centre or right and is
    // dropped from the caption; without one the column keeps the general alignment.
    const QStringList parts = format.split(QLatin1Char('|'));
    setCols(int(parts.size()));
    const QFontMetrics fm(font());
    for (int c = 0; c < parts.size(); ++c) {
        QString caption = parts[c];
        int align = flexAlignGeneral;
        if (caption.startsWith(QLatin1Char('<')))
            align = flexAlignLeftCenter;
        else if (caption.startsWith(QLatin1Char('^')))
            align = flexAlignCenterCenter;
        else if (caption.startsWith(QLatin1Char('>')))
            align = flexAlignRightCenter;
        if (align != flexAlignGeneral)
            caption.remove(0, 1);
        m_model->cols[size_t(c)].align = align;
        // The caption goes into row 0 only when there is a fixed row to hold it; the width is set
        // either way.
        if (FixedRows() > 0)
            m_model->setText(0, c, caption);
        // The caption's trailing blanks count: they are how a format widens a column.
        setColWidth(c, PixelsToTwips(fm.horizontalAdvance(caption) + 10));
    }
    viewport()->update();
    m_header->viewport()->update();
}

// ---------------------------------------------------------------- rows

int FlexGrid::RowHeight(int row) const
{
    if (!validRow(row))
        return 0;
    // A set height is never given below RowHeightMin; an unset one is read from the shown row, the
    // header's height for a fixed row and the view's for a data row, in twips.
    const int h = m_model->rows[size_t(row)].height;
    if (h >= 0)
        return std::max(h, m_rowHeightMin);
    if (row < FixedRows())
        return PixelsToTwips(fixedRowPixels(row));
    return PixelsToTwips(rowHeight(row - FixedRows()));
}

void FlexGrid::setRowHeight(int row, int twips)
{
    if (!validRow(row))
        return;
    m_model->rows[size_t(row)].height = std::max(twips, 0);
    // A fixed row's height changes the header, a data row's the view, which never gets less than
    // RowHeightMin.
    if (row < FixedRows())
        updateHeaderGeometry();
    else
        QTableView::setRowHeight(row - FixedRows(),
                                 std::max(TwipsToPixels(twips), TwipsToPixels(m_rowHeightMin)));
}

int FlexGrid::RowHeightMin() const
{
    return m_rowHeightMin;
}

void FlexGrid::setRowHeightMin(int twips)
{
    // The view's default row height follows the new minimum, then rows with heights of their own
    // and the header are set again.
    m_rowHeightMin = std::max(twips, 0);
    verticalHeader()->setDefaultSectionSize(defaultRowPixels());
    applyRowHeights();
    updateHeaderGeometry();
}

bool FlexGrid::RowHidden(int row) const
{
    return validRow(row) && m_model->rows[size_t(row)].hidden;
}

void FlexGrid::setRowHidden(int row, bool hidden)
{
    // Only data rows can be hidden.
    if (!isDataRow(row))
        return;
    m_model->rows[size_t(row)].hidden = hidden;
    QTableView::setRowHidden(row - FixedRows(), hidden);
}

QVariant FlexGrid::RowData(int row) const
{
    if (!validRow(row))
        return {};
    // Only rows given data carry a QVariant of their own; the others read as an empty one.
    const std::unique_ptr<QVariant>& data = m_model->rows[size_t(row)].data;
    return data ? *data : QVariant();
}

void FlexGrid::setRowData(int row, const QVariant& value)
{
    if (!validRow(row))
        return;
    std::unique_ptr<QVariant>& data = m_model->rows[size_t(row)].data;
    if (data)
        *data = value;
    else
        data = std::make_unique<QVariant>(value);
}

// ---------------------------------------------------------------- merging

int FlexGrid::MergeCells() const
{
    return m_mergeCells;
}

void FlexGrid::setMergeCells(int mode)
{
    m_mergeCells = mode;
    m_header->viewport()->update();
}

bool FlexGrid::MergeRow(int row) const
{
    return validRow(row) && m_model->rows[size_t(row)].merge;
}

void FlexGrid::setMergeRow(int row, bool merge)
{
    if (!validRow(row))
        return;
    m_model->rows[size_t(row)].merge = merge;
    m_header->viewport()->update();
}

bool FlexGrid::MergeCol(int col) const
{
    return validCol(col) && m_model->cols[size_t(col)].merge;
}

void FlexGrid::setMergeCol(int col, bool merge)
{
    if (!validCol(col))
        return;
    m_model->cols[size_t(col)].merge = merge;
    m_header->viewport()->update();
}

QRect FlexGrid::MergedRange(int row, int col) const
{
    const QRect single(col, row, 1, 1);
    // Only fixed rows merge, and only when MergeCells is not flexMergeNever; a blank text never
    // merges. The rectangle is in grid numbers, x for columns and y for rows.
    if (m_mergeCells == flexMergeNever || row < 0 || row >= FixedRows() || !validCol(col))
        return single;
    const QString& text = m_model->text(row, col);
    if (text.trimmed().isEmpty())
        return single;
    // Equal neighbours in a merging row join sideways.
    auto spanInRow = [this](int r, int c, int* first, int* last) {
        const QString& t = m_model->text(r, c);
        int c1 = c;
        int c2 = c;
        // Only a merging row spans sideways: with headings Qty, Qty and Price in merging row 0,
        // cell (0, 1) spans columns 0 to 1.
        if (MergeRow(r)) {
            while (c1 > 0 && m_model->text(r, c1 - 1) == t)
                --c1;
            while (c2 < Cols() - 1 && m_model->text(r, c2 + 1) == t)
                ++c2;
        }
        *first = c1;
        *last = c2;
    };
    int c1 = 0;
    int c2 = 0;
    spanInRow(row, col, &c1, &c2);
    int r1 = row;
    int r2 = row;
    // Equal cells of a merging column join downwards, unless one of them already spans sideways.
    if (c1 == c2 && MergeCol(col)) {
        auto alone = [&](int r) {
            int a = 0;
            int b = 0;
            spanInRow(r, col, &a, &b);
            return a == b;
        };
        // Going up or down stops at the first unequal text, at the first cell that spans sideways,
        // or at the last fixed row.
        while (r1 > 0 && m_model->text(r1 - 1, col) == text && alone(r1 - 1))
            --r1;
        while (r2 < FixedRows() - 1 && m_model->text(r2 + 1, col) == text && alone(r2 + 1))
            ++r2;
    }
    return QRect(QPoint(c1, r1), QPoint(c2, r2));
}

// ---------------------------------------------------------------- cursor and selection

QModelIndex FlexGrid::modelIndex(int row, int col) const
{
    // Fixed rows have no index in the view's model; grid row r is model row r minus FixedRows.
    if (!isDataRow(row) || !validCol(col))
        return {};
    return m_model->index(row - FixedRows(), col);
}

int FlexGrid::Row() const
{
    const QModelIndex cur = currentIndex();
    // While the view has no current index, as while the cursor stands in a fixed row, the row and
    // column setCurrentCell stored are the cursor.
    return cur.isValid() ? cur.row() + FixedRows() : m_virtualRow;
}

int FlexGrid::Col() const
{
    const QModelIndex cur = currentIndex();
    return cur.isValid() ? cur.column() : m_virtualCol;
}

void FlexGrid::setRow(int row)
{
    // The column is kept, or, with no cursor, the first scrollable column (the last column when
    // all are fixed).
    setCurrentCell(row, Col() >= 0 ? Col() : std::min(FixedCols(), Cols() - 1));
}

void FlexGrid::setCol(int col)
{
    // The row is kept, or, with no cursor, the first data row (the last row when all are fixed).
    setCurrentCell(Row() >= 0 ? Row() : std::min(FixedRows(), Rows() - 1), col);
}

void FlexGrid::setCurrentCell(int row, int col)
{
    if (!validRow(row) || !validCol(col))
        return;
    // A hidden column gives way to its nearest shown one.
    col = shownCol(col);
    if (row == Row() && col == Col()) {
        // The same cell again still drops a larger selection, as a move would.
        if (modelIndex(row, col).isValid()) {
            QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
            if (selectionBehavior() == SelectRows)
                flags |= QItemSelectionModel::Rows;
            selectionModel()->select(modelIndex(row, col), flags);
        }
        return;
    }
    bool cancel = false;
    // BeforeRowColChange gets the old and new cells in grid numbers; a handler that sets cancel
    // keeps the cursor where it is.
    emit BeforeRowColChange(Row(), Col(), row, col, cancel);
    if (cancel)
        return;
    const QModelIndex target = modelIndex(row, col);
    if (target.isValid()) {
        m_virtualRow = -1;
        m_virtualCol = -1;
        // The stored cursor is dropped once the view has a current index again.
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (selectionBehavior() == SelectRows)
            flags |= QItemSelectionModel::Rows;
        selectionModel()->setCurrentIndex(target, flags);
    } else {
        // A fixed row: nothing in the data part is current any more.
        m_virtualRow = row;
        m_virtualCol = col;
        selectionModel()->clearSelection();
        selectionModel()->clearCurrentIndex();
    }
    reportRowColChange();
}

void FlexGrid::reportRowColChange()
{
    if (m_quiet)
        return;
    const int row = Row();
    const int col = Col();
    // m_lastRow and m_lastCol hold what was last reported: nothing goes out while quiet or when
    // the cursor stands there still, and the first report after a refill gives that cell as the
    // old one.
    if (row == m_lastRow && col == m_lastCol)
        return;
    const int oldRow = m_lastRow;
    const int oldCol = m_lastCol;
    m_lastRow = row;
    m_lastCol = col;
    emit AfterRowColChange(oldRow, oldCol, row, col);
}

int FlexGrid::RowSel() const
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return Row();
    const QItemSelection sel = selectionModel()->selection();
    if (sel.isEmpty())
        return Row();
    // The selection's rows are taken as one band, from the top of its highest range to the bottom
    // of its lowest. The other end is the bottom when the cursor is at the top, else the top:
    // selected model rows 3 to 7 give 7 with the cursor on 3 and 3 with it on 5, plus FixedRows.
    // No cursor, or one outside the band, gives Row().
    int top = INT_MAX;
    int bottom = INT_MIN;
    for (const QItemSelectionRange& range : sel) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
    }
    if (cur.row() < top || cur.row() > bottom)
        return Row();
    return (cur.row() == top ? bottom : top) + FixedRows();
}

int FlexGrid::ColSel() const
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return Col();
    const QItemSelection sel = selectionModel()->selection();
    if (sel.isEmpty())
        return Col();
    // As RowSel, for columns: left and right edges of all ranges together.
    int left = INT_MAX;
    int right = INT_MIN;
    for (const QItemSelectionRange& range : sel) {
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    if (cur.column() < left || cur.column() > right)
        return Col();
    return cur.column() == left ? right : left;
}

void FlexGrid::setRowSel(int row)
{
    // The cursor stays; only the selection's far end moves.
    Select(Row(), Col(), row, ColSel());
}

void FlexGrid::setColSel(int col)
{
    Select(Row(), Col(), RowSel(), col);
}

void FlexGrid::Select(int row1, int col1, int row2, int col2)
{
    if (row2 < 0)
        row2 = row1;
    if (col2 < 0)
        col2 = col1;
    // The cursor moves first, through BeforeRowColChange; a cursor refused there or left in a
    // fixed row selects nothing. The far corner is cut into the data rows and the columns, and the
    // block between the two replaces the selection.
    setCurrentCell(row1, col1);
    const QModelIndex a = modelIndex(Row(), Col());
    const QModelIndex b =
        modelIndex(std::clamp(row2, FixedRows(), Rows() - 1), std::clamp(col2, 0, Cols() - 1));
    if (!a.isValid() || !b.isValid())
        return;
    const QModelIndex topLeft = m_model->index(std::min(a.row(), b.row()), std::min(a.column(), b.column()));
    const QModelIndex bottomRight =
        m_model->index(std::max(a.row(), b.row()), std::max(a.column(), b.column()));
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (selectionBehavior() == SelectRows)
        flags |= QItemSelectionModel::Rows;
    selectionModel()->select(QItemSelection(topLeft, bottomRight), flags);
}

int FlexGrid::TopRow() const
{
    // The first data row at the top of the view; an empty view gives FixedRows.
    const int r = rowAt(0);
    return r < 0 ? FixedRows() : r + FixedRows();
}

void FlexGrid::setTopRow(int row)
{
    if (!isDataRow(row))
        return;
    // The leftmost shown column is kept so only the rows scroll; with no column shown, the
    // cursor's column is used.
    int col = columnAt(0);
    if (col < 0)
        col = std::max(Col(), 0);
    const QModelIndex target = modelIndex(row, col);
    if (target.isValid())
        scrollTo(target, PositionAtTop);
}

int FlexGrid::LeftCol() const
{
    return columnAt(0);
}

void FlexGrid::setLeftCol(int col)
{
    // The constructor's ScrollPerPixel makes the scroll bar count pixels, so the column's pixel
    // position brings it to the left edge.
    if (validCol(col))
        horizontalScrollBar()->setValue(m_header->sectionPosition(col));
}

void FlexGrid::ShowCell(int row, int col)
{
    const QModelIndex target = modelIndex(row, col);
    if (target.isValid())
        scrollTo(target, EnsureVisible);
}

void FlexGrid::setSelectionMode(int mode)
{
    m_selectionMode = mode;
    // By row: one block of whole rows. List box: whole rows picked with Ctrl and Shift as well.
    // Any other mode: one block of cells.
    switch (mode) {
    case flexSelectionByRow:
        setSelectionBehavior(SelectRows);
        QTableView::setSelectionMode(ContiguousSelection);
        break;
    case flexSelectionListBox:
        setSelectionBehavior(SelectRows);
        QTableView::setSelectionMode(ExtendedSelection);
        break;
    default:
        setSelectionBehavior(SelectItems);
        QTableView::setSelectionMode(ContiguousSelection);
        break;
    }
}

// ---------------------------------------------------------------- editing

void FlexGrid::setEditable(int mode)
{
    m_editable = mode;
    // Keyboard: any key typed, or the platform's edit key, opens an editor; keyboard and mouse
    // adds a double click; any other mode edits only through EditCell.
    switch (mode) {
    case flexEDKbd:
        setEditTriggers(AnyKeyPressed | EditKeyPressed);
        break;
    case flexEDKbdMouse:
        setEditTriggers(AnyKeyPressed | EditKeyPressed | DoubleClicked);
        break;
    default:
        setEditTriggers(NoEditTriggers);
        break;
    }
}

bool FlexGrid::canEditCell(int row, int col) const
{
    // Fixed rows and fixed columns never edit, nor hidden columns; a Boolean column changes
    // through toggleCheck, not an editor.
    if (!isDataRow(row) || !validCol(col) || col < FixedCols())
        return false;
    const FlexColumn& column = m_model->cols[size_t(col)];
    return column.editable && !column.hidden && column.dataType != flexDTBoolean;
}

void FlexGrid::EditCell()
{
    const QModelIndex cur = currentIndex();
    // AllEditTriggers opens the editor whatever setEditable chose, though canEditCell, BeforeEdit
    // and StartEdit still decide.
    if (cur.isValid())
        edit(cur, AllEditTriggers, nullptr);
}

bool FlexGrid::IsEditing() const
{
    return state() == EditingState && m_editor;
}

QString FlexGrid::EditText() const
{
    if (m_editor)
        return FlexGridDelegate::editorText(m_editor);
    return {};
}

void FlexGrid::setEditText(const QString& text)
{
    if (m_editor)
        FlexGridDelegate::setEditorText(m_editor, text);
}

bool FlexGrid::EditKeepsOneNumber(int keyAscii) const
{
    // Backspace (8) and Return (13) always go through. Any other key is tried on the text as it
    // would stand after it, typed over the selection or at the cursor.
    if (keyAscii == 8 || keyAscii == 13)
        return true;
    const QLineEdit* line = qobject_cast<const QLineEdit*>(m_editor.data());
    // A combo box's own line edit is used when the editor is one; an editor with neither gives
    // false.
    if (!line) {
        if (const auto* combo = qobject_cast<const QComboBox*>(m_editor.data()))
            line = combo->lineEdit();
    }
    if (!line)
        return false;
    // Full-width digits, point and minus (a Chinese input method's) count as
    // the characters they widen.
    const QChar typed(char16_t(NumberKey(keyAscii)));
    QString after = line->text();
    if (line->hasSelectedText())
        after.replace(line->selectionStart(), int(line->selectedText().size()), typed);
    else
        after.insert(line->cursorPosition(), typed);
    // After NumberAscii the text must be one number: an optional leading minus, digits and at most
    // one point. 12.5 followed by a point gives 12.5. and is refused; a minus typed before 3 gives
    // -3 and is kept.
    static const QRegularExpression oneNumber(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
    return oneNumber.match(QString::fromLatin1(NumberAscii(after))).hasMatch();
}

bool FlexGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A trigger not chosen, or no index, goes to the view unchanged; AllEditTriggers always counts
    // as chosen.
    const bool asked = trigger == AllEditTriggers || (editTriggers() & trigger);
    if (!asked || !index.isValid())
        return QTableView::edit(index, trigger, event);
    const int row = index.row() + FixedRows();
    const int col = index.column();
    // The cell already being edited goes on to the view without asking the signals again.
    if (m_editor && IsEditing() && m_editRow == row && m_editCol == col)
        return QTableView::edit(index, trigger, event);
    if (!canEditCell(row, col))
        return false;
    bool cancel = false;
    // BeforeEdit and then StartEdit may each refuse the edit; only after both is the edit cell
    // recorded, and an AfterEdit still pending from before is dropped.
    emit BeforeEdit(row, col, cancel);
    if (cancel)
        return false;
    emit StartEdit(row, col, cancel);
    if (cancel)
        return false;
    m_editRow = row;
    m_editCol = col;
    m_afterEditPending = false;
    return QTableView::edit(index, trigger, event);
}

void FlexGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The pending AfterEdit and the edit cell are read before the view closes the editor, since
    // closing may begin another edit that sets them anew; AfterEdit then goes out last.
    const bool after = m_afterEditPending;
    const int row = m_editRow;
    const int col = m_editCol;
    m_afterEditPending = false;
    if (editor == m_editor)
        m_editor = nullptr;
    // Keys reach the window's focus widget even while no window is active (the
    // editor then has no focus of its own): the grid takes that place from its
    // editor, or the keys would reach nothing once it is gone.
    QWidget* focus = window()->focusWidget();
    // held: the window's focus widget was the editor or inside it while the editor had no focus,
    // as in a window not active.
    const bool held =
        editor && focus && !editor->hasFocus() && (focus == editor || editor->isAncestorOf(focus));
    QTableView::closeEditor(editor, hint);
    if (held && !IsEditing() && window()->focusWidget() != this)
        setFocus(Qt::OtherFocusReason);
    if (after)
        emit AfterEdit(row, col);
}

void FlexGrid::editorKey(QWidget* editor, QKeyEvent* event, bool& swallow)
{
    const int row = m_editRow;
    const int col = m_editCol;
    int key = event->key();
    // KeyDownEdit gets the key with the keypad flag taken off; a key that is 0 after it is
    // swallowed.
    emit KeyDownEdit(row, col, key, event->modifiers() & ~Qt::KeypadModifier);
    if (key == 0) {
        swallow = true;
        return;
    }
    // Tab and Shift+Tab, with no Ctrl or Alt, end the edit through editorTab and never reach the
    // editor.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        swallow = true;
        editorTab(editor, key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return;
    }
    const QString text = event->text();
    // Delete carries a character under X ("\x7f"), but it types nothing; a
    // shortcut (Ctrl+V pastes) types nothing either.
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!text.isEmpty() && !shortcut && key != Qt::Key_Escape && key != Qt::Key_Delete) {
        int ascii = text.at(0).unicode();
        const int typed = ascii;
        // KeyPressEdit sees the character's code: 0 swallows it, and another code than the one
        // typed is put into the editor's line edit (a combo box's own, if any) in its place. A
        // code changed to 13 is not inserted, and the key goes on as typed.
        emit KeyPressEdit(row, col, ascii);
        if (ascii == 0) {
            swallow = true;
            return;
        }
        if (ascii != typed && ascii != 13) {
            QLineEdit* line = qobject_cast<QLineEdit*>(editor);
            if (!line) {
                if (auto* combo = qobject_cast<QComboBox*>(editor))
                    line = combo->lineEdit();
            }
            if (line)
                line->insert(QString(QChar(ascii)));
            swallow = true;
            return;
        }
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // One Enter ends the edit (unless ValidateEdit refuses) and then does
        // what Enter does on the grid: a helper that moves on Enter moves on.
        swallow = true;
        if (!m_delegate->commitNow(editor))
            return;
        m_delegate->closeNow(editor, QAbstractItemDelegate::NoHint);
        // If an edit is open again once this one closed, the Enter stops there; otherwise it
        // reaches the grid again as a Return typing a carriage return.
        if (IsEditing())
            return;
        QKeyEvent again(QEvent::KeyPress, event->key(), event->modifiers(), QStringLiteral("\r"));
        keyPressEvent(&again);
    }
}

void FlexGrid::editorTab(QWidget* editor, bool forward)
{
    // Tab ends the edit as Enter does and moves on as Enter does, Shift+Tab
    // moves back; where Enter moves nowhere, they leave the grid by the tab order.
    if (!m_delegate->commitNow(editor))
        return;
    // Reached only when the commit went through; a refused one leaves the editor open with the
    // focus in it.
    m_delegate->closeNow(editor, QAbstractItemDelegate::NoHint);
    if (IsEditing())
        return;
    // When the Enter moved the cursor, opened an edit or sent the focus away, Tab is done;
    // otherwise the focus goes on by the window's tab order.
    if (tabMove(forward))
        return;
    focusNextPrevChild(forward);
}

bool FlexGrid::tabMove(bool forward)
{
    // Backwards only the helper can move the cursor; without one, Shift+Tab leaves the grid.
    if (!forward)
        return m_helper && m_helper->gridKeyBack();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    keyPressEvent(&enter);
    // A forward Tab counts as Enter: it moved when keyPressEvent found the key taken (m_keyUsed),
    // an edit opened, or the focus left the grid.
    return m_keyUsed || IsEditing() || window()->focusWidget() != this;
}

bool FlexGrid::event(QEvent* event)
{
    // Tab on the grid (no editor open) moves between cells as in an editor.
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int key = ke->key();
        // Only with a helper; without one, and when neither a move nor a focus change happened,
        // the view gets the key.
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
            !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && m_helper) {
            const bool forward = key == Qt::Key_Tab && !(ke->modifiers() & Qt::ShiftModifier);
            if (tabMove(forward) || focusNextPrevChild(forward)) {
                event->accept();
                return true;
            }
        }
    }
    return QTableView::event(event);
}

void FlexGrid::FinishEdit()
{
    // A kept editor is no longer waited for. Committing may itself close the editor, so it is
    // closed here only if it is still the open one.
    m_keptEditor = nullptr;
    QWidget* editor = m_editor;
    if (!editor)
        return;
    m_delegate->commitNow(editor);
    if (m_editor == editor)
        m_delegate->closeNow(editor, QAbstractItemDelegate::NoHint);
}

bool FlexGrid::keepEditorOnFocusOut(QWidget* editor)
{
    QWidget* now = QApplication::focusWidget();
    // The editor closes as usual when the focus went nowhere, into the editor, or to another
    // top-level window, and when the grid is in no sub-window or the focus stayed inside its own.
    if (!now || within(editor, now) || now->window() != window())
        return false;
    QWidget* sub = subWindowOf(this);
    if (!sub || within(sub, now))
        return false;
    // The focus went to another sub-window of this frame. The edit is kept,
    // and the editor stays the one its window gives the focus back to: the
    // grid takes the focus from it when the window is entered again.
    if (m_delegate->commitNow(editor) && m_afterEditPending) {
        // The committed value is reported at once with AfterEdit rather than when the editor
        // finally closes; the pending flag is dropped so closeEditor sends no second one.
        m_afterEditPending = false;
        emit AfterEdit(m_editRow, m_editCol);
    }
    m_keptEditor = editor;
    return true;
}

void FlexGrid::focusMoved(QWidget* now)
{
    QWidget* editor = m_keptEditor;
    // Another editor, or none, has taken the kept one's place: nothing is waited for any more.
    if (editor != m_editor) {
        m_keptEditor = nullptr;
        return;
    }
    QWidget* sub = subWindowOf(this);
    if (!now || !sub || !within(sub, now))
        return; // still away
    m_keptEditor = nullptr;
    // Coming back into the editor itself still ends the edit, whose value was committed when the
    // focus left.
    if (within(editor, now)) {
        m_delegate->closeNow(editor, QAbstractItemDelegate::NoHint);
        return;
    }
    const bool frame = now == sub;
    m_delegate->closeNow(editor, QAbstractItemDelegate::NoHint);
    // The window itself took the focus: it goes on to where the edit stood.
    if (frame)
        setFocus(Qt::OtherFocusReason);
}

QString FlexGrid::Clip() const
{
    const int r1 = std::min(Row(), RowSel());
    const int r2 = std::max(Row(), RowSel());
    const int c1 = std::min(Col(), ColSel());
    const int c2 = std::max(Col(), ColSel());
    // A cursor before the grid, a negative row or column, copies nothing. Cells are joined by tab
    // and rows by carriage return, so a two-by-two block gives a, tab, b, carriage return, c, tab,
    // d.
    if (r1 < 0 || c1 < 0)
        return {};
    QStringList lines;
    for (int r = r1; r <= r2 && r < Rows(); ++r) {
        QStringList cells;
        for (int c = c1; c <= c2 && c < Cols(); ++c)
            cells << m_model->text(r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\r'));
}

void FlexGrid::setClip(const QString& text)
{
    const int r1 = std::min(Row(), RowSel());
    const int r2 = std::max(Row(), RowSel());
    const int c1 = std::min(Col(), ColSel());
    const int c2 = std::max(Col(), ColSel());
    if (r1 < 0 || c1 < 0)
        return;
    QString body = text;
    // CR LF and LF both become CR before splitting. The text fills the selection from its top-left
    // cell and stops at its edges and the grid's: three lines of three cells into a two-by-two
    // selection set four cells, and fewer lines or cells leave the rest as it was.
    body.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const QStringList lines = body.split(QLatin1Char('\r'));
    for (int i = 0; i < lines.size() && r1 + i <= r2 && r1 + i < Rows(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < cells.size() && c1 + j <= c2 && c1 + j < Cols(); ++j)
            m_model->setText(r1 + i, c1 + j, cells[j]);
    }
}

bool FlexGrid::ClipSpansRows() const
{
    const int r1 = std::min(Row(), RowSel());
    const int c1 = std::min(Col(), ColSel());
    const int c2 = std::max(Col(), ColSel());
    // Only a block that starts in the data rows and covers every shown scrollable column, from the
    // first to the last, spans rows; with no shown scrollable column it never does.
    if (r1 < FixedRows())
        return false;
    int first = -1;
    int last = -1;
    for (int c = FixedCols(); c < Cols(); ++c) {
        if (ColHidden(c))
            continue;
        if (first < 0)
            first = c;
        last = c;
    }
    return first >= 0 && c1 <= first && c2 >= last;
}

QVariantList FlexGrid::ClipRowData() const
{
    QVariantList values;
    // Every row of the block, top to bottom, gives its data, an empty QVariant for a row without
    // any.
    const int r1 = std::max(std::min(Row(), RowSel()), 0);
    const int r2 = std::max(Row(), RowSel());
    for (int r = r1; r <= r2 && r < Rows(); ++r)
        values << RowData(r);
    return values;
}

void FlexGrid::setClipRowData(const QVariantList& values)
{
    // Only whole rows take data: the values go to the block's rows in order, and rows beyond the
    // list get an empty QVariant.
    if (!ClipSpansRows())
        return;
    const int r1 = std::min(Row(), RowSel());
    const int r2 = std::max(Row(), RowSel());
    for (int r = r1; r <= r2 && r < Rows(); ++r)
        setRowData(r, r - r1 < values.size() ? values.at(r - r1) : QVariant());
}

// ---------------------------------------------------------------- sorting

void FlexGrid::setExplorerBar(int setting)
{
    m_explorerBar = setting;
    m_header->viewport()->update();
}

void FlexGrid::Sort(int col, Qt::SortOrder order)
{
    // The model moves the rows; the indicator is only drawn, as setSortIndicator draws it without
    // sorting.
    m_model->sortData(col, order);
    m_sortCol = col;
    m_sortOrder = order;
    m_header->viewport()->update();
}

void FlexGrid::setSortIndicator(int col, Qt::SortOrder order)
{
    // An invalid column shows no indicator; no rows move either way.
    m_sortCol = validCol(col) ? col : -1;
    m_sortOrder = order;
    m_header->viewport()->update();
}

void FlexGrid::onHeaderClicked(int col)
{
    // Header clicks sort only when the ExplorerBar setting has flexExSort.
    if (!(m_explorerBar & flexExSort) || !validCol(col))
        return;
    // Sorting a year of rows takes a while: the busy cursor shows meanwhile.
    const BusyCursor busy;
    // A second click on the column sorted ascending turns it descending; every other click sorts
    // ascending.
    const Qt::SortOrder order =
        col == m_sortCol && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    bool cancel = false;
    // BeforeSort may refuse; AfterSort follows only a sort that was done.
    emit BeforeSort(col, order, cancel);
    if (cancel)
        return;
    Sort(col, order);
    emit AfterSort(col, order);
}

// ---------------------------------------------------------------- look

void FlexGrid::setRedraw(bool on)
{
    if (on == m_redraw)
        return;
    m_redraw = on;
    // While off, the model is suspended and neither the cells nor the header paint; turning it on
    // repaints both once. The same value twice does nothing.
    m_model->setSuspended(!on);
    viewport()->setUpdatesEnabled(on);
    m_header->viewport()->setUpdatesEnabled(on);
    if (on) {
        viewport()->update();
        m_header->viewport()->update();
    }
}

void FlexGrid::setBackColorFixed(int oleColor)
{
    m_model->backFixed = oleColor;
    viewport()->update();
    m_header->viewport()->update();
}

void FlexGrid::setForeColorFixed(int oleColor)
{
    m_model->foreFixed = oleColor;
    viewport()->update();
    m_header->viewport()->update();
}

void FlexGrid::setBackColorAlternate(int oleColor)
{
    m_model->backAlternate = oleColor;
    viewport()->update();
}

void FlexGrid::setGridColor(int oleColor)
{
    // The colour is a BGR integer, read as OleColor reads it.
    setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(OleColor(oleColor).name()));
}

QColor FlexGrid::OleColor(int bgr)
{
    // The low byte is red, then green, then blue: 0x0000FF is pure red and 0xFF0000 pure blue;
    // ToOleColor packs them back the same way.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

int FlexGrid::ToOleColor(const QColor& color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

int FlexGrid::TwipsToPixels(int twips) const
{
    // 1440 twips make an inch: at 96 dpi 1440 twips are 96 pixels and 15 twips one pixel. Both
    // ways round to the nearest whole number.
    return int(std::lround(twips * logicalDpiX() / 1440.0));
}

int FlexGrid::PixelsToTwips(int pixels) const
{
    return int(std::lround(pixels * 1440.0 / logicalDpiX()));
}

int FlexGrid::defaultRowPixels() const
{
    // The font's height plus 6 pixels, never below RowHeightMin.
    return std::max(fontMetrics().height() + 6, TwipsToPixels(m_rowHeightMin));
}

int FlexGrid::fixedRowPixels(int row) const
{
    // A fixed row without a height of its own takes the default; a set one is never below
    // RowHeightMin.
    const int h = validRow(row) ? m_model->rows[size_t(row)].height : -1;
    if (h < 0)
        return defaultRowPixels();
    return std::max(TwipsToPixels(h), TwipsToPixels(m_rowHeightMin));
}

void FlexGrid::updateHeaderGeometry()
{
    m_header->updateGeometry();
    updateGeometries();
    m_header->viewport()->update();
}

void FlexGrid::applyColumn(int col)
{
    const FlexColumn& column = m_model->cols[size_t(col)];
    // m_settingWidth keeps the sectionResized handler from storing the shown width, which may be a
    // figure's width, as the column's own.
    m_settingWidth = true;
    setColumnWidth(col, shownWidth(col));
    setColumnHidden(col, column.hidden);
    m_settingWidth = false;
}

int FlexGrid::shownWidth(int col) const
{
    const FlexColumn& column = m_model->cols[size_t(col)];
    // The set width, or the header's default, widened to the figure width the column needs: 960
    // twips (64 pixels at 96 dpi) with a figure of 80 pixels shows 80.
    const int set = column.width >= 0 ? TwipsToPixels(column.width) : m_header->defaultSectionSize();
    return std::max(set, column.fitPixels);
}

int FlexGrid::textMargin() const
{
    // As the item view style keeps text off the cell's edges.
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
}

namespace
{
// The most characters of a unit after a figure ("45.25kg", "3 箱") that
// still make the text a figure a column is widened to.
constexpr int kFigureUnitChars = 4;

// A full-width digit, point or sign, as a Chinese input method types them.
bool FullWidthFigureChar(char16_t u)
{
    return (u >= u'\uFF10' && u <= u'\uFF19') || u == u'\uFF0E' || u == u'\uFF0D' || u == u'\uFF0B';
}
} // namespace

int FlexGrid::figureEstimate(const QString& text) const
{
    // One pass: the figure test (digits and FlexFigureChar marks only) and
    // the sum of advances.
    // A figure as a stored one can read is one too: full-width, or with a
    // short unit after its digits ("45.25kg"), which must show whole as well.
    int sum = 0;
    // A text is a figure when it holds a digit and figure characters only, perhaps followed by a
    // unit of letters that begins after a digit and may open with a space; once the unit began, a
    // digit or mark ends the figure. Any other character gives -1.
    bool digit = false;
    int unit = -1; // the unit's characters so far; -1: none began
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (unit < 0 && (FlexFigureChar(u) || FullWidthFigureChar(u))) {
            digit = digit || (u >= '0' && u <= '9') || (u >= u'\uFF10' && u <= u'\uFF19');
        } else if (digit && (c.isLetter() || (unit < 0 && u == ' '))) {
            if (++unit > kFigureUnitChars)
                return -1;
        } else {
            return -1;
        }
        // Each character's advance in the grid font is measured the first time it is met and kept;
        // the sum only ranks texts, the width itself coming from figurePixels. A font change
        // empties both caches.
        int& advance = u < 128 ? m_asciiAdvances[u] : m_advances[u];
        if (advance <= 0)
            advance = fontMetrics().horizontalAdvance(c);
        sum += advance;
    }
    // A text without a digit, such as a lone point or sign, is no figure.
    return digit ? sum : -1;
}

int FlexGrid::figureEstimate(std::string_view utf8) const
{
    int sum = 0;
    bool digit = false;
    // Plain ASCII is judged and measured byte by byte without making a QString; the first byte of
    // 128 or more decides the rest.
    for (size_t k = 0; k < utf8.size(); ++k) {
        const auto u = static_cast<unsigned char>(utf8[k]);
        if (u >= 128) {
            // A currency sign (U+00A5, U+FFE5), a full-width figure or a unit
            // after digits go the long way; any other character makes no
            // figure, and a name or a word is told so without being converted.
            const std::string_view rest = utf8.substr(k);
            // Before any digit only the byte prefixes checked here may go on; after a digit any
            // other character may be a unit, so the whole text goes to the QString version.
            if (!digit && rest.substr(0, 2) != "\xC2\xA5" && rest.substr(0, 2) != "\xEF\xBC" &&
                rest.substr(0, 3) != "\xEF\xBF\xA5")
                return -1;
            return figureEstimate(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
        }
        if (!FlexFigureChar(u)) {
            // After a digit a letter or a space may begin a unit, judged by the QString version:
            // in 45kg the k sends the whole text there.
            if (digit && (std::isalpha(u) || u == ' '))
                return figureEstimate(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
            return -1;
        }
        digit = digit || (u >= '0' && u <= '9');
        int& advance = m_asciiAdvances[u];
        if (advance <= 0)
            advance = fontMetrics().horizontalAdvance(QChar(u));
        sum += advance;
    }
    return digit ? sum : -1;
}

bool FlexGrid::isFigureText(const QString& text) const
{
    return figureEstimate(text) >= 0;
}

bool FlexGrid::marksCut(const QString& text, Qt::Alignment alignment) const
{
    // True for text aligned right or centred, and for any figure whatever its alignment.
    return (alignment & (Qt::AlignRight | Qt::AlignHCenter)) || isFigureText(text);
}

int FlexGrid::figurePixels(int row, int col, const QString& text) const
{
    QFont cellFont = font();
    // Data rows are measured in the font the model gives the cell, fixed rows in the grid's font.
    if (row >= FixedRows()) {
        const QVariant f = m_model->data(modelIndex(row, col), Qt::FontRole);
        if (f.isValid())
            cellFont = f.value<QFont>();
    }
    // The text, the style's margin on both sides, the grid line and one pixel to spare.
    return QFontMetrics(cellFont).horizontalAdvance(text) + 2 * textMargin() + 2;
}

void FlexGrid::noteCellText(int row, int col, const QString& text, bool remeasure)
{
    // Only data rows of columns that are not Boolean are noted.
    if (!validCol(col) || !isDataRow(row))
        return;
    FlexColumn& column = m_model->cols[size_t(col)];
    if (column.dataType == flexDTBoolean)
        return;
    const int estimate = figureEstimate(text);
    // A text that is no figure, or whose estimate falls short of the column's kept one, changes
    // nothing; an equal one is measured again only with remeasure. The pixels only ever widen the
    // column, and a hidden column keeps its new fit without being resized.
    if (estimate < 0 || estimate < column.fitEstimate || (estimate == column.fitEstimate && !remeasure))
        return;
    column.fitEstimate = estimate;
    const int pixels = figurePixels(row, col, text);
    if (pixels <= column.fitPixels)
        return;
    column.fitPixels = pixels;
    if (!column.hidden && columnWidth(col) < pixels)
        applyColumn(col);
}

void FlexGrid::refitColumns(int fromRow)
{
    // From the first data row the measure starts over, every fit back to 0; from a later row, for
    // rows appended, the kept fits stand and only those rows can widen them.
    const bool fresh = fromRow <= FixedRows();
    const int cols = Cols();
    std::vector<int> before(static_cast<size_t>(cols));
    for (int col = 0; col < cols; ++col) {
        FlexColumn& column = m_model->cols[size_t(col)];
        before[size_t(col)] = column.fitPixels;
        if (fresh) {
            column.fitPixels = 0;
            column.fitEstimate = 0;
        }
    }
    const std::vector<int> widest = widestFigureRows(fromRow);
    for (int col = 0; col < cols; ++col) {
        FlexColumn& column = m_model->cols[size_t(col)];
        const int row = widest[size_t(col)];
        if (row >= 0)
            column.fitPixels = std::max(column.fitPixels, figurePixels(row, col, m_model->text(row, col)));
        // Only columns whose fit changed are resized; hidden ones wait until setColHidden shows
        // them.
        if (column.fitPixels != before[size_t(col)] && !column.hidden)
            applyColumn(col);
    }
}

std::vector<int> FlexGrid::widestFigureRows(int fromRow)
{
    // Per column, the row of the figure of the largest estimate above the
    // column's kept one (the first such row in the grid's order); -1: none.
    const int cols = Cols();
    std::vector<int> widest(size_t(cols), -1);
    // consider keeps, per column, the row of the largest estimate seen: a larger one always wins,
    // and an equal one wins only over a row this pass already chose that comes later, so with rows
    // 5 and 3 tied, row 3 is measured.
    const auto consider = [&](int r, int col, int estimate) {
        FlexColumn& column = m_model->cols[size_t(col)];
        if (estimate < 0 || estimate < column.fitEstimate)
            return;
        int& w = widest[size_t(col)];
        if (estimate > column.fitEstimate || (w >= 0 && r < w)) {
            column.fitEstimate = estimate;
            w = r;
        }
    };
    // A hidden column is measured once it is shown again (setColHidden).
    std::vector<char> measured(static_cast<size_t>(cols));
    std::vector<int> numbered; // the measured columns of row numbers
    for (int col = 0; col < cols; ++col) {
        const FlexColumn& column = m_model->cols[size_t(col)];
        // Boolean and hidden columns are not measured.
        measured[size_t(col)] = column.dataType != flexDTBoolean && !column.hidden;
        if (measured[size_t(col)] && column.rowNumbers)
            numbered.push_back(col);
    }
    char digits[16];
    const auto rowNumber = [&](int r, int col) {
        // A row-number cell shows its place among the data rows: with one fixed row, grid row 100
        // shows 100, measured as those digits.
        const auto end = std::to_chars(digits, digits + sizeof digits, r - FixedRows() + 1).ptr;
        consider(r, col, figureEstimate(std::string_view(digits, size_t(end - digits))));
    };
    // The rows' own cells and their row numbers, row by row; the rows that
    // show loaded rows noted for the walk over those: every loaded row in one
    // pass over their store when all rows are measured, else (rows added at
    // the end) only the rows measured.
    const FlexGridRows* loaded = m_model->loadedRows();
    const bool everyRow = fromRow <= FixedRows();
    // rowOfLoaded maps each loaded row to the grid row showing it, -1 for none, so one pass over
    // the store reaches the grid rows.
    std::vector<int> rowOfLoaded(loaded && everyRow ? size_t(loaded->count()) : 0, -1);
    std::vector<std::pair<int, int>> someLoaded; // (grid row, loaded row)
    for (int r = std::max(fromRow, FixedRows()); r < Rows(); ++r) {
        const FlexRow& row = m_model->rows[size_t(r)];
        if (row.loaded >= 0) {
            if (everyRow)
                rowOfLoaded[size_t(row.loaded)] = r;
            else
                someLoaded.emplace_back(r, row.loaded);
        }
        if (row.cells.empty()) {
            // No cell of its own: its row numbers, and what it shows of a loaded row.
            for (const int col : numbered)
                if (row.loaded < 0 || m_model->loadedField(col) < 0)
                    rowNumber(r, col);
            continue;
        }
        for (int col = 0; col < cols; ++col) {
            if (!measured[size_t(col)])
                continue;
            const bool own = size_t(col) < row.cells.size();
            // A cell fed by a loaded field is measured from the store further on, not from its own
            // text; an empty own cell in a row-number column measures its number instead.
            if (row.loaded < 0 || m_model->loadedField(col) < 0) {
                if (own && !row.cells[size_t(col)].text.isEmpty())
                    consider(r, col, figureEstimate(row.cells[size_t(col)].text));
                else if (m_model->cols[size_t(col)].rowNumbers)
                    rowNumber(r, col);
            }
            // A cell in a font of its own is measured as it is drawn.
            const FlexCellFormat* f = own ? row.cells[size_t(col)].format.get() : nullptr;
            if (f && (f->bold >= 0 || f->italic >= 0 || f->size > 0)) {
                FlexColumn& column = m_model->cols[size_t(col)];
                column.fitPixels = std::max(column.fitPixels, figurePixels(r, col, m_model->text(r, col)));
            }
        }
    }
    if (loaded) {
        const int first = m_model->loadedCol();
        if (everyRow) {
            // The store is walked once, cell by cell; loaded rows no grid row shows, and fields
            // past the last column or in columns not measured, are skipped.
            loaded->forEachCell([&](int i, int field, std::string_view utf8) {
                const int r = rowOfLoaded[size_t(i)];
                const int col = first + field;
                if (r >= 0 && col < cols && measured[size_t(col)])
                    consider(r, col, figureEstimate(utf8));
            });
        } else {
            // For rows added at the end, only their own loaded rows are read, field by field.
            for (const auto& [r, i] : someLoaded) {
                for (int field = 0; field < loaded->fields() && first + field < cols; ++field) {
                    if (measured[size_t(first + field)])
                        consider(r, first + field, figureEstimate(loaded->utf8(i, field)));
                }
            }
        }
    }
    return widest;
}

void FlexGrid::applyRowHeights()
{
    const int minimum = TwipsToPixels(m_rowHeightMin);
    for (int r = FixedRows(); r < Rows(); ++r) {
        const FlexRow& row = m_model->rows[size_t(r)];
        // Only rows with a height of their own, or hidden, are pushed to the view; the others keep
        // the view's default, and no row is unhidden here.
        if (row.height >= 0)
            QTableView::setRowHeight(r - FixedRows(), std::max(TwipsToPixels(row.height), minimum));
        if (row.hidden)
            QTableView::setRowHidden(r - FixedRows(), true);
    }
}

// ---------------------------------------------------------------- row drag

void FlexGrid::DragRow(int row)
{
    // A data row arms a row drag and anything else disarms it; mouseReleaseEvent moves the row to
    // the one under the pointer.
    m_dragRow = isDataRow(row) ? row : -1;
}

// ---------------------------------------------------------------- events

void FlexGrid::emitMouseDown(QMouseEvent* event, const QPoint& gridPos)
{
    // The position is the viewport's, in pixels; a helper hears of the press after the signal.
    emit MouseDown(event->button(), event->modifiers(), gridPos.x(), gridPos.y());
    if (m_helper)
        m_helper->gridMouseDown(event->button(), event->modifiers(), gridPos);
}

void FlexGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Row heights follow the font unless set, and the columns' figures are measured again.
        verticalHeader()->setDefaultSectionSize(defaultRowPixels());
        applyRowHeights();
        updateHeaderGeometry();
        // The advances cached for figureEstimate belong to the old font and go before the columns
        // are measured again.
        m_advances.clear();
        m_asciiAdvances.fill(0);
        refitColumns(FixedRows());
    }
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    int key = event->key();
    m_keyUsed = false;
    // KeyDown goes out first; a key of 0 after it, or one the helper takes, goes no further, and
    // m_keyUsed tells tabMove that a forward Tab did something.
    emit KeyDown(key, modifiers);
    if (key == 0 || (m_helper && m_helper->gridKeyDown(key, modifiers))) {
        m_keyUsed = true;
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty()) {
        int ascii = text.at(0).unicode();
        const int typed = ascii;
        // KeyPress may change the character: 0 or a helper's taking consumes the key, and another
        // code goes to the view as a key typing that character instead.
        emit KeyPress(ascii);
        if (ascii == 0 || (m_helper && m_helper->gridKeyPress(ascii))) {
            m_keyUsed = true;
            event->accept();
            return;
        }
        if (ascii != typed) {
            QKeyEvent changed(QEvent::KeyPress, event->key(), event->modifiers(), QString(QChar(ascii)));
            QTableView::keyPressEvent(&changed);
            return;
        }
    }
    const int row = Row();
    const int col = Col();
    // Space toggles a Boolean cell only with no modifier; toggleCheck still refuses fixed, hidden
    // or read-only cells.
    if (key == Qt::Key_Space && modifiers == Qt::NoModifier && ColDataType(col) == flexDTBoolean) {
        toggleCheck(row, col);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter belongs to the grid: it never reaches a dialog's default button.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex FlexGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // A move landing on a hidden column goes on to its nearest shown one. A move to another cell
    // asks BeforeRowColChange; when refused, the cursor stays.
    QModelIndex target = QTableView::moveCursor(cursorAction, modifiers);
    if (target.isValid() && ColHidden(target.column()))
        target = m_model->index(target.row(), shownCol(target.column()));
    const QModelIndex cur = currentIndex();
    if (target.isValid() && target != cur) {
        bool cancel = false;
        emit BeforeRowColChange(Row(), Col(), target.row() + FixedRows(), target.column(), cancel);
        if (cancel)
            return cur;
    }
    return target;
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    m_mouseRow = index.isValid() ? index.row() + FixedRows() : -1;
    m_mouseCol = columnAt(pos.x());
    m_pressRow = -1;
    m_pressCol = -1;
    // A press on a line's row number (the fixed column) makes that line
    // current, in the current column. A right press on a row outside the
    // selected rows takes that row first, so the menu it opens acts on the row
    // under the pointer; inside the selected rows it keeps the block the menu
    // acts on.
    const bool rowNumber = index.isValid() && index.column() < FixedCols() && isDataRow(m_mouseRow);
    // inBlock: the pressed row lies between the cursor's row and the selection's other end.
    const bool inBlock = currentIndex().isValid() && m_mouseRow >= std::min(Row(), RowSel()) &&
                         m_mouseRow <= std::max(Row(), RowSel());
    if (rowNumber && FixedCols() < Cols() && (event->button() == Qt::LeftButton || !inBlock))
        setCurrentCell(m_mouseRow, Col() >= FixedCols() ? Col() : FixedCols());
    else if (event->button() == Qt::RightButton && index.isValid() && (index.flags() & Qt::ItemIsEnabled) &&
             !inBlock)
        setCurrentCell(m_mouseRow, index.column());
    // MouseDown goes out after the cursor moved, so its handlers see the cell pressed as current.
    emitMouseDown(event, pos);
    // A press on a row number goes no further: it starts no drag, edit or click.
    if (rowNumber) {
        event->accept();
        return;
    }
    // Only the left button starts a drag, an edit or a click.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // A left press on another enabled cell asks BeforeRowColChange first; when refused, the view
    // never sees the press.
    if (index.isValid() && (index.flags() & Qt::ItemIsEnabled) && index != currentIndex()) {
        bool cancel = false;
        emit BeforeRowColChange(Row(), Col(), m_mouseRow, index.column(), cancel);
        if (cancel) {
            event->accept();
            return;
        }
    }
    // m_pressRow and m_pressCol mark a press the view took; only a release after one counts as a
    // click.
    m_pressRow = m_mouseRow;
    m_pressCol = index.isValid() ? index.column() : -1;
    QTableView::mousePressEvent(event);
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_mouseRow = index.isValid() ? index.row() + FixedRows() : -1;
    m_mouseCol = columnAt(event->position().toPoint().x());
    if (m_dragRow >= 0)
        return; // the row drag ends where the button is released
    // Dragging across cells asks BeforeRowColChange for each cell entered; a refusal keeps the
    // view from taking that move.
    if ((event->buttons() & Qt::LeftButton) && index.isValid() && (index.flags() & Qt::ItemIsEnabled) &&
        index != currentIndex()) {
        bool cancel = false;
        emit BeforeRowColChange(Row(), Col(), m_mouseRow, index.column(), cancel);
        if (cancel)
            return;
    }
    QTableView::mouseMoveEvent(event);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const int row = index.isValid() ? index.row() + FixedRows() : -1;
    if (m_dragRow >= 0) {
        const int from = m_dragRow;
        m_dragRow = -1;
        // A release on another data row moves the dragged row there and makes it current; anywhere
        // else nothing moves, and the drag ends either way.
        if (isDataRow(row) && row != from) {
            setRowPosition(from, row);
            setCurrentCell(row, Col() >= 0 ? Col() : std::min(FixedCols(), Cols() - 1));
        }
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
    const int pressRow = m_pressRow;
    const int pressCol = m_pressCol;
    m_pressRow = -1; // the release that ends a double click is no second click
    m_pressCol = -1;
    if (event->button() != Qt::LeftButton || pressRow < 0)
        return;
    // A release on the very cell pressed, in a Boolean column of an editable grid, toggles it;
    // every left release after a press on a cell emits Click.
    if (row == pressRow && index.column() == pressCol && ColDataType(pressCol) == flexDTBoolean &&
        m_editable != flexEDNone)
        toggleCheck(row, pressCol);
    emit Click();
}

void FlexGrid::keyboardSearch(const QString&)
{
    // Typing never jumps to a row: keys are the windows' and the editors' business.
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // DblClick goes out before the view handles the double click, which may open an editor.
    if (event->button() == Qt::LeftButton)
        emit DblClick();
    QTableView::mouseDoubleClickEvent(event);
}

void FlexGrid::toggleCheck(int row, int col)
{
    // Only editable, shown, scrollable cells of data rows toggle; BeforeEdit may refuse, and the
    // text flips between -1 and 0 before AfterEdit.
    if (!isDataRow(row) || !validCol(col) || col < FixedCols() || !ColEditable(col) || ColHidden(col))
        return;
    bool cancel = false;
    emit BeforeEdit(row, col, cancel);
    if (cancel)
        return;
    setTextMatrix(row, col,
                  FlexTextIsTrue(TextMatrix(row, col)) ? QStringLiteral("0") : QStringLiteral("-1"));
    emit AfterEdit(row, col);
}
