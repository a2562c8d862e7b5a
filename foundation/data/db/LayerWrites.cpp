#include "LayerWrites.h"

#include "DbDetail.h"
#include "StatementRunners.h"
#include "WriteRunners.h"

#include <sqlite3.h>

namespace dbdetail
{

namespace
{

int& doors()
{
    static int open = 0;
    return open;
}

// Whether a statement that names the database dbName writes the file: any
// but the connection's TEMP database ("temp"). An attached database is a
// file too.
bool isFile(const char* dbName)
{
    return !dbName || qstrcmp(dbName, "temp") != 0;
}

// The PRAGMAs that set what the file keeps in its header or its schema.
bool setsTheFile(const char* pragma, const char* value)
{
    if (!pragma || !value)
        return false;
    for (const char* name : {"user_version", "application_id", "schema_version", "writable_schema"}) {
        if (qstricmp(pragma, name) == 0)
            return true;
    }
    return false;
}

// Called by SQLite for each act of a statement being prepared on the shared
// connection (a trigger's acts included). It refuses nothing: it notes what
// the statement does, and the engine decides each time the statement is
// about to run (a statement kept prepared runs again later, maybe outside
// the write it was prepared in).
int noteActs(void*, int action, const char* arg3, const char* arg4, const char* dbName, const char*)
{
    PrepareNote& note = prepareNote();
    switch (action) {
    case SQLITE_UPDATE:
        // SQLite names the schema table so while it reads a table's layout
        // (a table-valued PRAGMA, ANALYZE); a statement that changes the
        // layout is noted by its own act.
        if (arg3 && (qstricmp(arg3, "sqlite_master") == 0 || qstricmp(arg3, "sqlite_schema") == 0 ||
                     qstricmp(arg3, "sqlite_temp_master") == 0 || qstricmp(arg3, "sqlite_temp_schema") == 0))
            break;
        note.writesFile = note.writesFile || isFile(dbName);
        break;
    case SQLITE_INSERT:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VTABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        note.writesFile = note.writesFile || isFile(dbName);
        break;
    case SQLITE_ALTER_TABLE:
        // Named here by the database's name alone.
        note.writesFile = note.writesFile || isFile(arg3);
        break;
    case SQLITE_PRAGMA:
        note.writesFile = note.writesFile || (setsTheFile(arg3, arg4) && isFile(dbName));
        break;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        note.controlsTransaction = true;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

} // namespace

PrepareNote& prepareNote()
{
    static PrepareNote note;
    return note;
}

void WatchWrites(sqlite3* db)
{
    sqlite3_set_authorizer(db, noteActs, nullptr);
}

bool FileWritesOpen()
{
    return doors() > 0 || dbrun::InGuardedWrite();
}

bool LayerDoorOpen()
{
    return doors() > 0;
}

} // namespace dbdetail

LayerWrites::LayerWrites()
{
    ++dbdetail::doors();
}

LayerWrites::~LayerWrites()
{
    --dbdetail::doors();
}
