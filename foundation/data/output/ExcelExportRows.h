#pragma once

#include "ExcelExport.h"
#include "ExcelExportCells.h"
#include "ExcelExportSheet.h"
#include "ExcelExportSpool.h"
#include "OutputText.h"
#include "RowReader.h"

#include <QStringEncoder>
#include <QStringList>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ExcelCells
{

// Judges the values of the rows of a source and gives each to out (the
// spool of the first pass, or the sheet in one pass) as a blank, a number
// cell or a text, with the kind of every column found on the way (a column
// is a text column once one of its values is no number cell; blanks count
// for neither). With the kinds fixed (one pass: the columns not yet texts
// are taken as numbers), a value that would make a column of numbers texts
// breaks them: broken() tells, and the row's cells are of no use.
template <class Out> class RowTaker
{
  public:
    RowTaker(Out& out, std::vector<bool> textColumns, bool fixed = false)
        : m_out(out), m_text(std::move(textColumns)), m_fixed(fixed)
    {
    }

    const std::vector<bool>& textColumns() const { return m_text; }
    bool broken() const { return m_broken; }

    void take(const QStringList& row)
    {
        for (int c = 0; c < row.size(); ++c) {
            const QString& text = row.at(c);
            if (text.isEmpty()) {
                m_out.blank();
                continue;
            }
            // The UTF-8 bytes, followed by a 0 byte.
            const qsizetype need = m_encoder.requiredSpace(text.size()) + 1;
            if (m_utf8.size() < need)
                m_utf8.resize(need);
            char* const end = m_encoder.appendToBuffer(m_utf8.data(), text);
            *end = '\0';
            takeText(c, std::string_view(m_utf8.constData(), size_t(end - m_utf8.constData())));
        }
        m_out.rowEnd();
    }

    void take(const RowReader& reader)
    {
        const int columns = reader.fieldCount();
        for (int c = 0; c < columns; ++c) {
            const StoredValue v = reader.stored(c);
            switch (v.type) {
            case StoredValue::Type::Null:
                m_out.blank();
                break;
            case StoredValue::Type::Integer:
                if (v.integer < -kLargestWhole || v.integer > kLargestWhole)
                    markText(c);
                m_out.integer(v.integer);
                break;
            case StoredValue::Type::Real: {
                const int decimals = isText(c) ? -1 : RealDecimals(v.real);
                if (decimals < 0)
                    markText(c);
                m_out.real(v.real, decimals);
                break;
            }
            case StoredValue::Type::Text:
                if (v.bytes.empty())
                    m_out.blank();
                else if (KeepsItsUtf8(v.bytes))
                    takeText(c, v.bytes);
                else
                    takeQtText(c, reader.value(c));
                break;
            case StoredValue::Type::Blob:
                takeQtText(c, reader.value(c));
                break;
            }
        }
        m_out.rowEnd();
    }

  private:
    bool isText(int c) const { return size_t(c) < m_text.size() && m_text[size_t(c)]; }
    void markText(int c)
    {
        if (isText(c))
            return;
        if (m_fixed) {
            m_broken = true;
            return;
        }
        if (m_text.size() <= size_t(c))
            m_text.resize(size_t(c) + 1);
        m_text[size_t(c)] = true;
    }

    // utf8 is followed by a 0 byte.
    void takeText(int c, std::string_view utf8)
    {
        if (!isText(c)) {
            double number = 0;
            int decimals = 0;
            if (ReadNumericText(utf8, number, decimals)) {
                m_out.numberText(utf8, number, decimals);
                return;
            }
            markText(c);
        }
        m_out.text(utf8);
    }
    // A value whose bytes are not kept as they are: its text as the program
    // shows it.
    void takeQtText(int c, const QVariant& value)
    {
        const QByteArray utf8 = ValueText(value).toUtf8();
        if (utf8.isEmpty())
            m_out.blank();
        else
            takeText(c, std::string_view(utf8.constData(), size_t(utf8.size())));
    }

    Out& m_out;
    std::vector<bool> m_text; // by column
    bool m_fixed;
    bool m_broken = false;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_utf8;
};

// The rows of an export's source, read one at a time. Each may throw
// DbError.
class RowSource
{
  public:
    virtual ~RowSource() = default;
    virtual QStringList fields() const = 0;
    // Moves to the next row (the first on the first call); false after the
    // last.
    virtual bool next() = 0;
    // The current row's values to a taker.
    virtual void take(RowTaker<RowSpool>& taker) = 0;
    virtual void take(RowTaker<SheetWriter>& taker) = 0;
    // Whether the rows can be read again, from the first (readAgain).
    virtual bool canReadAgain() const { return false; }
    virtual void readAgain() {}
};

// Rows as texts.
class TextRows final : public RowSource
{
  public:
    // Rows read once.
    TextRows(const ExportRows& rows, QStringList fields) : m_rows(&rows), m_fields(std::move(fields)) {}
    // Rows made anew from the first by open, as often as asked.
    TextRows(std::function<ExportRows()> open, QStringList fields)
        : m_open(std::move(open)), m_own(m_open()), m_rows(&m_own), m_fields(std::move(fields))
    {
    }

    QStringList fields() const override { return m_fields; }
    bool next() override { return (*m_rows)(m_row); }
    void take(RowTaker<RowSpool>& taker) override { taker.take(m_row); }
    void take(RowTaker<SheetWriter>& taker) override { taker.take(m_row); }
    bool canReadAgain() const override { return bool(m_open); }
    void readAgain() override { m_own = m_open(); }

  private:
    std::function<ExportRows()> m_open;
    ExportRows m_own;
    const ExportRows* m_rows;
    QStringList m_fields;
    QStringList m_row;
};

// The rows of a query, as stored.
class StoredRows final : public RowSource
{
  public:
    // A reader read once, from its next row on.
    explicit StoredRows(RowReader& reader) : m_reader(&reader) {}
    // Readers opened by open, anew for each reading.
    explicit StoredRows(const OpenExportRows& open) : m_open(open), m_own(open()), m_reader(m_own.get()) {}

    QStringList fields() const override { return m_reader->fields(); }
    bool next() override { return m_reader->next(); }
    void take(RowTaker<RowSpool>& taker) override { taker.take(*m_reader); }
    void take(RowTaker<SheetWriter>& taker) override { taker.take(*m_reader); }
    bool canReadAgain() const override { return bool(m_open); }
    void readAgain() override
    {
        // The reader read before gives its statement back first, so that
        // the new one steps it again.
        m_reader = nullptr;
        m_own.reset();
        m_own = m_open();
        m_reader = m_own.get();
    }

  private:
    OpenExportRows m_open;
    std::unique_ptr<RowReader> m_own;
    RowReader* m_reader;
};

} // namespace ExcelCells
