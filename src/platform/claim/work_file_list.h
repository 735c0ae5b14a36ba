#pragma once

#include <QString>
#include <QStringList>

// The list of what the work files this user made unclaimed (on file systems without locks)
// would leave behind, kept in this user's local data folder: nobody else can tell that such a
// work file is left, so its maker removes it, at its next start.
namespace claim {

// Notes the paths (a work file or its work folder, and what lies beside it) for the next
// start; gives the note's key ("" where it could not be written: the paths then stay where a
// failure leaves them, for the user to remove).
QString noteWorkFiles(const QStringList& paths);
// Forgets a note: its work is done or removed.
void forgetWorkFiles(const QString& key);

// Removes every noted path that is still there (a folder with everything in it) and forgets
// each note whose paths are all gone: called once at the start of the program, while no other
// copy of it runs for the user. What can't be removed now stays noted for the next start.
void removeListedWorkFiles();

}  // namespace claim
