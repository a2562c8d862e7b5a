#include "TestEnv.h"

#include "Clock.h"
#include "DbError.h"
#include "ExcelExport.h"
#include "Launcher.h"
#include "RowReader.h"
#include "SmallDisk.h"
#include "WorkProgress.h"
#include "WorkbookFault.h"
#include "XlsxSheet.h"
#include "sqlHelper.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <zlib.h>

namespace
{

// One cell read back from the workbook: its text (a number as a spreadsheet
// shows it in its general format: SpreadsheetDigits) and its font size.
struct Cell {
    QString text;
    QString stored; // a number's value as the file holds it
    bool isNumber = false;
    double fontSize = 0;
    QString numberFormat; // "General" unless a display format was set
};

// A workbook read back through its XML parts.
class Workbook
{
  public:
    explicit Workbook(const QString& path) : m_path(path)
    {
        QStringList shared;
        const QDomDocument strings = part(QStringLiteral("xl/sharedStrings.xml"), true);
        const QDomNodeList si = strings.elementsByTagName(QStringLiteral("si"));
        for (int i = 0; i < si.size(); ++i)
            shared.append(si.at(i).toElement().text());

        const QDomDocument styles = part(QStringLiteral("xl/styles.xml"));
        QList<double> fontSizes;
        const QDomNodeList fonts = styles.documentElement()
                                       .firstChildElement(QStringLiteral("fonts"))
                                       .elementsByTagName(QStringLiteral("font"));
        for (int i = 0; i < fonts.size(); ++i)
            fontSizes.append(fonts.at(i)
                                 .firstChildElement(QStringLiteral("sz"))
                                 .attribute(QStringLiteral("val"))
                                 .toDouble());
        const QDomNodeList xfs = styles.documentElement()
                                     .firstChildElement(QStringLiteral("cellXfs"))
                                     .elementsByTagName(QStringLiteral("xf"));
        QMap<int, QString> numFmts = {{0, QStringLiteral("General")},
                                      {1, QStringLiteral("0")},
                                      {2, QStringLiteral("0.00")},
                                      {3, QStringLiteral("#,##0")},
                                      {4, QStringLiteral("#,##0.00")}};
        const QDomNodeList customFmts = styles.documentElement().elementsByTagName(QStringLiteral("numFmt"));
        for (int i = 0; i < customFmts.size(); ++i) {
            const QDomElement f = customFmts.at(i).toElement();
            numFmts.insert(f.attribute(QStringLiteral("numFmtId")).toInt(),
                           f.attribute(QStringLiteral("formatCode")));
        }
        for (int i = 0; i < xfs.size(); ++i) {
            const QDomElement xf = xfs.at(i).toElement();
            m_styleFontSize.append(fontSizes.value(xf.attribute(QStringLiteral("fontId")).toInt()));
            m_styleNumFmt.append(numFmts.value(xf.attribute(QStringLiteral("numFmtId")).toInt()));
        }

        m_sheet = part(QStringLiteral("xl/worksheets/sheet1.xml"));
        const QDomNodeList cells = m_sheet.elementsByTagName(QStringLiteral("c"));
        for (int i = 0; i < cells.size(); ++i) {
            const QDomElement c = cells.at(i).toElement();
            Cell cell;
            const QString v = c.firstChildElement(QStringLiteral("v")).text();
            if (c.attribute(QStringLiteral("t")) == QLatin1String("s")) {
                cell.text = shared.value(v.toInt());
            } else if (c.attribute(QStringLiteral("t")) == QLatin1String("inlineStr")) {
                cell.text = c.firstChildElement(QStringLiteral("is")).text();
            } else {
                cell.stored = v;
                cell.text = v.isEmpty() ? v : SpreadsheetDigits(v);
                cell.isNumber = !v.isEmpty();
            }
            const int style = c.attribute(QStringLiteral("s"), QStringLiteral("0")).toInt();
            cell.fontSize = m_styleFontSize.value(style);
            cell.numberFormat = m_styleNumFmt.value(style);
            m_cells.insert(c.attribute(QStringLiteral("r")), cell);
        }
    }

    const QMap<QString, Cell>& cells() const { return m_cells; }
    QString text(const QString& ref) const { return m_cells.value(ref).text; }
    // Font size of the cells nothing was written into: the default style
    // (0), as no column of the sheet names one.
    double emptyCellFontSize() const
    {
        if (!m_sheet.elementsByTagName(QStringLiteral("col")).isEmpty())
            return 0;
        return m_styleFontSize.value(0);
    }
    // The range the sheet declares it uses ("A1:D4").
    QString dimension() const
    {
        return m_sheet.elementsByTagName(QStringLiteral("dimension"))
            .at(0)
            .toElement()
            .attribute(QStringLiteral("ref"));
    }

  private:
    QDomDocument part(const QString& name, bool optional = false) const
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), m_path, name});
        EXPECT_TRUE(unzip.waitForFinished(10000)) << "unzip is needed to read the workbook back";
        const QByteArray xml = unzip.readAllStandardOutput();
        QDomDocument doc;
        if (!doc.setContent(xml) && !optional)
            ADD_FAILURE() << "no part " << name.toStdString() << " in " << m_path.toStdString();
        return doc;
    }

    QString m_path;
    QDomDocument m_sheet;
    QList<double> m_styleFontSize;
    QStringList m_styleNumFmt;
    QMap<QString, Cell> m_cells;
};

// The reference of a cell: column from 0, row from 1 ("AB3").
QString CellRef(int column, int row)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

class ExcelExportTest : public DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Clock::SetFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7)));
    }

    QString exportDir() const { return appDir() + QStringLiteral("qvPrint/generateXls/"); }
    QStringList exports() const { return QDir(exportDir()).entryList(QDir::Files, QDir::Name); }

    static RecordSet sample()
    {
        return RecordSet({QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("qty")},
                         {{QStringLiteral("007"), QStringLiteral("螺丝 M6"), 12.5}});
    }
};

