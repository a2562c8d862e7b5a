// What a clerk may see in the bill reports is judged by the department stored
// for the clerk when the report reads, not the one held since the login: a
// clerk moved at another workstation to 临时部 (the same function rights,
// account tag 16 外账 alone) reads, exports and prints none of the bills of
// the old department's tags from then on, and a window opened since offers
// and shows the new department's. A search counts exactly the rows its pages
// show.
#include "ReportFixture.h"

#include "Launcher.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>

namespace
{

class StoredDepartmentTest : public ReportTest
{
  protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        exec(QStringLiteral(
            "INSERT INTO tb_dictionary (id, utype, uname) VALUES (50, 'department', '临时部')"));
        exec(QStringLiteral("INSERT INTO tb_user_group_fun (funCode, departmentId) SELECT funCode, 50 FROM "
                            "tb_user_group_fun WHERE departmentId = 1"));
        exec(QStringLiteral("INSERT INTO tb_account_fun (accountId, departmentId) VALUES (16, 50)"));
        // Bills 1-3 on tag 12 (goods G001, 111 each), 4-5 on tag 16 (G002, 45 each); all audited.
        for (int id = 1; id <= 5; ++id) {
            const bool old = id <= 3;
            addBill(id, old ? 12 : 16, 1, QStringLiteral("2024-05-0%1").arg(id));
            addLine(id, id, old ? 1 : 2, old ? 111 : 45, 2);
        }
    }

    QString billNo(int id) const
    {
        return QStringLiteral("%1-2405-%2").arg(code()).arg(id, 5, 10, QLatin1Char('0'));
    }
    QStringList billNos(std::initializer_list<int> ids) const
    {
        QStringList out;
        for (const int id : ids)
            out << billNo(id);
        return out;
    }
    void
    moveClerk(const QString& change = QStringLiteral("UPDATE tb_user SET dictionaryId = 50 WHERE id = 1"))
    {
        OtherWorkstation other(appDir() + QStringLiteral("wms.db"));
        other.exec(change);
    }
    // The bill numbers on every page, read anew from the first page.
    static QStringList reread(ReportFrame* w)
    {
        auto* size = ui::child<QComboBox>(w, "comb_pageSize");
        emit size->activated(size->currentIndex());
        QApplication::processEvents();
        QStringList numbers = WalkOn(w, QStringLiteral("billNo"));
        numbers.removeAll(QString()); // the empty row of an empty page
        numbers.sort();
        numbers.removeDuplicates();
        return numbers;
    }
    // The bill numbers of the workbook an export writes now (none without one).
    QStringList exported(ReportFrame* w)
    {
        const QString before = lastExport();
        ui::clickToolbar(w, "export");
        MsgBox::ClearShown();
        if (lastExport().isEmpty() || lastExport() == before)
            return {};
        QStringList numbers;
        for (const QStringList& row : ReadWorkbook(lastExport()).mid(2))
            for (const QString& text : row)
                if (text.startsWith(code() + QStringLiteral("-2405-")))
                    numbers << text;
        numbers.sort();
        numbers.removeDuplicates();
        return numbers;
    }
    static QString accountBox(ReportFrame* w) { return ui::child<QLineEdit>(w, "txt_accountType")->text(); }
};

} // namespace

TEST_P(StoredDepartmentTest, BillListsAndDetailsFollowTheDepartmentStoredNow)
{
    ReportFrame* list = openHead();
    ReportFrame* detail = openDetail();
    for (ReportFrame* w : {list, detail}) {
        ui::click(w, "btn_search");
        ASSERT_EQ(reread(w), billNos({1, 2, 3}));
    }

    moveClerk();
    for (ReportFrame* w : {list, detail}) {
        SCOPED_TRACE(w == list ? "list" : "detail");
        // The pages and the export of the search made before the move.
        EXPECT_TRUE(reread(w).isEmpty());
        EXPECT_TRUE(exported(w).isEmpty());
        // A search now: the tags picked before are no longer the department's.
        ui::click(w, "btn_search");
        EXPECT_EQ(w->keptCount(), 0);
        EXPECT_TRUE(reread(w).isEmpty());
        EXPECT_TRUE(exported(w).isEmpty());
        w->close();
    }

    // A window opened now, without a rights refresh, offers the new
    // department's tag alone and shows its bills.
    for (const bool isList : {true, false}) {
        SCOPED_TRACE(isList ? "new list" : "new detail");
        ReportFrame* w = isList ? openHead() : openDetail();
        EXPECT_EQ(accountBox(w), QStringLiteral("外账,"));
        ui::click(w, "btn_search");
        EXPECT_EQ(w->keptCount(), 2);
        EXPECT_EQ(reread(w), billNos({4, 5}));
        EXPECT_EQ(exported(w), billNos({4, 5}));
        w->close();
    }

    // Disabled there: nothing at all.
    moveClerk(QStringLiteral("UPDATE tb_user SET isStart = 0 WHERE id = 1"));
    ReportFrame* w = openHead();
    ui::click(w, "btn_search");
    EXPECT_EQ(w->keptCount(), 0);
    EXPECT_TRUE(accountBox(w).isEmpty());
}

