#pragma once

namespace core {

// Deletes the appointments marked for purging (Anwesend = 254). Runs before the database is
// compacted and at the schema update of an old database; an error is ignored.
void DeleteMarkedTermine();

}  // namespace core