TEST_F(ExcelExportTest, TitleHeadersAndRowsInPlace)
{
    RecordSet rs(
        {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("qty"), QStringLiteral("note")},
        {
            {QStringLiteral("007"), QStringLiteral("螺丝 M6"), 12.5, QVariant()},
            {QStringLiteral("123"), QStringLiteral("O'Brien & <Co>"), 3,
             QStringLiteral("2024-01-02 10:00:00")},
        });
    const ExportData data = RecordSetToArray(rs);
    EXPECT_TRUE(rs.eof());
    ASSERT_TRUE(data.hasData);
    EXPECT_EQ(data.rowCount, 2);
    EXPECT_EQ(data.data.at(0), (QStringList{QStringLiteral("007"), QStringLiteral("螺丝 M6"),
                                            QStringLiteral("12.5"), QString()}));

    ExportToExcel(data, QStringLiteral("货品信息"), QStringLiteral("编码,名称,数量,备注"));

    EXPECT_EQ(shown(), QStringList{QStringLiteral("导出完成！")});
    EXPECT_EQ(MsgBox::Shown().at(0).title, QStringLiteral("System"));
    EXPECT_EQ(MsgBox::Shown().at(0).icon, MsgIcon::Information);
    ASSERT_EQ(exports(), QStringList{QStringLiteral("20240305-090807.xlsx")});
    ASSERT_EQ(Launcher::Launches().size(), 1);
    EXPECT_EQ(Launcher::Launches().at(0).url.toLocalFile(),
              exportDir() + QStringLiteral("20240305-090807.xlsx"));

    const Workbook book(exportDir() + exports().at(0));
    const QMap<QString, QString> expected = {
        {QStringLiteral("A1"), QStringLiteral("货品信息")},
        {QStringLiteral("A2"), QStringLiteral("编码")},
        {QStringLiteral("B2"), QStringLiteral("名称")},
        {QStringLiteral("C2"), QStringLiteral("数量")},
        {QStringLiteral("D2"), QStringLiteral("备注")},
        {QStringLiteral("A3"), QStringLiteral("007")},
        {QStringLiteral("B3"), QStringLiteral("螺丝 M6")},
        {QStringLiteral("C3"), QStringLiteral("12.5")},
        {QStringLiteral("D3"), QString()},
        {QStringLiteral("A4"), QStringLiteral("123")},
        {QStringLiteral("B4"), QStringLiteral("O'Brien & <Co>")},
        {QStringLiteral("C4"), QStringLiteral("3")},
        {QStringLiteral("D4"), QStringLiteral("2024-01-02 10:00:00")},
    };
    EXPECT_EQ(book.cells().keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        EXPECT_EQ(book.text(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(book.cells().value(it.key()).fontSize, 10) << it.key().toStdString();
    }
    EXPECT_EQ(book.emptyCellFontSize(), 10);
    EXPECT_EQ(book.dimension(), QStringLiteral("A1:D4"));
    // Numbers stay numbers; a code with a leading zero stays a text, and so
    // does the other code of its column.
    EXPECT_TRUE(book.cells().value(QStringLiteral("C3")).isNumber);
    EXPECT_TRUE(book.cells().value(QStringLiteral("C4")).isNumber);
    EXPECT_FALSE(book.cells().value(QStringLiteral("A3")).isNumber);
    EXPECT_FALSE(book.cells().value(QStringLiteral("A4")).isNumber);
}

// Numeric texts become numbers the spreadsheet can sum, shown as the window
// showed them; codes and other texts stay texts, leading zeros kept.
TEST_F(ExcelExportTest, NumbersKeepTheirShapeAndCodesStayTexts)
{
    const struct {
        const char* text;
        bool isNumber;
        const char* value; // the stored value (numbers) or text
        const char* format;
    } cases[] = {
        {"12.5", true, "12.5", "0.0"},
        {"3.0", true, "3", "0.0"},
        {"12.50", true, "12.5", "0.00"},
        {"0.125", true, "0.125", "0.000"},
        {"-7", true, "-7", "0"},
        {"-0.50", true, "-0.5", "0.00"},
        {"0", true, "0", "0"},
        {"1200", true, "1200", "0"},
        {"0.0", true, "0", "0.0"},
        {"0.08325", true, "0.08325", "0.00000"},
        {"0.333333333333333", true, "0.333333333333333",
         "0.000000000000000"}, // 15 digits: all a double holds
        {"0.0000333333333333333", true, "0.0000333333333333333", "0.0000000000000000000"},
        {"007", false, "007", "General"},
        {"00.5", false, "00.5", "General"},
        {"-01", false, "-01", "General"},
        {"6901234567890", false, "6901234567890", "General"}, // a barcode
        {"12345678901234567", false, "12345678901234567", "General"},
        {"1.1234567890123456", false, "1.1234567890123456", "General"},
        {"0.3333333333333333", false, "0.3333333333333333", "General"},
        {"1e5", false, "1e5", "General"},
        {"1,200", false, "1,200", "General"},
        {" 12", false, " 12", "General"},
        {"12.", false, "12.", "General"},
        {".5", false, ".5", "General"},
        {"+5", false, "+5", "General"},
        {"rk-2405-00001", false, "rk-2405-00001", "General"},
        {"99999999999", true, "99999999999", "0"},          // 11 integer digits: an amount
        {"123456789012", false, "123456789012", "General"}, // 12: a code
        {"0.000000000000000000000000000001", true, "1e-30", "0.000000000000000000000000000000"},
        {"0.0000000000000000000000000000001", false, "0.0000000000000000000000000000001", "General"},
        {"-", false, "-", "General"},
        {"-.5", false, "-.5", "General"},
        {"1.2.3", false, "1.2.3", "General"},
        {"１２", false, "１２", "General"}, // full-width digits
        {"12 ", false, "12 ", "General"},
        {"12\n", true, "12", "0"}, // a last line break passes
        {"--1", false, "--1", "General"},
    };
    // One case a column (a column is one kind), all in row 3.
    ExportData data;
    data.hasData = true;
    data.data.append(QStringList());
    for (const auto& c : cases)
        data.data[0].append(QString::fromUtf8(c.text));
    data.rowCount = 1;
    ExportToExcel(data, QStringLiteral("t"), QStringLiteral("值"));
    ASSERT_EQ(exports().size(), 1);
    const Workbook book(exportDir() + exports().at(0));
    int column = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Cell cell = book.cells().value(CellRef(column++, 3));
        EXPECT_EQ(cell.isNumber, c.isNumber);
        if (c.isNumber)
            EXPECT_EQ(cell.text.toDouble(), QString::fromUtf8(c.value).toDouble());
        else
            EXPECT_EQ(cell.text, QString::fromUtf8(c.value));
        EXPECT_EQ(cell.numberFormat, QString::fromUtf8(c.format));
        EXPECT_EQ(cell.fontSize, 10);
    }
}

// A column is numbers or texts throughout, never both, so that a sum over it
// leaves nothing out unseen. A value that is no number a spreadsheet holds as
// the window shows it (an amount of more than 15 digits, a stored figure of 16
// or 17, a code with a leading zero, a barcode, a text another tool wrote
// into a number column, any other text) makes its whole column texts, each
// figure as the window shows it; blanks count for neither. A field of
// identifiers (a goods code, whatever its characters) is texts throughout.
TEST_F(ExcelExportTest, AColumnIsOneKind)
{
    exec(QStringLiteral("CREATE TABLE k (id INTEGER PRIMARY KEY, amount, code TEXT, qty, note TEXT, big, "
                        "pack REAL, seventeen, huge, goods TEXT, weight)"));
    exec(QStringLiteral(
        "INSERT INTO k (amount, code, qty, note, big, pack, seventeen, huge, goods, weight) VALUES "
        "('12.50', '007', 1.5, '12.5', 12345678901234.5, 1, 1.0000000000000002, 12345678901234567000.0, "
        "'10001', NULL), "
        "('1234567890.123456789', '123', 0.00001, 'abc', 1.5, '12.5kg', 1, 2, '69012345', 2.5), "
        "('3', '6901234567890', 2, '', -2, 1, 1, 3, '10003', '')"));
    const struct {
        int column;
        bool numbers;
        QStringList texts; // as the window shows them; blank cells empty
    } columns[] = {
        {0, false, {QStringLiteral("12.50"), QStringLiteral("1234567890.123456789"), QStringLiteral("3")}},
        {1, false, {QStringLiteral("007"), QStringLiteral("123"), QStringLiteral("6901234567890")}},
        {2, true, {QStringLiteral("1.5"), QStringLiteral("0.00001"), QStringLiteral("2")}},
        {3, false, {QStringLiteral("12.5"), QStringLiteral("abc"), QString()}},
        {4, false, {QStringLiteral("12345678901234.5"), QStringLiteral("1.5"), QStringLiteral("-2")}},
        {5, false, {QStringLiteral("1"), QStringLiteral("12.5kg"), QStringLiteral("1")}},
        {6, false, {QStringLiteral("1.0000000000000002"), QStringLiteral("1"), QStringLiteral("1")}},
        {7, false, {QStringLiteral("12345678901234567000"), QStringLiteral("2"), QStringLiteral("3")}},
        {8, false, {QStringLiteral("10001"), QStringLiteral("69012345"), QStringLiteral("10003")}},
        {9, true, {QString(), QStringLiteral("2.5"), QString()}},
    };
    const QString sql = QStringLiteral("SELECT amount, code, qty, note, big, pack, seventeen, huge, goods AS "
                                       "goodsCode, weight FROM k ORDER BY id");
    const QString headers = QStringLiteral("金额,编码,数量,备注,大数,内装数,十七位,大额,货品编码,重量");
    {
        const std::unique_ptr<RowReader> stored = OpenRowReader(sql);
        ExportToExcel(*stored, QStringLiteral("t"), headers);
    }
    ExportToExcel(RecordSetToArray(ExecuteSql(sql)), QStringLiteral("t"), headers);
    const QStringList files = exports();
    ASSERT_EQ(files.size(), 2);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const Workbook book(exportDir() + file);
        for (const auto& c : columns) {
            for (int r = 0; r < c.texts.size(); ++r) {
                const QString ref = CellRef(c.column, r + 3);
                SCOPED_TRACE(ref.toStdString());
                const Cell cell = book.cells().value(ref);
                EXPECT_EQ(cell.isNumber, c.numbers && !c.texts.at(r).isEmpty());
                EXPECT_EQ(cell.text, c.texts.at(r));
                EXPECT_EQ(cell.fontSize, 10);
            }
        }
        // The headings stay as they are.
        EXPECT_EQ(book.text(QStringLiteral("A2")), QStringLiteral("金额"));
    }
}

