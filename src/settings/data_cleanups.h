#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// Clean-ups of the shared database that run while the other workstations go on working:
// past appointments, duplicate persons and persons that nothing refers to. Each writes in
// short transactions, so that no other workstation waits long for the file.
namespace settings {

// The number of days of the past-appointment deletion typed in its box: the number the
// text begins with (blanks skipped), rounded half to even, kept between 1 and 32767.
qint16 OldTermineDays(const QString& text);

// The pattern week's Monday as the pattern-week box gives it: the date part of the text
// when it is a date, else 0 (no week is spared).
vb::OleDate PatternWeekOf(const QString& text);

// The WHERE clause that selects the appointments that ended more than days days before the
// moment the statement runs (days below 1 count as 1), began after 1 January 2005 and,
// with a pattern week (patternWeek > 0), do not touch the seven days from its Monday.
QString GetOldTermineFilter(int days, vb::OleDate patternWeek);

// The appointments the clause selects.
qint32 CountOldTermine(db::Database& database, int days, vb::OleDate patternWeek);

// Deletes the appointments the clause selects, in transactions of at most batchSize rows,
// each checked against the clause again when it runs; the rows deleted. A database error
// is raised with the committed batches deleted.
qint32 DeleteOldTermine(db::Database& database, int days, vb::OleDate patternWeek,
                        int batchSize = 1000);

struct PersonMergeResult {
    qint32 examined = 0;  // rows of namesakes read
    qint32 removed = 0;   // persons merged into a namesake and deleted
};

// Merges persons of equal surname and first name (as the database compares them; an
// empty or Null name takes no part): in each group, in the order of surname, first name and
// number, every person is merged into the next one unless both have phone numbers whose
// digits differ. The next one takes over the birth date, street, town, postcode and phone
// digits it lacks, and the appointments and documentation entries of the merged person,
// which is then deleted; one transaction per merged person. A database error is raised
// with the merges done so far kept.
PersonMergeResult MergePersonDuplicates(db::Database& database);

// Deletes the persons that no appointment and no documentation entry refers to; the
// persons deleted.
qint32 DeleteUnusedPersons(db::Database& database);

}  // namespace settings
