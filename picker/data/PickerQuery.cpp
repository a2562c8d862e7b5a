#include "PickerQuery.h"

#include "BillDirection.h"
#include "FlexGridRows.h"
#include "Numbers.h"
#include "ProcessFuntionValues.h"
#include "sqlHelper.h"

#include <QList>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

namespace
{

// What one list reads: the view, the select text (field k lands in grid
// column k), the columns a keyword is looked for in and the ties' order.
struct Source {
    QString name;
    QString view;
    QString select;
    QStringList keywordFields;
    QString tieOrder = QStringLiteral("id");
    // What the count reads when it need not read the rows in order (the view when empty).
    QString countView = {};
};

Source partnerSource(const BillDirectionFacts& d)
{
    return {d.partnerKind,
            QStringLiteral("v_customer"),
            QStringLiteral("select id,0 as marked,uname,customerCode,contact,companyName,utypeName "),
            {QStringLiteral("pinyin"), QStringLiteral("uname"), QStringLiteral("customerCode")}};
}

// Goods for an inbound bill show the purchase price, for an outbound bill the
// sale price. A page walks the entries in their units' order (the entries'
// unit index: unit, then its code before its barcode), so it reads no more
// rows than it shows; the two entries of a unit share its id, so the entry's
// kind completes the order. The count needs no order: it reads the entries
// as they lie and their items.
const QString kGoodsUnits = QStringLiteral(
    "(select k.detailId as id, k.kind, k.inputCode as inputGoodsCode, h.goodsName, h.goodsDesc, "
    "coalesce(d.uname, '') as goodsTypeName, g.unit, g.packQty, g.weight, g.inPrice, g.salePrice, h.status, "
    "k.keyText from tb_goods_input_key k cross join tb_goods_detail g on g.id = k.detailId "
    "cross join tb_goods_head h on h.id = k.headId left join tb_dictionary d on d.id = h.goodsTypeId)");
const QString kGoodsEntries = QStringLiteral(
    "(select h.status, k.keyText from tb_goods_input_key k cross join tb_goods_head h on h.id = k.headId)");

Source goodsSource(const BillDirectionFacts& d)
{
    return {d.goodsList,
            kGoodsUnits,
            QStringLiteral(
                "select id,0 as "
                "marked,inputGoodsCode,goodsName,goodsDesc,goodsTypeName,unit,packQty,weight,%1,status ")
                .arg(d.priceCol),
            {QStringLiteral("keyText")}, // entry code, name, pinyin and barcode joined
            QStringLiteral("id,kind"),
            kGoodsEntries};
}

Source billSource(const BillDirectionFacts& d)
{
    return {d.billList,
            d.headView,
            QStringLiteral(
                "select id,0 as marked,billNo,ubillNo,utype,%1,accountName,totalItemRow,creator,passName ")
                .arg(d.partnerNameCol),
            {QStringLiteral("billNo"), QStringLiteral("ubillNo"), d.partnerNameCol}};
}

const QList<Source>& sources()
{
    static const QList<Source> list = [] {
        QList<Source> l;
        for (BillDirection d : kBillDirections)
            l << partnerSource(BillDirectionFacts::Of(d));
        l << Source{
            QStringLiteral("location"),
            QStringLiteral("v_location"),
            QStringLiteral("select id,0 as "
                           "marked,locationCode,uname,capacity,parentName,lockName,VirtualName,stateName "),
            {QStringLiteral("locationCode"), QStringLiteral("uname")}};
        for (BillDirection d : kBillDirections)
            l << goodsSource(BillDirectionFacts::Of(d));
        l << Source{QStringLiteral("dictionary"),
                    QStringLiteral("v_dictionary"),
                    QStringLiteral("select id,0 as marked,uname,startName,parentName,remark "),
                    {QStringLiteral("uname"), QStringLiteral("parentName")}};
        for (BillDirection d : kBillDirections)
            l << billSource(BillDirectionFacts::Of(d));
        return l;
    }();
    return list;
}

const Source* findSource(const QString& name)
{
    for (const Source& s : sources()) {
        if (name == s.name)
            return &s;
    }
    return nullptr;
}

// The select list's field names ("0 as marked" is "marked").
QStringList selectFields(const QString& select)
{
    QString list = select.trimmed();
    list.remove(0, int(qstrlen("select")));
    QStringList fields = list.split(QLatin1Char(','));
    for (QString& f : fields) {
        f = f.trimmed();
        const qsizetype as = f.lastIndexOf(QLatin1String(" as "));
        if (as >= 0)
            f = f.mid(as + 4).trimmed();
    }
    return fields;
}

// The mark column's place among a row's fields ("id", "marked", then the list's own).
constexpr int kMarkField = 1;

// A value of the order of the row read last, kept while the next row is read.
struct OrderValue {
    StoredValue::Type type = StoredValue::Type::Null;
    qint64 integer = 0;
    double real = 0;
    std::string bytes;

