#pragma once

#include <QtGlobal>

namespace db {
class Database;
}

// A count of the changes to the persons (Patienten), kept in the file itself: one row in
// tbl_person_changes that triggers on Patienten raise with every insert, update and
// delete. So every writer counts, also an older program or the sqlite3 shell, and a
// workstation can keep person names in memory for as long as the count stands still.
namespace core {

inline constexpr const char* kPersonChangesTable = "tbl_person_changes";

// Makes what is missing of the count: the table, its row and the triggers. True when it
// made something. Raises on failure; nothing is made then.
bool EnsurePersonChangeCount(db::Database& database);

// The count (-1 when its row or table is missing) and whether the triggers that keep it
// are all in the file (a schema change can take them: a table rebuilt by another program,
// a trigger dropped by hand), read in one statement. While `kept` is false, the count says
// nothing.
struct PersonChangeState {
    qint64 count = -1;
    bool kept = false;
    bool operator==(const PersonChangeState&) const = default;
};
PersonChangeState ReadPersonChangeState(db::Database& database);

}  // namespace core