// The goods sums count only the bills of the tags the department holds now:
// the grid, the export and the print data alike.
TEST_P(StoredDepartmentTest, GoodsSumsFollowTheDepartmentStoredNow)
{
    ASSERT_TRUE(installPrintTemplates());
    ReportFrame* w = openSum();
    ui::click(w, "btn_search");
    const auto sheetText = [&] {
        ui::clickToolbar(w, "export");
        QStringList cells;
        for (const QStringList& row : ReadWorkbook(lastExport()).mid(2))
            cells << row.join(QLatin1Char(','));
        return cells.join(QLatin1Char('\n'));
    };
    const auto printed = [&] {
        const qsizetype before = Launcher::Launches().size();
        ui::clickToolbar(w, "print");
        if (Launcher::Launches().size() == before)
            return QString();
        const QString command = Launcher::Launches().last().arguments.value(0);
        QFile file(appDir() + QStringLiteral("qvPrint/generateXml/") +
                   command.section(QStringLiteral("FileName="), 1));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    ASSERT_TRUE(sheetText().contains(QStringLiteral("333")));

    moveClerk();
    ui::click(w, "btn_search");
    EXPECT_FALSE(sheetText().contains(QStringLiteral("333")));
    const QString print = printed();
    EXPECT_FALSE(print.contains(QStringLiteral("333")));
    MsgBox::ClearShown();
    w->close();

    ReportFrame* fresh = openSum();
    ui::click(fresh, "btn_search");
    w = fresh;
    const QString sheet = sheetText();
    EXPECT_FALSE(sheet.contains(QStringLiteral("333")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("90"))) << sheet.toStdString();
    EXPECT_TRUE(printed().contains(QStringLiteral("90")));
}

// A tag taken from the clerk's department at another workstation: a fresh
// search counts exactly the rows its pages show.
TEST_P(StoredDepartmentTest, TheCountIsTheRowsThePagesShowAfterATagIsTaken)
{
    {
        TransactionGuard tx;
        for (int id = 6; id <= 30; ++id) {
            addBill(id, id % 2 ? 12 : 15, 0,
                    QStringLiteral("2024-05-%1").arg(id % 19 + 1, 2, 10, QLatin1Char('0')));
            addLine(id, id, 1, 1, 2);
        }
        tx.commit();
    }
    ReportFrame* list = openHead();
    ReportFrame* detail = openDetail();
    for (ReportFrame* w : {list, detail}) {
        ui::click(w, "btn_search");
        ASSERT_EQ(w->keptCount(), 28);
    }
    moveClerk(QStringLiteral("DELETE FROM tb_account_fun WHERE departmentId = 1 AND accountId = 15"));
    for (ReportFrame* w : {list, detail}) {
        SCOPED_TRACE(w == list ? "list" : "detail");
        ui::click(w, "btn_search");
        EXPECT_EQ(w->keptCount(), 15); // bills 1-3 and the odd ones of 6-30
        EXPECT_EQ(reread(w).size(), 15);
        EXPECT_EQ(pagerText(w), QStringLiteral("记录数:15 条"));
    }
}

// The 账目标识 chooser of an open report window offers the tags of the
// department as stored when it is opened: a clerk moved since chooses among
// the new department's tags, and the tags still offered keep their marks.
TEST_P(StoredDepartmentTest, TheTagChooserOffersTheDepartmentStoredNow)
{
    ReportFrame* w = openHead();
    auto* tree = ui::child<QTreeWidget>(w, "tv_accountType");
    const auto offered = [tree] {
        QStringList names;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            names << tree->topLevelItem(i)->text(0);
        return names;
    };
    ui::click(w, "btn_selectAccountType");
    ASSERT_FALSE(offered().contains(QStringLiteral("外账")));
    ui::click(w, "btn_cancel");

    moveClerk();
    ui::click(w, "btn_selectAccountType");
    EXPECT_EQ(offered(), QStringList{QStringLiteral("外账")});
    ui::click(w, "btn_AllSelectAccountType");
    ui::click(w, "btn_SelectBath");
    EXPECT_EQ(ui::child<QLineEdit>(w, "txt_accountType")->text(), QStringLiteral("外账,"));
    ui::click(w, "btn_search");
    EXPECT_EQ(reread(w), billNos({4, 5}));

    // The department given its old tags back: they are offered beside 外账, still checked.
    moveClerk(QStringLiteral("INSERT INTO tb_account_fun (accountId, departmentId) SELECT accountId, 50 FROM "
                             "tb_account_fun WHERE departmentId = 1"));
    ui::click(w, "btn_selectAccountType");
    EXPECT_TRUE(offered().contains(QStringLiteral("外账")));
    EXPECT_GT(offered().size(), 1);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        EXPECT_EQ(tree->topLevelItem(i)->checkState(0) == Qt::Checked,
                  tree->topLevelItem(i)->text(0) == QStringLiteral("外账"))
            << tree->topLevelItem(i)->text(0).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Directions, StoredDepartmentTest,
                         ::testing::Values(BillDirection::In, BillDirection::Out), DirectionName);
