#pragma once

#include <functional>

// The reminder to back up the database, asked at start on the workstation that made the
// last backup.
namespace core {

// With the preference BackupReminder 1 (daily) or 2 (after more than 5 days), on the
// workstation that made the last backup (or any, when none is recorded), at most once a
// day over all workstations: asks whether to back up now (texts 540, 541, naming the
// age of the last backup plus one day) and on OK opens the settings window on its
// data-care tab. The day of the reminder is stored before the question. A date that can't
// be read is unknown and asks nothing; other errors are ignored. A read or write that could
// not reach the database ends the check and is raised (UnreachableDatabase).
void CheckBackupReminder();

// Shows the settings window on its data-care tab, without making it modal. The start
// installs it; nullptr removes it.
void setBackupWindowOpener(std::function<void()> open);

}  // namespace core
