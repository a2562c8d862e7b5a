// Read by every source of a subsystem's data library (the <subsystem>_data
// targets above foundation), after cmake/DataLayer.h: the compiler is given
// it with -include.
//
// A data class writes only through the guarded write (GuardedTrans and
// RunGuarded, runners/WriteRunners.h), which checks inside its transaction
// the act's right for the department as stored now, the account tag and the
// locations the record names and that the record is the one the clerk read.
// The runners are declared first; then the ways to open a write of one's own
// are poisoned, so that a data class naming one does not compile: a
// transaction, the mark of a guarded write, the database layer's own door
// (LayerWrites), and SQLite's routines that run a statement past the engine.
// Whatever a data class compiles to, the statement engine refuses a write of
// the database file outside a guarded write when it runs.
#pragma once

#include "LayerWrites.h"
#include "Runners.h"
#include "WriteRunners.h"

#include <sqlite3.h>

#pragma GCC poison TransactionGuard RunTrans ExecuteTrans GuardedScope LayerWrites
#pragma GCC poison sqlite3_exec sqlite3_get_table sqlite3_set_authorizer sqlite3_blob_open sqlite3_backup_init
#pragma GCC poison sqlite3_prepare sqlite3_prepare_v2 sqlite3_prepare_v3
#pragma GCC poison sqlite3_prepare16 sqlite3_prepare16_v2 sqlite3_prepare16_v3