// A number cell holds the figure the window showed to the 15 significant
// digits a spreadsheet keeps, with the decimals the window showed: the
// library writes the nearest double with 16 digits (8.2 as
// 8.199999999999999), which every spreadsheet reads back as 8.2.
TEST_F(ExcelExportTest, ANumberCellHoldsTheDigitsShown)
{
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {
        {"8.2", "8.2"},
        {"-3.3", "-3.3"},
        {"100012.345", "100012.345"},
        {"99999999999.9999", "99999999999.9999"},
        {"0.000001", "0.000001"},
        {"12.50", "12.5"},
        {"3.0", "3"},
        {"0.0000333333333333333", "0.0000333333333333333"},
        {"0.000000000000000000000000000001", "0.000000000000000000000000000001"},
    };
    ExportData data;
    data.hasData = true;
    for (const auto& c : cases)
        data.data.append(QStringList{QString::fromUtf8(c.text), QStringLiteral("可乐")});
    data.rowCount = int(data.data.size());
    ExportToExcel(data, QStringLiteral("t"), QStringLiteral("值,名"));
    ASSERT_EQ(exports().size(), 1);
    const Workbook book(exportDir() + exports().at(0));
    int row = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Cell cell = book.cells().value(QStringLiteral("A%1").arg(row));
        EXPECT_TRUE(cell.isNumber);
        EXPECT_EQ(cell.text, QString::fromUtf8(c.stored));
        EXPECT_EQ(book.cells().value(QStringLiteral("B%1").arg(row++)).text, QStringLiteral("可乐"));
    }
}

TEST_F(ExcelExportTest, HeadingListsLongerShorterOrEmpty)
{
    RecordSet rs = sample();
    const ExportData data = RecordSetToArray(rs);
    ExportToExcel(data, QStringLiteral("T"), QStringLiteral("a,b,c,d"));
    ExportToExcel(data, QStringLiteral("T"), QStringLiteral("a,,"));
    ExportToExcel(data, QStringLiteral("T"), QString());
    // Three exports in the same second: three workbooks.
    const QStringList files = exports();
    ASSERT_EQ(files,
              (QStringList{QStringLiteral("20240305-090807.xlsx"), QStringLiteral("20240305-090807_2.xlsx"),
                           QStringLiteral("20240305-090807_3.xlsx")}));

    const Workbook more(exportDir() + files.at(0));
    EXPECT_EQ(more.text(QStringLiteral("D2")), QStringLiteral("d"));
    EXPECT_FALSE(more.cells().contains(QStringLiteral("D3")));
    // The sheet's range ends at its last used column: a heading's or a value's.
    EXPECT_EQ(more.dimension(), QStringLiteral("A1:D3"));

    const Workbook fewer(exportDir() + files.at(1));
    EXPECT_EQ(fewer.text(QStringLiteral("A2")), QStringLiteral("a"));
    EXPECT_TRUE(fewer.text(QStringLiteral("B2")).isEmpty());
    EXPECT_TRUE(fewer.text(QStringLiteral("C2")).isEmpty());
    EXPECT_EQ(fewer.text(QStringLiteral("C3")), QStringLiteral("12.5"));

    const Workbook none(exportDir() + files.at(2));
    for (const QString& ref : none.cells().keys())
        EXPECT_FALSE(ref.endsWith(QLatin1Char('2')) && ref.size() == 2) << ref.toStdString();
    EXPECT_EQ(none.text(QStringLiteral("A1")), QStringLiteral("T"));
    EXPECT_EQ(none.text(QStringLiteral("A3")), QStringLiteral("007"));
    EXPECT_EQ(none.dimension(), QStringLiteral("A1:C3"));
}

TEST_F(ExcelExportTest, EmptyResultWritesNothing)
{
    RecordSet empty({QStringLiteral("a")}, {});
    const ExportData data = RecordSetToArray(empty);
    EXPECT_FALSE(data.hasData);
    EXPECT_EQ(data.rowCount, 0);
    ExportToExcel(data, QStringLiteral("T"), QStringLiteral("a"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("无记录导出!")});
    EXPECT_EQ(MsgBox::Shown().at(0).title, QStringLiteral("System"));
    EXPECT_EQ(MsgBox::Shown().at(0).icon, MsgIcon::Exclamation);
    EXPECT_FALSE(QDir(exportDir()).exists());
    EXPECT_TRUE(Launcher::Launches().isEmpty());

    // A result already read to its end counts as empty, as does no result.
    RecordSet rs = sample();
    RecordSetToArray(rs);
    EXPECT_FALSE(RecordSetToArray(rs).hasData);
    EXPECT_FALSE(RecordSetToArray(RecordSetPtr()).hasData);
}

TEST_F(ExcelExportTest, FailedExportLeavesNoFile)
{
    // More columns than a sheet holds: the write fails half-way.
    ExportData data;
    data.data.append(QStringList(16385, QStringLiteral("x")));
    data.hasData = true;
    data.rowCount = 1;
    ExportToExcel(data, QStringLiteral("T"), QString());
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().at(0).title, QStringLiteral("Error"));
    EXPECT_EQ(MsgBox::Shown().at(0).icon, MsgIcon::Critical);
    EXPECT_TRUE(exports().isEmpty());
    EXPECT_TRUE(Launcher::Launches().isEmpty());

    // The export folder cannot be made.
    MsgBox::ClearShown();
    QDir(exportDir()).removeRecursively();
    QFile blocker(exportDir().chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordSet rs = sample();
    ExportToExcel(RecordSetToArray(rs), QStringLiteral("T"), QStringLiteral("a"));
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().at(0).title, QStringLiteral("Error"));
}

