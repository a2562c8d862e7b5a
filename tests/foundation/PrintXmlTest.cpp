/*
 * Checks how print data files are made. BuildDataRecordNode reads a template's DataCols and turns
 * each row of a record set into a DataRow element. CreatePrintXml loads the named template, puts
 * each built node at its key path and writes a file named with a timestamp and a GUID into the
 * generate folder. DeleteOldFiles removes files by the date at the start of their names, and
 * RunPrint starts the print tool through Launcher. The fixture fixes the clock so names and the
 * day boundary are predictable, and it writes the t_bill template before each test. Every failure
 * is expected as a DbError, with no file left behind.
 */
#include "TestEnv.h"

#include "Clock.h"
#include "DbError.h"
#include "Launcher.h"
#include "PrintXml.h"
#include "SmallDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

namespace
{

// The template binds one money-in-words column in the head and three columns in the detail. The
// Note and the Footer follow each DataRecord, which shows where the filled record lands. The
// detail placeholder carries a sample row that must not survive.
const char* kSmallTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<Content>
  <Title Caption="测试单"/>
  <DataGroupHead>
    <DataCols>
      <billNo BindField="billNo" Caption="单号"/>
      <amountWords BindField="$CMoneyToWord$:totalAmount"/>
    </DataCols>
    <DataRecord/>
    <Note>after the head</Note>
  </DataGroupHead>
  <DataDetail>
    <DataCols>
      <code BindField="goodsCode"/>
      <qty BindField="qty"/>
      <words BindField="$CMoneyToWord$:amount"/>
    </DataCols>
    <DataRecord><DataRow><code>sample</code></DataRow></DataRecord>
    <Footer Caption="页脚"/>
  </DataDetail>
</Content>
)";

class PrintXmlTest : public DbTest
{
  protected:
    // The base setup runs first. The fixed clock then gives every file name the same time prefix,
    // and the template is written last.
    void SetUp() override
    {
        DbTest::SetUp();
        Clock::SetFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        writeTemplate(QStringLiteral("t_bill"), QString::fromUtf8(kSmallTemplate));
    }

    // Both folders sit under appDir in the layout CreatePrintXml reads from and writes to.
    QString templateDir() const { return appDir() + QStringLiteral("qvPrint/templeteXml/"); }
    QString generateDir() const { return appDir() + QStringLiteral("qvPrint/generateXml/"); }

