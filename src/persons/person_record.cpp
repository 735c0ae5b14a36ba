/*
 * Reads, writes and deletes rows of Patienten by Kennummer. LoadPersonRow fills a PersonValues map
 * from the columns of PersonColumns plus Kennummer and PatId. SavePersonValues compares the values
 * loaded, the values edited and a fresh read of the row in one transaction, and writes only
 * changed columns, and none when another write changed one of them since loading. DeletePerson
 * removes a person only while no appointment or documentation refers to it. Both add their
 * change-log row in the same transaction, and on an exception drop their partial result and return
 * the error's text.
 */
#include "persons/person_record.h"

#include <QSet>
#include <cmath>
#include <exception>

#include "platform/db/database.h"
#include "platform/vb/clock.h"

namespace persons {

namespace {

// Jet Boolean columns: compared and stored as true or false, with a blank value counted as false.
const QSet<QString>& booleanColumns() {
    static const QSet<QString> columns{QStringLiteral("SMS_Reminder"),
                                       QStringLiteral("Email_Reminder"), QStringLiteral("disabled"),
                                       QStringLiteral("ACHTUNG")};
    return columns;
}

// Columns compared as numbers; a blank value equals only another blank one.
const QSet<QString>& numericColumns() {
    static const QSet<QString> columns{QStringLiteral("Geburtsdatum"), QStringLiteral("Geschlecht"),
                                       QStringLiteral("adr_category_id")};
    return columns;
}

// Null and Empty both count as no value.
bool blank(const vb::Variant& value) {
    return value.isNull() || value.isEmpty();
}

// A column missing from the map reads like a stored Null.
vb::Variant valueOf(const PersonValues& values, const QString& column) {
    return values.value(column, vb::Variant::null());
}

// The value to store for a column: a street is never empty, and a Boolean is Jet's -1 or 0.
vb::Variant storedForm(const QString& column, const vb::Variant& value) {
    if (column == QLatin1String("Strasse") && (blank(value) || value.toString().isEmpty()))
        return QStringLiteral(" ");
    // A blank Boolean is stored as false, not as Null.
    if (booleanColumns().contains(column))
        return !blank(value) && value.toBool();
    return value;
}

void addLogRow(db::Database& database, const std::optional<ChangeLogRow>& log) {
    // Without a log row nothing is written.
    if (!log)
        return;
    // The row belongs to no appointment (id 0). The user is cut to 16 characters and the action to
    // 255.
    database.execute(QStringLiteral("INSERT INTO tbl_termin_changelog (tcl_termin_id, tcl_datum, "
                                    "tcl_bearbeiter, tcl_aktion) VALUES (0, ?, ?, ?)"),
                     {vb::Variant::fromDate(vb::Now()), log->who.left(16), log->action.left(255)});
}

qint32 countDocumentation(db::Database& database, qint32 Kennummer) {
    return static_cast<qint32>(
        database
            .openRecordset(QStringLiteral("SELECT Count(*) AS n FROM tbl_treatment_documentation "
                                          "WHERE trd_customer_id = ?"),
                           db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(Kennummer)})
            .value(QStringLiteral("n"))
            .toDouble());
}

}  // namespace

// The columns that SavePersonValues compares and writes. Kennummer and PatId are not among them,
// so they are never written.
const QStringList& PersonColumns() {
    static const QStringList columns{QStringLiteral("Nachname"),
                                     QStringLiteral("Vorname"),
                                     QStringLiteral("Firma"),
                                     QStringLiteral("Strasse"),
                                     QStringLiteral("PLZ"),
                                     QStringLiteral("Ort"),
                                     QStringLiteral("Land"),
                                     QStringLiteral("Telefon"),
                                     QStringLiteral("Telefon2"),
                                     QStringLiteral("Fax"),
                                     QStringLiteral("Mobilfunk"),
                                     QStringLiteral("Geburtsdatum"),
                                     QStringLiteral("Info"),
                                     QStringLiteral("Geschlecht"),
                                     QStringLiteral("eMail"),
                                     QStringLiteral("adr_account_nr"),
                                     QStringLiteral("adr_imagefile"),
                                     QStringLiteral("SMS_Reminder"),
                                     QStringLiteral("Email_Reminder"),
                                     QStringLiteral("disabled"),
                                     QStringLiteral("ACHTUNG"),
                                     QStringLiteral("adr_category_id")};
    return columns;
}

