#pragma once

#include "m_SysVar.h"
#include "m_funCode.h"
#include "m_user.h"

#include <QString>

// Process-wide state read by every subsystem (FunCodeTable lives in m_funCode.h).
inline m_user CurrentUser;
inline m_SysVar SysVar;

// Fills SysVar: the fixed settings, then the right lists of the logged-in
// user's department as stored now (none for a user disabled since the login).
void init_SysVar();
// The right list of one kind ("f" functions, "a" account tags, "l" locations)
// of a department: every value followed by ",", then "0".
QString GetJoinId(qint64 departmentId, const QString& kind);
// Reads the logged-in user's record (CurrentUser.id) again: its department,
// name and state as stored now. False, CurrentUser as it was, for a user
// disabled or deleted since the login.
bool ReloadCurrentUser();
// The right list of one kind (as GetJoinId) of the logged-in user's
// department as stored now, "0" for a user disabled or deleted since the
// login; with no user logged in, SysVar's list of that kind.
QString JoinIdNow(const QString& kind);
// The present date and time in the given Qt pattern.
QString GetNowStr(const QString& format = QStringLiteral("yyyy-MM-dd HH:mm:ss"));
// Whether the product title carries brand word kind (0: "朗岱", 1: "澄屿").
bool check_Brand(int kind);
// The product title.
QString ProductTitle();
