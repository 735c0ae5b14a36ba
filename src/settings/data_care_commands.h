#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

// The commands of the settings window's data-care tab, with their questions and messages:
// what each click handler runs. The window passes what its boxes hold and shows what
// comes back in its labels.
namespace settings {

// Compacts the database file P in place, keeping the previous state as its kept copy:
// asks, deletes the empty persons and the appointments marked for purging, closes the
// main windows and the connection, compacts, opens gDBPath again and reports. Refused
// while another workstation is logged in or uses the file, and when a file under the
// kept copy's name is not the copy the previous compaction kept. The date stored as
// LastDefragDate, 0 when none was stored.
vb::OleDate DefragDatabaseCommand(const QString& P);

// Repairs the database file P in place: asks, closes the main windows and the connection
// when one was made in this run, repairs and reports, opens gDBPath again. Refused as
// compacting is. The date stored as LastRepairDate, 0 when none was stored.
vb::OleDate RepairDatabaseCommand(const QString& P);

struct BackupDone {
    vb::OleDate date = 0;  // 0 when no backup was recorded
    QString target;
};

// Backs gDBPath up to a file that the user chooses (proposed with the date and time when
// withDate): asks, copies while the other workstations go on working, records the
// backup's path, date and workstation only after a complete copy, and reports.
BackupDone BackupDatabaseCommand(bool withDate);

// Deletes the past appointments for the texts of the days box and the pattern-week box,
// after a question that names the kept week the deletion spares, then the empty persons.
// True when it deleted.
bool DeleteOldTermineCommand(const QString& daysText, const QString& patternWeekText);

// Merges the duplicate persons after a question and reports the result (fixed German
// texts). The persons removed; -1 after an error (some may have been merged).
qint32 ErasePatDuplicates();

// Deletes the persons that nothing refers to, after a question. True when it ran.
bool DeleteUnusedCustomersCommand();

// Asks for the administrator password and then whether to end the program on all
// workstations, and writes the request as this copy's own. With includingThisOne this
// workstation ends at once; otherwise it stays and keeps working (its polls take its own
// request as seen), and a compaction or repair that runs clears the request. True when the
// request was written and this workstation stays.
bool ShutdownAllCommand(bool includingThisOne);

// True while a data-care command can start or runs: the settings window is shown, and its
// commands that close the main windows and the database (compacting, repair, backup, the
// move of the installation) are run from it and are a click away while it is.
bool DataCareCanStartOrRuns();

// The number of persons stored, "" when the database can't be used.
QString PersonCountText();
// The number of past appointments that a deletion with one day would remove, for the
// pattern-week box's text; "" when the database can't be used.
QString ObsoleteTermineCountText(const QString& patternWeekText);

}  // namespace settings
