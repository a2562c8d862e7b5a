#pragma once

#include <QString>

// The sentence a clerk reads when a workbook could not be written: the cause
// in Chinese (a full disk above all, named as such), never the library's
// words, which go to the log. error is the workbook library's code
// (lxw_error), lastErrno the system's error code right after it failed, and
// folder the folder the workbook was written to.
QString WorkbookFaultSentence(int error, int lastErrno, const QString& folder);

// Whether a write into folder that failed with the system's code lastErrno
// failed for a full disk: the code says so, or the folder's disk has next to
// no room left (the code is not always kept through a library's cleaning up).
bool DiskIsFull(int lastErrno, const QString& folder);

// Whether the workbook written at path is whole: a zip archive whose every
// part inflates to the size and checksum its directory gives, and whose
// every XML part is complete (its root element closed). The workbook
// library does not see its own temporary files fail (a full disk leaves
// empty or cut parts in a file that looks written), so a workbook is read
// back before it is said to be done.
bool WorkbookIsWhole(const QString& path);
