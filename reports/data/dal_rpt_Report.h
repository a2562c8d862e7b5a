#pragma once

#include "KeyValue.h"
#include "RecordSet.h"
#include "ReportFill.h"
#include "ReportFunctions.h"
#include "RowReader.h"
#include "m_DBresult.h"
#include "m_PageInfor.h"
#include "m_recordSet.h"

#include <QDomElement>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class PerGoodsSums;
struct ReportSumOrder;

// Which columns a page of a report gives: every column of its work table in
// the insert order, or the row of the report's grid (ReportSetup::gridSelect).
enum class ReportRows { Full, Grid };

// The data class of every report. A search fixes its result: the keys of its
// rows in its order go into a TEMP table of the program's connection (so
// another copy of the program never sees or changes them), one position
// each. A page reads the rows of its positions, a re-order sorts the same
// keys anew, and the export and the print read every kept row in the kept
// order; none of them chooses rows again. Reports of bill rows read the rows
// of the kept keys from the bills (a row deleted since the search, or one
// whose bill the logged-in user's department may no longer see, is left out,
// never replaced); the goods sums read them likewise from the goods, a
// page with the sums of its own goods items, a read of every row with the
// sums of every row written first, an order by a sum on the sums collected
// per goods item in one pass (ReportSetup); the
// stock report keeps its search's keys and balances in memory. Each report has its own statements; the
// classes dal_rpt_rkHead ... are this class with their report's setup. A
// report is made from the setup of its kind (BillListSetup, BillDetailSetup,
// GoodsSumSetup, StockSetup), never from SQL of its caller, and keeps the
// conditions of its search itself.
class dal_rpt_Report
{
  public:
    // The report of kind makeSetup for the direction dir.
    dal_rpt_Report(ReportSetup (*makeSetup)(BillDirection), BillDirection dir);
    virtual ~dal_rpt_Report();

    const ReportSetup& setup() const { return *m_setup; }

    // Empties the work table and refills it with every row of the fill, in
    // one transaction; a failure leaves the previous rows and comes back as
    // the result's text. The kept result of the last search stays.
    m_DBresult insert_temp(const ReportFill& fill);

    // The search: chooses the rows of fill that pass the list conditions and
    // keeps them in the page's order, in one transaction. recordCount is
    // their number, recordSet the page page.int_currentPageIndex (brought
    // into 1..pages and written back) of page.int_PageSize rows, str_condition
    // the text of the list conditions (kept with their values for
    // GetDataTable). A failure: recordCount 0, no rows, str_MsgBox the
    // error text, and the previous search's result stays. rows chooses the
    // page's columns.
    m_recordSet GetListForCondition(const ReportFill& fill, const m_conditions& list, m_PageInfor& page,
                                    ReportRows rows = ReportRows::Full);
    // The kept rows sorted anew by the page's order (ties by id), keeping the
    // rows; gives their number, which is the search's: the keys of rows
    // deleted since the search stay, after the others in the search's order,
    // and are left out where the rows are read, as before the re-order. The
    // rows are read in the search's order, whichever order was kept last.
    int Reorder(const m_PageInfor& page);
    // One page of the kept result in the page's order (re-ordered first when
    // the order is not the kept one); the index is brought into range and
    // written back. The search's conditions are not applied again.
    RecordSetPtr GetPage(m_PageInfor& page, ReportRows rows = ReportRows::Full);
    // Every kept row in the kept order: the export columns or the full list.
    RecordSetPtr GetKeptRows(bool isExportExcel);
    // The same rows read forward one at a time, for an export of any size.
    std::unique_ptr<RowReader> ReadKeptRows(bool isExportExcel);
    // The kept rows that pass the kept search's list conditions as they read
    // now, in orderText (OrderText), or in the kept order when it is empty.
    RecordSetPtr GetDataTable(const QString& orderText, bool isExportExcel);
    // The print rows: every kept row in the kept order, as a "DataRecord"
    // node for the template's detail columns, or a null node without rows.
    QDomElement GetDetailRowNode(const QString& str_templeteName);
    // The number of kept rows; 0 before the first search.
    int KeptCount() const { return m_keptCount; }

    // The key of a column of the report's rows (a number kept as text orders
    // as that number); throws DbError for a column the report cannot order by.
    SortKey SortBy(const QString& column) const;
    // The key of the report's own first order.
    SortKey DefaultSort() const;
    // " order by <the key's order> desc, id desc" (asc when not isDesc); ties
    // break by the row id in the same direction; empty without an order.
    QString OrderText(const m_PageInfor& page) const;

  protected:
    // The report of setup (the stock report's: dal_rpt_stock).
    explicit dal_rpt_Report(ReportSetup setup);

