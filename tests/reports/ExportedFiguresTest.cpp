#include "ReportFixture.h"

#include "BillStore.h"
#include "ReportSetup.h"
#include "dal_rpt_Reports.h"

#include <QDomElement>

namespace
{

using ExportedFiguresTest = ReportTest;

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
    const struct {
        const char* qty;
        double price;
        const char* packQty;
        const char* weight;
        const char* goodsCode; // none: the goods item's own
    } lines[] = {
        {"3", 1.5, "1.0000000000000002", "1e-10", nullptr}, {"12345678901234567000.0", 2, "1", "0", nullptr},
        {"2", 1.25, "'12.5kg'", "0.25", nullptr},           {"0.1 + 0.2", 3, "6", "0.5", nullptr},
        {"1", 0.30000000000000004, "1", "0", "'69012345'"}, {"1e-3", 2.5, "24", "1.5", "'10001'"},
    };
    const int n = int(std::size(lines));
    for (int i = 0; i < n; ++i) {
        const int id = i + 1;
        addBill(id, 12, 0, QStringLiteral("2024-05-%1").arg(id, 2, 10, QLatin1Char('0')));
        addLine(id, id, 1 + i % 3, 1, lines[i].price);
        exec(QStringLiteral("UPDATE %1 SET qty = %2, packQty = %3, weight = %4 WHERE id = %5")
                 .arg(t().lineTable, QString::fromLatin1(lines[i].qty), QString::fromLatin1(lines[i].packQty),
                      QString::fromLatin1(lines[i].weight))
                 .arg(id));
        if (lines[i].goodsCode)
            exec(QStringLiteral("UPDATE %1 SET goodsCode = %2 WHERE id = %3")
                     .arg(t().lineTable, QString::fromLatin1(lines[i].goodsCode))
                     .arg(id));
    }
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
    QMap<QString, char> kinds; // by field
    int compared = 0;
    for (int c = 0; c < fields.size(); ++c) {
        const QString& field = fields.at(c);
        SCOPED_TRACE(field.toStdString());
        const int gridColumn = ColumnOf(w, field);
        QSet<char> seen;
        for (int r = 0; r < n; ++r) {
            const QString ref = ShownSheet::ref(c, 3 + r);
            if (!sheet->texts.contains(ref))
                continue; // a blank
            seen.insert(sheet->kinds.value(ref));
            // The status columns show icons on screen; every other cell reads
            // as the window's.
            if (gridColumn < 0 || field == QLatin1String("passName"))
                continue;
            EXPECT_EQ(sheet->texts.value(ref), cell(w, r, gridColumn)) << ref.toStdString();
            ++compared;
        }
        EXPECT_LE(seen.size(), 1);
        kinds.insert(field, seen.isEmpty() ? 'b' : *seen.begin());
    }
    EXPECT_GE(compared, 18 * n);
    for (const char* field : {"goodsCode", "packQty", "qty", "totalQty", "totalWeight", "totalAmount"})
        EXPECT_EQ(kinds.value(QString::fromLatin1(field)), 's') << field;
    // The weights and the prices (shown to 3 places) stay numbers.
    EXPECT_EQ(kinds.value(QStringLiteral("weight")), 'n');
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

INSTANTIATE_TEST_SUITE_P(Directions, ExportedFiguresTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), DirectionName);

} // namespace
