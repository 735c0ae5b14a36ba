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

// The count and the file's schema version, read in one statement. `count` is -1 when the
// row or the table is missing. A change of the schema (a table rebuilt, triggers dropped)
// moves the schema version, after which PersonChangeCountKept tells whether the count
// still counts.
struct PersonChangeState {
    qint64 count = -1;
    qint64 schemaVersion = -1;
    bool operator==(const PersonChangeState&) const = default;
};
PersonChangeState ReadPersonChangeState(db::Database& database);

// True when the file holds the row of the count and all of its triggers.
bool PersonChangeCountKept(db::Database& database);

}  // namespace core
