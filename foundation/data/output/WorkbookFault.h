#pragma once

#include <QString>

// The sentence a clerk reads when a workbook could not be written: the cause
// in Chinese (a full disk above all, named as such), never the library's
// words, which go to the log. error is the workbook library's code
// (lxw_error), lastErrno the system's error code right after it failed, and
// folder the folder the workbook was written to.
QString WorkbookFaultSentence(int error, int lastErrno, const QString& folder);
