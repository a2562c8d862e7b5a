#pragma once

#include "BillSetup.h"
#include "Decimal.h"
#include "HeldFigures.h"
#include "RecordSet.h"
#include "ReportFill.h"
#include "m_condition.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class RowReader;

// Inbound and outbound reports are one set of classes configured by the
// direction; what differs on purpose is read from the bills' own direction
// setup (BillSetup).

// How an order by a column of sums is sorted (ReportSetup::sumOrder).
struct ReportSumOrder {
    int sum = 0;     // the collected sum the column shows
    int places = -1; // the places it is shown to; -1: figure shows it
    QString figure;  // SQL over rpt_kept_sum(b.id) and the goods "b"
};

// The work table of one report and the statements of its rows.
//
// A search fixes its result: the keys of its rows in its order, kept in a
// TEMP table (pos, id). Pages, a re-order, the export and the print read the
// rows of those keys. A report of bill rows (searchRows set) reads them from
// the bills, so a row shows its stored values of the moment and a row
// deleted since the search is left out. The goods sums are read the same way
// from the goods: a page reads the sums of its own goods items from their
// lines when it is read (pageRows); what needs the sums of every row (a
// list condition on a sum, the export, the print) has them written into the
// sums table first (sumsFill), once per search, and reads them there, as do
// the pages and orders after it. An order on a sum before that sorts on the
// sums collected per goods item (sumOrder), its sorted keys kept in memory
// until a read of every row writes them. The stock report keeps its search's
// keys in memory with the balances it took (takeSearch), so that it shows the
// balances of the search.
struct ReportSetup {
    QString workTable; // a TEMP table of the connection, e.g. "temp_rpt_rkHead"
    // The columns of the report's rows the list conditions' keys read.
    SearchFields listFields;
    // The columns a report may be ordered by, each with what it orders by
    // (SortColumns), and the order of a new search.
    QMap<QString, QString> sortColumns;
    QString defaultOrder;
    QString columnDefs;    // its columns with their types, in insert order
    QString fullColumns;   // the insert order
    QString exportColumns; // the export order
    QString gridSelect;    // "select 0,id,...": the report grid's row (ReportColumns)
    // The INSERT ... SELECT that refills the emptied work table.
    std::function<ConditionSql(const ReportFill&)> fillStatement;
    // Reports of bill rows: the SELECT of every row (fullColumns, named so)
    // of the bills the fill chooses.
    std::function<ConditionSql(const ReportFill&)> searchRows;
    // Reports of bill rows: "SELECT k.pos AS rpt_pos, k.id AS rpt_key, <fullColumns>
    // FROM <keys> AS k <join> ...": the rows of the kept keys, without a
    // WHERE; join is "CROSS JOIN" (the rows still stored) or "LEFT JOIN"
    // (every key, a row deleted since with Null columns).
    std::function<QString(const QString& keys, const QString& join)> keptRows;
    // Orders of sortColumns (as written there) and the column
    // of searchRows and keptRows that orders the rows the same way at less
    // cost.
    QList<QPair<QString, QString>> sortKeys;
    // Reports of bill rows: the columns of sortColumns whose keys compare as
    // SQLite compares them without a collation of their own (numbers, texts
    // byte by byte). A re-order by one of them reads the keys of the kept
    // rows in one pass and sorts them in memory, where its sorted keys stay
    // until a read of every row writes them. Each may name its first key
    // alone where the others are Null for every row whose first key is not
    // at either end of the 64-bit range (a figure of no more places than
    // the key's): the others are then read for those rows only.
    QMap<QString, QString> memorySorts;
    // Reports of bill rows: the account tag of the bill of a kept key (the
    // key "k0.id"). A kept row whose bill the user's department may no
    // longer see (moved to another tag since the search) is left out.
    QString keyAccount;
    // Reports of rows read with their sums (searchRows and keptRows set as
    // well): the TEMP table of the sums of every row, its columns, and the
    // INSERT ... SELECT that refills it from a search's fill: only the rows
    // with counted lines are written, keptRows reads the others' sums as no
    // lines. The columns the sums give (sumsFields): a list condition or an
    // order that names one reads the sums table.
    QString sumsTable;
    QString sumsColumnDefs;
    std::function<ConditionSql(const ReportFill&)> sumsFill;
    QStringList sumsFields;
    // keptRows with each row's sums read from its own lines for the fill, for
    // the few rows of a page (written in the fill's form, without the sums table).
    std::function<ConditionSql(const QString& keys, const ReportFill&)> pageRows;
    // Reports with page sums: an order by a sum, while the sums table is not
    // written, sorts the kept keys on the sums of the counted lines
    // collected per goods item in one pass (PerGoodsSums, kept for the
    // search), in the order the sums table's figures would give. sumOrder
    // tells, for a column of sortColumns, which collected sum it shows (its
    // query: sumLines) and how: the sum itself to places decimals as
    // PiecesText and WeightText show it, or (places -1) the figure an SQL
    // expression over rpt_kept_sum(b.id) and the goods "b" makes; none for a
    // column that shows no sum. sumGoods is "SELECT b.id[, rpt_num_key(<figure>,
    // 3), rpt_num_rest(<figure>, 3)] FROM tb_goods_head AS b ... ORDER BY b.id"
    // for the figure given: every goods item that has a row now, in the
    // order of the file, so that one pass reads them all; the kept keys are
    // met with them in memory.
    std::function<std::optional<ReportSumOrder>(const QString& column)> sumOrder;
    std::function<ConditionSql(const ReportFill&, int sum)> sumLines;
    std::function<QString(const QString& figure)> sumGoods;
    // Reports of rows read with their sums: the orders (as sortColumns or
    // defaultOrder write them) of one text column of searchRows that SQLite
    // compares with the NOCASE collation (ASCII letters without case, every
    // other byte as it is). A search in one of them reads the
    // chosen rows' keys with that column in the file's order and sorts them
    // in memory, where they stay until a re-order other than by a sum, or a
    // read of every row, writes them.
    QStringList nocaseSorts;
    // The stock report: a search keeps its keys in memory, not in the keys
    // table. takeSearch(fill) takes what its rows read (its balances), which
    // show from then on (nothing changed when it throws), putBackSearch()
    // what showed before, after a search that failed once they were taken; keepRow(key, row) keeps each
    // chosen row's keptColumns of searchRows (the row's columns after the key). A page in the search's order
    // reads the rows of its own keys; a re-order, the export and the print have the keys written into the
    // keys table first.
    std::function<void(const ReportFill&)> takeSearch;
    std::function<void()> putBackSearch;
    QString keptColumns;
    std::function<void(qint64 key, const RowReader& row)> keepRow;
    // The stock report: "SELECT rpt_key, <the columns of keptRows>" of the
    // rows of the kept search's keys still stored, read by a scan of their
    // tables, without the keys table. A search sorts the rows it chose in
    // memory, and a re-order sorts the rows this reads, in memory, by the
    // keys of the order (sortKeys; a text of a column COLLATE NOCASE by its
    // lower(), which orders it alike), never writing the keys out; the rows
    // gone since the search follow in its order.
    std::function<QString()> heldRows;
    // A re-order of held rows reads less where the column lets it; each
    // gives the held rows still stored, and false for a column it does not
    // read. heldFigures: of a column whose figures the search holds, each
    // row's key with its figure (the exact number its text reads), sorted
    // as numbers, no text written. heldCatalogue: of a column of the
    // catalogue read without the rest of the row, each row's key given to
    // the sink with the group of order keys it sorts by: a group made from
    // a reader whose columns from 1 on are the order's keys (SQL over the
    // row's columns, as heldRows is ordered by them), shared by the rows of
    // one goods item.
    std::function<bool(const QString& column, HeldFigures& rows)> heldFigures;
    class HeldRowSink
    {
      public:
        virtual ~HeldRowSink() = default;
        // A group of order keys, the reader's columns from 1 on; its number.
        virtual std::uint32_t group(const RowReader& row) = 0;
        // A row of key ordered by the keys of group.
        virtual void add(qint64 key, std::uint32_t group) = 0;
        // Room for rows rows.
        virtual void reserve(size_t rows) = 0;
    };
    std::function<bool(const QString& column, const QStringList& keys, HeldRowSink& sink)> heldCatalogue;
};

// Every column of a comma list ordered by itself, those of numbers a number
// kept as text as that number.
QMap<QString, QString> SortColumns(const QString& columns, const QStringList& numbers);

// The list conditions of the goods reports (the sums and the stock): the
// goods type's name, a keyword in code, name, pinyin initials, description
// and goods type joined (a missing one counts as empty), and the balance a
// zero filter reads (an expression over the rows).
SearchFields GoodsListFields(const QString& balance);

// Conditions as SQL text with bound values, like GetConditionSql, except that
// a like (or not like) value is matched as typed: its "%", "_" and "\" are literal.
ConditionSql ReportConditionSql(const m_conditions& conditions, const SearchFields& fields,
                                const QString& prefix);
