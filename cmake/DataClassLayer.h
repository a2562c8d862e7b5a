// Read by every source of a subsystem's data library (the <subsystem>_data
// targets above foundation), after cmake/DataLayer.h: the compiler is given
// it with -include.
//
// A data class writes only through the guarded write (GuardedTrans and
// RunGuarded, runners/WriteRunners.h), which checks inside its transaction
// the act's right for the department as stored now, the account tag and the
// locations the record names and that the record is the one the clerk read.
// The runners are declared first; then the ways to open a write of one's own
// are poisoned, so that a data class naming one does not compile.
#pragma once

#include "Runners.h"
#include "WriteRunners.h"

#pragma GCC poison TransactionGuard RunTrans ExecuteTrans