// An export onto a disk too full to take it says why in Chinese, names the
// file and leaves nothing that looks like a workbook; the library's words go
// to the log only.
TEST_F(ExcelExportTest, AFullDiskIsNamedAsTheCauseAndLeavesNoFile)
{
    const SmallDisk disk(exportDir(), 64, 8);
    if (!disk.mounted())
        GTEST_SKIP() << "no small disk can be mounted here";
    ExportData data;
    for (int r = 1; r <= 5000; ++r)
        data.data.append({QStringLiteral("货品%1").arg(r), QString::number(r * 7919 % 100003),
                          QStringLiteral("备注%1-%2").arg(r).arg(r * 31)});
    data.hasData = true;
    data.rowCount = int(data.data.size());
    ExportToExcel(data, QStringLiteral("货品信息"), QStringLiteral("名称,编码,备注"));
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    const ShownMessage& said = MsgBox::Shown().first();
    EXPECT_EQ(said.title, QStringLiteral("Error"));
    EXPECT_TRUE(said.text.startsWith(QStringLiteral("导出失败: ") + QDir::toNativeSeparators(exportDir())))
        << said.text.toStdString();
    EXPECT_TRUE(said.text.endsWith(QStringLiteral("\n磁盘空间不足,文件没有写成!")))
        << said.text.toStdString();
    const QString words = said.text.section(QLatin1Char('\n'), 1) + said.details;
    EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")))) << words.toStdString();
    EXPECT_EQ(QDir(exportDir()).entryList({QStringLiteral("*.xls*")}, QDir::Files | QDir::Hidden),
              QStringList());
    EXPECT_TRUE(Launcher::Launches().isEmpty());
}

TEST_F(ExcelExportTest, NoSpreadsheetProgramTellsWhereTheFileIs)
{
    Launcher::SetResult(false);
    RecordSet rs = sample();
    ExportToExcel(RecordSetToArray(rs), QStringLiteral("T"), QStringLiteral("a,b,c"));
    ASSERT_EQ(exports().size(), 1);
    // One message: done, and where the file is.
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().at(0).text, QStringLiteral("导出完成！\n无法打开导出的文件,文件已保存为: ") +
                                              QDir::toNativeSeparators(exportDir() + exports().at(0)));
    EXPECT_EQ(MsgBox::Shown().at(0).title, QStringLiteral("System"));
    EXPECT_EQ(MsgBox::Shown().at(0).icon, MsgIcon::Information);
}

// A whole query goes to the workbook row by row and gives the same sheet as
// the rows copied first.
TEST_F(ExcelExportTest, StreamedQueryGivesTheSameWorkbook)
{
    exec(QStringLiteral("CREATE TABLE x (id INTEGER PRIMARY KEY, code TEXT, qty REAL, note TEXT)"));
    exec(QStringLiteral("INSERT INTO x (code, qty, note) VALUES ('007', 12.5, NULL), ('123', 3, 'a&b'), "
                        "('', -0.25, '螺丝')"));
    const QString sql = QStringLiteral("SELECT code, qty, note FROM x WHERE id >= @from ORDER BY id");
    const ParamMap params{{QStringLiteral("@from"), 1}};

    ExportToExcel(RecordSetToArray(ExecuteSql(sql, params)), QStringLiteral("T"), QStringLiteral("a,b,c"));
    const std::unique_ptr<RowReader> reader = OpenRowReader(sql, params);
    EXPECT_EQ(reader->fields(),
              (QStringList{QStringLiteral("code"), QStringLiteral("qty"), QStringLiteral("note")}));
    ExportToExcel(ExportRowsOf(*reader), QStringLiteral("T"), QStringLiteral("a,b,c"));

    EXPECT_EQ(shown(), (QStringList{QStringLiteral("导出完成！"), QStringLiteral("导出完成！")}));
    const QStringList files = exports();
    ASSERT_EQ(files.size(), 2);
    const Workbook copied(exportDir() + files.at(0));
    const Workbook streamed(exportDir() + files.at(1));
    EXPECT_EQ(streamed.cells().keys(), copied.cells().keys());
    for (const QString& ref : copied.cells().keys()) {
        EXPECT_EQ(streamed.text(ref), copied.text(ref)) << ref.toStdString();
        EXPECT_EQ(streamed.cells().value(ref).isNumber, copied.cells().value(ref).isNumber)
            << ref.toStdString();
    }
    EXPECT_EQ(streamed.text(QStringLiteral("A3")), QStringLiteral("007"));
    EXPECT_EQ(streamed.text(QStringLiteral("C4")), QStringLiteral("a&b"));
    EXPECT_EQ(streamed.text(QStringLiteral("C5")), QStringLiteral("螺丝"));
}

// The raw text of one part of a workbook.
QByteArray PartOf(const QString& path, const QString& name)
{
    QProcess unzip;
    // unzip takes the name for a pattern: a bracket stands for itself.
    QString pattern = name;
    pattern.replace(QLatin1Char('['), QStringLiteral("[[]"));
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, pattern});
    EXPECT_TRUE(unzip.waitForFinished(10000)) << "unzip is needed to read the workbook back";
    return unzip.readAllStandardOutput();
}