  private:
    void ensureTable() const;
    // Whether an order or condition text names a column of the sums (ReportSetup::sumsFields).
    bool namesSums(const QString& text) const;
    // Refills the sums table from fill (inside the caller's transaction).
    void fillSums(const ReportFill& fill) const;
    // The sums of every kept row, written once per search before a read of all rows.
    void fixSums();
    QString keysTable() const;
    // The search's keys in its order, once a re-order has put others in
    // their place (keepKeys).
    QString searchKeysTable() const;
    // The table that holds the kept search's keys in the search's order:
    // searchKeysTable after a re-order, the kept keys before one.
    QString searchOrderKeys() const;
    // The SELECT of the kept rows (rpt_pos, rpt_key and the full columns);
    // with withGone every kept key, a row deleted since with Null columns.
    // keys: the keys table read, the kept one when empty.
    QString keptRows(bool withGone = false, const QString& keys = {}) const;
    // The SELECT of every key of keys (the kept ones when empty) joined
    // (join: "CROSS JOIN" or "LEFT JOIN") to its row, whoever may see it.
    QString keysJoined(const QString& join, const QString& keys = {}) const;
    // What a key orders by: the report's own order or its column's (ReportSetup::sortColumns).
    QString orderOf(const SortKey& key) const;
    // orderOf with the order replaced by its sort key (ReportSetup::sortKeys):
    // its keys, separated by ";".
    QString keyOrder(const SortKey& key) const;
    // OrderText with the order replaced by its sort key (ReportSetup::sortKeys)
    // and ties ordered by the column id.
    QString sortOrder(const m_PageInfor& page, const QString& id = QStringLiteral("id")) const;
    QString keptSql(const QString& select, const QString& tail) const;
    // Fills a new keys table from a SELECT of keys in order and puts it in
    // place of the kept one; gives the number of keys. goneKeys, when given,
    // is appended only when keys gave fewer keys than are kept. The keys of
    // a search are its order; those of a re-order leave the search's order
    // where searchOrderKeys finds it.
    enum class KeptAs { Search, Reorder };
    int keepKeys(const QString& keys, const ParamMap& params, const QString& goneKeys = {},
                 KeptAs as = KeptAs::Search);
    // The same with the new keys table (next) filled by write, which gives
    // their number.
    int keepKeys(const std::function<int(const QString& next)>& write, KeptAs as);
    // The kept keys sorted by a sum collected per goods item (ReportSetup::sumOrder)
    // into sorted, inside the caller's transaction; gives their number. The
    // search's order is read where it is, in memory or in the tables.
    int sortBySum(const m_PageInfor& page, const ReportSumOrder& how, std::vector<qint64>& sorted);
    // The keys of a search (the SELECT keys of the key and the order's
    // column, in no order) sorted in memory by that column as SQLite's NOCASE
    // collation orders it, ties by the key, into chosen (ReportSetup::nocaseSorts);
    // gives their number.
    int sortSearch(const QString& keys, const ParamMap& params, bool isDesc,
                   std::vector<qint64>& chosen) const;
    // The search's keys where they are in memory only (a search sorted in
    // memory, before or after a re-order by a sum); none otherwise.
    const std::vector<qint64>* searchInMemory() const;
    // Writes the search's keys into the tables where they are in memory
    // only, so that a re-order or a read finds its order there.
    void writeSearch();
    // The keys of a search read into chosen in their order, each row kept
    // (ReportSetup::keepRow); gives their number.
    int chooseKeys(const QString& keys, const ParamMap& params, std::vector<qint64>& chosen) const;
    // The keys kept in memory written into the keys table, for what reads them there.
    void writeKeys();
    // The keys table of the kept keys in memory at positions first..last.
    QString memoryKeys(int first, int last) const;
    // Whether the page's order sorts in memory (ReportSetup::memorySorts).
    bool sortsInMemory(const m_PageInfor& page) const;
    // The kept keys sorted by the page's order in memory into sorted, inside
    // the caller's transaction; gives their number.
    int sortInMemory(const m_PageInfor& page, std::vector<qint64>& sorted) const;
    // Reports of held rows (ReportSetup::heldRows): the keys an order sorts
    // by, and the same as columns to read after others (", k1, k2").
    QStringList heldKeys(const SortKey& key) const;
    QString heldKeyColumns(const SortKey& key) const;
    // The search's keys read into chosen, each row kept (ReportSetup::keepRow),
    // sorted in memory by the page's order; gives their number.
    int chooseHeld(const QString& keys, const ParamMap& params, const m_PageInfor& page,
                   std::vector<qint64>& chosen) const;
    // The kept keys sorted by the page's order in memory into sorted, on
    // the held rows read by a scan, those of rows gone since after them.
    void sortHeld(const m_PageInfor& page, std::vector<qint64>& sorted) const;
    // How the page's order sorts when it is by a sum (ReportSetup::sumOrder); none otherwise.
    std::optional<ReportSumOrder> sumOrderOf(const m_PageInfor& page) const;

    std::shared_ptr<const ReportSetup> m_setup;
    QString m_keptOrder; // the order text of the kept keys
    int m_keptCount = 0;
    // The list conditions of the kept search, with their values.
    QString m_keptWhere;
    ParamMap m_keptWhereParams;
    // Reports with sums: the fill of the kept search, the rows of its pages
    // with their own sums (ReportSetup::pageRows) with their values, and
    // whether the sums table holds the sums of every row of it.
    std::optional<ReportFill> m_keptFill;
    QString m_keptPageRows;
    ParamMap m_keptPageRowsParams;
    bool m_sumsFixed = false;
    // Reports of held rows: the kept search's keys in its order.
    std::vector<qint64> m_searchKeys;
    // The kept keys in their order, while they are not written.
    std::vector<qint64> m_memoryKeys;
    bool m_keysInMemory = false;
    // What the keys in memory are: a search's (ReportSetup::takeSearch or
    // nocaseSorts) or a re-order's by a sum (sortBySum), the search's order
    // kept in the tables or, while they are not written, in m_searchMemory.
    KeptAs m_memoryAs = KeptAs::Search;
    std::vector<qint64> m_searchMemory;
    bool m_searchUnwritten = false;
    // The sums collected per goods item for the kept search, by ReportSumOrder::sum.
    std::map<int, std::unique_ptr<PerGoodsSums>> m_collected;
};