    void Keep(const StoredValue& v)
    {
        type = v.type;
        integer = v.integer;
        real = v.real;
        bytes.assign(v.bytes);
    }
    // As the page's statement binds it.
    QVariant Value() const
    {
        switch (type) {
        case StoredValue::Type::Integer:
            return qlonglong(integer);
        case StoredValue::Type::Real:
            return real;
        case StoredValue::Type::Text:
            return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        case StoredValue::Type::Blob:
            return QByteArray(bytes.data(), qsizetype(bytes.size()));
        default:
            return {};
        }
    }
};

} // namespace

bool PickerQuery::HasList(const QString& name)
{
    return findSource(name) != nullptr;
}

PickerQuery::PickerQuery(const QString& name, m_conditions conditions, const QString& keyword, int sortField,
                         bool descending)
{
    const Source* source = findSource(name);
    if (!source)
        return;
    // The columns of the lists' views a picker's conditions name.
    const SearchFields fields{{SearchKey::Id, QStringLiteral("id")},
                              {SearchKey::Type, QStringLiteral("utype")},
                              {SearchKey::Status, QStringLiteral("status")},
                              {SearchKey::State, QStringLiteral("state")},
                              {SearchKey::Started, QStringLiteral("isstart")},
                              {SearchKey::Account, QStringLiteral("accountId")},
                              {SearchKey::Keyword, JoinedText(source->keywordFields)}};
    ConditionSql where = GetConditionSql(conditions, fields);
    if (!IsNullOrEmpty(keyword)) {
        // The typed text is the pattern: its "%" and "_" stay wildcards. The
        // pattern is an expression, not a bare placeholder: a bare one on the
        // right of like has the database plan the statement anew each time it
        // is bound, that is for every page.
        where.sql += QStringLiteral(" and (") + JoinedText(source->keywordFields) +
                     QStringLiteral(" like @pickerKeyword || '')");
        where.params.Add(QStringLiteral("@pickerKeyword"),
                         QStringLiteral("%") + keyword + QStringLiteral("%"));
    }
    m_from = QStringLiteral(" from ") + source->view + QStringLiteral("  where 1=1 ") + where.sql;
    m_countFrom = QStringLiteral(" from ") +
                  (source->countView.isEmpty() ? source->view : source->countView) +
                  QStringLiteral("  where 1=1 ") + where.sql;
    m_params = where.params;
    m_select = source->select;
    m_fields = selectFields(source->select);
    m_ties = source->tieOrder.split(QLatin1Char(','));
    m_order = QStringLiteral(" order by ") + source->tieOrder;
    if (sortField >= 2 && sortField < m_fields.size()) {
        m_sortField = m_fields.at(sortField);
        m_descending = descending;
        m_order = QStringLiteral(" order by ") + m_sortField +
                  (descending ? QStringLiteral(" desc,") : QStringLiteral(",")) + source->tieOrder;
    }
}

int PickerQuery::FirstPage(FlexGridRows& into, int rows)
{
    m_last.clear();
    return read(into, QString(), {}, rows, false);
}

