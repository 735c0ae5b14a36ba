#pragma once

#include <QString>
#include <vector>

#include "platform/db/maintenance.h"

// The list of what a repair of a damaged database could not keep: each lost appointment (its day,
// time, resources, person or name, and note) and each lost person (number, name, first name, date
// of birth) as far as the damaged file still tells them, one line each, with the fields it could
// not tell; a person kept in part (persons_kept_in_part.h) is named so. The list lies in a text
// file beside the copy of the file that the repair kept: tab-separated UTF-8 with a byte-order
// mark, headed in the user's language, so that any spreadsheet or text program opens it; a value
// that a spreadsheet would read as a formula is written so that it shows as text.
namespace settings {

struct LostRowsFile {
    QString path;  // "" where nothing was listed
    int appointments = 0;
    int persons = 0;
    int personsKeptInPart = 0;
    // The lost appointments and persons no index of the damaged file names, so that the list
    // can't hold them: the lost ones its count tells, less those an index names.
    qint64 appointmentsUnlisted = 0;
    qint64 personsUnlisted = 0;
    QString failure;  // why the list could not be written, "" where it was
};

// The file's name: the kept copy's name, " - ", the words for what it holds, ".txt".
QString LostRowsFileName(const QString& keptCopy);

// Writes the list of the appointments and persons among `rows` beside `keptCopy`, naming
// resources and persons as the repaired database at `repaired` still holds them, and counts the
// lost ones of `tables` that it can't hold. Nothing is written where none of them is listed. The
// file is written whole as a work file first, so that a failure leaves none under its name.
LostRowsFile WriteLostRowsFile(const QString& keptCopy, const std::vector<db::LostRow>& rows,
                               const std::vector<db::SalvagedTable>& tables,
                               const QString& repaired);

// What the repair's report tells of the list: where it lies and how many lines it holds (or why
// it could not be written), the persons kept in part, and how many lost appointments and persons
// no index names; "" where there is nothing to tell.
QString LostRowsReport(const LostRowsFile& file);

}  // namespace settings
