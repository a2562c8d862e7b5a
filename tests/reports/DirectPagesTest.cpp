// A search keeps the keys of its rows and reads each page by position; the
// rows, their order and the count must be those of the filled work table.
// Both are read here on a seeded database: the pages of the search against
// the same pages read from the table after a whole fill.
#include "TestEnv.h"

#include "ReportSetup.h"
#include "StockSums.h"
#include "dal_rpt_Reports.h"
#include "sqlHelper.h"

#include <optional>
#include <random>

namespace
{

// Every row of a record set as one text per row (Null as "<null>", the
// value's type beside it so that 3 and 3.0 differ).
QStringList texts(const RecordSetPtr& rs)
{
    QStringList rows;
    for (int r = 0; rs && r < rs->RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs->fieldCount(); ++c) {
            const QVariant v = rs->value(r, c);
            cells << (v.isNull() ? QStringLiteral("<null>")
                                 : v.toString() + QLatin1Char(':') + QString::fromLatin1(v.typeName()));
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class DirectPagesTest : public DbTest, public ::testing::WithParamInterface<BillDirection>
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> pick(0, 999);
        exec(QStringLiteral("BEGIN"));
        // Bills of partner 1 with lines of goods items 41 and 42, none of
        // them stored, as a file of the layout before the declared
        // references may hold: the reports show such lines too.
        for (const char* trigger : {"tr_rk_head_refs_insert", "tr_ck_head_refs_insert",
                                    "tr_rk_detail_refs_insert", "tr_ck_detail_refs_insert"})
            exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger)));
        exec(QStringLiteral(
            "INSERT INTO tb_dictionary (id, utype, uname) VALUES (12, 'accountType', '总账'), "
            "(15, 'accountType', '分账'), (7, 'goodsType', '饮料'), (5, 'importType', '退货')"));
        exec(
            QStringLiteral("INSERT INTO tb_location (id, locationCode, uname) VALUES (1, 'A-01', '一号位')"));
        // Codes that differ in case only sort apart in the work table; some
        // items have no default unit, two, or one of 0 pieces.
        for (int g = 1; g <= 40; ++g) {
            const QString code =
                (g % 3 ? QStringLiteral("G%1") : QStringLiteral("g%1")).arg(g % 17, 3, 10, QLatin1Char('0'));
            exec(QStringLiteral(
                     "INSERT INTO tb_goods_head (id, goodsTypeId, goodsCode, goodsName, pinyin, upqty, "
                     "downqty, status) VALUES (%1, 7, '%2', '货%1', 'H%1', 10, 1, '启用')")
                     .arg(g)
                     .arg(code));
            if (g % 11 != 0)
                exec(QStringLiteral(
                         "INSERT INTO tb_goods_detail (id, headId, isDefault, unit, packQty) VALUES "
                         "(%1, %2, 1, '箱', %3)")
                         .arg(g * 10)
                         .arg(g)
                         .arg(g % 13 == 0 ? 0 : 1 + g % 4 * 6));
            if (g % 9 == 0)
                exec(QStringLiteral(
                         "INSERT INTO tb_goods_detail (id, headId, isDefault, unit, packQty) VALUES "
                         "(%1, %2, 1, '托', 48)")
                         .arg(g * 10 + 1)
                         .arg(g));
        }
        const BillSetup& t = BillSetup::Of(GetParam());
        const QString sale = GetParam() == BillDirection::Out ? QStringLiteral("salePrice, ") : QString();
        int lineId = 0;
        for (int b = 1; b <= 300; ++b) {
            // Head ids do not follow the dates; some days have many bills,
            // at different hours.
            const QString time = QStringLiteral("2024-%1-%2 %3:00:00")
                                     .arg(1 + pick(rng) % 5, 2, 10, QLatin1Char('0'))
                                     .arg(1 + pick(rng) % 6, 2, 10, QLatin1Char('0'))
                                     .arg(8 + pick(rng) % 10, 2, 10, QLatin1Char('0'));
            const int id = 1 + (b * 37) % 300;
            exec(QStringLiteral(
                     "INSERT INTO %1 (id, accountId, billNo, ubillNo, utypeId, %2, %3, ispass, creator, "
                     "createTime, userId) VALUES (%4, %5, '%6-%4', %7, 5, 1, '伙伴%8', %9, 'admin', "
                     "'%10', 1)")
                     .arg(t.headTable, t.partnerIdCol, t.partnerNameCol)
                     .arg(id)
                     .arg(pick(rng) % 4 ? 12 : 15)
                     .arg(t.numberKind)
                     .arg(pick(rng) % 5 ? QStringLiteral("NULL") : QStringLiteral("'U%1'").arg(id))
                     .arg(id % 7)
                     .arg(pick(rng) % 3 ? 1 : 0)
                     .arg(time));
            const int lines = pick(rng) % 9; // some bills have no lines
            for (int l = 1; l <= lines; ++l) {
                const int goods = 1 + pick(rng) % 42;
                double qty = 1 + pick(rng) % 20;
                if (pick(rng) % 5 == 0)
                    qty += (pick(rng) % 100) / 100.0;
                exec(QStringLiteral(
                         "INSERT INTO %1 (id, headId, rowNo, goodsTypeId, goodsTypeName, goodsId, "
                         "goodsCode, goodsName, unit, inPrice, %2packQty, weight, qty, locationId, "
                         "lotNo) VALUES (%3, %4, %5, 7, '饮料', %6, 'c%6', '货%6', '箱', %7, %8%9, %10, "
                         "%11, %12, NULL)")
                         .arg(t.lineTable, sale)
                         .arg(++lineId)
                         .arg(id)
                         .arg(l)
                         .arg(goods)
                         .arg((pick(rng) % 500) / 100.0)
                         .arg(sale.isEmpty() ? QString()
                                             : QStringLiteral("%1, ").arg((pick(rng) % 700) / 100.0))
                         .arg(pick(rng) % 2 ? 1 : 6)
                         .arg(pick(rng) % 3 * 0.25)
                         .arg(qty)
                         .arg(pick(rng) % 4 ? 1 : 0));
            }
        }
        exec(QStringLiteral("COMMIT"));
    }

    // The goods sums of the direction.
    std::unique_ptr<dal_rpt_Report> sumReport() const
    {
        if (GetParam() == BillDirection::In)
            return std::make_unique<dal_rpt_rkSum>();
        return std::make_unique<dal_rpt_ckSum>();
    }
    // The goods sums' search of the tags 12, 15 and 0 with the list
    // conditions, in the page's order (the report's own when not given),
    // descending when desc; its first page of size rows.
    static m_recordSet searchSums(dal_rpt_Report& data, m_PageInfor& page, int size, bool desc,
                                  const m_conditions& list = {}, std::optional<SortKey> order = {})
    {
        page.int_PageSize = size;
        page.int_currentPageIndex = 1;
        page.sortKey = order ? *order : data.DefaultSort();
        page.isDesc = desc;
        return data.GetListForCondition(allTags(), list, page);
    }
    static ReportFill allTags()
    {
        ReportFill fill;
        fill.accountList = QStringLiteral("12,15,0");
        return fill;
    }

    // The reports of the direction.
    struct Kind {
        std::unique_ptr<dal_rpt_Report> data;
        bool auditStates;
    };
    std::vector<Kind> kinds() const
    {
        const bool in = GetParam() == BillDirection::In;
        std::vector<Kind> k;
        k.push_back({in ? std::unique_ptr<dal_rpt_Report>(std::make_unique<dal_rpt_rkHead>())
                        : std::make_unique<dal_rpt_ckHead>(),
                     true});
        k.push_back({in ? std::unique_ptr<dal_rpt_Report>(std::make_unique<dal_rpt_rkDetail>())
                        : std::make_unique<dal_rpt_ckDetail>(),
                     true});
        k.push_back({in ? std::unique_ptr<dal_rpt_Report>(std::make_unique<dal_rpt_rkSum>())
                        : std::make_unique<dal_rpt_ckSum>(),
                     false});
        return k;
    }
};