// Stored values go to their cells without being made texts first, and the
// sheet is the one their texts give, byte for byte. A column of figures a
// number cell holds (integers up to 11 digits, doubles whose shortest form
// has at most 15 significant digits: 8.2 stored as 8.1999..., 1e+05,
// 0.00001; numeric texts; a blob of digits; Null and the empty text as
// blanks) is numbers with the decimals shown. A column with any other value
// (past 11 integer digits or 30 decimals, 0.1 + 0.2 of 17 digits, an
// infinity, codes, bytes that are no well-formed UTF-8) is texts, each value
// as the window shows it.
TEST_F(ExcelExportTest, StoredValuesGiveTheCellsOfTheirTexts)
{
    exec(QStringLiteral("CREATE TABLE v (id INTEGER PRIMARY KEY, n, t TEXT, m)"));
    const QStringList numbers = {"0",
                                 "-7",
                                 "99999999999",
                                 "-99999999999",
                                 "8.2",
                                 "1e5",
                                 "0.00001",
                                 "NULL",
                                 "1234.56789012345",
                                 "0.333333333333333",
                                 "1e-30",
                                 "-0.0",
                                 "2.5e-7",
                                 "3.0",
                                 "100012.345",
                                 "''"};
    const QStringList numericTexts = {
        "'12.50'", "'12\n'", "'-0.50'", "'0.333333333333333'", "'0'", "X'3132'", "8.2",
        "''",      "NULL",   "'1.0'",   "'99999999999.9999'",  "'-3'"};
    const QStringList others = {"100000000000",
                                "-9223372036854775807 - 1",
                                "0.1 + 0.2",
                                "1.0 / 3",
                                "123456789012.5",
                                "1e15",
                                "1e-31",
                                "1e308 * 10",
                                "-1e308 * 10",
                                "'G0000042'",
                                "'007'",
                                "'1e+05'",
                                "'螺丝 M6'",
                                "'a&b<c>'",
                                "'6901234567890'",
                                "'1.1234567890123456'",
                                "' 12'",
                                "'-'",
                                "'１２'",
                                "CAST(X'80' AS TEXT)",
                                "CAST(X'EFBFBE' AS TEXT)",
                                "CAST(X'C0AF' AS TEXT)",
                                "'O''Brien'",
                                "12.5",
                                "8.2",
                                "NULL",
                                "''"};
    for (int r = 0; r < others.size(); ++r)
        exec(QStringLiteral("INSERT INTO v (n, t, m) VALUES (%1, %2, %3)")
                 .arg(numbers.value(r, QStringLiteral("NULL")), numericTexts.value(r, QStringLiteral("NULL")),
                      others.at(r)));
    const QString sql = QStringLiteral("SELECT n, t, m, n FROM v ORDER BY id");
    const QStringList before = exports();
    {
        const std::unique_ptr<RowReader> texts = OpenRowReader(sql);
        ExportToExcel(ExportRowsOf(*texts), QStringLiteral("明细"), QStringLiteral("n,t,m,n"));
    }
    {
        const std::unique_ptr<RowReader> stored = OpenRowReader(sql);
        ExportToExcel(*stored, QStringLiteral("明细"), QStringLiteral("n,t,m,n"));
    }
    QStringList files = exports();
    for (const QString& f : before)
        files.removeOne(f);
    ASSERT_EQ(files.size(), 2);
    for (const QString& part :
         {QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/styles.xml")}) {
        const QByteArray fromTexts = PartOf(exportDir() + files.value(0), part);
        EXPECT_FALSE(fromTexts.isEmpty());
        EXPECT_EQ(PartOf(exportDir() + files.value(1), part), fromTexts) << part.toStdString();
    }
    const Workbook book(exportDir() + files.value(1));
    const struct {
        const char* ref;
        bool isNumber;
        const char* text;
        const char* format;
    } cells[] = {
        {"A3", true, "0", "0"},
        {"A5", true, "99999999999", "0"},
        {"A7", true, "8.2", "0.0"},
        {"A8", true, "100000", "0"},
        {"A9", true, "0.00001", "0.00000"},
        {"A11", true, "1234.56789012345", "0.00000000000"},
        {"A12", true, "0.333333333333333", "0.000000000000000"},
        {"A13", true, "0.000000000000000000000000000001", "0.000000000000000000000000000000"},
        {"A14", true, "0", "0"},
        {"A15", true, "0.00000025", "0.00000000"},
        {"A16", true, "3", "0"},
        {"D7", true, "8.2", "0.0"},
        {"B3", true, "12.5", "0.00"},
        {"B4", true, "12", "0"},
        {"B5", true, "-0.5", "0.00"},
        {"B7", true, "0", "0"},
        {"B8", true, "12", "0"},
        {"B9", true, "8.2", "0.0"},
        {"B12", true, "1", "0.0"},
        {"B13", true, "99999999999.9999", "0.0000"},
        {"C3", false, "100000000000", "General"},
        {"C4", false, "-9223372036854775808", "General"},
        {"C5", false, "0.30000000000000004", "General"},
        {"C6", false, "0.3333333333333333", "General"},
        {"C7", false, "123456789012.5", "General"},
        {"C8", false, "1000000000000000", "General"},
        {"C9", false, "0.0000000000000000000000000000001", "General"},
        {"C10", false, "inf", "General"},
        {"C11", false, "-inf", "General"},
        {"C12", false, "G0000042", "General"},
        {"C13", false, "007", "General"},
        {"C14", false, "1e+05", "General"},
        {"C17", false, "6901234567890", "General"},
        {"C18", false, "1.1234567890123456", "General"},
        {"C19", false, " 12", "General"},
        {"C21", false, "１２", "General"},
        {"C25", false, "O'Brien", "General"},
        {"C26", false, "12.5", "General"},
        {"C27", false, "8.2", "General"},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.ref);
        const Cell cell = book.cells().value(QString::fromLatin1(c.ref));
        EXPECT_EQ(cell.isNumber, c.isNumber);
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text));
        EXPECT_EQ(cell.numberFormat, QString::fromUtf8(c.format));
        EXPECT_EQ(cell.fontSize, 10);
    }
    // Every value of the first two columns is a number or a blank; every
    // value of the third a text.
    for (auto it = book.cells().begin(); it != book.cells().end(); ++it) {
        const QString& ref = it.key();
        const int row = ref.mid(1).toInt();
        if (row < 3)
            continue;
        if (ref.startsWith(QLatin1Char('C')))
            EXPECT_FALSE(it->isNumber) << ref.toStdString();
        else
            EXPECT_EQ(it->isNumber, !it->text.isEmpty()) << ref.toStdString();
    }
    // Null and the empty text: blank cells.
    for (const char* ref : {"A10", "A18", "B10", "B11", "C28", "C29"})
        EXPECT_EQ(book.text(QString::fromLatin1(ref)), QString()) << ref;
}

// A stored whole number as a double is a number cell without decimals up to
// 11 digits; one of 12 digits makes its column texts, as its text does.
TEST_F(ExcelExportTest, StoredWholeRealsAreNumbersUpToElevenDigits)
{
    exec(QStringLiteral("CREATE TABLE w (id INTEGER PRIMARY KEY, a REAL, b REAL)"));
    const struct {
        const char* a;
        const char* b;
    } rows[] = {
        {"1.0", "5.0"}, {"99999999999.0", "-99999999999.0"}, {"100000000000.0", "-0.0"}, {"2.0", "1e10"}};
    for (const auto& r : rows)
        exec(QStringLiteral("INSERT INTO w (a, b) VALUES (%1, %2)")
                 .arg(QLatin1String(r.a), QLatin1String(r.b)));
    const QStringList before = exports();
    {
        const std::unique_ptr<RowReader> stored =
            OpenRowReader(QStringLiteral("SELECT a, b FROM w ORDER BY id"));
        ExportToExcel(*stored, QStringLiteral("明细"), QStringLiteral("a,b"));
    }
    QStringList files = exports();
    for (const QString& f : before)
        files.removeOne(f);
    ASSERT_EQ(files.size(), 1);
    const Workbook book(exportDir() + files.value(0));
    const struct {
        const char* ref;
        bool isNumber;
        const char* text;
    } cells[] = {{"A3", false, "1"},
                 {"A4", false, "99999999999"},
                 {"A5", false, "100000000000"},
                 {"A6", false, "2"},
                 {"B3", true, "5"},
                 {"B4", true, "-99999999999"},
                 {"B5", true, "0"},
                 {"B6", true, "10000000000"}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.ref);
        const Cell cell = book.cells().value(QString::fromLatin1(c.ref));
        EXPECT_EQ(cell.isNumber, c.isNumber);
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text));
        EXPECT_EQ(cell.numberFormat, QString::fromUtf8(c.isNumber ? "0" : "General"));
    }
}

