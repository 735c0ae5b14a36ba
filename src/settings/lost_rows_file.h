#pragma once

#include <QString>
#include <vector>

#include "platform/db/maintenance.h"

// The list of what a repair of a damaged database could not keep: each lost appointment (its day,
// time, resources, person or name, and note) and each lost person (name, first name, date of
// birth) as far as the damaged file still tells them, one line each, in a text file beside the
// copy of the file that the repair kept. Tab-separated UTF-8 with a byte-order mark, headed in the
// user's language, so that any spreadsheet or text program opens it.
namespace settings {

struct LostRowsFile {
    QString path;  // "" where nothing was listed
    int appointments = 0;
    int persons = 0;
    QString failure;  // why the list could not be written, "" where it was
};

// The file's name: the kept copy's name, " - ", the words for what it holds, ".txt".
QString LostRowsFileName(const QString& keptCopy);

// Writes the list of the appointments and persons among `rows` beside `keptCopy`, naming
// resources and persons as the repaired database at `repaired` still holds them. Nothing is
// written where none of them is listed. The file is written whole as a work file first, so that
// a failure leaves none under its name.
LostRowsFile WriteLostRowsFile(const QString& keptCopy, const std::vector<db::LostRow>& rows,
                               const QString& repaired);

// What the repair's report tells of the list: where it lies and how many lines it holds, or why
// it could not be written; "" where nothing was listed.
QString LostRowsReport(const LostRowsFile& file);

}  // namespace settings