TEST_P(DirectPagesTest, PagesAndCountAreThoseOfTheFilledTable)
{
    for (Kind& k : kinds()) {
        for (const bool month : {false, true}) {
            ReportFill fill;
            fill.accountList = QStringLiteral("12,15,0");
            fill.conditions.append(
                m_condition(SearchKey::CreateTime, LinkOp::Ge,
                            month ? QStringLiteral("2024-03-01") : QStringLiteral("2024-01-01")));
            fill.conditions.append(
                m_condition(SearchKey::CreateTime, LinkOp::Lt,
                            month ? QStringLiteral("2024-04-01") : QStringLiteral("2024-06-01")));
            if (k.auditStates) {
                fill.conditions.append(m_condition(SearchKey::Account, LinkOp::In, NList(fill.accountList)));
                fill.conditions.append(
                    m_condition(SearchKey::Audit, LinkOp::In, NList(QStringLiteral("1,0,3"))));
            }
            for (const bool desc : {true, false}) {
                for (const int size : {1, 7, 20, 1000}) {
                    SCOPED_TRACE(k.data->setup().workTable.toStdString() + (month ? " month" : " year") +
                                 (desc ? " desc" : " asc") + " size " + std::to_string(size));
                    m_PageInfor page;
                    page.int_PageSize = size;
                    page.int_currentPageIndex = 1;
                    page.sortKey = k.data->DefaultSort();
                    page.isDesc = desc;
                    const m_recordSet first = k.data->GetListForCondition(fill, {}, page);
                    ASSERT_TRUE(first.str_MsgBox.isEmpty()) << first.str_MsgBox.toStdString();
                    QList<QStringList> direct = {texts(first.recordSet)};
                    const int pages = (first.recordCount + size - 1) / size;
                    for (const int p : {2, pages / 2, pages - 1, pages, pages + 3}) {
                        page.int_currentPageIndex = p;
                        direct << texts(k.data->GetPage(page));
                    }

                    // The filled search: the whole work table filled, then read.
                    ASSERT_TRUE(k.data->insert_temp(fill).isResult);
                    const QString table = k.data->setup().workTable;
                    EXPECT_EQ(first.recordCount,
                              scalar(QStringLiteral("select count(*) from ") + table).toInt());
                    ASSERT_GT(first.recordCount, 20);
                    const auto filled = [&](int p) {
                        p = qBound(1, p, qMax(1, pages));
                        return texts(
                            ExecuteSql(QStringLiteral("select ") + k.data->setup().fullColumns +
                                       QStringLiteral(" from ") + table + k.data->OrderText(page) +
                                       QStringLiteral(" limit %1 offset %2").arg(size).arg((p - 1) * size)));
                    };
                    QList<QStringList> before = {filled(1)};
                    for (const int p : {2, pages / 2, pages - 1, pages, pages + 3})
                        before << filled(p);
                    ASSERT_EQ(direct.size(), before.size());
                    for (int i = 0; i < direct.size(); ++i)
                        EXPECT_EQ(direct.at(i).join(QLatin1Char('\n')).toStdString(),
                                  before.at(i).join(QLatin1Char('\n')).toStdString())
                            << "read " << i;
                }
            }
        }
    }
}