// A stored text goes to its cell as its bytes only where they are UTF-8
// that the window's text gives back unchanged, however long the ASCII before
// a byte that is not (a stray continuation byte, an overlong form, U+FFFE, a
// sequence cut short at the end): the sheet is the one the texts give.
TEST_F(ExcelExportTest, StoredTextsPastLongAsciiRunsGiveTheCellsOfTheirTexts)
{
    exec(QStringLiteral("CREATE TABLE u (id INTEGER PRIMARY KEY, t TEXT)"));
    const QStringList values = {
        "'abcdefghijklmnop'",
        "'abcdefgh螺丝abcdefgh螺丝'",
        "CAST(X'31323334353637383980' AS TEXT)",
        "CAST(X'3132333435363738393031323334353680' AS TEXT)",
        "CAST(X'6162636465666768EFBFBE' AS TEXT)",
        "CAST(X'6162636465666768C0AF' AS TEXT)",
        "CAST(X'6162636465666768E89E' AS TEXT)",
        "CAST(X'61626364656667E89EBA80' AS TEXT)",
        "CAST(X'616263646566676869E89EBA' AS TEXT)",
        "CAST(X'616263646566676861626364658061626364656667686162' AS TEXT)",
    };
    for (const QString& v : values)
        exec(QStringLiteral("INSERT INTO u (t) VALUES (%1)").arg(v));
    const QString sql = QStringLiteral("SELECT t FROM u ORDER BY id");
    {
        const std::unique_ptr<RowReader> texts = OpenRowReader(sql);
        ExportToExcel(ExportRowsOf(*texts), QStringLiteral("t"), QStringLiteral("t"));
    }
    {
        const std::unique_ptr<RowReader> stored = OpenRowReader(sql);
        ExportToExcel(*stored, QStringLiteral("t"), QStringLiteral("t"));
    }
    const QStringList files = exports();
    ASSERT_EQ(files.size(), 2);
    const QByteArray fromTexts =
        PartOf(exportDir() + files.at(0), QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(fromTexts.isEmpty());
    EXPECT_EQ(PartOf(exportDir() + files.at(1), QStringLiteral("xl/worksheets/sheet1.xml")), fromTexts);
    const Workbook book(exportDir() + files.at(1));
    EXPECT_EQ(book.text(QStringLiteral("A4")), QStringLiteral("abcdefgh螺丝abcdefgh螺丝"));
}

// A long export (past the few megabytes kept in memory) keeps its rows in a
// temporary file between its two passes: every row comes back whole and in
// order, and a value in the last row still makes its column texts from the
// first row on.
TEST_F(ExcelExportTest, ALongExportIsWholeAndEachColumnOneKind)
{
    const int rows = 30000;
    int next = 0;
    const QString name = QStringLiteral("螺丝 M6 不锈钢 内六角 圆柱头 ") + QString(80, QLatin1Char('x'));
    const ExportRows source = [&](QStringList& row) {
        if (next == rows)
            return false;
        ++next;
        row = QStringList{QString::number(next), name + QString::number(next),
                          next == rows ? QStringLiteral("12.5kg")
                                       : QString::number(next % 7) + QStringLiteral(".5")};
        return true;
    };
    ExportToExcel(source, QStringLiteral("T"), QStringLiteral("a,b,c"));
    ASSERT_EQ(exports().size(), 1);
    const XlsxSheet sheet = ReadXlsxSheet(exportDir() + exports().at(0));
    ASSERT_EQ(sheet.rows.size(), rows + 2);
    for (const int r : {1, 2, 15000, rows - 1, rows}) {
        SCOPED_TRACE(r);
        const QString row = QString::number(r + 2);
        EXPECT_EQ(sheet.cells.value(QStringLiteral("A") + row), QString::number(r));
        EXPECT_TRUE(sheet.numbers.contains(QStringLiteral("A") + row));
        EXPECT_EQ(sheet.cells.value(QStringLiteral("B") + row), name + QString::number(r));
        EXPECT_FALSE(sheet.numbers.contains(QStringLiteral("C") + row));
        EXPECT_EQ(sheet.cells.value(QStringLiteral("C") + row),
                  r == rows ? QStringLiteral("12.5kg") : QString::number(r % 7) + QStringLiteral(".5"));
    }
    EXPECT_EQ(sheet.numbers.size(), rows);
}

// A table of kLongRows rows, each past 2,000 bytes, so that the rows an
// export keeps in memory (a few megabytes) end after about 2,000: an id, a
// long name, a quantity (a text at row qtyText, if any), a late column blank
// before row 2,500 and numbers from it (a text at row lateText, if any) and
// goods codes in digits.
constexpr int kLongRows = 3000;
void MakeLongRows(const std::function<void(const QString&)>& exec, int qtyText, int lateText)
{
    exec(QStringLiteral("DROP TABLE IF EXISTS t"));
    exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, qty, late, goodsCode TEXT)"));
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO t SELECT i, '螺丝 M6 ' || hex(zeroblob(1000)) || i, "
                        "CASE WHEN i = %2 THEN '12.5kg' ELSE (i % 7) + 0.5 END, "
                        "CASE WHEN i = %3 THEN 'x' WHEN i >= 2500 THEN i * 0.25 END, "
                        "printf('%05d', i) FROM n")
             .arg(kLongRows)
             .arg(qtyText)
             .arg(lateText));
}

const QString kLongRowsSql = QStringLiteral("SELECT id, name, qty, late, goodsCode FROM t ORDER BY id");

// Rows that can be read again go to the workbook in one pass past the rows
// the export keeps in memory, each column's kind taken from those (a column
// blank so far is numbers); a value past them that breaks its column's kind
// (a text among numbers, or in a column blank so far) has the rows read
// again and written in two passes. Either way the workbook is the one two
// passes give, every cell with its kind and format, and the count told
// never goes back.
TEST_F(ExcelExportTest, RowsReadAgainGiveTheWorkbookOfTwoPasses)
{
    const int rows = kLongRows;
    const struct {
        const char* name;
        int qtyText;  // 0: none
        int lateText; // 0: none
        int readings;
    } cases[] = {
        {"numbers throughout", 0, 0, 1},
        {"a text among the rows kept", 5, 0, 1},
        {"a text past them", 2600, 0, 2},
        {"a text in the last row", rows, 0, 2},
        {"a text in a column blank so far", 0, 2800, 2},
    };
    const QString headers = QStringLiteral("号,名称,数量,后,编码");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeLongRows([this](const QString& sql) { exec(sql); }, c.qtyText, c.lateText);
        QList<std::pair<qint64, bool>> told;
        SetExportProgress([&](qint64 n, bool done) { told.append({n, done}); });
        int readings = 0;
        ExportToExcel(
            [&] {
                ++readings;
                return OpenRowReader(kLongRowsSql);
            },
            QStringLiteral("明细"), headers);
        SetExportProgress({});
        EXPECT_EQ(readings, c.readings);
        ASSERT_FALSE(told.isEmpty());
        EXPECT_EQ(told.last(), std::make_pair(qint64(rows), true));
        for (qsizetype i = 1; i < told.size(); ++i)
            EXPECT_LE(told.at(i - 1).first, told.at(i).first) << i;
        // Read once, in two passes.
        {
            const std::unique_ptr<RowReader> once = OpenRowReader(kLongRowsSql);
            ExportToExcel(*once, QStringLiteral("明细"), headers);
        }
        // The same as texts, from a copy read again.
        ExportToExcel(RecordSetToArray(ExecuteSql(kLongRowsSql)), QStringLiteral("明细"), headers);
        const QStringList files = exports();
        ASSERT_EQ(files.size(), 3);
        EXPECT_EQ(shown(), QStringList(3, QStringLiteral("导出完成！")));
        for (const QString& part :
             {QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/styles.xml")}) {
            const QByteArray twoPasses = PartOf(exportDir() + files.at(1), part);
            EXPECT_FALSE(twoPasses.isEmpty());
            EXPECT_TRUE(PartOf(exportDir() + files.at(0), part) == twoPasses) << part.toStdString();
            EXPECT_TRUE(PartOf(exportDir() + files.at(2), part) == twoPasses) << part.toStdString();
        }
        // The kinds: the quantities and the late column are numbers unless a
        // text is among them; the codes are texts.
        const XlsxSheet sheet = ReadXlsxSheet(exportDir() + files.at(0));
        ASSERT_EQ(sheet.rows.size(), rows + 2);
        EXPECT_EQ(sheet.numbers.contains(QStringLiteral("C3")), c.qtyText == 0);
        EXPECT_EQ(sheet.numbers.contains(QStringLiteral("D2502")), c.lateText == 0);
        EXPECT_FALSE(sheet.numbers.contains(QStringLiteral("E2301")));
        EXPECT_EQ(sheet.cells.value(QStringLiteral("E2301")), QStringLiteral("02299"));
        EXPECT_EQ(sheet.cells.value(QStringLiteral("A3002")), QStringLiteral("3000"));
        QDir(exportDir()).removeRecursively();
        MsgBox::ClearShown();
    }
}

