#pragma once

// The shared connection's handles and the shared record sets.

#ifdef WMS_WINDOW_LAYER
#error "A window library does not reach the statement runners"
#endif

#include "RecordSet.h"

#if __has_include(<QSqlDatabase>)
#include <QSqlDatabase>
#include <QSqlQuery>
#endif

struct sqlite3;

namespace dbrun
{

// The shared connection's SQLite handle, opened first, for the functions a
// data class gives the connection (the reports' number functions); throws
// DbError when there is none. Statements run through the runners.
sqlite3* SqliteHandle();

// The shared recordset slots of the data classes and the calendar windows.
extern RecordSetPtr SharedRs;
extern RecordSetPtr CalendarRs;

// The connection itself, where the Qt SQL module is linked: the database
// layer, and the tests and tools, which look at it with the driver's own
// queries. The other libraries run their statements through the runners; a
// window library links neither the Qt SQL module nor SQLite
// (cmake/LayerCheck.cmake).
#if __has_include(<QSqlDatabase>)
QSqlDatabase SharedConn();
#endif

} // namespace dbrun

using namespace dbrun;
