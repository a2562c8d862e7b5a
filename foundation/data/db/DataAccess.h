#pragma once

#include "BillDirection.h"
#include "KeyValue.h"
#include "RecordSet.h"
#include "m_condition.h"
#include "m_recordSet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <type_traits>

// What the query patterns the data classes share (runners/WriteRunners.h,
// which the window libraries do not see) tell every layer.

// Reads one level of a tree for the tree helper: the rows whose parentid is
// parentId, in their order. The data class of the tree's records gives it.
using TreeLevelReader = std::function<RecordSetPtr(qint64 parentId)>;

// The refusal of a save whose record another workstation has changed (or
// deleted and stored anew) since the window loaded it: nothing is written,
// and the window's copy is to be opened again.
inline const QString kRecordChangedText = QStringLiteral("当前记录已被其他用户修改,请重新打开后再保存!");
// The same refusal of an act that saves nothing (a delete): the record is
// opened again and the act done anew.
inline const QString kRecordChangedActText = QStringLiteral("当前记录已被其他用户修改,请重新打开后再操作!");

// The refusal of a write whose right the user's department no longer holds
// (or of any write of a user disabled since the login): the windows' own
// text for a right they lack.
inline const QString kForbiddenText = QStringLiteral("功能受限,请与系统管理联系!");

// True when parentId is the record itself or lies below it (parentOf reads a
// record's parent, 0 at the top). Stored parent links that already loop
// without passing through the record count as a cycle too, so the walk ends.
bool IsParentCycle(qint64 id, qint64 parentId, const std::function<qint64(qint64)>& parentOf);

// The database layer, and the query patterns themselves, where the includer's
// include path finds them.
#include "sqlHelper.h"
#if __has_include("WriteRunners.h")
#include "WriteRunners.h"
#endif
