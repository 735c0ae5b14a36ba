#pragma once

#include <QString>
#include <QtGlobal>

// This workstation's row of Stations: its registration at every start, its own options
// and its logout at the end.
namespace core {

// The options of this workstation, read from its row at every start.
extern QString gStationDisplayName;   // Name: the workstation's display name
extern bool gReadOnly;                // the workstation may not book, change or configure
extern bool gTableAutosizeRows;       // grid rows grow with their text
extern bool gTableMergeRows;          // equal neighbouring grid rows are merged
extern qint16 gStartupForm;           // start view: 0 first page, n > 0 page n - 1, n < 0 mode -n
extern QString gVisiblePages;         // the pages shown ("P2;P11;"), trimmed; empty shows all
extern bool gDesktopLink;             // the settings dialog's desktop shortcut option
extern bool gAutostart;               // the settings dialog's start-with-the-session option
extern bool gShowBirthdaysOnStartup;  // today's birthdays are listed at the end of the start
// gDB_keep_closed, the last option, lives with the connection (core/db_connection.h).

// Registers the workstation stationName: logs out the row of an earlier start of this
// run, finds or creates its row (the name cut to the column's 50 characters, compared
// without regard to case), takes the lock beside the database that shows that this program
// runs with that row (db::LoginLock, held until the logout or the program's end), sets its
// LoginDate to now, notes the number of the last shutdown request and reads its options.
// Columns missing from an older database are added afterwards without a message. Gives the
// row's Kennummer; 0 when the table is missing or the database can't be used. When the row
// can't be found, added or read, or the number can't be noted, nothing is written and the
// error is raised (a failure to reach the file as UnreachableDatabase); a ReadOnly flag that
// is there but can't be read counts as set.
qint32 GetStationPreferences(const QString& stationName);

// Makes sure that this workstation still holds the lock of its login, taking it again where the
// file system lost it (or the login could not take it), and notes that it can't be tested from
// elsewhere where it can't be had (db::LoginLock::keep). Called at every refresh tick.
void KeepLoginLock();

// Clears LoginDate of this workstation's row (gStationId) while the database is open and
// gives up its login's lock; errors are ignored.
void StationLogout();

// Returns the options above to their values before the first start.
void resetStationOptions();

}  // namespace core