// The export after a search reads every row of that search.
TEST_P(DirectPagesTest, ExportAfterASearchReadsEveryRow)
{
    for (Kind& k : kinds()) {
        ReportFill fill;
        fill.accountList = QStringLiteral("12,0");
        m_PageInfor page;
        page.int_PageSize = 20;
        page.int_currentPageIndex = 1;
        page.sortKey = k.data->DefaultSort();
        page.isDesc = true;
        const m_recordSet r = k.data->GetListForCondition(fill, {}, page);
        const RecordSetPtr all = k.data->GetDataTable(k.data->OrderText(page), true);
        ASSERT_GT(r.recordCount, 20);
        EXPECT_EQ(all->RecordCount(), r.recordCount) << k.data->setup().workTable.toStdString();
    }
}

// A click on a sum after a search sorts the kept goods on their sums
// collected in one pass; the order must be the one the written sums give
// (the order after an export has written them), for every sum column and
// direction: figures of every form on the lines (tiny, 17 digits, past the
// integer keys, negative, texts), sums closer than the places shown, goods items with two default units or
// one of 0 pieces, and goods items left without a default unit since the search, whose keys follow the others
// in the search's order.
TEST_P(DirectPagesTest, AnOrderByASumIsThatOfTheWrittenSums)
{
    const BillSetup& t = BillSetup::Of(GetParam());
    for (const char* odd :
         {"qty = qty + 0.001 * (id % 7) WHERE id % 3 = 0", "qty = 0.0000001 WHERE id % 23 = 0",
          "qty = 1.0000000000000002 WHERE id % 29 = 0", "qty = -3.125 WHERE id % 31 = 0",
          "qty = '12.5kg' WHERE id % 37 = 0", "qty = 12345678901234567000.0 WHERE id % 41 = 0",
          "weight = 0.004 WHERE id % 19 = 0", "weight = 'abc' WHERE id % 47 = 0",
          "packQty = 1e-9 WHERE id % 53 = 0", "qty = -0.0001 WHERE id = 7"})
        exec(QStringLiteral("UPDATE %1 SET %2").arg(t.lineTable, QLatin1String(odd)));
    // Goods items whose sums lie closer than the places shown: 5.004 and
    // 5.001 pieces, 0.0004 and -0.0001 (written whole), and none.
    const int bill =
        scalar(QStringLiteral("SELECT MIN(id) FROM %1 WHERE ispass = 1 AND accountId = 12").arg(t.headTable))
            .toInt();
    const char* const close[][2] = {
        {"43", "5.004"}, {"44", "5.001"}, {"45", "0.0004"}, {"46", "-0.0001"}, {"47", "0"}};
    int lineId = 9000;
    for (const auto& c : close) {
        exec(
            QStringLiteral("INSERT INTO tb_goods_head (id, goodsTypeId, goodsCode, goodsName, status) VALUES "
                           "(%1, 7, 'Z%1', '近%1', '启用')")
                .arg(QLatin1String(c[0])));
        exec(QStringLiteral("INSERT INTO tb_goods_detail (id, headId, isDefault, unit, packQty) VALUES "
                            "(%1 * 10, %1, 1, '瓶', 1)")
                 .arg(QLatin1String(c[0])));
        exec(QStringLiteral(
                 "INSERT INTO %1 (id, headId, rowNo, goodsId, goodsCode, goodsName, unit, packQty, "
                 "weight, qty, locationId) VALUES (%2, %3, 99, %4, 'Z%4', '近%4', '瓶', 1, %5, %5, 1)")
                 .arg(t.lineTable)
                 .arg(++lineId)
                 .arg(bill)
                 .arg(QLatin1String(c[0]), QLatin1String(c[1])));
    }
    const bool in = GetParam() == BillDirection::In;
    const StockSums::SumColumns sums = StockSums::SumColumns::Of(t);
    for (const bool deleted : {false, true}) {
        for (const QString& column : {sums.qty, sums.defaultQty, sums.weight}) {
            for (const bool desc : {false, true}) {
                SCOPED_TRACE(column.toStdString() + (desc ? " desc" : " asc") + (deleted ? " deleted" : ""));
                const std::unique_ptr<dal_rpt_Report> data =
                    in ? std::unique_ptr<dal_rpt_Report>(std::make_unique<dal_rpt_rkSum>())
                       : std::make_unique<dal_rpt_ckSum>();
                ReportFill fill;
                fill.accountList = QStringLiteral("12,15,0");
                m_PageInfor page;
                page.int_PageSize = 20;
                page.int_currentPageIndex = 1;
                page.sortKey = data->DefaultSort();
                const m_recordSet searched = data->GetListForCondition(fill, {}, page);
                ASSERT_TRUE(searched.str_MsgBox.isEmpty());
                ASSERT_GT(searched.recordCount, 30);
                if (deleted) {
                    exec(QStringLiteral("UPDATE tb_goods_detail SET isDefault = 0 WHERE headId = 3"));
                    exec(QStringLiteral("DELETE FROM tb_goods_detail WHERE headId IN (20, 25)"));
                }
                const QString keys = QStringLiteral("select id from ") + data->setup().workTable +
                                     QStringLiteral("_keys order by pos");
                // The kept order of a report: a sort by a sum keeps its keys in
                // memory until a read of every row writes them.
                const auto order = [&](dal_rpt_Report& report) {
                    report.ReadKeptRows(false);
                    QStringList ids;
                    const RecordSetPtr rs = ExecuteSql(keys);
                    for (int r = 0; r < rs->RecordCount(); ++r)
                        ids << rs->value(r, 0).toString();
                    return ids.join(QLatin1Char(','));
                };
                page.sortKey = data->SortBy(column);
                page.isDesc = desc;
                EXPECT_EQ(data->Reorder(page), searched.recordCount);
                const QString collected = order(*data);
                // The sums written, as an export writes them, and the same order again.
                data->GetKeptRows(false);
                page.isDesc = !desc;
                data->Reorder(page);
                page.isDesc = desc;
                EXPECT_EQ(data->Reorder(page), searched.recordCount);
                EXPECT_EQ(collected.toStdString(), order(*data).toStdString());
                // A search in that order keeps the same order, which is the
                // filled work table's.
                const std::unique_ptr<dal_rpt_Report> again =
                    in ? std::unique_ptr<dal_rpt_Report>(std::make_unique<dal_rpt_rkSum>())
                       : std::make_unique<dal_rpt_ckSum>();
                m_PageInfor sorted = page;
                sorted.sortKey = again->SortBy(column);
                const m_recordSet first = again->GetListForCondition(fill, {}, sorted);
                ASSERT_TRUE(first.str_MsgBox.isEmpty());
                QStringList stored = collected.split(QLatin1Char(','));
                for (const char* gone : {"3", "20", "25"}) // no rows now
                    if (deleted)
                        stored.removeAll(QLatin1String(gone));
                EXPECT_EQ(stored.join(QLatin1Char(',')).toStdString(), order(*again).toStdString());
                if (!deleted) {
                    ASSERT_TRUE(again->insert_temp(fill).isResult);
                    QStringList filled;
                    const RecordSetPtr rs = ExecuteSql(QStringLiteral("select id from ") +
                                                       again->setup().workTable + again->OrderText(sorted));
                    for (int r = 0; r < rs->RecordCount(); ++r)
                        filled << rs->value(r, 0).toString();
                    EXPECT_EQ(collected.toStdString(), filled.join(QLatin1Char(',')).toStdString());
                }
            }
        }
    }
}

