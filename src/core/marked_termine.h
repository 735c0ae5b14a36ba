#pragma once

namespace core {

// Deletes the appointments marked for purging (Anwesend = 254). Runs before the database is
// compacted and at the schema update of an old database. Nothing happens when the database
// can't be used (the open tells why); a failure of the deletion is raised: no view leaves
// such rows out, and kept they would show as appointments.
void DeleteMarkedTermine();

}  // namespace core
