#pragma once

// The detail rows of a job as its pages read them, and what the column widths
// and the totals row need of every row.

#include "DataReader.h"
#include "Numbers.h"
#include "PrintData.h"
#include "RowStore.h"
#include "TextWidths.h"

#include <memory>
#include <vector>

namespace printtool
{

// What the column widths and the totals row need of every row of a column.
struct ColumnFacts {
    double widest = 0;     // the widest number, in the device's pixels
    double widestWord = 0; // the widest word kept whole (CharWidths::wordWidth)
    bool seen = false;
    bool summed = false; // the column is marked Sum
    int decimals = 0;    // of the most precise value, as written or as its value needs
    Decimal sum;         // the column's exact sum
    bool cut = false;    // a cell was cut at reading: the sum is not the column's
};

// The detail rows: the job's own, or those of its data file, read forward as
// they are needed and kept on disk (RowStore), never all in memory. Each row
// read is noted in its columns' facts, its widths measured with the advances
// last given. A file that cannot be read to its end stops the reading, with
// the reason in error().
class DetailReader
{
  public:
    // Cells are read up to cellChars characters; a longer one keeps them and
    // ends in "…", so that it never reads as another figure. The job outlives
    // the reader.
    DetailReader(const PrintJob& job, int cellChars);

    // The rows read so far.
    int count() const { return m_store.count(); }
    // Every row read (or the file failed: error()).
    bool complete() const { return m_complete; }
    const QString& error() const { return m_error; }

    // Reads up to count more rows.
    void readMore(int count);
    // Reads every row; false when the file could not be read to its end.
    bool readAll();
    // Whether row r exists, reading on as far as it.
    bool haveRow(int r);
    // Row r (< count()); empty cells when the kept rows cannot be read back.
    QStringList rowAt(int r);

    // Measures the rows' numbers and words with these advances from now on;
    // the rows read before are measured again when the advances changed
    // (another device).
    void measureWith(const CharWidths& widths);
    const std::vector<ColumnFacts>& facts() const { return m_facts; }
    // The totals of the columns marked Sum, each the exact sum with as many
    // decimals as its most precise value (0.0000001 + 0.0000002 is
    // 0.0000003), ending in "…" when a cell of the column was cut; empty when
    // no column is totalled.
    QStringList columnTotals() const;

  private:
    void fail(const QString& why);
    void note(const QStringList& row);
    // The widths of a cell's number or words noted in its column's facts.
    void noteWidths(ColumnFacts& f, const QString& text) const;

    // Marks the cells of a row that were cut at reading.
    void markCuts(QStringList& row) const;

    const PrintJob& m_job;
    const int m_columns;
    const int m_cellChars;
    RowStore m_store;
    std::unique_ptr<DataReader> m_reader; // none for the job's own rows
    bool m_complete = false;
    QString m_error;
    std::vector<ColumnFacts> m_facts;
    bool m_totalled = false; // a column is marked Sum
    CharWidths m_widths;     // the advances the facts' widths are measured with
};

} // namespace printtool
