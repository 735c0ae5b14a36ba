#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace db {
class Database;
}

// How many appointments name each item of the resource lists ("D7;", "U3;"), kept in the
// file itself: tbl_resource_item_uses holds a count per item, which triggers on Termine
// raise and lower with every insert, delete and change of a resource list. So every
// writer counts, also an older version of the program, and whether any appointment still
// names an item is one look at an index instead of a pass over every appointment.
//
// An item is counted as the lists are searched: whole and followed by its ";" (text after
// the last ";" is no item), without regard to case. A list with a control character is
// counted as one mark instead; while one is stored, the appointments are read instead.
namespace core {

inline constexpr const char* kResourceItemUsesTable = "tbl_resource_item_uses";

// Makes what is missing of the counts (the table and the triggers) and then counts the
// appointments' items afresh. True when it made something. Raises on failure; nothing is
// made then.
bool EnsureResourceItemUses(db::Database& database);

// Counts the appointments' items afresh, for a file whose rows were copied without the
// triggers (a repair); nothing when the counts are not kept in the file.
void RecountResourceItemUses(db::Database& database);

// Runs `takeOut`, one statement that takes `item` ("U7;") out of the lists of the
// appointments with an id above `afterId` and up to `lastId` where it stands exactly as
// written, and changes their lists in no other way, inside the caller's transaction;
// gives what `takeOut` gives. The count of the item is lowered once for all rows instead
// of by the triggers row by row, which would cost many times the statement itself.
int TakeItemOutOfLists(db::Database& database, const QString& item, qint64 afterId, qint64 lastId,
                       const std::function<int()>& takeOut);

// True when an appointment names the item ("D7;"): from the counts when the file keeps
// them and no list has a control character, else by reading the appointments.
bool AppointmentsNameItem(db::Database& database, const QString& item);

}  // namespace core
