#pragma once

namespace core {

// Deletes the appointments marked for purging (Anwesend = 254). Runs before the database is
// compacted and at the schema update of an old database. A failure of the deletion is raised:
// no view leaves such rows out, and kept they would show as appointments. So is a database
// that can't be used for it (3420; the open has told why, and its text comes along), so that
// no caller takes the rows for gone.
void DeleteMarkedTermine();

}  // namespace core
