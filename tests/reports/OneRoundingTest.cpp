// Default units (默认件数) are rounded once from the exact quotient of the
// pieces and the default unit's pieces, on every road: the goods sums' grid,
// their order, export and print data, and the line detail. The digits to
// expect come from a digit-string divider of our own (QuotientOracle).

#include "ReportFixture.h"

#include "BillControls.h"
#include "PlainOracle.h"
#include "ReportSetup.h"
#include "StockSums.h"
#include "XlsxSheet.h"
#include "dal_rpt_Reports.h"
#include "frmBill.h"

#include <QDomElement>
#include <algorithm>
#include <map>
#include <memory>

namespace
{

class OneRoundingTest : public ReportTest
{
  protected:
    // A goods item whose default unit holds pack pieces, with one audited
    // line of pieces / scale pieces (in a one-piece unit).
    struct Item {
        const char* code;
        unsigned long long pack;
        unsigned long long pieces;
        unsigned long long scale;
    };
    // Quotients in [0.0004995, 0.0005) and just around them.
    static constexpr Item kItems[] = {
        {"D2001", 2001, 1, 1},      // 0.00049975…: "0.0005", never "0.001"
        {"D2002", 2002, 1, 1},      // 0.00049950…
        {"D2003", 2003, 1, 1},      // 0.00049925…: "0.000499"
        {"D2000", 2000, 1, 1},      // 0.0005 exactly: 3 places, "0.001"
        {"D1999", 1999, 1, 1},      // 0.00050025…: "0.001"
        {"DP1", 1, 4999, 10000000}, // 0.0004999 pieces: "0.0005"
        {"DP2", 1, 4995, 10000000}, // 0.0004995 pieces: "0.0005"
        {"DP3", 1, 4994, 10000000}, // 0.0004994 pieces: "0.000499"
        {"DP4", 3, 1, 1},           // 1/3: "0.333"
    };

    void addItems()
    {
        int id = 20;
        for (const Item& item : kItems) {
            ++id;
            exec(QStringLiteral("INSERT INTO tb_goods_head (id, goodsTypeId, goodsCode, goodsName, pinyin, "
                                "status) VALUES (%1, 7, '%2', '品%1', 'P', '启用')")
                     .arg(id)
                     .arg(QLatin1String(item.code)));
            exec(QStringLiteral("INSERT INTO tb_goods_detail (id, headId, isDefault, unit, packQty) VALUES "
                                "(%1, %1, 1, '箱', %2)")
                     .arg(id)
                     .arg(item.pack));
            addBill(id, 12, 1, QStringLiteral("2024-05-02"));
            addLine(id, id, id, double(item.pieces) / double(item.scale), 1);
        }
    }

    // The default units every road must show, by goods code: the exact
    // quotient rounded once, in "#0.0##" where it has at most 3 places.
    static std::map<QString, QString> expected()
    {
        std::map<QString, QString> out;
        for (const Item& item : kItems) {
            std::string q = QuotientOracle(item.pieces, item.pack * item.scale);
            if (q.find('.') == std::string::npos)
                q += ".0";
            out[QLatin1String(item.code)] = QString::fromStdString(q);
        }
        return out;
    }

