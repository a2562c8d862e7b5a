#pragma once

// The statement runners: every way the program reads or writes the database
// (with the query patterns of DataAccess.h in WriteRunners.h).
// This folder is on the include path of the data libraries only (and of the
// tests, the benchmarks and the tools), never of a window library, and the
// runners live in a namespace whose name window sources may not write
// (cmake/WindowLayer.h): a window source that declares a runner itself
// declares another function, which nothing defines, and does not link.

#include "ConnectionRunners.h"
#include "LookupRunners.h"
#include "PagingRunners.h"
#include "StatementRunners.h"
