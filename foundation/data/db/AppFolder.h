#pragma once

#include <QString>
#include <functional>

// ---- program folder, configuration and the shared connection ----

// The program folder (the executable's folder), ending with "/".
QString GetAppPath();
// Tests (and the database tool) point the program folder elsewhere; empty restores it.
void SetAppPathOverride(const QString& folder);

// One value of an INI file ("" when the key or the file is missing): section
// and key compare case-insensitively, the value is trimmed, the file is read
// in code page 936 and at most 126 characters are returned.
QString ReadIniValue(const QString& section, const QString& key, const QString& fileName);

// The database folder from "linkDB.ini". When no database file is found there
// at start, the program says so and ends; later in the session the opening
// fails with a DbError instead, and the program goes on. A missing file is
// never created.
QString GetDBPath();
// The full file name of the database the shared connection uses (or would use).
QString CurrentDbFile();
// Start phase: a missing database ends the program. Set before the first
// read; it lasts until the database has been opened once.
void SetEndProgramOnMissingDb(bool on);
// What "end the program" does; tests replace it. The default calls std::exit(0).
void SetEndProgramHook(std::function<void()> hook);
