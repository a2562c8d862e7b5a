#pragma once

// A data class's writes, compiled as a data class is (cmake/DataLayer.h and
// cmake/DataClassLayer.h read first), run by the tests of the one way a data
// class writes: the guarded write.

#include "StatementRunners.h"
#include "m_DBresult.h"

#include <QString>
#include <memory>

namespace unguarded
{
// Disables every user by the statement runner, outside any guarded write.
int DisableEveryUser();
// Renames every goods item inside the report work tables' transaction.
m_DBresult RenameGoodsAmongWorkTables();
// Begins a write transaction of its own, by its text.
void BeginOwnTransaction();
// Deletes every goods item, its transaction its own affair.
int DeleteEveryGoods();
// Ends the transaction BeginOwnTransaction began.
void CommitOwnTransaction();
// Prepares, inside a guarded write under right, the statement that disables
// every user, and keeps it to run later.
std::unique_ptr<RepeatedWrite> KeepUserWrite(const QString& right);
// Fills a TEMP table of the connection (a report's work table) outside any
// guarded write; answers its rows.
int FillWorkTable();
// Renames every goods item in a guarded write under right.
m_DBresult RenameGoodsGuarded(const QString& right, const QString& name);
} // namespace unguarded
