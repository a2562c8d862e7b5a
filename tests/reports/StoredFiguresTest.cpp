/*
 * Checks that bill figures stored by another tool, with more digits and odder spellings than a
 * clerk types, pass through the bill list, the bill window and a remark-only save unchanged.
 * FigureMaker draws seeded random number texts, which the test writes as SQL literals through a
 * second workstation connection. storedLines snapshots every line row, with each REAL as its raw
 * bits. The test reads each bill's amount from the list pages, loads every bill into the
 * direction's bill window, compares each grid figure and the total, changes only the remark and
 * saves; the final snapshot must equal the first.
 */
#include "BillControls.h"
#include "ReportFixture.h"

#include "GridDriver.h"
#include "MsgBox.h"
#include "PlainOracle.h"
#include "frmBill.h"

#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlRecord>

#include <bit>
#include <random>

namespace
{

// Figures as another tool writes them into the file: SQL literals with 7 to 9
// decimals, exponent forms, prices of 4 or 5 decimals, 16 and 17 significant
// digits.
class FigureMaker
{
  public:
    // Picks one of four shapes with equal chance: a long fixed-point number, a small
    // negative-exponent form with either case of e, a positive-exponent form, or 16 to 17
    // significant digits.
    std::string qty()
    {
        switch (pick(4)) {
        case 0:
            // 1 to 4 whole digits and 7 to 9 decimals.
            return digits(1 + pick(4)) + "." + digits(7 + pick(3));
        case 1:
            // The leading digit is 1 to 9 and the exponent is 5 to 9, so the value lies below
            // 1e-4.
            return digits(1) + "." + digits(1 + pick(5)) + (pick(2) ? "e-" : "E-") +
                   std::to_string(5 + pick(5));
        case 2:
            return digits(1) + "." + digits(2) + "e+" + std::to_string(1 + pick(3));
        default:
            return sixteenOrSeventeen();
        }
    }
    std::string price()
    {
        switch (pick(3)) {
        case 0:
            // 1 to 3 whole digits with 4 or 5 decimals.
            return digits(1 + pick(3)) + "." + digits(4 + pick(2));
        case 1:
            // Always five decimals, from 0.00001 to 0.00009.
            return "0.0000" + std::to_string(1 + pick(9));
        default:
            return sixteenOrSeventeen();
        }
    }
    // Half the time a whole count from 1 to 24, otherwise one digit with 8 decimals.
    std::string packQty() { return pick(2) ? std::to_string(1 + pick(24)) : digits(1) + "." + digits(8); }

  private:
    // Uniform over 0 to n-1, so n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    // n digits, the first not 0.
    std::string digits(int n)
    {
        // The leading digit is never 0, so the text has exactly n significant digits.
        std::string s;
        for (int i = 0; i < n; ++i)
            s += char('0' + (i == 0 ? 1 + pick(9) : pick(10)));
        return s;
    }
    std::string sixteenOrSeventeen()
    {
        const int total = 16 + pick(2);
        // whole is at most 13, so at least 3 decimals follow; for example, total 17 and whole 5
        // give 5 whole digits and 12 decimals.
        const int whole = 1 + pick(13);
        return digits(whole) + "." + digits(total - whole);
    }
    // The fixed seed makes each run draw the same figures in the same order.
    std::mt19937 m_random{20261211};
};

// What a file of a tool other than this program holds: bills whose lines
// carry more digits than a clerk can type. The bill window shows each stored
// figure whole, totals the bill as the bill list does, and a save that
// changes only the remark writes every line back as it was, byte for byte.
class StoredFiguresTest : public ReportTest
{
  protected:
    // Each stored line of the direction, every column, REALs by their bits.
    std::vector<std::string> storedLines()
    {
        std::vector<std::string> out;
        QSqlQuery q(SharedConn());
        q.setForwardOnly(true);
        // Ordering by id lets two snapshots line up row for row.
        EXPECT_TRUE(q.exec(QStringLiteral("select * from %1 order by id").arg(t().lineTable)));
        while (q.next()) {
            std::string row;
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant v = q.value(c);
                row += q.record().fieldName(c).toStdString() + "=";
                // A double goes in as its 64-bit pattern, so a change in the last bit, which
                // decimal text could hide, makes the snapshots differ. Other values carry their
                // type name, so a number stored as text never matches the same number stored as an
                // integer.
                if (v.isNull())
                    row += "NULL";
                else if (v.typeId() == QMetaType::Double)
                    row += "R" + std::to_string(std::bit_cast<std::uint64_t>(v.toDouble()));
                else
                    row += std::string(v.typeName()) + ":" + v.toString().toStdString();
                row += " ";
            }
            out.push_back(row);
        }
        return out;
    }
};

