#pragma once

// Read before every source of the extension: SQLite's functions are called through the
// routine table that the loading program hands to the extension, not linked directly.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
