#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <vector>

#include "platform/vb/variant.h"

namespace db {
class Database;
}

// The export of the person list into a spreadsheet, without the window: the persons'
// contact data read in batches and laid out as the sheet's rows, and the sheet itself
// written through the spreadsheet module.
namespace persons {

// The sheet's columns A to J.
inline constexpr int kPersonExportColumns = 10;
// The first row of persons (below the title, an empty row and the headers).
inline constexpr int kPersonExportFirstRow = 4;

// The contact rows of the persons `ids`, in that order, as the sheet's cells: surname,
// first name, company, street, postcode, city, phone, mobile, e-mail and the sex code
// (only for a person with a name and a code below 3). An id no longer stored is skipped.
// Every value is text led by an apostrophe, so that the sheet keeps it as typed (leading
// zeros, "=" and "+" at the start) and never reads it as a number or formula; Null is an
// empty cell. Reads the persons in batches of `batchSize` ids per query.
std::vector<std::vector<vb::Variant>> PersonExportRows(db::Database& database,
                                                       const QList<qint32>& ids,
                                                       int batchSize = 500);

// Writes the title, the headers and the rows into the spreadsheet module's current
// workbook and sets up its page. The first error met is given back ("" for none); the
// steps after it still run.
QString WritePersonExportSheet(const std::vector<std::vector<vb::Variant>>& rows);

}  // namespace persons