namespace
{
// The ids of a record set's first column, in its order.
QStringList ids(const RecordSetPtr& rs)
{
    QStringList out;
    for (int r = 0; rs && r < rs->RecordCount(); ++r)
        out << rs->value(r, 0).toString();
    return out;
}
} // namespace

// A search by code sorts the kept goods as SQLite's NOCASE collation orders
// their codes, ties by id: letters of either case, the bytes between the
// capitals and the small letters, a code that starts another, letters past
// ASCII (never folded), an empty code and a 0 byte inside a code; alone,
// under a keyword and under the zero filter on a sum, in both directions.
TEST_P(DirectPagesTest, ASearchByCodeIsSqlitesOrder)
{
    const char* const codes[] = {"_x",
                                 "Ax",
                                 "ax",
                                 "aX",
                                 "[",
                                 "A",
                                 "a",
                                 "Z",
                                 "z",
                                 "é1",
                                 "É1",
                                 "货A",
                                 "货a",
                                 "",
                                 "A1",
                                 "a10",
                                 "A1 ",
                                 "a1",
                                 "`",
                                 "G001",
                                 "g001",
                                 "A' || char(0) || '2",
                                 "A' || char(0) || '1"};
    int id = 100;
    for (const char* code : codes) {
        ++id;
        exec(
            QStringLiteral("INSERT INTO tb_goods_head (id, goodsTypeId, goodsCode, goodsName, status) VALUES "
                           "(%1, 7, '%2', '码%1', '启用')")
                .arg(id)
                .arg(QString::fromUtf8(code)));
        exec(QStringLiteral("INSERT INTO tb_goods_detail (id, headId, isDefault, unit, packQty) VALUES "
                            "(%1 * 10, %1, 1, '个', 1)")
                 .arg(id));
    }
    struct Case {
        const char* name;
        m_conditions list;
    };
    const Case cases[] = {
        {"all", {}},
        {"keyword a", {m_condition(SearchKey::Keyword, LinkOp::Like, QStringLiteral("a"))}},
        {"sum not 0", {m_condition(SearchKey::Balance, LinkOp::Ne, 0)}},
    };
    for (const Case& c : cases) {
        for (const bool desc : {true, false}) {
            for (const bool byColumn : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (desc ? " desc" : " asc") + (byColumn ? " column" : ""));
                const std::unique_ptr<dal_rpt_Report> data = sumReport();
                m_PageInfor page;
                const m_recordSet searched = searchSums(
                    *data, page, 1000, desc, c.list,
                    byColumn ? std::optional(data->SortBy(QStringLiteral("goodsCode"))) : std::nullopt);
                ASSERT_TRUE(searched.str_MsgBox.isEmpty()) << searched.str_MsgBox.toStdString();
                const QStringList shown = ids(searched.recordSet);
                EXPECT_EQ(shown.size(), searched.recordCount);
                // SQLite's own order of the filled rows.
                ASSERT_TRUE(data->insert_temp(allTags()).isResult);
                const ConditionSql where =
                    ReportConditionSql(c.list, data->setup().listFields, QStringLiteral("@c"));
                const QStringList filled =
                    ids(ExecuteSql(QStringLiteral("select id from ") + data->setup().workTable +
                                       QStringLiteral(" where 1=1") + where.sql + data->OrderText(page),
                                   where.params));
                ASSERT_GT(filled.size(), 10);
                EXPECT_EQ(shown.join(QLatin1Char(',')).toStdString(),
                          filled.join(QLatin1Char(',')).toStdString());
                // A page in the middle reads by position.
                page.int_PageSize = 7;
                page.int_currentPageIndex = 2;
                EXPECT_EQ(ids(data->GetPage(page)).join(QLatin1Char(',')).toStdString(),
                          filled.mid(7, 7).join(QLatin1Char(',')).toStdString());
            }
        }
    }
}

