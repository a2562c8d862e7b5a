#pragma once

#include "KeyValue.h"
#include "m_condition.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class FlexGridRows;

// The lists the picker offers ("supplier", "customer", "location",
// "inputGoods", "inputGoodsForExport", "dictionary", "rk_bill", "ck_bill") and
// the reading of one of them a page at a time.
class PickerQuery
{
  public:
    // Whether name is one of the lists.
    static bool HasList(const QString& name);

    // The rows of list name that meet conditions and, when keyword is not
    // blank, hold it in one of the list's keyword columns (a missing value
    // counts as empty). sortField is the index of a field of the list's row
    // (0 the id, 1 the mark column, 2 the first shown field …) to sort by, or
    // -1 for the list's own order; ties keep a stable order, so that pages
    // read one after another neither skip nor repeat a row. An unknown list
    // reads no rows.
    PickerQuery(const QString& name, m_conditions conditions, const QString& keyword, int sortField,
                bool descending);
    PickerQuery() = default;

    // Reads the first rows rows in the list's order onto the end of into,
    // whose fields are Fields(): a whole number in digits, a real in the
    // plain form, a Null as the empty text. Answers the rows read. Database
    // errors are thrown as DbError.
    int FirstPage(FlexGridRows& into, int rows);
    // Reads the rows rows after the last row the pages so far read onto the
    // end of into, found by that row's place in the order (its sort field
    // and ties): a page reads only its own rows, and a row added or removed
    // meanwhile neither shifts nor repeats the rest. The first page when none
    // was read. marked: the rows come with their mark set ("-1"), as 全选
    // leaves them. Answers the rows read; the rows read before a database
    // error stay in into.
    int NextPage(FlexGridRows& into, int rows, bool marked = false);
    // How many rows match.
    int Count() const;
    // The number of fields of a row (the id and the mark column included).
    int FieldCount() const { return m_fields.size(); }
    // The names of a row's fields: "id", "marked" (always 0), then the list's own.
    const QStringList& Fields() const { return m_fields; }

  private:
    int read(FlexGridRows& into, const QString& after, const ParamMap& params, int rows, bool marked);

    QString m_select;
    QString m_from;
    QString m_countFrom; // the same rows, read for their number only
    QString m_order;
    QStringList m_fields;
    // The order's fields: the sort field (none when empty), then the ties.
    QString m_sortField;
    bool m_descending = false;
    QStringList m_ties;
    // The order's values of the last row read; empty before the first page.
    QVariantList m_last;
    ParamMap m_params; // the values of the conditions in m_from
};
