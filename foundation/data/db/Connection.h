#pragma once

#include "RecordSet.h"

#include <QString>
#include <functional>

// ---- the shared connection ----

// How long a statement waits for another workstation's lock before it fails
// (in milliseconds; 30 s by default). Takes effect when the connection opens.
void SetBusyTimeout(int milliseconds);
int BusyTimeout();
// Called with true when a statement has waited for another workstation's
// lock longer than a moment, and with false once that wait is over (the
// statement ran or failed). The window layer shows its busy cursor there.
void SetLockWaitHook(std::function<void(bool waiting)> hook);
// Called about every 50 ms during such a long wait, from inside the waiting
// statement: the window layer keeps its windows drawn there. It must run no
// statement and take no user input.
void SetLockWaitPoll(std::function<void()> poll);
// While the opening of the database waits for another workstation's write
// (to bring its layout up or to mend it), or any statement waits for one
// while the program starts, the sentence a window shows for it; empty
// otherwise. A file that needs neither opens without such a wait.
QString LockWaitReason();

void SetConnString();
QString ConnString();
// Opens the shared connection when it is closed; the arguments are ignored.
// An older database is brought up to the program's schema version first; a
// newer one is refused untouched (at start the program says so and ends,
// later a DbError). A database of this version opens even where its indexes,
// views or triggers cannot be mended, and the clerk is told what differs. At
// start, a wait for another workstation that runs out asks whether to try
// again.
void OpenConn(const QString& userName = {}, const QString& password = {});
void CloseConn();
void CloseRs();
void CloseRs2();
bool IsConnOpen();
#ifndef WMS_WINDOW_LAYER
struct sqlite3;
// The shared connection's SQLite handle, opened first, for the functions a
// data class gives the connection (the reports' number functions); throws
// DbError when there is none. Statements run through the runners.
sqlite3* SqliteHandle();

// The shared recordset slots of the data classes and the calendar windows.
extern RecordSetPtr SharedRs;
extern RecordSetPtr CalendarRs;
#endif

#if !defined(WMS_WINDOW_LAYER) && __has_include(<QSqlDatabase>)
// The connection itself, where the Qt SQL module is linked: the database
// layer, and the tests and tools, which look at it with the driver's own
// queries. The other libraries run their statements through the runners; a
// window library links neither the Qt SQL module nor SQLite
// (cmake/LayerCheck.cmake).
#include <QSqlDatabase>
#include <QSqlQuery>
QSqlDatabase SharedConn();
#endif
