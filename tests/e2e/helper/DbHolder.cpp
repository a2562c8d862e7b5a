// e2e_db_holder <database file>: holds the database under BEGIN EXCLUSIVE, as
// another workstation in the middle of a long write does. It prints "held"
// once it holds it, and lets it go (COMMIT) when a line comes on its input or
// the input ends.
#include <cstdio>
#include <sqlite3.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: e2e_db_holder <database file>\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        line[0] = 0;
    const int done = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return done == SQLITE_OK ? 0 : 1;
}