int PickerQuery::NextPage(FlexGridRows& into, int rows, bool marked)
{
    if (m_last.isEmpty())
        return read(into, QString(), {}, rows, marked);
    // After the last row: a later tie (the ties are whole numbers, never
    // Null), or on a sort field a later value. The order puts Null first
    // ascending and last descending, as the database sorts; a value compares
    // with the field's own collation, as the order does.
    ParamMap params;
    QStringList tieNames;
    for (int k = 0; k < m_ties.size(); ++k) {
        tieNames << QStringLiteral("@pageTie%1").arg(k);
        params.Add(tieNames.last(), m_last.at(m_last.size() - m_ties.size() + k));
    }
    const QString laterTie = QStringLiteral("(") + m_ties.join(QLatin1Char(',')) + QStringLiteral(") > (") +
                             tieNames.join(QLatin1Char(',')) + QStringLiteral(")");
    if (m_sortField.isEmpty() && m_ties.size() > 1) {
        // In the ties' own order (the goods entries: unit, then kind) the page
        // is read in two parts, each a plain walk of the ties' index from
        // where it starts: the rest of the last row's first tie (the other
        // entry of its unit), then the rows of later first ties. A compared
        // pair of ties would be checked again on every row the walk passes.
        const QString& first = m_ties.first();
        const int same = read(into,
                              QStringLiteral(" and ") + first + QStringLiteral(" = @pageTie0 and (") +
                                  m_ties.mid(1).join(QLatin1Char(',')) + QStringLiteral(") > (") +
                                  tieNames.mid(1).join(QLatin1Char(',')) + QStringLiteral(")"),
                              params, rows, marked);
        if (same >= rows)
            return same;
        ParamMap laterFirst;
        laterFirst.Add(tieNames.first(), params.value(tieNames.first()));
        return same + read(into, QStringLiteral(" and ") + first + QStringLiteral(" > @pageTie0"), laterFirst,
                           rows - same, marked);
    }
    QString after = laterTie;
    if (!m_sortField.isEmpty()) {
        const QVariant& value = m_last.first();
        const QString& f = m_sortField;
        if (value.isNull()) {
            after = m_descending ? f + QStringLiteral(" is null and ") + laterTie
                                 : QStringLiteral("(") + f + QStringLiteral(" is null and ") + laterTie +
                                       QStringLiteral(") or ") + f + QStringLiteral(" is not null");
        } else {
            params.Add(QStringLiteral("@pageSort"), value);
            after = f +
                    (m_descending ? QStringLiteral(" < @pageSort or ") + f + QStringLiteral(" is null")
                                  : QStringLiteral(" > @pageSort")) +
                    QStringLiteral(" or (") + f + QStringLiteral(" = @pageSort and ") + laterTie +
                    QStringLiteral(")");
        }
    }
    return read(into, QStringLiteral(" and (") + after + QStringLiteral(")"), params, rows, marked);
}

int PickerQuery::read(FlexGridRows& into, const QString& after, const ParamMap& params, int rows, bool marked)
{
    if (m_select.isEmpty())
        return 0;
    // The order's values ride after the list's fields: the last row's are kept.
    QString keys = m_sortField.isEmpty() ? QString()
                                         : QStringLiteral(",") + m_sortField + QStringLiteral(" as pageSort");
    for (int k = 0; k < m_ties.size(); ++k)
        keys += QStringLiteral(",%1 as pageTie%2").arg(m_ties.at(k)).arg(k);
    ParamMap all = m_params;
    all.Merge(params);
    all.Add(QStringLiteral("@pageRows"), rows);
    const std::unique_ptr<RowReader> reader =
        OpenRowReader(m_select.trimmed() + keys + QLatin1Char(' ') + m_from + after + m_order +
                          QStringLiteral(" limit @pageRows"),
                      all);
    // Each cell's text is made where the database holds it, straight into
    // the rows' store: no value of its own a cell.
    const int shown = int(m_fields.size());
    const int keyCount = reader->fieldCount() - shown;
    std::vector<OrderValue> last(size_t(std::max(keyCount, 0)));
    char digits[24];
    std::string number;
    int count = 0;
    while (reader->next()) {
        for (int c = 0; c < shown; ++c) {
            if (marked && c == kMarkField) {
                into.add("-1");
                continue;
            }
            const StoredValue value = reader->stored(c);
            switch (value.type) {
            case StoredValue::Type::Null:
                into.add({});
                break;
            case StoredValue::Type::Text:
                into.add(value.bytes);
                break;
            case StoredValue::Type::Integer:
                into.add(std::string_view(
                    digits,
                    size_t(std::to_chars(digits, digits + sizeof digits, value.integer).ptr - digits)));
                break;
            case StoredValue::Type::Real:
                number = WholeNumber(value.real).toStdString();
                into.add(number);
                break;
            default:
                number = reader->text(c).toStdString();
                into.add(number);
                break;
            }
        }
        for (int k = 0; k < keyCount; ++k)
            last[size_t(k)].Keep(reader->stored(shown + k));
        ++count;
    }
    if (count > 0) {
        m_last.clear();
        for (const OrderValue& v : last)
            m_last << v.Value();
    }
    return count;
}

int PickerQuery::Count() const
{
    if (m_select.isEmpty())
        return 0;
    const RecordSetPtr counted = ExecuteSql(QStringLiteral("select count(*)") + m_countFrom, m_params);
    return counted && !counted->isEmpty() ? counted->value(0, 0).toInt() : 0;
}
