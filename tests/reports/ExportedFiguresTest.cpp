#include "ReportFixture.h"

#include "BillStore.h"
#include "ReportFill.h"
#include "ReportSetup.h"
#include "StockSums.h"
#include "dal_rpt_Reports.h"

#include <QDomElement>

#include <vector>

namespace
{

using StockSums::SumColumns;

// Bills of one line each whose stored figures another tool wrote, as SQL
// literals into the file.
class ExportedFiguresTest : public ReportTest
{
  protected:
    struct Written {
        const char* qty;
        double price;
        const char* packQty;
        const char* weight;
        const char* goodsCode = nullptr; // none: the goods item's own
    };
    // Bill i + 1 of May 2024 with line i + 1 of goods item 1 + i % 3.
    void addWritten(const std::vector<Written>& lines, int ispass)
    {
        for (int i = 0; i < int(lines.size()); ++i) {
            const int id = i + 1;
            const Written& l = lines.at(size_t(i));
            addBill(id, 12, ispass, QStringLiteral("2024-05-%1").arg(id, 2, 10, QLatin1Char('0')));
            addLine(id, id, 1 + i % 3, 1, l.price);
            exec(QStringLiteral("UPDATE %1 SET qty = %2, packQty = %3, weight = %4 WHERE id = %5")
                     .arg(t().lineTable, QString::fromLatin1(l.qty), QString::fromLatin1(l.packQty),
                          QString::fromLatin1(l.weight))
                     .arg(id));
            if (l.goodsCode)
                exec(QStringLiteral("UPDATE %1 SET goodsCode = %2 WHERE id = %3")
                         .arg(t().lineTable, QString::fromLatin1(l.goodsCode))
                         .arg(id));
        }
    }
};

// The text a report window shows of a field in a data row, for the checks
// of its workbook and print data; none for a field it does not show or shows
// as a picture (the status columns). compared counts the texts given.
std::optional<QString> ShownText(ReportFrame* w, int row, const QString& field, int* compared = nullptr)
{
    const int col = w->layout().column(field);
    if (col < 0 || col == w->layout().statusCol())
        return std::nullopt;
    if (compared)
        ++*compared;
    return w->grid()->TextMatrix(w->layout().headerRows + row, col);
}

// Lines whose stored figures another tool wrote: 16 and 17 significant
// digits (packQty 1.0000000000000002, a quantity of 12345678901234567000,
// 0.1 + 0.2), a weight of 1e-10, a text in a number column ('12.5kg') and a
// goods code in digits. The line detail's workbook, read back by a real
// spreadsheet reader, shows in every cell the text the window shows; every
// column is one kind (the goods codes texts, the columns holding a figure of
// more than 15 digits or a text texts throughout, the weights numbers); the
// bill's print data prints the same digits as the window.
TEST_P(ExportedFiguresTest, TheWorkbookAndThePrintShowTheWindowsDigits)
{
    if (!HasSpreadsheetReader())
        GTEST_SKIP() << "python3-openpyxl (scripts/deps.sh) reads the workbook back";
    const std::vector<Written> lines = {
        {"3", 1.5, "1.0000000000000002", "1e-10"},
        {"12345678901234567000.0", 2, "1", "0"},
        {"2", 1.25, "'12.5kg'", "0.25"},
        {"0.1 + 0.2", 3, "6", "0.5"},
        {"1", 0.30000000000000004, "1", "0", "'69012345'"},
        {"1e-3", 2.5, "24", "1.5", "'10001'"},
    };
    const int n = int(lines.size());
    addWritten(lines, 0);
    ASSERT_EQ(scalar(QStringLiteral("SELECT typeof(packQty) FROM %1 WHERE id = 3").arg(t().lineTable)),
              QStringLiteral("text"));

    ReportFrame* w = openDetail();
    ASSERT_EQ(w->keptCount(), n);
    ASSERT_EQ(dataRows(w), n);
    const auto shown = [&](int row, const QString& field) { return cell(w, row, ColumnOf(w, field)); };
    EXPECT_EQ(shown(n - 1, QStringLiteral("packQty")), QStringLiteral("1.0000000000000002"));
    EXPECT_EQ(shown(n - 2, QStringLiteral("qty")), QStringLiteral("12345678901234567000"));
    EXPECT_EQ(shown(n - 3, QStringLiteral("packQty")), QStringLiteral("12.5kg"));
    EXPECT_EQ(shown(n - 4, QStringLiteral("qty")), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(shown(n - 1, QStringLiteral("weight")), QStringLiteral("0.0000000001"));

    ui::clickToolbar(w, "export");
    const std::optional<ShownSheet> sheet = ReadShownSheet(lastExport());
    ASSERT_TRUE(sheet.has_value()) << lastExport().toStdString();
    const QStringList fields = BillDetailSetup(dir()).exportColumns.split(QLatin1Char(','));
    ASSERT_EQ(fields.size(), 24);
    int compared = 0;
    const QList<char> sheetKinds = ExpectSheetAsShown(*sheet, int(fields.size()), n, [&](int r, int c) {
        return ShownText(w, r, fields.at(c), &compared);
    });
    QMap<QString, char> kinds; // by field
    for (int c = 0; c < fields.size(); ++c)
        kinds.insert(fields.at(c), sheetKinds.at(c));
    EXPECT_GE(compared, 18 * n);
    for (const char* field : {"goodsCode", "packQty", "qty", "totalQty", "totalWeight", "totalAmount"})
        EXPECT_EQ(kinds.value(QString::fromLatin1(field)), 's') << field;
    // The weights stay numbers; a price shows as the price a line keeps of
    // it, as the bill shows it, so another tool's 0.30000000000000004 is 0.3
    // and the price column stays numbers.
    EXPECT_EQ(kinds.value(QStringLiteral("weight")), 'n');
    EXPECT_EQ(shown(n - 5, t().priceCol), QStringLiteral("0.3"));
    EXPECT_EQ(kinds.value(t().priceCol), 'n');

    // The bill's print data: every line's quantity and amount as the window
    // shows them.
    ASSERT_TRUE(installPrintTemplates());
    BillStore store(t());
    for (int r = 0; r < n; ++r) {
        const int id = n - r;
        SCOPED_TRACE(id);
        const QDomElement printed =
            store.GetDetailRowNode({m_condition(SearchKey::HeadId, LinkOp::Eq, id)}, t().printTemplate)
                .firstChildElement(QStringLiteral("DataRow"));
        ASSERT_FALSE(printed.isNull());
        for (const char* field : {"qty", "totalAmount"})
            EXPECT_EQ(printed.firstChildElement(QString::fromLatin1(field)).text(),
                      shown(r, QString::fromLatin1(field)))
                << field;
    }
}

// The bill list and the goods sums of figures another tool wrote: goods
// limits of 16 and 17 significant digits, 1e-10 and a text ('12kg'), sums
// past what a spreadsheet number holds. Each workbook, read back by a real
// spreadsheet reader, shows in every cell the window's text, every column of
// one kind; the goods sums' print data prints the same texts.
TEST_P(ExportedFiguresTest, TheListsAndSumsShowTheWindowsDigitsEverywhere)
{
    if (!HasSpreadsheetReader())
        GTEST_SKIP() << "python3-openpyxl (scripts/deps.sh) reads the workbook back";
    exec(
        QStringLiteral("UPDATE tb_goods_head SET upqty = 1.0000000000000002, downqty = '12kg' WHERE id = 1"));
    exec(QStringLiteral("UPDATE tb_goods_head SET upqty = 12345678901234567, downqty = 1e-10 WHERE id = 2"));
    exec(QStringLiteral("UPDATE tb_goods_head SET upqty = 0.30000000000000004 WHERE id = 3"));
    const int n = 4;
    addWritten({{"3", 1.5, "1.0000000000000002", "1e-10"},
                {"12345678901234567000.0", 2, "1", "0.25"},
                {"2", 1.25, "'12.5kg'", "0.5"},
                {"0.0001", 3, "1", "0.5"}},
               1);
    const struct {
        const char* what;
        std::function<ReportFrame*()> open;
        ReportSetup (*setup)(BillDirection);
        int rows;
        QStringList texts; // fields exported as texts
    } reports[] = {
        {"bill list", [this] { return openHead(); }, &BillListSetup, n, {QStringLiteral("totalAmount")}},
        {"goods sums",
         [this] { return openSum(); },
         &GoodsSumSetup,
         3,
         {QStringLiteral("upqty"), QStringLiteral("downqty"), SumColumns::Of(t()).qty,
          SumColumns::Of(t()).weight, SumColumns::Of(t()).defaultQty}},
    };
    ASSERT_TRUE(installPrintTemplates());
    for (const auto& report : reports) {
        SCOPED_TRACE(report.what);
        ReportFrame* w = report.open();
        ASSERT_EQ(dataRows(w), report.rows);
        ui::clickToolbar(w, "export");
        const std::optional<ShownSheet> sheet = ReadShownSheet(lastExport());
        ASSERT_TRUE(sheet.has_value()) << lastExport().toStdString();
        const QStringList fields = report.setup(dir()).exportColumns.split(QLatin1Char(','));
        const QList<char> kinds =
            ExpectSheetAsShown(*sheet, int(fields.size()), report.rows,
                               [&](int r, int c) { return ShownText(w, r, fields.at(c)); });
        for (const QString& field : report.texts)
            EXPECT_EQ(kinds.value(int(fields.indexOf(field))), 's') << field.toStdString();
        if (report.setup == &GoodsSumSetup) {
            // The print data of the sums: every field the window shows, as it shows it.
            int r = 0;
            const QDomElement record = w->data()->GetDetailRowNode(t().sumTemplate);
            for (QDomElement row = record.firstChildElement(); !row.isNull();
                 row = row.nextSiblingElement()) {
                for (QDomElement e = row.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                    if (const std::optional<QString> shown = ShownText(w, r, e.tagName())) {
                        EXPECT_EQ(e.text().toStdString(), shown->toStdString())
                            << r << " " << e.tagName().toStdString();
                    }
                }
                ++r;
            }
            EXPECT_EQ(r, report.rows);
        }
        delete w;
    }
}

// Quantities another tool stored in every spelling: with its unit
// ('13.75kg'), full-width ('１２．５'), empty, 'nan', 'inf', 1e308, an
// infinity and 1e-400 with its unit. The line detail shows each as stored
// and its 小件数量 and 金额 as the number it reads as (12.5 for the
// full-width text, never 0); the workbook and the bill's print data show the
// window's texts; the bill list's amount is the sum of those amounts.
TEST_P(ExportedFiguresTest, EverySpellingExportsAndPrintsAsTheWindowShowsIt)
{
    if (!HasSpreadsheetReader())
        GTEST_SKIP() << "python3-openpyxl (scripts/deps.sh) reads the workbook back";
    const struct {
        const char* qty;
        const char* totalQty; // 小件数量 shown
        const char* amount;   // 金额 shown (at a price of 2)
    } spellings[] = {
        {"'13.75kg'", "13.75", "27.5"},
        {"'１２．５'", "12.5", "25.0"},
        {"''", "0", "0"},
        {"'nan'", "0", "0"},
        {"'inf'", "0", "0"},
        {"'1e-400kg'", "0.0000000000", "0"},
        {"9e999", "", ""},
    };
    std::vector<Written> lines;
    for (const auto& sp : spellings)
        lines.push_back({sp.qty, 2, "1", "0"});
    const int n = int(lines.size());
    addWritten(lines, 0);
    for (int i = 0; i < n; ++i) // in UTF-8 (the full-width text)
        exec(QStringLiteral("UPDATE %1 SET qty = %2 WHERE id = %3")
                 .arg(t().lineTable, QString::fromUtf8(spellings[i].qty))
                 .arg(i + 1));

    ReportFrame* w = openDetail();
    ASSERT_EQ(dataRows(w), n);
    const auto shown = [&](int row, const QString& field) { return cell(w, row, ColumnOf(w, field)); };
    for (int i = 0; i < n; ++i) {
        const int row = n - 1 - i; // newest bill first
        SCOPED_TRACE(spellings[i].qty);
        const QString amount = shown(row, QStringLiteral("totalAmount"));
        EXPECT_EQ(amount, QString::fromUtf8(spellings[i].amount));
        const QString pieces = shown(row, QStringLiteral("totalQty"));
        if (*spellings[i].totalQty)
            EXPECT_TRUE(pieces.startsWith(QString::fromUtf8(spellings[i].totalQty))) << pieces.toStdString();
        else
            EXPECT_TRUE(pieces.isEmpty()) << pieces.toStdString();
    }
    ui::clickToolbar(w, "export");
    const std::optional<ShownSheet> sheet = ReadShownSheet(lastExport());
    ASSERT_TRUE(sheet.has_value()) << lastExport().toStdString();
    const QStringList fields = BillDetailSetup(dir()).exportColumns.split(QLatin1Char(','));
    ExpectSheetAsShown(*sheet, int(fields.size()), n,
                       [&](int r, int c) { return ShownText(w, r, fields.at(c)); });

    ASSERT_TRUE(installPrintTemplates());
    BillStore store(t());
    for (int r = 0; r < n; ++r) {
        const int id = n - r;
        SCOPED_TRACE(id);
        const QDomElement printed =
            store.GetDetailRowNode({m_condition(SearchKey::HeadId, LinkOp::Eq, id)}, t().printTemplate)
                .firstChildElement(QStringLiteral("DataRow"));
        ASSERT_FALSE(printed.isNull());
        // (An amount of 0 shows as "0" in the detail and "0.0" in the bill.)
        if (ReadDecimal(shown(r, QStringLiteral("totalAmount"))).isZero())
            continue;
        EXPECT_EQ(printed.firstChildElement(QStringLiteral("totalAmount")).text(),
                  shown(r, QStringLiteral("totalAmount")));
    }
    delete w;

    // The bill list shows the full-width bill's amount as 25.0.
    ReportFrame* list = openHead();
    bool found = false;
    for (int r = 0; r < dataRows(list); ++r) {
        if (cell(list, r, ColumnOf(list, QStringLiteral("billNo"))) ==
            QStringLiteral("%1-2405-00002").arg(code())) {
            EXPECT_EQ(cell(list, r, ColumnOf(list, QStringLiteral("totalAmount"))), QStringLiteral("25.0"));
            found = true;
        }
    }
    EXPECT_TRUE(found);
    delete list;
}

INSTANTIATE_TEST_SUITE_P(Directions, ExportedFiguresTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), DirectionName);

} // namespace