// Header clicks in a row after a search by code, on the sums and on other
// columns, with goods items left without a default unit since the search:
// each keeps the rows still stored in the order SQLite gives the filled
// rows, ties by id, and the keys of the others after them in the search's
// order, in memory or written, whatever the clicks before it.
TEST_P(DirectPagesTest, ClicksInARowKeepTheSearchsOrderForTheRowsGone)
{
    const StockSums::SumColumns sums = StockSums::SumColumns::Of(BillSetup::Of(GetParam()));
    const QString name = QStringLiteral("goodsName"), code = QStringLiteral("goodsCode");
    struct Click {
        QString column;
        bool desc;
    };
    const QList<QList<Click>> rows = {
        {{sums.qty, false}},
        {{sums.qty, true}, {sums.weight, false}},
        {{sums.qty, false}, {name, true}},
        {{sums.weight, true}, {code, false}, {sums.qty, true}},
        {{name, false}, {sums.qty, true}},
        {{sums.defaultQty, false}, {sums.qty, false}, {sums.qty, true}},
    };
    exec(QStringLiteral(
        "CREATE TEMP TABLE saved_units AS SELECT * FROM tb_goods_detail WHERE headId IN (3, 20, 25)"));
    for (const bool deleted : {false, true}) {
        for (const QList<Click>& clicks : rows) {
            QString trace = deleted ? QStringLiteral("deleted:") : QStringLiteral("kept:");
            for (const Click& c : clicks)
                trace +=
                    QLatin1Char(' ') + c.column + (c.desc ? QStringLiteral(" desc") : QStringLiteral(" asc"));
            SCOPED_TRACE(trace.toStdString());
            const std::unique_ptr<dal_rpt_Report> data = sumReport();
            m_PageInfor page;
            const m_recordSet searched = searchSums(*data, page, 1000, true);
            ASSERT_TRUE(searched.str_MsgBox.isEmpty());
            const QStringList searchOrder = ids(searched.recordSet);
            ASSERT_EQ(searchOrder.size(), searched.recordCount);
            const QStringList gone = {QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("25")};
            if (deleted) {
                exec(QStringLiteral("UPDATE tb_goods_detail SET isDefault = 0 WHERE headId = 3"));
                exec(QStringLiteral("DELETE FROM tb_goods_detail WHERE headId IN (20, 25)"));
            }
            for (const Click& c : clicks) {
                page.sortKey = data->SortBy(c.column);
                page.isDesc = c.desc;
                page.int_currentPageIndex = 1;
                EXPECT_EQ(data->Reorder(page), searched.recordCount);
            }
            // The rows shown: those of the filled rows in SQLite's order.
            const QStringList shown = ids(data->GetPage(page));
            const std::unique_ptr<dal_rpt_Report> filled = sumReport();
            ASSERT_TRUE(filled->insert_temp(allTags()).isResult);
            const QStringList expected = ids(ExecuteSql(QStringLiteral("select id from ") +
                                                        filled->setup().workTable + filled->OrderText(page)));
            EXPECT_EQ(shown.join(QLatin1Char(',')).toStdString(),
                      expected.join(QLatin1Char(',')).toStdString());
            // Every kept key once written: the rows gone last, in the search's order.
            data->ReadKeptRows(false);
            QStringList kept = expected;
            for (const QString& id : searchOrder)
                if (deleted && gone.contains(id))
                    kept << id;
            EXPECT_EQ(ids(ExecuteSql(QStringLiteral("select id from ") + data->setup().workTable +
                                     QStringLiteral("_keys order by pos")))
                          .join(QLatin1Char(','))
                          .toStdString(),
                      kept.join(QLatin1Char(',')).toStdString());
            exec(QStringLiteral("DELETE FROM tb_goods_detail WHERE headId IN (3, 20, 25)"));
            exec(QStringLiteral("INSERT INTO tb_goods_detail SELECT * FROM temp.saved_units"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, DirectPagesTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out),
                         [](const ::testing::TestParamInfo<BillDirection>& info) {
                             return info.param == BillDirection::In ? std::string("Inbound")
                                                                    : std::string("Outbound");
                         });