    // The default units of the shown rows by goods code.
    static std::map<QString, QString> shownUnits(ReportFrame* w, const QString& field)
    {
        std::map<QString, QString> out;
        for (int r = 0; r < dataRows(w); ++r) {
            const QString code = cell(w, r, ColumnOf(w, QStringLiteral("goodsCode")));
            if (code.startsWith(QLatin1Char('D')))
                out[code] = cell(w, r, ColumnOf(w, field));
        }
        return out;
    }
};

TEST_P(OneRoundingTest, DefaultUnitsReadTheirExactQuotientRoundedOnceOnEveryRoad)
{
    addItems();
    const std::map<QString, QString> units = expected();
    ASSERT_EQ(units.at(QStringLiteral("D2001")), QStringLiteral("0.0005"));
    ASSERT_EQ(units.at(QStringLiteral("DP1")), QStringLiteral("0.0005"));
    const QString field = StockSums::SumColumns::Of(t()).defaultQty;

    // The goods sums' grid.
    ReportFrame* sums = openSum();
    EXPECT_EQ(shownUnits(sums, field), units);
    // The pieces of 0.0004999 stay whole beside them.
    {
        dal_rpt_Report data(GoodsSumSetup, dir());
        ReportFill fill;
        fill.accountList = QStringLiteral("12,0");
        m_PageInfor page;
        page.sortKey = data.SortBy(field);
        page.int_PageSize = 100;
        page.int_currentPageIndex = 1;
        const m_recordSet r = data.GetListForCondition(fill, {}, page);
        ASSERT_TRUE(r.str_MsgBox.isEmpty()) << r.str_MsgBox.toStdString();
        // The order follows the figures shown, ascending and descending.
        for (const bool desc : {false, true}) {
            page.isDesc = desc;
            const RecordSetPtr rows = desc ? data.GetPage(page) : r.recordSet;
            QStringList shown;
            for (int i = 0; i < rows->RecordCount(); ++i)
                if (rows->text(i, QStringLiteral("goodsCode")).startsWith(QLatin1Char('D')))
                    shown << rows->text(i, field);
            ASSERT_EQ(shown.size(), int(units.size()));
            QStringList sorted = shown;
            std::stable_sort(sorted.begin(), sorted.end(), [desc](const QString& a, const QString& b) {
                const Decimal x = *Decimal::FromText(QStringView(a));
                const Decimal y = *Decimal::FromText(QStringView(b));
                return desc ? y < x : x < y;
            });
            EXPECT_EQ(shown, sorted) << (desc ? "descending" : "ascending");
            for (int i = 0; i < rows->RecordCount(); ++i) {
                if (rows->text(i, QStringLiteral("goodsCode")) == QLatin1String("DP1")) {
                    EXPECT_EQ(rows->text(i, StockSums::SumColumns::Of(t()).qty), QStringLiteral("0.0004999"));
                }
            }
        }
    }

    // Its export: each cell the text the grid shows.
    ui::clickToolbar(sums, "export");
    const XlsxSheet sheet = ReadXlsxSheet(lastExport());
    const QStringList fields = GoodsSumSetup(dir()).exportColumns.split(QLatin1Char(','));
    const int codeCol = int(fields.indexOf(QStringLiteral("goodsCode")));
    const int unitsCol = int(fields.indexOf(field));
    std::map<QString, QString> exported;
    for (const QStringList& row : sheet.rows)
        if (row.value(codeCol).startsWith(QLatin1Char('D')))
            exported[row.value(codeCol)] = row.value(unitsCol);
    ASSERT_EQ(exported.size(), units.size());
    for (const auto& [code, shown] : units)
        EXPECT_EQ(Decimal::FromText(QStringView(exported[code])), Decimal::FromText(QStringView(shown)))
            << code.toStdString() << " exported " << exported[code].toStdString();

    // Its print data.
    ASSERT_TRUE(installPrintTemplates());
    std::map<QString, QString> printed;
    const QDomElement record = sums->data()->GetDetailRowNode(t().sumTemplate);
    for (QDomElement row = record.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
        const QString code = row.firstChildElement(QStringLiteral("goodsCode")).text();
        if (code.startsWith(QLatin1Char('D')))
            printed[code] = row.firstChildElement(field).text();
    }
    EXPECT_EQ(printed, units);
    delete sums;

    // The line detail: each line's default units.
    ReportFrame* detail = openDetail();
    EXPECT_EQ(shownUnits(detail, QStringLiteral("totalDefaultQty")), units);
    delete detail;
}

// Quantities another tool stored as texts of 5 to 8 characters, with a unit
// or full-width: the line detail's 数量 column and the bill window's grid
// are wide enough for each, so none is cut on the left into another number.
TEST_P(OneRoundingTest, TextQuantitiesShowWholeInTheDetailAndTheBill)
{
    const QStringList quantities = {QStringLiteral("45.25kg"), QStringLiteral("36.25kg"),
                                    QStringLiteral("12.5 kg"), QStringLiteral("１２．５"),
                                    QStringLiteral("7.5箱"),   QStringLiteral("1234.5kg")};
    addBill(1, 12, 0, QStringLiteral("2024-05-02"));
    for (int i = 0; i < quantities.size(); ++i) {
        addLine(i + 1, 1, 1, 1, 2);
        ExecuteParaSql(QStringLiteral("UPDATE %1 SET qty = @qty WHERE id = @id").arg(t().lineTable),
                       {{QStringLiteral("@qty"), quantities.at(i)}, {QStringLiteral("@id"), i + 1}});
    }
    const auto fits = [](FlexGrid* grid, int col, const QString& text) {
        return grid->columnWidth(col) >= grid->fontMetrics().horizontalAdvance(text) + 4;
    };
    ReportFrame* detail = openDetail();
    ASSERT_EQ(dataRows(detail), int(quantities.size()));
    const int qtyCol = ColumnOf(detail, QStringLiteral("qty"));
    for (int r = 0; r < dataRows(detail); ++r) {
        const QString shown = cell(detail, r, qtyCol);
        EXPECT_TRUE(quantities.contains(shown)) << shown.toStdString();
        EXPECT_TRUE(fits(detail->grid(), qtyCol, shown)) << shown.toStdString();
    }
    delete detail;

    exec(QStringLiteral("update %1 set createTime='2024-05-02'").arg(t().headTable));
    std::unique_ptr<frmBill> window;
    if (in())
        window = std::make_unique<frmImport>();
    else
        window = std::make_unique<frmExport>();
    window->show();
    window->LoadBill(1);
    FlexGrid* grid = bill::vs_bill(window.get());
    const int col = grid->ColIndex(QStringLiteral("qty"));
    for (int r = 1; r <= int(quantities.size()); ++r) {
        EXPECT_EQ(grid->TextMatrix(r, col), quantities.at(r - 1));
        EXPECT_TRUE(fits(grid, col, quantities.at(r - 1))) << quantities.at(r - 1).toStdString();
    }
}

// A stock limit stored as blanks is no figure: the goods sums' grid and its
// workbook show it alike, as nothing, and the column's other limits stay
// number cells.
TEST_P(OneRoundingTest, ABlankLimitReadsAsNothingInTheGridAndTheWorkbook)
{
    exec(QStringLiteral("UPDATE tb_goods_head SET upqty = '  ', downqty = char(12288) WHERE id = 1"));
    exec(QStringLiteral("UPDATE tb_goods_head SET upqty = 12.5 WHERE id = 2"));
    ReportFrame* sums = openSum();
    const int codeCol = ColumnOf(sums, QStringLiteral("goodsCode"));
    std::map<QString, std::pair<QString, QString>> shown;
    for (int r = 0; r < dataRows(sums); ++r)
        shown[cell(sums, r, codeCol)] = {cell(sums, r, ColumnOf(sums, QStringLiteral("upqty"))),
                                         cell(sums, r, ColumnOf(sums, QStringLiteral("downqty")))};
    EXPECT_EQ(shown[QStringLiteral("G001")], std::make_pair(QString(), QString()));
    EXPECT_EQ(shown[QStringLiteral("G002")].first, QStringLiteral("12.5"));
    ui::clickToolbar(sums, "export");
    const XlsxSheet sheet = ReadXlsxSheet(lastExport());
    const QStringList fields = GoodsSumSetup(dir()).exportColumns.split(QLatin1Char(','));
    const int code = int(fields.indexOf(QStringLiteral("goodsCode")));
    const int up = int(fields.indexOf(QStringLiteral("upqty")));
    const int down = int(fields.indexOf(QStringLiteral("downqty")));
    int seen = 0;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QStringList& row = sheet.rows.at(r);
        const QString ref = QChar(u'A' + up) + QString::number(r + 1);
        if (row.value(code) == QLatin1String("G001")) {
            EXPECT_EQ(row.value(up), QString());
            EXPECT_EQ(row.value(down), QString());
            EXPECT_TRUE(sheet.cells.value(ref).isEmpty()) << "a blank cell";
            ++seen;
        } else if (row.value(code) == QLatin1String("G002")) {
            EXPECT_EQ(row.value(up), QStringLiteral("12.5"));
            EXPECT_TRUE(sheet.numbers.contains(ref)) << "a number cell";
            ++seen;
        }
    }
    EXPECT_EQ(seen, 2);
    delete sums;
}

INSTANTIATE_TEST_SUITE_P(Directions, OneRoundingTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), DirectionName);

} // namespace
