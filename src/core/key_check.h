#pragma once

#include <QString>
#include <functional>

// The check of the keys and primary indexes of the two busiest tables, Termine and
// Patienten, run by the schema update at every start before any schema step. A healthy
// file keeps Kennummer as the integer key of both tables; a damaged or very old file may
// have lost the primary index or hold rows with an empty or a repeated key. Such rows are
// never deleted: each gets a new key above the highest one, and the rows are listed in a
// report window so that the user can see what was renumbered.
namespace core {

// Checks Termine and then Patienten with CheckIndex; True when both are sound. False, with
// the index alert for the failing table, when either is not (or when the database can't
// be used). A check that could not reach the file is no finding: its failure is raised to
// the caller (UnreachableDatabase) without an alert.
bool CheckPrimaryKeys(bool repair);

// Checks one table: rows with an empty key get new keys (whatever `repair` says); a
// missing PrimaryKey index is made again when `repair` is on, after every repeated key has
// been replaced; a unique second index on the key is turned into a plain one. True when
// the table has a primary, unique PrimaryKey index afterwards; otherwise shows the index
// alert (or, after an error, an error box) and gives False. A failure to reach the file is
// raised to the caller instead.
bool CheckIndex(const QString& table, bool repair);

// Gives every row whose key repeats an earlier row's key a new key above the highest one,
// lists those rows in a report window and tells the user in an error box. The first row of
// each key keeps it. Errors are shown in a box of their own and not passed on, but for a
// failure to reach the file, which is raised to the caller.
void RenumberDuplicateKeys(const QString& table, const QString& key);

// Gives every row whose key is empty a new key above the highest one and lists those
// rows in a report window.
void RenumberNullKeys(const QString& table, const QString& key);

// Tells the user that the table's index is defective, closes the calendar and the
// appointment window and opens the settings window on its data-care tab.
void ShowIndexDefectAlert(const QString& table, int errorNumber);

// The settings window on its data-care tab with the database path locked, shown without
// making it modal. The start installs it; nullptr removes it.
void setDataCareOpener(std::function<void()> open);

}  // namespace core