std::optional<PersonValues> LoadPersonRow(db::Database& database, qint32 Kennummer) {
    const db::Recordset row =
        database.openRecordset(QStringLiteral("SELECT * FROM Patienten WHERE Kennummer = ?"),
                               db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(Kennummer)});
    // No row gives nullopt; SavePersonValues then adds a new person.
    if (row.eof())
        return std::nullopt;
    PersonValues values;
    for (const QString& column : PersonColumns())
        values.insert(column, row.value(column));
    // Loaded for callers to read, though never written back.
    values.insert(QStringLiteral("Kennummer"), row.value(QStringLiteral("Kennummer")));
    values.insert(QStringLiteral("PatId"), row.value(QStringLiteral("PatId")));
    return values;
}

bool SamePersonValue(const QString& column, const vb::Variant& a, const vb::Variant& b) {
    // Booleans: Null and false are equal.
    if (booleanColumns().contains(column))
        return (!blank(a) && a.toBool()) == (!blank(b) && b.toBool());
    if (numericColumns().contains(column)) {
        // Numbers: Null and 0 differ, since only blank equals blank.
        if (blank(a) || blank(b))
            return blank(a) == blank(b);
        // A small tolerance lets dates read back as doubles compare equal.
        return std::abs(a.toDouble() - b.toDouble()) < 1e-9;
    }
    // Texts: Null equals "".
    return (blank(a) ? QString() : a.toString()) == (blank(b) ? QString() : b.toString());
}

SaveResult SavePersonValues(db::Database& database, qint32 Kennummer, const PersonValues& loaded,
                            const PersonValues& edited, const std::optional<ChangeLogRow>& log) {
    SaveResult result;
    try {
        // The fresh read and the write share the transaction, so no other write can fall between
        // the check and the update.
        db::Transaction transaction(database);
        // A Kennummer of 0 or less means a new person.
        const std::optional<PersonValues> stored =
            Kennummer > 0 ? LoadPersonRow(database, Kennummer) : std::nullopt;
        // A new person asks for Kennummer -1, so the dynaset opens empty and serves only addNew.
        db::Recordset row = database.openRecordset(
            QStringLiteral("SELECT * FROM Patienten WHERE Kennummer = ?"),
            db::RecordsetType::Dynaset, {vb::Variant::fromLong(stored ? Kennummer : -1)});
        if (stored) {
            QStringList changed;
            for (const QString& column : PersonColumns()) {
                // A column counts only where it was edited and differs from what was loaded. If
                // the stored value differs from the loaded one too, it is a conflict. With loaded
                // Ort "Bonn", edited "Köln" and stored "Berlin", that is a conflict; with stored
                // "Bonn", "Köln" is written.
                if (!edited.contains(column) ||
                    SamePersonValue(column, valueOf(loaded, column), valueOf(edited, column)))
                    continue;
                if (!SamePersonValue(column, valueOf(loaded, column), valueOf(*stored, column)))
                    result.conflicts << column;
                changed << column;
            }
            // Any conflict returns before writing or logging anything and before the commit.
            if (!result.conflicts.isEmpty()) {
                result.outcome = SaveOutcome::Conflict;
                result.Kennummer = Kennummer;
                return result;
            }
            // Without changes nothing is edited, but the outcome is still Updated and the log row
            // is still added.
            if (!changed.isEmpty()) {
                row.edit();
                for (const QString& column : changed)
                    row.setValue(column, storedForm(column, valueOf(edited, column)));
                row.update();
            }
            result.outcome = SaveOutcome::Updated;
            result.Kennummer = Kennummer;
        } else {
            // Also reached when a positive Kennummer no longer has a row: the person is added
            // again under a new Kennummer.
            row.addNew();
            for (const QString& column : PersonColumns()) {
                // Strasse is always set, so a new row gets " " even when the street was not
                // edited.
                if (edited.contains(column) || column == QLatin1String("Strasse"))
                    row.setValue(column, storedForm(column, valueOf(edited, column)));
            }
            // The new row's Kennummer is taken before update().
            result.Kennummer =
                static_cast<qint32>(row.value(QStringLiteral("Kennummer")).toDouble());
            row.update();
            result.outcome = SaveOutcome::Added;
        }
        addLogRow(database, log);
        // Re-read inside the transaction; an empty map if the row can't be read.
        result.stored = LoadPersonRow(database, result.Kennummer).value_or(PersonValues{});
        transaction.commit();
    } catch (const std::exception& error) {
        // Resets the result, so no Kennummer or conflicts from the partial run are returned.
        result = SaveResult{};
        result.outcome = SaveOutcome::Failed;
        result.reason = QString::fromStdString(error.what());
    }
    return result;
}