// Rows that cannot be opened again, or fail half-way when read again or
// past the rows kept in one pass, fail the export as a failing query does:
// the database's message is told and no file is left behind.
TEST_F(ExcelExportTest, RowsThatFailWhenReadAgainLeaveNoFile)
{
    // The quantity of row `at` cannot be computed.
    const auto failingAt = [](int at) {
        return QStringLiteral(
                   "SELECT id, name, CASE WHEN id = %1 THEN abs(-9223372036854775807 - 1) ELSE qty "
                   "END, late, goodsCode FROM t ORDER BY id")
            .arg(at);
    };
    const QString failed = QStringLiteral("数据库语句执行出错,操作没有完成!");
    const struct {
        const char* name;
        int qtyText;          // a text that has the rows read again; 0: none
        QString first, again; // the queries of the readings; an empty one cannot be opened
        QString message;
        int readings;
    } cases[] = {
        {"opened again", 2600, kLongRowsSql, QString(), QStringLiteral("无法再读记录"), 2},
        {"failing half-way when read again", 2600, kLongRowsSql, failingAt(500), failed, 2},
        {"failing past the rows kept", 0, failingAt(2300), QString(), failed, 1},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeLongRows([this](const QString& sql) { exec(sql); }, c.qtyText, 0);
        int readings = 0;
        const OpenExportRows open = [&] {
            const QString sql = ++readings == 1 ? c.first : c.again;
            if (sql.isEmpty())
                throw DbError(QStringLiteral("无法再读记录"));
            return OpenRowReader(sql);
        };
        MsgBox::ClearShown();
        ExportToExcel(open, QStringLiteral("T"), QStringLiteral("a,b,c,d,e"));
        EXPECT_EQ(readings, c.readings);
        ASSERT_EQ(MsgBox::Shown().size(), 1);
        EXPECT_EQ(MsgBox::Shown().at(0).title, QStringLiteral("Error"));
        EXPECT_TRUE(MsgBox::Shown().at(0).text.endsWith(QStringLiteral("\n") + c.message))
            << MsgBox::LastText().toStdString();
        EXPECT_TRUE(exports().isEmpty());
        EXPECT_TRUE(Launcher::Launches().isEmpty());

        readings = 0;
        const QString path = dir.filePath(QStringLiteral("t.xlsx"));
        EXPECT_EQ(WriteExcelWorkbook(path, open, QStringLiteral("T"), {}), c.message);
        EXPECT_FALSE(QFile::exists(path));
    }
}

TEST_F(ExcelExportTest, StreamedQueryEmptyOrFailingWritesNothing)
{
    exec(QStringLiteral("CREATE TABLE x (id INTEGER PRIMARY KEY, qty INTEGER)"));
    {
        const std::unique_ptr<RowReader> empty = OpenRowReader(QStringLiteral("SELECT * FROM x"));
        ExportToExcel(ExportRowsOf(*empty), QStringLiteral("T"), QStringLiteral("a"));
        EXPECT_EQ(shown(), QStringList{QStringLiteral("无记录导出!")});
        EXPECT_FALSE(QDir(exportDir()).exists());
    }
    {
        const std::unique_ptr<RowReader> empty = OpenRowReader(QStringLiteral("SELECT * FROM x"));
        MsgBox::ClearShown();
        ExportToExcel(*empty, QStringLiteral("T"), QStringLiteral("a"));
        EXPECT_EQ(shown(), QStringList{QStringLiteral("无记录导出!")});
        EXPECT_FALSE(QDir(exportDir()).exists());
    }
    exec(QStringLiteral("INSERT INTO x (qty) VALUES (1), (2), (-9223372036854775807 - 1), (4)"));
    // The third row fails to compute after two rows are written, as texts
    // and as stored values.
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "stored" : "texts");
        MsgBox::ClearShown();
        const std::unique_ptr<RowReader> failing =
            OpenRowReader(QStringLiteral("SELECT id, abs(qty) FROM x ORDER BY id"));
        if (stored)
            ExportToExcel(*failing, QStringLiteral("T"), QStringLiteral("a"));
        else
            ExportToExcel(ExportRowsOf(*failing), QStringLiteral("T"), QStringLiteral("a"));
        ASSERT_EQ(MsgBox::Shown().size(), 1);
        EXPECT_EQ(MsgBox::Shown().at(0).title, QStringLiteral("Error"));
        EXPECT_TRUE(MsgBox::Shown().at(0).text.endsWith(QStringLiteral("\n数据库语句执行出错,操作没有完成!")))
            << MsgBox::LastText().toStdString();
        EXPECT_TRUE(MsgBox::Shown().at(0).details.isEmpty()) << MsgBox::Shown().at(0).details.toStdString();
        EXPECT_TRUE(exports().isEmpty());
        EXPECT_TRUE(Launcher::Launches().isEmpty());
    }
    EXPECT_THROW(OpenRowReader(QStringLiteral("DELETE FROM x")), DbError);
    EXPECT_EQ(count(QStringLiteral("x")), 4);
}

} // namespace

namespace
{

// An export tells how far it has come: at the start, every thousand rows
// read, every thousand rows written (the count then stays at the rows read)
// and once at the end; the progress window opens past its delay, shows the
// rows and is gone when the export is done.
TEST_F(ExcelExportTest, AnExportReportsItsProgressAndTheWindowShowsIt)
{
    const int rows = 2500;
    int next = 0;
    QString labelAt1500;
    const ExportRows source = [&](QStringList& row) {
        if (next == 1500 && WorkProgress::Current())
            labelAt1500 = WorkProgress::Current()->labelText();
        if (next == rows)
            return false;
        row = QStringList{QString::number(++next), QStringLiteral("螺丝")};
        return true;
    };
    QList<std::pair<qint64, bool>> told;
    SetExportProgress([&](qint64 n, bool done) { told.append({n, done}); });
    ExportToExcel(source, QStringLiteral("T"), QStringLiteral("a,b"));
    EXPECT_EQ(told,
              (QList<std::pair<qint64, bool>>{
                  {0, false}, {1000, false}, {2000, false}, {2500, false}, {2500, false}, {2500, true}}));

    // The window the handlers install, shown at once here.
    WorkProgress::Install();
    WorkProgress::SetDelay(0);
    next = 0;
    ExportToExcel(source, QStringLiteral("T"), QStringLiteral("a,b"));
    WorkProgress::SetDelay(2000);
    EXPECT_EQ(labelAt1500, QStringLiteral("正在导出, 已写入 1000 行..."));
    EXPECT_EQ(WorkProgress::Current(), nullptr);
    EXPECT_EQ(exports().size(), 2);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("导出完成！"), QStringLiteral("导出完成！")}));
}

} // namespace

