/*
 * Draws the fixed rows of a FlexGrid as stacked bands inside its horizontal header, and edits and
 * paints the data cells through an item delegate. The header and the delegate read the grid's
 * FlexGridModel directly and share editing state with the grid through its fields: m_editor,
 * m_validateRefused, m_afterEditPending and the edited cell. setModelData passes each commit
 * through the grid's ValidateEdit signal before writing it. commitNow reports whether that
 * validation refused the text.
 */
#include "FlexGridParts.h"

#include "FlexGrid.h"
#include "FlexGridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QStyle>

// ---- header ----

FlexGridHeader::FlexGridHeader(FlexGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    // Minimum section size 0 allows a column to be sized down to no pixels at all.
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setStretchLastSection(false);
    setMinimumSectionSize(0);
}

QSize FlexGridHeader::sizeHint() const
{
    // The width stays QHeaderView's, while the height is the sum of the fixed rows' heights. With
    // no fixed rows the header has no height.
    QSize size = QHeaderView::sizeHint();
    int height = 0;
    for (int r = 0; r < m_grid->FixedRows(); ++r)
        height += m_grid->fixedRowPixels(r);
    size.setHeight(height);
    return size;
}

int FlexGridHeader::fixedRowAt(int y) const
{
    int top = 0;
    for (int r = 0; r < m_grid->FixedRows(); ++r) {
        const int h = m_grid->fixedRowPixels(r);
        // Returns -1 when y lies below the last fixed row, or when there are no fixed rows.
        if (y >= top && y < top + h)
            return r;
        top += h;
    }
    return -1;
}

void FlexGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const FlexGridModel* model = m_grid->m_model;
    const int fixedRows = model->fixedRows;
    std::vector<int> tops(size_t(fixedRows) + 1, 0);
    // Prefix sums of the row heights: heights 20 and 18 give tops 0, 20 and 38.
    for (int r = 0; r < fixedRows; ++r)
        tops[size_t(r) + 1] = tops[size_t(r)] + m_grid->fixedRowPixels(r);

    const QColor defaultBack =
        model->backFixed >= 0 ? FlexGrid::OleColor(model->backFixed) : palette().color(QPalette::Button);
    const QColor defaultFore =
        model->foreFixed >= 0 ? FlexGrid::OleColor(model->foreFixed) : palette().color(QPalette::ButtonText);
    const QColor lineColor = palette().color(QPalette::Mid);

    painter->save();
    painter->setClipRect(rect);
    for (int r = 0; r < fixedRows; ++r) {
        const QRect span = m_grid->MergedRange(r, logicalIndex);
        // A merged cell is drawn once, from its top row.
        if (span.top() != r)
            continue; // drawn with the row above
        int x1 = INT_MAX;
        int x2 = INT_MIN;
        // A merged range may cover several sections. Its rectangle spans every visible section in
        // it, and the clip rect limits each section to drawing its own slice.
        for (int c = span.left(); c <= span.right(); ++c) {
            if (isSectionHidden(c))
                continue;
            const int pos = sectionViewportPosition(c);
            x1 = std::min(x1, pos);
            x2 = std::max(x2, pos + sectionSize(c));
        }
        // Every column of the range is hidden, so nothing is drawn.
        if (x1 >= x2)
            continue;
        const QRect cell(x1, tops[size_t(span.top())], x2 - x1,
                         tops[size_t(span.bottom()) + 1] - tops[size_t(span.top())]);
        // A merged cell takes its format and text from its top-left cell.
        const FlexCellFormat* f = model->format(span.top(), span.left());
        painter->fillRect(cell, f && f->back >= 0 ? FlexGrid::OleColor(f->back) : defaultBack);
        painter->setPen(lineColor);
        // Each cell draws only its right and bottom edges, so a shared edge is drawn once, by the
        // cell to its left or above it.
        painter->drawLine(cell.topRight(), cell.bottomRight());
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());

        const QString& text = model->text(span.top(), span.left());
        QFont font = m_grid->font();
        if (f && f->bold >= 0)
            font.setBold(f->bold != 0);
        if (f && f->italic >= 0)
            font.setItalic(f->italic != 0);
        if (f && f->size > 0)
            font.setPointSizeF(f->size);
        painter->setFont(font);
        painter->setPen(f && f->fore >= 0 ? FlexGrid::OleColor(f->fore) : defaultFore);
        const int setting = f && f->align >= 0 ? f->align : model->cols[size_t(span.left())].align;
        // The text keeps 3 pixels clear on each side. A picture sits at its own alignment, and the
        // text is drawn over it.
        QRect textRect = cell.adjusted(3, 0, -3, 0);
        if (f && !f->picture.isNull()) {
            const QPixmap& pic = f->picture;
            painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight,
                                                    FlexQtAlignment(f->pictureAlign, QString()),
                                                    pic.deviceIndependentSize().toSize(), textRect)
                                    .topLeft(),
                                pic);
        }
        painter->drawText(textRect, int(FlexQtAlignment(setting, text)) | Qt::TextSingleLine, text);
    }

    // The arrow appears only in the sort column, and only when m_explorerBar has its 4 bit set. It
    // is centred in the last fixed row, 7 pixels in from the right, pointing up for ascending
    // order.
    if (logicalIndex == m_grid->m_sortCol && (m_grid->m_explorerBar & 4) && fixedRows > 0) {
        const int bottom = tops[size_t(fixedRows)];
        const int top = tops[size_t(fixedRows) - 1];
        const int cx = rect.right() - 7;
        const int cy = (top + bottom) / 2;
        QPolygon arrow;
        if (m_grid->m_sortOrder == Qt::AscendingOrder)
            arrow << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
        else
            arrow << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(defaultFore);
        painter->drawPolygon(arrow);
    }
    painter->restore();
}

