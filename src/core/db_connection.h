#pragma once

#include <QString>
#include <functional>

#include "platform/db/base/db_error.h"
#include "platform/db/database.h"

namespace core {

// The one connection to the shared database. Every read and write of the program goes
// through it. "Assigned" means the object holds a connection that was opened, open or
// closed by CloseAllFormsAndDB; "released" means it holds none.
extern db::Database gDB;
extern bool gDBAssigned;
extern bool gDBOpenOK;        // the last gDB_Open succeeded
extern bool gDBIsOpen;        // the connection is open
extern bool gDBEverOpened;    // gDB_Open has succeeded once in this run
extern bool gDB_keep_closed;  // this workstation closes the database between operations

// Where the database is, as the settings file gives it (set by the start).
extern QString gDBPath;    // the full path of the database file
extern QString gDBFolder;  // its folder, ending in a separator
extern bool gDBOnNetwork;  // gDBPath is a network path

// Opens the database file `path` into gDB. Without `silent`, a missing file shows text 521
// (OK opens the settings dialog, Cancel ends the program) and a file that can't be opened
// shows texts 522 to 524 and opens the settings dialog. A file that could not be reached (it
// can't be looked up, or the open failed on the way to it: a network folder that drops)
// is none of these: without `silent` it is raised to the caller as UnreachableDatabase,
// with nothing shown and no window opened. After the first successful open of the run, a
// failing open is tried three more times, two seconds apart. True when the connection is
// open.
bool gDB_Open(const QString& path, bool silent);

// True when gDB is open and can be used. On a keep-closed workstation whose connection was
// released, opens it first; a failing open releases gDB, runs the storage test on a network
// path and shows why. A connection that was closed on purpose (maintenance) or never
// opened gives False without a message. `beforeTelling`, when given, learns why an open
// failed before the storage test and the box tell the user: a caller that answers another
// program answers it first, not once the box is closed.
bool gDB_Open_Temp(const std::function<void(const QString& why)>& beforeTelling = {});

// Closes the connection again on a keep-closed workstation after a refresh or alarm check.
void gDB_Close_Temp();

// Closes gDB and releases it (the end of the program).
void gDB_Release();

// The start met damage in the open database file (DatabaseDamaged, unreachable_database.h):
// one box tells it, as damage or as the disk under the network folder, and offers the repair;
// the connection is closed and left so, so that nothing more is written to the file, and the
// settings dialog opens on its data care tab, as for a database that could not be opened.
void OfferRepairOfDamagedDatabase(const db::DbError& damage);

// The settings dialog, shown without making it modal, for a database that can't be used.
// The window that owns the dialog installs it.
void setSettingsDialogOpener(std::function<void()> open);
// The same dialog on its data care tab, for a database that is damaged.
void setRepairDialogOpener(std::function<void()> open);
// Ends the program at once (Cancel in the box for a missing database). Ends the process
// unless another ending is installed.
void setProgramEnd(std::function<void()> end);
// The pause before each further try of a failed open: WaitSeconds(2) unless a test
// installs another.
void setOpenRetryPause(std::function<void()> pause);

// Closes gDB and returns every value above and the installed actions to their start.
void ResetDbConnectionState();

}  // namespace core
