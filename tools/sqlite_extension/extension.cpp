// The entry point of the vesk_sqlite extension: registers the program's collation and
// functions on the connection that loads it.
#include <sqlite3ext.h>

#include "platform/db/sql/sql_functions.h"

SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int sqlite3_vesksqlite_init(
    sqlite3* db, char**, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    db::registerJetExtensions(db);
    return SQLITE_OK;
}