DeleteResult DeletePerson(db::Database& database, qint32 Kennummer,
                          const std::optional<ChangeLogRow>& log) {
    DeleteResult result;
    // Ids below 1 are never queried.
    if (Kennummer < 1) {
        result.outcome = DeleteOutcome::NotFound;
        return result;
    }
    try {
        db::Transaction transaction(database);
        const vb::Variant id = vb::Variant::fromLong(Kennummer);
        // The reference checks and the delete run as one statement.
        const int deleted = database.execute(
            QStringLiteral("DELETE FROM Patienten WHERE Kennummer = ? AND NOT EXISTS (SELECT 1 "
                           "FROM Termine WHERE Patient_Id = ?) AND NOT EXISTS (SELECT 1 FROM "
                           "tbl_treatment_documentation WHERE trd_customer_id = ?)"),
            {id, id, id});
        // Zero rows deleted means either a reference or no such row. Appointments are checked
        // first, so a person with both appointments and documentation reports Booked with its
        // appointment count.
        if (deleted == 0) {
            // Still inside the write lock: what refuses the delete is what is stored now.
            if ((result.references = CountPatTermine(database, Kennummer)) > 0)
                result.outcome = DeleteOutcome::Booked;
            else if ((result.references = countDocumentation(database, Kennummer)) > 0)
                result.outcome = DeleteOutcome::Documented;
            else
                result.outcome = DeleteOutcome::NotFound;
            return result;
        }
        // Logged only when a row was actually deleted.
        addLogRow(database, log);
        transaction.commit();
        result.outcome = DeleteOutcome::Deleted;
    } catch (const std::exception& error) {
        // The outcome falls back to DeleteResult's default.
        result = DeleteResult{};
        result.reason = QString::fromStdString(error.what());
    }
    return result;
}

qint32 CountPatTermine(db::Database& database, qint32 Patient_Id) {
    // Ids of 0 or less count 0 without a query.
    if (Patient_Id <= 0)
        return 0;
    return static_cast<qint32>(
        database
            .openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine WHERE Patient_Id = ?"),
                           db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(Patient_Id)})
            .value(QStringLiteral("n"))
            .toDouble());
}

QString GetNameCode(const QString& Nachname, const QString& Vorname) {
    // "Müller", "Anna" gives "MÜA"; shorter names give shorter codes, e.g. "Li", "" gives "LI".
    return (Nachname.left(2) + Vorname.left(1)).toUpper();
}

QString RenameLogText(qint32 Kennummer, const QString& LoadedFullName, const QString& Vorname,
                      const QString& Nachname) {
    // The names are replaced in one arg call, so a "%" in a name is not taken as a placeholder.
    // 4711, "Anna Muster", "Anna", "Schmidt" gives "... 4711 : Anna Muster >>> Anna Schmidt".
    return QStringLiteral("Überschreiben des Patienten %1 : %2 >>> %3 %4")
        .arg(Kennummer)
        .arg(LoadedFullName, Vorname, Nachname);
}

QString DeleteLogText(qint32 Kennummer) {
    return QStringLiteral("Löschen des Patienten %1").arg(Kennummer);
}

}  // namespace persons
