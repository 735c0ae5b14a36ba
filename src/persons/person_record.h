#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

#include "platform/vb/variant.h"

namespace db {
class Database;
}

// One person of Patienten as the person window reads and writes it, without the window:
// loading, saving only the columns that were edited, deleting a person nothing refers to,
// and the change-log rows of renames and deletions.
namespace persons {

// The columns the person window writes, in the order it writes them.
const QStringList& PersonColumns();

// Column name to value; a column that is missing counts as Null.
using PersonValues = QHash<QString, vb::Variant>;

// The stored values of person `Kennummer` (every column of PersonColumns), or nothing when
// there is no such person.
std::optional<PersonValues> LoadPersonRow(db::Database& database, qint32 Kennummer);

// True when two values of a column count as the same: Null and an empty text are the same
// text, Booleans compare as truth values (-1 and 1 are both ticked), dates and numbers by
// their value.
bool SamePersonValue(const QString& column, const vb::Variant& a, const vb::Variant& b);

enum class SaveOutcome {
    Updated,   // the edited columns were written
    Added,     // a new person was added
    Conflict,  // another workstation changed an edited column since loading: nothing written
    Failed,    // the database refused: nothing written
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    qint32 Kennummer = 0;   // the saved person
    QStringList conflicts;  // the columns changed elsewhere
    QString reason;         // the database's text on failure
    PersonValues stored;    // the person's values as now stored (Updated and Added)
};

// A change-log row to write in the same transaction: who (cut to 16 characters) and the
// action text (cut to 255).
struct ChangeLogRow {
    QString who;
    QString action;
};

// Saves person `Kennummer` in one write transaction. `loaded` holds the values it had when
// loaded, `edited` the values shown now. Only the columns whose values differ from the
// loaded ones are written; when one of them was changed in the database since loading, the
// save is refused (Conflict) and nothing is written. A person that is no longer stored
// (or Kennummer below 1) is added with all edited values. An empty street is stored as
// one blank. `log`, when given, adds its change-log row in the same transaction.
SaveResult SavePersonValues(db::Database& database, qint32 Kennummer, const PersonValues& loaded,
                            const PersonValues& edited, const std::optional<ChangeLogRow>& log);

enum class DeleteOutcome {
    Deleted,
    Booked,      // appointments refer to the person
    Documented,  // documentation rows name the person (and no appointment does)
    NotFound,    // no such person (deleted elsewhere already)
    Failed,      // the database failed: nothing was deleted
};

struct DeleteResult {
    DeleteOutcome outcome = DeleteOutcome::Failed;
    qint32 references = 0;  // Booked, Documented: the rows that refer to the person
    QString reason;         // Failed: the database's text
};

// Deletes person `Kennummer` by one statement that removes it only while no appointment
// and no documentation row refers to it, so that a booking made at the same moment on
// another workstation never points at a deleted person. `log`, when given, adds its
// change-log row in the same transaction when the person was deleted.
DeleteResult DeletePerson(db::Database& database, qint32 Kennummer,
                          const std::optional<ChangeLogRow>& log);

// The number of appointments of person `Patient_Id`; 0 for an id of 0 or less.
qint32 CountPatTermine(db::Database& database, qint32 Patient_Id);

// The name code: UCase(Left(surname, 2) & Left(first name, 1)). Two names with the same
// code count as the same person for the rename check.
QString GetNameCode(const QString& Nachname, const QString& Vorname);

// The change-log texts of a rename and of a deletion.
QString RenameLogText(qint32 Kennummer, const QString& LoadedFullName, const QString& Vorname,
                      const QString& Nachname);
QString DeleteLogText(qint32 Kennummer);

}  // namespace persons
