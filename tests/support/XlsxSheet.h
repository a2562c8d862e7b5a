#pragma once

#include "Decimal.h"

#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

// A number cell's value as a spreadsheet shows it in its general format: the
// 15 significant digits it keeps, plain ("8.199999999999999" is 8.2, as the
// library writes a double with 16 digits).
inline QString SpreadsheetDigits(const QString& value)
{
    const std::optional<Decimal> number = Decimal::FromText(QStringView(value));
    return number ? number->roundedSignificant(15).toString() : value;
}

// The first sheet of a workbook the program wrote, read back through its XML
// parts: shared and inline strings alike, numbers as a spreadsheet shows
// them (SpreadsheetDigits).
struct XlsxSheet {
    QMap<QString, QString> cells; // by reference ("A1")
    QSet<QString> numbers;        // the references of cells stored as numbers
    QList<QStringList> rows;      // by row (from 0) and column (from 0)
};

inline XlsxSheet ReadXlsxSheet(const QString& path)
{
    const auto part = [&path](const QString& name) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, name});
        unzip.waitForFinished(10000);
        QDomDocument doc;
        doc.setContent(unzip.readAllStandardOutput());
        return doc;
    };
    QStringList shared;
    const QDomNodeList si =
        part(QStringLiteral("xl/sharedStrings.xml")).elementsByTagName(QStringLiteral("si"));
    for (int i = 0; i < si.size(); ++i)
        shared.append(si.at(i).toElement().text());
    XlsxSheet sheet;
    const QDomNodeList rowNodes =
        part(QStringLiteral("xl/worksheets/sheet1.xml")).elementsByTagName(QStringLiteral("row"));
    for (int i = 0; i < rowNodes.size(); ++i) {
        const QDomElement row = rowNodes.at(i).toElement();
        const int r = row.attribute(QStringLiteral("r")).toInt();
        while (sheet.rows.size() < r)
            sheet.rows.append(QStringList());
        for (QDomElement c = row.firstChildElement(QStringLiteral("c")); !c.isNull();
             c = c.nextSiblingElement(QStringLiteral("c"))) {
            const QString ref = c.attribute(QStringLiteral("r"));
            int col = 0;
            for (const QChar ch : ref) {
                if (!ch.isLetter())
                    break;
                col = col * 26 + (ch.unicode() - 'A' + 1);
            }
            QString text = c.firstChildElement(QStringLiteral("v")).text();
            const QString type = c.attribute(QStringLiteral("t"));
            if (type == QLatin1String("s")) {
                text = shared.value(text.toInt());
            } else if (type == QLatin1String("inlineStr")) {
                text = c.firstChildElement(QStringLiteral("is")).text();
            } else if (!c.firstChildElement(QStringLiteral("v")).isNull()) {
                sheet.numbers.insert(ref);
                text = SpreadsheetDigits(text);
            }
            sheet.cells.insert(ref, text);
            QStringList& cells = sheet.rows[r - 1];
            while (cells.size() < col - 1)
                cells.append(QString());
            cells.append(text);
        }
    }
    return sheet;
}

// The first sheet of a workbook as a real spreadsheet reader reads it
// (openpyxl, Debian's python3-openpyxl): every cell that holds a value, its
// kind and the text a spreadsheet shows of it (a number rounded to the 15
// significant digits a spreadsheet keeps, with the decimals of its display
// format "0.00", in full under "General").
struct ShownSheet {
    QMap<QString, QString> texts; // by reference ("A1")
    QMap<QString, char> kinds;    // 'n' number, 's' text
    // The reference of column col (from 0) in row row (from 1).
    static QString ref(int col, int row)
    {
        QString letters;
        for (int c = col + 1; c > 0; c = (c - 1) / 26)
            letters.prepend(QChar(u'A' + (c - 1) % 26));
        return letters + QString::number(row);
    }
};

// Debian's own interpreter, the one its python3-openpyxl belongs to.
inline QString SpreadsheetReaderPython()
{
    return QStringLiteral("/usr/bin/python3");
}

// Whether the reader is installed (scripts/deps.sh installs it).
inline bool HasSpreadsheetReader()
{
    if (!QFile::exists(SpreadsheetReaderPython()))
        return false;
    QProcess probe;
    probe.start(SpreadsheetReaderPython(), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// None when the reader fails (or is missing: check HasSpreadsheetReader).
inline std::optional<ShownSheet> ReadShownSheet(const QString& path)
{
    static const char* const script = R"(
import decimal, json, re, sys
import openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
keep = decimal.Context(prec=15, rounding=decimal.ROUND_HALF_UP)
cells = []
for row in sheet.iter_rows():
    for c in row:
        v = c.value
        if v is None:
            continue
        if isinstance(v, str):
            cells.append([c.coordinate, 's', v])
            continue
        d = keep.plus(decimal.Decimal(repr(float(v))))
        m = re.fullmatch(r'0(?:\.(0+))?', c.number_format)
        if m:
            d = d.quantize(decimal.Decimal(1).scaleb(-len(m.group(1) or '')), rounding=decimal.ROUND_HALF_UP)
        elif d == d.to_integral_value():
            d = d.quantize(decimal.Decimal(1))
        else:
            d = d.normalize()
        cells.append([c.coordinate, 'n', format(d, 'f')])
print(json.dumps(cells))
)";
    QProcess reader;
    reader.start(SpreadsheetReaderPython(), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return std::nullopt;
    const QJsonDocument json = QJsonDocument::fromJson(reader.readAllStandardOutput());
    if (!json.isArray())
        return std::nullopt;
    ShownSheet sheet;
    for (const QJsonValue& cell : json.array()) {
        const QJsonArray c = cell.toArray();
        sheet.texts.insert(c.at(0).toString(), c.at(2).toString());
        sheet.kinds.insert(c.at(0).toString(), c.at(1).toString() == QLatin1String("n") ? 'n' : 's');
    }
    return sheet;
}

// Checks an exported sheet against the window it was exported from: every
// column one kind, and each cell from row 3 on, row by row, reading as the
// window shows it. shown gives the window's text of a row (from 0) and
// column (from 0), or none where the window shows no text to compare (a
// picture). Answers each column's kind ('n' number, 's' text, 'b' blanks only).
inline QList<char> ExpectSheetAsShown(const ShownSheet& sheet, int columns, int rows,
                                      const std::function<std::optional<QString>(int row, int col)>& shown)
{
    QList<char> kinds;
    for (int c = 0; c < columns; ++c) {
        QSet<char> seen;
        for (int r = 0; r < rows; ++r) {
            const QString ref = ShownSheet::ref(c, 3 + r);
            const std::optional<QString> text = shown(r, c);
            if (!sheet.texts.contains(ref)) {
                EXPECT_TRUE(!text || text->isEmpty()) << ref.toStdString() << " is blank";
                continue;
            }
            seen.insert(sheet.kinds.value(ref));
            if (text) {
                EXPECT_EQ(sheet.texts.value(ref).toStdString(), text->toStdString()) << ref.toStdString();
            }
        }
        EXPECT_LE(seen.size(), 1) << "column " << ShownSheet::ref(c, 3).toStdString() << " holds two kinds";
        kinds.append(seen.isEmpty() ? 'b' : *seen.begin());
    }
    return kinds;
}