TEST_P(StoredFiguresTest, TheBillWindowShowsTotalsAndSavesBackWhatIsStored)
{
    constexpr int kBills = 24;
    FigureMaker make;
    {
        // The inserts go through a second connection in their own scope, and it is closed before
        // any window opens.
        OtherWorkstation tool(appDir() + QStringLiteral("wms.db"));
        int lineId = 1;
        for (int b = 1; b <= kBills; ++b) {
            tool.exec(
                QStringLiteral("INSERT INTO %1 (id, accountId, billNo, ubillNo, utypeId, %2, %3, ispass, "
                               "remark, creator, createTime, userId) VALUES (%4, 12, '%5-2405-%6', "
                               "'U', %7, 1, '华东五金', 0, '旧备注', 'admin', '2024-05-02', 1)")
                    .arg(t().headTable, t().partnerIdCol, t().partnerNameCol)
                    .arg(b)
                    .arg(code())
                    .arg(b, 5, 10, QLatin1Char('0'))
                    .arg(in() ? 3 : 4));
            // Each bill gets 1 to 4 lines: bill 3 has 4 and bill 4 has 1. lineId keeps counting
            // across bills, so line ids stay unique.
            const int lines = 1 + b % 4;
            for (int r = 1; r <= lines; ++r, ++lineId) {
                // Only outbound lines have a salePrice column. For inbound bills both parts are
                // empty, so the column list and the values still match.
                const QString sale = in() ? QString() : QStringLiteral("salePrice, ");
                const QString salePrice =
                    in() ? QString() : QString::fromStdString(make.price()) + QStringLiteral(", ");
                tool.exec(QStringLiteral("INSERT INTO %1 (id, headId, rowNo, goodsTypeId, goodsTypeName, "
                                         "goodsId, goodsCode, goodsDetailCode, goodsName, goodsDesc, unit, "
                                         "inPrice, %2packQty, weight, qty, locationId, lotNo, remark) VALUES "
                                         "(%3, %4, %5, 7, '饮料', 1, 'G001', '6901', '可乐', '330ml', '瓶', "
                                         "%6, %7%8, %9, %10, 1, 'L1', '行')")
                              .arg(t().lineTable, sale)
                              .arg(lineId)
                              .arg(b)
                              .arg(r)
                              .arg(QString::fromStdString(make.price()), salePrice,
                                   QString::fromStdString(make.packQty()), QString::fromStdString(make.qty()),
                                   QString::fromStdString(make.qty())));
            }
        }
    }
    // The snapshot is taken before any window touches the data.
    const std::vector<std::string> before = storedLines();

    // The bill list's amount of every bill, page by page.
    ReportFrame* list = openHead();
    QStringList numbers;
    QStringList amounts;
    // Follows the next-page button until it is disabled, so every page's bills are collected in
    // list order.
    for (;;) {
        for (int r = 0; r < dataRows(list); ++r) {
            numbers << cell(list, r, ColumnOf(list, QStringLiteral("billNo")));
            amounts << cell(list, r, ColumnOf(list, QStringLiteral("totalAmount")));
        }
        if (!ui::child<QWidget>(list, "btn_NextPage")->isEnabled())
            break;
        ui::click(list, "btn_NextPage");
    }
    ASSERT_EQ(numbers.size(), kBills);

    // The window class follows the direction under test.
    frmBill* w = in() ? static_cast<frmBill*>(new frmImport) : static_cast<frmBill*>(new frmExport);
    w->show();
    ui::activate(w);
    FlexGrid* g = bill::vs_bill(w);
    QSqlQuery figures(SharedConn());
    for (int k = 0; k < kBills; ++k) {
        // The bill id is the zero-padded last five characters of the bill number, so 00007 gives
        // 7.
        const int id = numbers.at(k).right(5).toInt();
        SCOPED_TRACE(numbers.at(k).toStdString());
        w->LoadBill(id);
        ASSERT_EQ(bill::txt_id(w)->text().toInt(), id);
        // Every stored figure whole, as the oracle writes it.
        ASSERT_TRUE(figures.exec(QStringLiteral("select packQty, weight, inPrice, %1 qty from %2 where "
                                                "headId=%3 order by rowNo")
                                     .arg(in() ? QString() : QStringLiteral("salePrice,"), t().lineTable)
                                     .arg(id)));
        // Grid row 1 holds the first line, and the query rows follow rowNo. keys names the query's
        // columns in the query's order.
        for (int r = 1; figures.next(); ++r) {
            const QStringList keys = in() ? QStringList{QStringLiteral("packQty"), QStringLiteral("weight"),
                                                        QStringLiteral("inPrice"), QStringLiteral("qty")}
                                          : QStringList{QStringLiteral("packQty"), QStringLiteral("weight"),
                                                        QStringLiteral("inPrice"),
                                                        QStringLiteral("salePrice"), QStringLiteral("qty")};
            for (int f = 0; f < keys.size(); ++f) {
                // The expected text is the oracle's plain form of the stored double, with no
                // rounding to a display format.
                std::string expected = PlainOracle(figures.value(f).toDouble());
                // The line's price pads to the price format's one decimal at least.
                if (keys.at(f) == t().priceCol && expected.find('.') == std::string::npos)
                    expected += ".0";
                EXPECT_EQ(g->TextMatrix(r, keys.at(f)).toStdString(), expected) << keys.at(f).toStdString();
            }
        }
        // The window's total is the list's, digit for digit.
        QString total = bill::txt_BillAmount(w)->text();
        // The currency sign and thousands separators are stripped so the text parses as a decimal.
        total.remove(QStringLiteral("￥")).remove(QLatin1Char(','));
        // Both totals go through the same parse and print, so they are compared as Decimal texts
        // rather than as raw strings.
        const auto exact = [](const QString& text) {
            return Decimal::FromText(QStringView(text)).value_or(Decimal(-1)).toStdString();
        };
        EXPECT_EQ(exact(total), exact(amounts.at(k))) << total.toStdString();

        // Walked over by the cursor, then only the remark changed and saved.
        for (int r = g->Rows() - 1; r >= 1; --r)
            ui::clickCell(g, r, g->ColIndex(QStringLiteral("qty")));
        // Before this, a click on each qty cell from the last row up has entered every line. A
        // save that rewrote any visited figure would then show in the final snapshot.
        ui::focusOn(bill::txt_remark(w));
        ui::type(QStringLiteral("新"));
        // Answers Yes to the question the save asks.
        answer(MsgAnswer::Yes);
        ui::clickToolbar(w, "save");
        ASSERT_EQ(MsgBox::LastText(), QStringLiteral("保存成功!"));
    }
    // Every line column, with REALs compared to the bit, must equal the snapshot taken before the
    // windows.
    EXPECT_EQ(storedLines(), before);
    // No head keeps the old remark, so each of the 24 saves did write.
    EXPECT_EQ(count(t().headTable, QStringLiteral("remark='旧备注'")), 0);
    w->close();
    delete w;
}

// Runs the test once for inbound and once for outbound bills.
INSTANTIATE_TEST_SUITE_P(Directions, StoredFiguresTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), DirectionName);

} // namespace
