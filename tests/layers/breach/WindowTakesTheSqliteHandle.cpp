// A window source that takes the connection's SQLite handle, to hand it to
// code of its own.
#include "sqlHelper.h"

void* Handle()
{
    return SqliteHandle();
}
