#pragma once

#include "DataAccess.h"
#include "TestEnv.h"
#include "sqlHelper.h"

#include <QStringList>
#include <functional>
#include <memory>

// A write a window guards with a right (RaceTest::ExpectRightCheckedInside).
struct GuardedWrite {
    const char* what;
    QString right;
    std::function<QString()> write; // the refusal text; empty when written
    QString unchanged;              // a query whose answer a refused write leaves as it was
};

// A test database with a second workstation on the same file.
class RaceTest : public DbTest
{
  protected:
    void SetUp() override
    {
        DbTest::SetUp();
        other = std::make_unique<OtherWorkstation>(appDir() + QStringLiteral("wms.db"));
    }
    void TearDown() override
    {
        other.reset();
        DbTest::TearDown();
    }

    // The write with its right taken from department 1 at the last moment
    // before its transaction: refused with the windows' text, the database as
    // it was; with the right held again the same write goes through.
    void ExpectRightCheckedInside(const GuardedWrite& c);

    std::unique_ptr<OtherWorkstation> other;
};

// The other workstation writes at the last moment before this connection's
// nth write transaction (from 1) begins, before it holds the write lock. A
// check made inside the transaction that writes sees the other's rows; a
// check made before it, or in a transaction of its own, does not, for one of
// the n tried. wrote() tells whether the nth transaction came at all.
class WriteBeforeTransaction
{
  public:
    WriteBeforeTransaction(OtherWorkstation& other, QStringList statements, int nth)
    {
        SetBeforeWriteTransactionHook([this, &other, statements, nth] {
            if (++m_seen != nth)
                return;
            for (const QString& sql : statements)
                other.exec(sql);
            m_wrote = true;
        });
    }
    ~WriteBeforeTransaction() { SetBeforeWriteTransactionHook({}); }
    WriteBeforeTransaction(const WriteBeforeTransaction&) = delete;
    WriteBeforeTransaction& operator=(const WriteBeforeTransaction&) = delete;

    bool wrote() const { return m_wrote; }

  private:
    int m_seen = 0;
    bool m_wrote = false;
};

// How many write transactions a race test lets the other workstation try
// before: a save takes one, a check moved out takes it from the first.
inline constexpr int kRaceTransactions = 3;

inline void RaceTest::ExpectRightCheckedInside(const GuardedWrite& c)
{
    SCOPED_TRACE(c.what);
    const QVariant before = scalar(c.unchanged);
    {
        WriteBeforeTransaction race(
            *other,
            {QStringLiteral("delete from tb_user_group_fun where departmentId = 1 and funCode = '%1'")
                 .arg(c.right)},
            1);
        EXPECT_EQ(c.write(), kForbiddenText);
        ASSERT_TRUE(race.wrote());
    }
    EXPECT_EQ(scalar(c.unchanged), before);

    exec(QStringLiteral("insert into tb_user_group_fun (funCode, departmentId) values ('%1', 1)")
             .arg(c.right));
    EXPECT_EQ(c.write(), QString());
    EXPECT_NE(scalar(c.unchanged), before);
}
