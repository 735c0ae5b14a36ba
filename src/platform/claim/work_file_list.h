#pragma once

#include <QString>
#include <QStringList>

// The list of what the work files this user made unclaimed (on file systems without locks)
// would leave behind, kept in this user's local data folder: nobody else can tell that such a
// work file is left, so its maker's computer removes it, at a later start of the program.
//
// The local data folder may be shared by several computers (a user whose home lies on the
// network), and a computer may run the program more than once. So the list is kept per
// computer (its host name) and per run (the computer's boot id, and the process: its pid
// namespace, id and start time), and a start removes only what runs of its own computer left
// that have ended: the computer started again since, or the process is no longer there.
namespace claim {

// Notes the paths (a work file or its work folder, and what lies beside it) for a later start;
// gives the note's key ("" where it could not be written: the paths then stay where a failure
// leaves them, for the user to remove).
QString noteWorkFiles(const QStringList& paths);
// Forgets a note of this run: its work is done or removed.
void forgetWorkFiles(const QString& key);

// Removes every path that runs of this computer which have ended noted and that is still there
// (a folder with everything in it), and forgets each note whose paths are all gone: called at
// the start of the program. The notes of other computers, of runs still going and of runs that
// can't be told (a process of another pid namespace) stay; so does what can't be removed now,
// for the next start.
void removeListedWorkFiles();

}  // namespace claim
