// A window source that finds an SQLite C function by name at run time, to run
// a statement past the data classes.
extern "C" void* dlsym(void* handle, const char* symbol);

using Exec = int (*)(void*, const char*, void*, void*, char**);

int DeleteBills(void* db)
{
    const auto exec = reinterpret_cast<Exec>(dlsym(nullptr, "sqlite3_exec"));
    return exec(db, "delete from tb_rk_head", nullptr, nullptr, nullptr);
}