void FlexGridHeader::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // These are recorded before the grid's mouse-down is emitted, so handlers can read which fixed
    // row and column were hit.
    m_grid->m_mouseRow = fixedRowAt(pos.y());
    m_grid->m_mouseCol = logicalIndexAt(pos);
    // Where the body reports it: in the cells' area, the header above it.
    m_grid->emitMouseDown(event, m_grid->viewport()->mapFromGlobal(event->globalPosition().toPoint()));
    // Any other button is accepted without passing on, so it never starts a section click or
    // resize.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

// ---- delegate ----

FlexGridDelegate::FlexGridDelegate(FlexGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget* FlexGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QWidget* editor = nullptr;
    // A column with a combo list gets a combo box, and any other column gets a frameless line
    // edit.
    const QString list = m_grid->ColComboList(index.column());
    if (!list.isEmpty()) {
        bool userMayType = false;
        const auto items = FlexGrid::parseComboList(list, &userMayType);
        auto* combo = new QComboBox(parent);
        // Whether the user may type is taken from the parsed list. Only then does the combo box
        // have a line edit.
        combo->setEditable(userMayType);
        for (const auto& item : items)
            combo->addItem(item.text, item.data);
        if (combo->lineEdit())
            combo->lineEdit()->installEventFilter(const_cast<FlexGridDelegate*>(this));
        editor = combo;
    } else {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        // Only the column's horizontal alignment is kept, because a line edit is a single line.
        line->setAlignment(FlexQtAlignment(m_grid->ColAlignment(index.column()), index.data().toString()) &
                           Qt::AlignHorizontal_Mask);
        editor = line;
    }
    editor->setFont(option.font);
    // Recorded so that eventFilter can recognise this editor's focus-out.
    m_grid->m_editor = editor;
    return editor;
}

void FlexGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    setEditorText(editor, index.data(Qt::EditRole).toString());
}

void FlexGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    const int row = index.row() + m_grid->FixedRows();
    const int col = index.column();
    bool cancel = false;
    // A handler may set cancel through the reference. A refusal leaves the model untouched and
    // raises the flag that commitNow reads.
    emit m_grid->ValidateEdit(row, col, cancel);
    if (cancel) {
        m_grid->m_validateRefused = true;
        return;
    }
    m_grid->setTextMatrix(row, col, editorText(editor));
    // row is a grid row, fixed rows included, and the grid reads it from m_editRow when the
    // pending after-edit is handled.
    m_grid->m_afterEditPending = true;
    m_grid->m_editRow = row;
    m_grid->m_editCol = col;
}

QString FlexGridDelegate::editorText(const QWidget* editor)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(editor))
        return line->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentText();
    return {};
}

void FlexGridDelegate::setEditorText(QWidget* editor, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // An exact item selects that item, and other text is typed only into an editable combo
        // box. A fixed combo box with no match keeps its current item.
        const int i = combo->findText(text);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else if (combo->isEditable())
            combo->setEditText(text);
    }
}

bool FlexGridDelegate::commitNow(QWidget* editor)
{
    // Cleared first so that the result reflects only this commit. commitData makes the view call
    // setModelData, which raises the flag on a refusal.
    m_grid->m_validateRefused = false;
    emit commitData(editor);
    return !m_grid->m_validateRefused;
}

void FlexGridDelegate::closeNow(QWidget* editor, EndEditHint hint)
{
    emit closeEditor(editor, hint);
}