    // Writes name.xml as UTF-8 into the template folder, creating the folder if needed; a failed
    // open ends only this helper.
    void writeTemplate(const QString& name, const QString& text)
    {
        QDir().mkpath(templateDir());
        QFile f(templateDir() + name + QStringLiteral(".xml"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }

    // Creates an empty file, or empties an existing one.
    static void touch(const QString& path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    }

    // The template binds totalAmount, but this field is TotalAmount; the golden output still fills
    // it in.
    static RecordSet headRows()
    {
        return RecordSet({QStringLiteral("id"), QStringLiteral("billNo"), QStringLiteral("TotalAmount")},
                         {{1, QStringLiteral("rk-2403-00001"), QStringLiteral("1234.5")}});
    }
    // The rows test the edge cases: markup characters, a blank code, a null qty, the float sum 0.1
    // + 0.2, a zero amount, a null amount and 2.675.
    static RecordSet lineRows()
    {
        return RecordSet({QStringLiteral("goodsCode"), QStringLiteral("qty"), QStringLiteral("amount")},
                         {
                             {QStringLiteral("A01"), 3.0, 1234.5},
                             {QStringLiteral("B&<02"), 12.5, 0.0},
                             {QStringLiteral("   "), QVariant(), 2.675},
                             {QStringLiteral("中文"), 0.1 + 0.2, QVariant()},
                         });
    }

    // The XML library keeps attributes in no fixed order; the golden text is
    // compared with the attributes of every tag sorted.
    static QString sortedAttributes(const QString& xml)
    {
        // The pattern matches only start tags that have at least one attribute. Their attributes
        // are sorted and joined with single spaces, while text and bare tags are copied unchanged:
        // <a y="1" x="2"/> becomes <a x="2" y="1"/>.
        static const QRegularExpression tag(
            QStringLiteral(R"(<([A-Za-z_][\w.-]*)((?:\s+[^\s=<>]+="[^"]*")+)\s*(/?)>)"));
        static const QRegularExpression attr(QStringLiteral(R"([^\s=<>]+="[^"]*")"));
        QString out;
        qsizetype pos = 0;
        for (const QRegularExpressionMatch& m : tag.globalMatch(xml)) {
            out += xml.mid(pos, m.capturedStart() - pos);
            QStringList attrs;
            for (const QRegularExpressionMatch& a : attr.globalMatch(m.captured(2)))
                attrs.append(a.captured());
            attrs.sort();
            out += QLatin1Char('<') + m.captured(1) + QLatin1Char(' ') + attrs.join(QLatin1Char(' ')) +
                   m.captured(3) + QLatin1Char('>');
            pos = m.capturedEnd();
        }
        return out + xml.mid(pos);
    }

    QStringList generated() const { return QDir(generateDir()).entryList(QDir::Files); }
};

TEST_F(PrintXmlTest, GoldenPrintDataFile)
{
    KeyValue nodes;
    nodes.AddItem(QStringLiteral("Content/DataGroupHead/DataRecord"),
                  QVariant::fromValue(BuildDataRecordNode(headRows(), QStringLiteral("t_bill"),
                                                          QStringLiteral("Content/DataGroupHead/DataCols"))));
    nodes.AddItem(QStringLiteral("Content/DataDetail/DataRecord"),
                  QVariant::fromValue(BuildDataRecordNode(lineRows(), QStringLiteral("t_bill"),
                                                          QStringLiteral("Content/DataDetail/DataCols"))));
    // The generated folder does not exist yet: it is made.
    ASSERT_FALSE(QDir(generateDir()).exists());
    const QString name = CreatePrintXml(QStringLiteral("t_bill"), nodes);

    // 51 characters are 15 for the timestamp, 32 for the GUID and 4 for ".xml".
    EXPECT_EQ(name.size(), 51);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^20240305-140709[0-9A-F]{32}\\.xml$")).match(name).hasMatch())
        << name.toStdString();
    EXPECT_EQ(generated(), QStringList{name});

    QFile f(generateDir() + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The filled DataRecord becomes the last child of its parent, after the Note and the Footer,
    // and it replaces the sample row. The & and < characters are escaped. A blank code and a null
    // qty give empty elements, while a zero or null amount gives a single space in words. 3.0 is
    // written as 3 and 0.1 + 0.2 keeps its full digits. The declaration uses single quotes.
    const QByteArray expected = R"(<?xml version='1.0' encoding='utf-8'?>
<Content>
 <Title Caption="测试单"/>
 <DataGroupHead>
  <DataCols>
   <billNo BindField="billNo" Caption="单号"/>
   <amountWords BindField="$CMoneyToWord$:totalAmount"/>
  </DataCols>
  <Note>after the head</Note>
  <DataRecord>
   <DataRow>
    <billNo>rk-2403-00001</billNo>
    <amountWords>壹仟贰佰叁拾肆元伍角整</amountWords>
   </DataRow>
  </DataRecord>
 </DataGroupHead>
 <DataDetail>
  <DataCols>
   <code BindField="goodsCode"/>
   <qty BindField="qty"/>
   <words BindField="$CMoneyToWord$:amount"/>
  </DataCols>
  <Footer Caption="页脚"/>
  <DataRecord>
   <DataRow>
    <code>A01</code>
    <qty>3</qty>
    <words>壹仟贰佰叁拾肆元伍角整</words>
   </DataRow>
   <DataRow>
    <code>B&amp;&lt;02</code>
    <qty>12.5</qty>
    <words> </words>
   </DataRow>
   <DataRow>
    <code/>
    <qty/>
    <words>贰元陆角捌分</words>
   </DataRow>
   <DataRow>
    <code>中文</code>
    <qty>0.30000000000000004</qty>
    <words> </words>
   </DataRow>
  </DataRecord>
 </DataDetail>
</Content>
)";
    // Attributes are normalised on both sides, so only tag order, nesting and text are compared.
    EXPECT_EQ(sortedAttributes(QString::fromUtf8(f.readAll())).toStdString(),
              sortedAttributes(QString::fromUtf8(expected)).toStdString());
}

TEST_F(PrintXmlTest, TwoPrintsInOneSecondGetTheirOwnFiles)
{
    KeyValue nodes;
    nodes.AddItem(QStringLiteral("Content/DataDetail/DataRecord"),
                  QVariant::fromValue(BuildDataRecordNode(lineRows(), QStringLiteral("t_bill"),
                                                          QStringLiteral("Content/DataDetail/DataCols"))));
    // Both prints fall in the same fixed second, so their names can differ only in the GUID part.
    const QString first = CreatePrintXml(QStringLiteral("t_bill"), nodes);
    const QString second = CreatePrintXml(QStringLiteral("t_bill"), nodes);
    EXPECT_NE(first, second);
    EXPECT_EQ(generated().size(), 2);
    // Only the key given is replaced: the head keeps its placeholder.
    QFile f(generateDir() + second);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&f));
    const QDomElement head = doc.documentElement().firstChildElement(QStringLiteral("DataGroupHead"));
    // No node was given for the head's key, so its DataRecord stays an empty placeholder.
    EXPECT_TRUE(head.firstChildElement(QStringLiteral("DataRecord")).firstChildElement().isNull());
    // The last child of the detail is the filled record, holding one DataRow per line.
    const QDomElement record =
        doc.documentElement().firstChildElement(QStringLiteral("DataDetail")).lastChildElement();
    EXPECT_EQ(record.tagName(), QStringLiteral("DataRecord"));
    EXPECT_EQ(record.elementsByTagName(QStringLiteral("DataRow")).size(), 4);
}

TEST_F(PrintXmlTest, FaultsEndThePrintBeforeAFileIsWritten)
{
    const QDomElement node = BuildDataRecordNode(lineRows(), QStringLiteral("t_bill"),
                                                 QStringLiteral("Content/DataDetail/DataCols"));
    {
        KeyValue nodes;
        nodes.AddItem(QStringLiteral("Content/DataDetail/DataRecord"), QVariant::fromValue(node));
        // An unknown template name throws.
        EXPECT_THROW(CreatePrintXml(QStringLiteral("missing"), nodes), DbError);
    }
    {
        KeyValue nodes;
        nodes.AddItem(QStringLiteral("Content/DataDetail/DataRecord"), QVariant::fromValue(node));
        // One good key and one path that does not exist: the whole print fails, and nothing is
        // written for the good key either.
        nodes.AddItem(QStringLiteral("Content/Nowhere/DataRecord"), QVariant::fromValue(node));
        EXPECT_THROW(CreatePrintXml(QStringLiteral("t_bill"), nodes), DbError);
    }
    {
        KeyValue nodes;
        // A value that is not a DOM element throws.
        nodes.AddItem(QStringLiteral("Content/DataDetail/DataRecord"), QStringLiteral("not a node"));
        EXPECT_THROW(CreatePrintXml(QStringLiteral("t_bill"), nodes), DbError);
    }
    // A root other than Content throws, and so does XML that does not parse.
    writeTemplate(QStringLiteral("no_content"), QStringLiteral("<Other><DataDetail/></Other>"));
    EXPECT_THROW(CreatePrintXml(QStringLiteral("no_content"), KeyValue()), DbError);
    writeTemplate(QStringLiteral("broken"), QStringLiteral("<Content><DataDetail></Content>"));
    EXPECT_THROW(CreatePrintXml(QStringLiteral("broken"), KeyValue()), DbError);
    // None of the failed prints above left a file in the generate folder.
    EXPECT_TRUE(generated().isEmpty());
}

TEST_F(PrintXmlTest, RecordNodeBuilder)
{
    // No rows: nothing, and the template is not even read.
    EXPECT_TRUE(BuildDataRecordNode(RecordSet({QStringLiteral("x")}, {}), QStringLiteral("missing"),
                                    QStringLiteral("Content/DataDetail/DataCols"))
                    .isNull());
    // A null record set also gives a null element, whatever the template and path.
    EXPECT_TRUE(BuildDataRecordNode(RecordSetPtr(), QStringLiteral("missing"), QStringLiteral("x")).isNull());

    // Once there are rows, the template is read, so a missing template or a DataCols path that is
    // not there throws.
    EXPECT_THROW(BuildDataRecordNode(lineRows(), QStringLiteral("missing"),
                                     QStringLiteral("Content/DataDetail/DataCols")),
                 DbError);
    EXPECT_THROW(
        BuildDataRecordNode(lineRows(), QStringLiteral("t_bill"), QStringLiteral("Content/Nothing/DataCols")),
        DbError);
    // A column that names no field of the rows, or has no BindField.
    EXPECT_THROW(BuildDataRecordNode(headRows(), QStringLiteral("t_bill"),
                                     QStringLiteral("Content/DataDetail/DataCols")),
                 DbError);
    writeTemplate(
        QStringLiteral("no_bind"),
        QStringLiteral("<Content><DataDetail><DataCols><a/></DataCols><DataRecord/></DataDetail></Content>"));
    EXPECT_THROW(BuildDataRecordNode(lineRows(), QStringLiteral("no_bind"),
                                     QStringLiteral("Content/DataDetail/DataCols")),
                 DbError);

    // An empty column list gives empty rows; the print still runs.
    writeTemplate(QStringLiteral("no_cols"),
                  QStringLiteral("<Content><DataDetail><DataCols/><DataRecord/></DataDetail></Content>"));
    // An empty column list still gives one empty DataRow per input row, here 4.
    const QDomElement empty = BuildDataRecordNode(lineRows(), QStringLiteral("no_cols"),
                                                  QStringLiteral("Content/DataDetail/DataCols"));
    ASSERT_EQ(empty.childNodes().size(), 4);
    EXPECT_FALSE(empty.firstChildElement().hasChildNodes());
}

TEST_F(PrintXmlTest, DeleteOldFilesGoesByTheDateInTheName)
{
    const QString dir = appDir() + QStringLiteral("old/");
    QDir().mkpath(dir);
    // Kept: today's leading number, a later day, a name too short to hold a date, and a name that
    // does not match the pattern.
    const QStringList kept = {
        QStringLiteral("20240305-000000AAAA.xml"), // today
        QStringLiteral("20240306-101010.xml"),     // a later day
        QStringLiteral("a.xml"),                   // shorter than 13 characters
        QStringLiteral("20240101-0000.txt"),       // another pattern
    };
    // Deleted: earlier leading numbers. A name with no leading digits, including a hidden one,
    // counts as 0. The read-only file is removed too, and .XML matches *.xml.
    const QStringList deleted = {
        QStringLiteral("20240304-235959BBBB.xml"), // yesterday
        QStringLiteral("20231231-120000.xml"),
        QStringLiteral("template-copy.xml"), // no leading digits: read as 0
        QStringLiteral(".20240305-hidden.xml"),
        QStringLiteral("2024-03-05-dash.XML"), // leading number 2024
    };
    for (const QString& name : kept + deleted)
        touch(dir + name);
    QFile::setPermissions(dir + deleted.at(1), QFile::ReadOwner);
    // A folder that matches the pattern is left alone; only files are considered.
    QDir().mkpath(dir + QStringLiteral("20200101-folder.xml"));

    DeleteOldFiles(dir, QStringLiteral("*.xml"), 1);
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(dir + name)) << name.toStdString();
    for (const QString& name : deleted)
        EXPECT_FALSE(QFile::exists(dir + name)) << name.toStdString();
    EXPECT_TRUE(QDir(dir + QStringLiteral("20200101-folder.xml")).exists());

    // -1: every matching file, whatever its name.
    DeleteOldFiles(dir, QStringLiteral("*.xml"), -1);
    // With -1 every matching file goes, even the short name and today's; only the .txt file is
    // left.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("20240101-0000.txt")});

    // A missing folder is no error.
    DeleteOldFiles(appDir() + QStringLiteral("missing/"), QStringLiteral("*.xml"), 1);
}

TEST_F(PrintXmlTest, PrintingClearsEarlierDaysPrintData)
{
    QDir().mkpath(generateDir());
    // The day before the fixed clock's date is removed by the print, while a file from earlier the
    // same day stays.
    touch(generateDir() + QStringLiteral("20240304-235959") + QString(32, QLatin1Char('A')) +
          QStringLiteral(".xml"));
    touch(generateDir() + QStringLiteral("20240305-000001") + QString(32, QLatin1Char('B')) +
          QStringLiteral(".xml"));
    const QString name = CreatePrintXml(QStringLiteral("t_bill"), KeyValue());
    QStringList expected = {
        QStringLiteral("20240305-000001") + QString(32, QLatin1Char('B')) + QStringLiteral(".xml"), name};
    // The expected list is sorted because generated() lists names in sorted order.
    expected.sort();
    EXPECT_EQ(generated(), expected);
}

TEST_F(PrintXmlTest, GuidText)
{
    const QString a = GetGuidStr();
    // The GUID is written as 32 uppercase hex digits with no braces or dashes, and two calls
    // differ.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, GetGuidStr());
}

TEST_F(PrintXmlTest, RunPrintStartsTheToolAndSaysWhenItCannot)
{
    const QString command = QStringLiteral("ulmPrint:TypeId=1003&BillCode=qv_import_bill&FileName=x.xml");
    // The tool path is appDir plus qvPrint/qvPrint, and the whole command goes as one argument. A
    // successful launch shows no message.
    RunPrint(command);
    ASSERT_EQ(Launcher::Launches().size(), 1);
    EXPECT_EQ(Launcher::Launches().at(0).program, appDir() + QStringLiteral("qvPrint/qvPrint"));
    EXPECT_EQ(Launcher::Launches().at(0).arguments, QStringList{command});
    EXPECT_TRUE(shown().isEmpty());

    // When the launch fails, exactly one message box appears, with title System and text that
    // names the tool.
    Launcher::SetResult(false);
    RunPrint(command);
    ASSERT_EQ(MsgBox::Shown().size(), 1);
    EXPECT_EQ(MsgBox::Shown().at(0).title, QStringLiteral("System"));
    EXPECT_TRUE(MsgBox::Shown().at(0).text.contains(QStringLiteral("qvPrint")))
        << shown().join("").toStdString();
}

// Print data is written beside its name and renamed when whole, never
// through the system's temporary folder: a full temporary folder leaves it
// whole, and a print folder too full to take it says so in one sentence
// and leaves no file.
TEST_F(PrintXmlTest, PrintDataIsWholeOrNotThere)
{
    QList<QVariantList> lines;
    // 1500 rows make the file large enough that the disk space tests matter.
    for (int r = 0; r < 1500; ++r)
        lines.append({QStringLiteral("货品%1").arg(r), r * 0.5, r * 1.25});
    const RecordSet many({QStringLiteral("goodsCode"), QStringLiteral("qty"), QStringLiteral("amount")},
                         lines);
    KeyValue nodes;
    nodes.AddItem(QStringLiteral("Content/DataDetail/DataRecord"),
                  QVariant::fromValue(BuildDataRecordNode(many, QStringLiteral("t_bill"),
                                                          QStringLiteral("Content/DataDetail/DataCols"))));
    {
        const FullTemporaryFolder temporary(appDir() + QStringLiteral("tmp/"));
        // When mounted() is false the test is skipped. Otherwise the print must still produce one
        // whole file with all 1500 rows.
        if (!temporary.mounted())
            GTEST_SKIP() << "no small disk can be mounted here";
        const QString name = CreatePrintXml(QStringLiteral("t_bill"), nodes);
        EXPECT_EQ(generated(), QStringList{name});
        QFile f(generateDir() + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(&f));
        EXPECT_EQ(doc.elementsByTagName(QStringLiteral("DataRow")).size(), 1500);
    }
    // The generate folder is removed first so a SmallDisk can be set up at that path.
    QDir(generateDir()).removeRecursively();
    const SmallDisk disk(generateDir(), 64, 8);
    ASSERT_TRUE(disk.mounted());
    // Writing must fail with a DbError carrying exactly this message. Its details may not contain
    // a run of three or more Latin letters.
    try {
        CreatePrintXml(QStringLiteral("t_bill"), nodes);
        ADD_FAILURE() << "the print data was written on a full disk";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("磁盘空间不足,打印数据文件没有写成!"));
        EXPECT_FALSE(e.details().contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))))
            << e.details().toStdString();
    }
    // No file is left, not even a hidden one or one whose name only starts with .xml, so the
    // partly written file is removed.
    EXPECT_EQ(QDir(generateDir()).entryList({QStringLiteral("*.xml*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

} // namespace
