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
// Called when a statement has waited for another workstation's lock the
// whole busy timeout, with the question to put to the clerk (whether to try
// again); true waits again, false lets the statement fail as it stands
// (a write then writes nothing). Only a statement that can run again as it
// stands asks: one outside a transaction, a transaction's beginning or its
// commit. Without a hook (the tools) the statement fails.
void SetLockWaitRetryHook(std::function<bool(const QString& question)> ask);
// The sentence a window shows while a statement waits for another
// workstation's lock: what it waits to do (open, write or read the
// database), or what the opening of the database waits for (to bring its
// layout up or to mend it).
QString LockWaitReason();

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
