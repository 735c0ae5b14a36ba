#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

#include "booking/documentation_entries.h"

namespace db {
class Database;
}

// What the documentation grids of the appointment window and the person window read,
// show and check about the entries, apart from any window.
namespace booking {

// Which entries a grid shows: those of one appointment or all of one person.
enum class DocumentationScope { Appointment, Person };

// The entries of appointment id (in the order they were added) or of person id (by date,
// then in the order they were added). Null values read as 0 and empty texts. Errors reach
// the caller.
std::vector<DocumentationEntry> ReadDocumentationEntries(db::Database& database,
                                                         DocumentationScope scope, qint32 id);

// Removes the entry id. Errors reach the caller.
void DeleteDocumentationEntry(db::Database& database, qint32 id);

// The text of a grid's type-id cell: ten blanks and the id, so that the number stays out
// of the narrow cell's visible part.
QString DocumentationTypeCellText(int typeId);
// The type id a type-id cell holds: its numeric value, 0 when empty; kept to a byte.
quint8 DocumentationTypeOfCell(const QString& cellText);
// The name of a type; empty for an id beyond the types or a gap among them.
QString DocumentationTypeName(int typeId);

// True when a description typed into the cell editor differs from the cell's text:
// quote characters added to or blanks around the typing do not count.
bool DocumentationTextChanged(const QString& cellText, const QString& editorText);

// True when a stored file value shows the attachment picture (more than 5 characters).
bool ShowsAttachment(const QString& fileName);

// Why a documentation change may not be written now, or "" when it may: a read-only
// workstation writes nothing, and entries belong to a saved appointment or person (an id
// above 0; a duplicated or follow-up appointment has none until it is saved).
QString DocumentationWriteRefusal(DocumentationScope scope, qint32 recordId);

// The refusals of a record that is not saved yet.
QString AppointmentNotSavedText();
QString PersonNotSavedText();

}  // namespace booking