namespace
{

// Whether the desktop can open a workbook is read from its association files
// at once, so a missing program is told without waiting for the opener.
TEST(LauncherTest, AProgramForTheFileTypeIsFoundInTheDesktopsLists)
{
    const char* vars[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
    QList<QByteArray> saved;
    for (const char* v : vars)
        saved << qgetenv(v);
    const QString type = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    const struct {
        const char* name;
        const char* file; // below the temporary folder
        QString text;
        bool found;
    } cases[] = {
        {"nothing listed", nullptr, {}, false},
        {"the system's cache", "data/applications/mimeinfo.cache",
         QStringLiteral("[MIME Cache]\n%1=calc.desktop;\n").arg(type), true},
        {"the user's default", "config/mimeapps.list",
         QStringLiteral("[Default Applications]\n%1=calc.desktop\n").arg(type), true},
        {"another type only", "data/applications/mimeinfo.cache",
         QStringLiteral("[MIME Cache]\ntext/plain=edit.desktop;\n"), false},
        {"removed again", "config/mimeapps.list",
         QStringLiteral("[Removed Associations]\n%1=calc.desktop\n[Added Associations]\n%1=calc.desktop\n")
             .arg(type),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        for (const char* sub : {"/home", "/data/applications", "/config", "/confighome", "/types"})
            QDir().mkpath(dir.path() + QLatin1String(sub));
        // The system's file types stay known; its programs are left out.
        QFile::link(QStringLiteral("/usr/share/mime"), dir.path() + QStringLiteral("/types/mime"));
        qputenv("XDG_DATA_HOME", (dir.path() + "/home").toUtf8());
        qputenv("XDG_DATA_DIRS", (dir.path() + "/data:" + dir.path() + "/types").toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", (dir.path() + "/confighome").toUtf8());
        if (c.file) {
            QFile f(dir.path() + QLatin1Char('/') + QLatin1String(c.file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text.toUtf8());
        }
        EXPECT_EQ(Launcher::HasOpener(dir.path() + QStringLiteral("/20240305-090807.xlsx")), c.found);
    }
    for (int i = 0; i < 4; ++i) {
        if (saved[i].isNull())
            qunsetenv(vars[i]);
        else
            qputenv(vars[i], saved[i]);
    }
}

// A temporary folder that is full (a small tmpfs, as often) touches no
// export: the workbook's temporary files go beside it, so an export that
// says "导出完成！" leaves a whole workbook, of a few rows, of thousands,
// and of rows read once past the memory kept for them.
TEST_F(ExcelExportTest, AFullTemporaryFolderLeavesTheWorkbookWhole)
{
    const FullTemporaryFolder temporary(appDir() + QStringLiteral("tmp/"));
    if (!temporary.mounted())
        GTEST_SKIP() << "no small disk can be mounted here";
    const auto row = [](int r) {
        return QStringList{QStringLiteral("货品%1").arg(r), QString::number(r * 7919 % 100003),
                           QStringLiteral("备注%1-%2").arg(r).arg(r * 31)};
    };
    const struct {
        const char* what;
        int rows;
        bool readOnce;
    } cases[] = {
        {"100 rows", 100, false},
        {"5,000 rows", 5000, false},
        {"rows read once, past the memory", 150000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MsgBox::ClearShown();
        QDir(exportDir()).removeRecursively();
        if (c.readOnce) {
            int next = 0;
            ExportToExcel(ExportRows([&](QStringList& r) {
                              if (next >= c.rows)
                                  return false;
                              r = row(++next);
                              return true;
                          }),
                          QStringLiteral("货品信息"), QStringLiteral("名称,编码,备注"));
        } else {
            ExportData data;
            for (int r = 1; r <= c.rows; ++r)
                data.data.append(row(r));
            data.hasData = true;
            data.rowCount = c.rows;
            ExportToExcel(data, QStringLiteral("货品信息"), QStringLiteral("名称,编码,备注"));
        }
        EXPECT_EQ(shown(), QStringList{QStringLiteral("导出完成！")});
        ASSERT_EQ(exports().size(), 1);
        const QString path = exportDir() + exports().at(0);
        EXPECT_TRUE(WorkbookIsWhole(path));
        EXPECT_EQ(PartOf(path, QStringLiteral("[Content_Types].xml")).left(5), QByteArray("<?xml"));
        const QByteArray sheet = PartOf(path, QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_TRUE(sheet.contains("<c r=\"A" + QByteArray::number(c.rows + 2) + "\""));
        EXPECT_TRUE(sheet.trimmed().endsWith("</worksheet>"));
        // Nothing of the export's own is left beside the workbook.
        EXPECT_EQ(QDir(exportDir()).entryList(QDir::Files | QDir::Hidden | QDir::System), exports());
    }
}

// A zip of the parts given, each stored as it is.
QByteArray StoredZip(const QList<QPair<QString, QByteArray>>& parts)
{
    const auto le = [](QByteArray& to, quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to.append(char((value >> (8 * i)) & 0xff));
    };
    QByteArray zip;
    QByteArray directory;
    for (const auto& [name, data] : parts) {
        const QByteArray file = name.toUtf8();
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(zip.size());
        le(zip, 0x04034b50, 4);
        for (const int field : {20, 0, 0, 0, 0})
            le(zip, quint32(field), 2);
        le(zip, crc, 4);
        le(zip, quint32(data.size()), 4);
        le(zip, quint32(data.size()), 4);
        le(zip, quint32(file.size()), 2);
        le(zip, 0, 2);
        zip += file + data;
        le(directory, 0x02014b50, 4);
        for (const int field : {20, 20, 0, 0, 0, 0})
            le(directory, quint32(field), 2);
        le(directory, crc, 4);
        le(directory, quint32(data.size()), 4);
        le(directory, quint32(data.size()), 4);
        le(directory, quint32(file.size()), 2);
        for (const int field : {0, 0, 0, 0})
            le(directory, quint32(field), 2);
        le(directory, 0, 4);
        le(directory, offset, 4);
        directory += file;
    }
    const quint32 at = quint32(zip.size());
    zip += directory;
    le(zip, 0x06054b50, 4);
    le(zip, 0, 2);
    le(zip, 0, 2);
    le(zip, quint32(parts.size()), 2);
    le(zip, quint32(parts.size()), 2);
    le(zip, quint32(directory.size()), 4);
    le(zip, at, 4);
    le(zip, 0, 2);
    return zip;
}

// What a failed temporary file leaves in a workbook that looks written (an
// empty or cut part, the file itself cut short) is seen when it is read
// back; a whole one passes, as the library wrote it or stored anew.
TEST_F(ExcelExportTest, AWorkbookReadBackIsWholeOnlyWhenEveryPartIs)
{
    const QString path = appDir() + QStringLiteral("whole.xlsx");
    int next = 0;
    const ExportRows rows = [&next](QStringList& r) {
        if (next >= 300)
            return false;
        ++next;
        r = QStringList{QStringLiteral("货品%1").arg(next), QString::number(next)};
        return true;
    };
    ASSERT_EQ(WriteExcelWorkbook(path, rows, QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")}),
              QString());
    EXPECT_TRUE(WorkbookIsWhole(path));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    written.close();

    QProcess list;
    list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    ASSERT_TRUE(list.waitForFinished(10000));
    QList<QPair<QString, QByteArray>> parts;
    for (const QByteArray& name : list.readAllStandardOutput().split('\n'))
        if (!name.isEmpty())
            parts.append({QString::fromUtf8(name), PartOf(path, QString::fromUtf8(name))});
    ASSERT_GE(parts.size(), 8);
    const auto with = [&parts](const QString& name, const QByteArray& data) {
        QList<QPair<QString, QByteArray>> changed = parts;
        for (auto& part : changed)
            if (part.first == name)
                part.second = data;
        return StoredZip(changed);
    };
    const QString sheetName = QStringLiteral("xl/worksheets/sheet1.xml");
    QByteArray sheet;
    for (const auto& part : parts)
        if (part.first == sheetName)
            sheet = part.second;
    ASSERT_GT(sheet.size(), 8192);
    const struct {
        const char* what;
        QByteArray file;
        bool whole;
    } cases[] = {
        {"every part stored anew", StoredZip(parts), true},
        {"[Content_Types].xml empty", with(QStringLiteral("[Content_Types].xml"), {}), false},
        {"the sheet cut at a block", with(sheetName, sheet.left(4096)), false},
        {"the sheet without its last byte", with(sheetName, sheet.trimmed().chopped(1)), false},
        {"the file cut short", bytes.left(bytes.size() / 2), false},
        {"the file without its last byte", bytes.chopped(1), false},
        {"no zip at all", QByteArray("<?xml version=\"1.0\"?><worksheet/>"), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString copy = appDir() + QStringLiteral("copy.xlsx");
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        file.close();
        EXPECT_EQ(WorkbookIsWhole(copy), c.whole);
    }
}

} // namespace
