#pragma once

namespace db {

class Connection;
struct TranslatedSql;

// A SELECT TOP whose rows cannot tie (each of its key columns is its table's integer key)
// runs with a plain LIMIT: the count of the ranks of all matching rows that the general
// form needs reads every one of them, however few are shown.
void useLimitWithoutTies(Connection& connection, TranslatedSql& translated);

}  // namespace db
