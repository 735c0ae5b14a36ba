#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// The treatment documentation entries of appointments and persons
// (tbl_treatment_documentation), as the documentation grids and the save of an
// appointment write them.
namespace booking {

inline constexpr int kDocumentationTextSize = 255;

// One entry as a grid row holds it.
struct DocumentationEntry {
    qint32 id = 0;  // trd_id; 0 or an id that does not exist adds a new entry
    qint32 appointmentId = 0;
    qint32 customerId = 0;
    vb::OleDate date = 0;
    quint8 typeId = 0;
    QString text;  // stored cut to its first 255 characters
    QString fileName;
};

// Stores the entry: updates the row with its id, or adds a new row when there is none.
// Gives the new trd_id when it added a row; 0 when it updated one, when the database
// can't be used, or when the save failed (shown in a box "Error saving the documentation
// entry" with the error text; an id taken for a row that was then not saved is no id).
qint32 SaveDocumentationEntry(const DocumentationEntry& entry);

// Gives all entries of the appointment its person and date (the save passes the
// appointment's begin). Errors reach the caller.
void UpdateDocumentationTermin(db::Database& database, qint32 appointmentId, qint32 customerId,
                               vb::OleDate date);

}  // namespace booking