bool FlexGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    // An editor kept while its window is left sees its focus go, but is not closed.
    if (event->type() == QEvent::FocusOut && object == m_grid->m_editor &&
        m_grid->keepEditorOnFocusOut(m_grid->m_editor))
        return false;
    if (event->type() == QEvent::KeyPress) {
        // The editor is the viewport's child; a combo box's line edit lies inside it.
        QWidget* editor = qobject_cast<QWidget*>(object);
        // Walks up to the viewport's child, so a key in a combo box's line edit is handled for the
        // combo box itself.
        while (editor && editor->parentWidget() != m_grid->viewport())
            editor = editor->parentWidget();
        if (editor) {
            bool swallow = false;
            m_grid->editorKey(editor, static_cast<QKeyEvent*>(event), swallow);
            // A key the grid did not swallow goes to the base filter, which handles Tab, Enter and
            // Escape.
            if (swallow)
                return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

void FlexGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const FlexCellFormat* f = m_grid->m_model->format(index.row() + m_grid->FixedRows(), index.column());
    // Without a picture of the cell's own, the standard drawing is used.
    if (!f || f->picture.isNull()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell picture sits where its own alignment puts it (a status mark
    // centred in its column), independent of the text and its alignment. The
    // text is drawn last, over the picture: beside a left picture when the text
    // is left-aligned too, otherwise in its own place over the whole cell (the
    // calendar's day number stands at the right of the day's mark).
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // data() also returns this picture as the decoration, so it is removed here to keep it from
    // being drawn twice.
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    opt.icon = QIcon();
    opt.decorationSize = QSize();
    const QPixmap& pic = f->picture;
    const QSize size = pic.deviceIndependentSize().toSize();
    const QRect cell = opt.rect.adjusted(1, 0, -1, 0);
    const QRect place =
        QStyle::alignedRect(opt.direction, FlexQtAlignment(f->pictureAlign, QString()), size, cell);
    const QString text = opt.text;
    // The text starts beside the picture only when the picture is left-aligned, the text is
    // non-empty, and the text is neither right-aligned nor centred.
    const bool leftPicture = f->pictureAlign >= FlexGrid::flexAlignLeftTop &&
                             f->pictureAlign <= FlexGrid::flexAlignLeftBottom && !text.isEmpty() &&
                             !(opt.displayAlignment & (Qt::AlignRight | Qt::AlignHCenter));
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionViewItem back = opt;
    back.text.clear();
    // Draws the background, the selection and the focus with the text removed, so that the picture
    // can go between them and the text.
    style->drawControl(QStyle::CE_ItemViewItem, &back, painter, widget);
    painter->save();
    painter->setClipRect(option.rect);
    painter->drawPixmap(place.topLeft(), pic);
    if (!text.isEmpty()) {
        QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        if (leftPicture)
            textRect.setLeft(std::min(textRect.right(), place.right() + 2));
        const QPalette::ColorGroup group =
            (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        painter->setFont(opt.font);
        if (!leftPicture && !(opt.state & QStyle::State_Selected)) {
            // Text drawn over the picture keeps a backing of the cell's own
            // colour, so it stays readable however full the picture is.
            const QRect used = painter->fontMetrics()
                                   .boundingRect(textRect, int(opt.displayAlignment), text)
                                   .adjusted(-2, 0, 2, 0)
                                   .intersected(cell);
            if (used.intersects(place)) {
                const QBrush back = opt.backgroundBrush.style() != Qt::NoBrush
                                        ? opt.backgroundBrush
                                        : opt.palette.brush(group, QPalette::Base);
                painter->fillRect(used, back);
            }
        }
        painter->setPen(opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        // Elided only for text that marksCut accepts and that does not fit.
        const bool cut = m_grid->marksCut(text, opt.displayAlignment) &&
                         painter->fontMetrics().horizontalAdvance(text) > textRect.width();
        painter->drawText(textRect, int(opt.displayAlignment),
                          cut ? painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width())
                              : text);
    }
    painter->restore();
}

void FlexGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // A figure cut by a column made narrower by hand ends in a mark, so it is
    // never read as another number; so does any text aligned to the right
    // or centre, which would otherwise lose its start.
    if (option->rect.width() > 0 && m_grid->marksCut(option->text, option->displayAlignment) &&
        option->fontMetrics.horizontalAdvance(option->text) > option->rect.width() - 2 * m_grid->textMargin())
        option->textElideMode = Qt::ElideRight;
    // flags() gives fixed columns no enabled flag. Forcing the state here keeps them drawn in
    // normal colours and never highlighted.
    if (index.column() < m_grid->FixedCols()) {
        option->state |= QStyle::State_Enabled;
        option->state &= ~QStyle::State_Selected;
    }
}
