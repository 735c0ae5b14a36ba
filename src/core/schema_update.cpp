/*
 * Brings an older database to the current schema through a fixed sequence of steps run by
 * UpdateMDB, most of which first check whether their change is already there, so a later start
 * skips them. Columns are added or dropped by AddFieldIfMissing, and resized or retyped through
 * convertColumn, which moves the old column aside as AltesFeld, adds the new one, copies the
 * values and restores default, zero-length setting and indexes in one transaction. Each step shows
 * its own success or failure box, and a failure stops only that step, except one that can't reach
 * the file, which PassOnUnreachable passes on.
 */
#include "core/schema_update.h"

#include <QList>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <optional>

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "core/first_use_tables.h"
#include "core/item_removal.h"
#include "core/key_check.h"
#include "core/marked_termine.h"
#include "core/person_change_count.h"
#include "core/program_end.h"
#include "core/resource_item_uses.h"
#include "core/schema_update_messages.h"
#include "core/table_checks.h"
#include "core/texts.h"
#include "core/unreachable_database.h"
#include "platform/db/base/field_type.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/val.h"
#include "platform/vb/variant.h"

namespace core {

namespace {

using vb::Variant;

// The name convertColumn renames the old column to; the SQL texts below also spell out AltesFeld,
// so both must stay alike.
const QString kTemporaryColumn = QStringLiteral("AltesFeld");
// The largest Text size a computed size may reach; anything longer is capped here.
constexpr int kLongestText = 255;

// Column names match without regard to case: "vorwahl" matches "Vorwahl".
bool sameColumn(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// An index as it stood before its column was converted.
struct SavedIndex {
    QString name;
    bool primary = false;
    bool unique = false;
    QList<std::pair<QString, bool>> fields;  // column, descending
};

// fieldsText joins the columns with ";", each led by an optional "+" or "-", and only "-" means
// descending: "+Name;-Datum" gives Name ascending and Datum descending, and an unmarked part
// counts as ascending. Empty parts from a trailing ";" are skipped.
SavedIndex saveIndex(const db::IndexDef& index) {
    SavedIndex saved{index.name(), index.primary(), index.unique(), {}};
    for (const QString& part : index.fieldsText().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const bool descending = part.startsWith(QLatin1Char('-'));
        const bool marked = descending || part.startsWith(QLatin1Char('+'));
        saved.fields.append({marked ? part.mid(1) : part, descending});
    }
    return saved;
}

// Drops a column AltesFeld that an interrupted conversion of an earlier version left
// behind; an error here is passed over, but for a failure to reach the file.
void dropLeftoverTemporaryColumn(const QString& table) {
    // Without a leftover column there is nothing to drop and no transaction is opened.
    if (!FieldExists(gDB, table, kTemporaryColumn))
        return;
    try {
        db::Transaction transaction(gDB);
        gDB.execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN AltesFeld").arg(bracketed(table)));
        transaction.commit();
    } catch (...) {
        PassOnUnreachable();
    }
}

// The new form of a column converted through AltesFeld.
struct ColumnConversion {
    QString table;
    QString from;     // the column as it stands
    QString to;       // its name afterwards (usually the same)
    QString typeSql;  // the new type: "Text(64)", "SMALLINT", "Memo"
    // False leaves the new column without the old default.
    bool keepDefault = true;
    std::optional<bool> allowZeroLength;  // nothing: as before
};

// Renames the column to AltesFeld, adds the new column, copies the values, drops AltesFeld
// and gives the new column the default, the zero-length setting and the indexes of the
// old one, all in one transaction: on an error nothing of it stays and the error is passed
// on.
void convertColumn(const ColumnConversion& change) {
    db::Transaction transaction(gDB);
    // A leftover AltesFeld would make the rename below fail on the name.
    dropLeftoverTemporaryColumn(change.table);
    db::TableDef definition = gDB.tableDefs().item(change.table);
    db::FieldDef field = definition.fields().item(change.from);
    // Read before the rename: the added column starts without a default, so the old one is set on
    // it afterwards.
    const QString oldDefault = field.defaultValue();
    // nullopt keeps the old setting; ResizeTextField forces true, RenameStrasseField false.
    const bool allowZeroLength = change.allowZeroLength.value_or(field.allowZeroLength());

    // An index would keep its column from being dropped: it is made again on the new one.
    QList<SavedIndex> indexes;
    // An index is saved when the column stands anywhere in it, not only first.
    for (const db::IndexDef& index : definition.indexes().toList()) {
        const QStringList columns = index.fields();
        if (std::any_of(columns.begin(), columns.end(),
                        [&](const QString& c) { return sameColumn(c, change.from); }))
            indexes << saveIndex(index);
    }
    // Removed only after the scan, so the collection is not changed while it is walked.
    for (const SavedIndex& index : indexes)
        definition.indexes().remove(index.name);

    // Renaming first frees the name, so `to` may equal `from`, as it does for every caller but
    // RenameStrasseField.
    definition.fields().item(change.from).setName(kTemporaryColumn);
    gDB.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                    .arg(bracketed(change.table), bracketed(change.to), change.typeSql));
    // Each row's value is copied into the new column, which takes it in the new type.
    gDB.execute(QStringLiteral("UPDATE %1 SET %2 = AltesFeld")
                    .arg(bracketed(change.table), bracketed(change.to)));
    gDB.execute(
        QStringLiteral("ALTER TABLE %1 DROP COLUMN AltesFeld").arg(bracketed(change.table)));

    // Reloaded so that the added column can be found by name and AltesFeld is no longer listed.
    definition.refresh();
    db::FieldDef added = definition.fields().item(change.to);
    // An empty old default adds none; with keepDefault false the old one is dropped.
    if (change.keepDefault && !oldDefault.isEmpty())
        added.setDefaultValue(oldDefault);
    added.setAllowZeroLength(allowZeroLength);
    for (const SavedIndex& saved : indexes) {
        // Each saved index is made again under its old name with its flags and field order; the
        // converted column is named by `to`, the other columns stay.
        db::IndexDef index = definition.createIndex(saved.name);
        index.setPrimary(saved.primary);
        index.setUnique(saved.unique);
        for (const auto& [column, descending] : saved.fields)
            index.appendField(sameColumn(column, change.from) ? change.to : column, descending);
        definition.indexes().append(index);
    }
    transaction.commit();
}

// The length of the longest value of a column, 0 when it has none.
int longestValue(const QString& table, const QString& column) {
    db::Recordset longest = gDB.openRecordset(QStringLiteral("SELECT Max(Len(%1)) AS m FROM %2;")
                                                  .arg(bracketed(column), bracketed(table)),
                                              db::RecordsetType::ForwardOnly);
    const Variant value = longest.eof() ? Variant::null() : longest.value(QStringLiteral("m"));
    // An empty result or a Null maximum gives 0; Len of Null is Null, so Null values don't count.
    return value.isNull() ? 0 : static_cast<int>(value.toDouble());
}

// The size a Text column gets: the size asked for, or its longest value when that is
// longer, so that no value is cut.
int textSizeKeepingValues(const QString& table, const QString& column, int size) {
    // At least the size asked for and the longest value, at most 255: asked 36 with a longest
    // value of 50 gives 50; asked 300 gives 255 whatever the values.
    return std::min(kLongestText, std::max(size, longestValue(table, column)));
}

void announceChange(const QString& table, const QString& column) {
    // The placeholders %s1 and %s2 of the loaded text get the table and the column.
    ui::MsgBox(LoadText(550, {QStringLiteral("%s1"), table, QStringLiteral("%s2"), column}),
               ui::vbInformation, updateBoxTitle());
}

void warnChangeFailed(const QString& table, const QString& column, const QString& errorText) {
    ui::MsgBox(QStringLiteral("Error while changing settings for the new software version in "
                              "table ") +
                   quotedName(table) + QStringLiteral(" in field ") + quotedName(column) +
                   kSchemaCrLf + kSchemaCrLf + errorText,
               ui::vbExclamation, updateBoxTitle());
}

// Adds the column and gives the existing rows their value, in one transaction.
void addColumn(const QString& table, const QString& column, int type, int size,
               const QString& defaultValue) {
    db::Transaction transaction(gDB);
    db::TableDef definition = gDB.tableDefs().item(table);
    // Only Text columns take a size; every other type is created with 0.
    db::FieldDef field = definition.createField(column, type, type == db::dbText ? size : 0);
    Variant rowValue;
    switch (type) {
        case db::dbText:
            // Text columns allow empty strings and default to an empty string, so rows added
            // without a value get one.
            field.setAllowZeroLength(true);
            field.setDefaultValue(QStringLiteral("\"\""));
            // A default of one character counts as none.
            rowValue = Variant(defaultValue.size() >= 2 ? defaultValue : QString());
            break;
        case db::dbDate:
            // A default that isn't a date leaves the column without default and rowValue unset, so
            // existing rows stay Null.
            if (vb::IsDate(Variant(defaultValue))) {
                const vb::OleDate date = vb::CDate(Variant(defaultValue));
                // The date as its day number, which the engine reads the same everywhere.
                field.setDefaultValue(QString::number(date, 'g', 15));
                rowValue = Variant::fromDate(date);
            }
            break;
        case db::dbBoolean: {
            // An empty default means false; any other goes through CBool. True is stored as -1,
            // the engine's value for it.
            const bool value = !defaultValue.isEmpty() && vb::CBool(Variant(defaultValue));
            field.setDefaultValue(value ? QStringLiteral("-1") : QStringLiteral("0"));
            rowValue = Variant(value);
            break;
        }
        default: {
            // Every other type takes Val of the default: "28" gives 28 and an empty text 0, so
            // existing rows get 0 rather than Null.
            const double value = vb::Val(defaultValue);
            field.setDefaultValue(QString::number(value, 'g', 15));
            rowValue = Variant(value);
            break;
        }
    }
    // Appended before the UPDATE, which needs the column in the table.
    definition.fields().append(field);
    if (!rowValue.isEmpty())
        gDB.execute(
            QStringLiteral("UPDATE %1 SET %2 = ?;").arg(bracketed(table), bracketed(column)),
            {rowValue});
    transaction.commit();
}

// Drops the first index that starts with the column, then the column, in one transaction.
void dropColumn(const QString& table, const QString& column) {
    db::Transaction transaction(gDB);
    db::TableDef definition = gDB.tableDefs().item(table);
    // Only the first index whose leading column is this one is removed, and the loop stops there.
    for (const db::IndexDef& index : definition.indexes().toList()) {
        const QStringList columns = index.fields();
        if (!columns.isEmpty() && sameColumn(columns.first(), column)) {
            definition.indexes().remove(index.name());
            break;
        }
    }
    // Index and column go in one transaction, so a failed column drop keeps the index too.
    definition.fields().remove(column);
    transaction.commit();
}

// Drops every index that uses the column.
void dropIndexesOf(db::TableDef& definition, const QString& column) {
    // Every index naming the column anywhere is removed, so that the column itself can be dropped
    // afterwards.
    for (const db::IndexDef& index : definition.indexes().toList()) {
        const QStringList columns = index.fields();
        if (std::any_of(columns.begin(), columns.end(),
                        [&](const QString& c) { return sameColumn(c, column); }))
            definition.indexes().remove(index.name());
    }
}

// Runs a step that adds what only makes queries faster (the indexes of the current schema
// that an older database lacks, the count of person changes that lets views keep names,
// the counts of the resource items that let a new id be chosen without reading every
// appointment):
// it comes without a message; a failure is shown.
void addQuietly(const std::function<void()>& step) {
    try {
        // A failure reaching the file is passed on first; any other is shown with the error text
        // and the update goes on.
        step();
    } catch (...) {
        PassOnUnreachable();
        ui::MsgBox(QStringLiteral("Error while adding indexes for the new software version") +
                       kSchemaCrLf + kSchemaCrLf + currentErrorText(),
                   ui::vbExclamation, updateBoxTitle());
    }
}

}  // namespace

bool AddFieldIfMissing(const QString& table, const QString& column, qint32 type, quint8 size,
                       const QString& defaultValue, qint16 mode, bool announce) {
    // Nothing is done without a table name, when gDB_Open_Temp gives false or when the table is
    // missing; each returns false with no message.
    if (table.isEmpty() || !gDB_Open_Temp())
        return false;
    if (!TableExists(gDB, table))
        return false;
    const bool present = FieldExists(gDB, table, column);
    // kAddField acts only on a missing column, kDropField only on a present one; any other mode,
    // or a column already as wanted, returns false: adding Name to Termine a second time does
    // nothing.
    const bool adding = mode == kAddField && !present;
    const bool dropping = mode == kDropField && present;
    if (!adding && !dropping)
        return false;
    bool done = false;
    try {
        if (adding)
            addColumn(table, column, type, size, defaultValue);
        else
            dropColumn(table, column);
        done = true;
    } catch (...) {
        // On failure done stays false, so no success box follows and false is returned.
        PassOnUnreachable();
        warnChangeFailed(table, column, currentErrorText());
    }
    if (done && announce)
        announceChange(table, column);
    // letEventsRun is reached after success and failure alike.
    letEventsRun();
    return done;
}

void ResizeTextField(const QString& table, const QString& column, qint16 size) {
    if (!gDB_Open_Temp())
        return;
    try {
        const db::FieldDef field = gDB.tableDefs().item(table).fields().item(column);
        // A Memo column holds any length already.
        if (field.type() == db::dbMemo)
            return;
        // Example: eMail asked at 255 in a Text(100) column gets Text(255); a column of any other
        // type but Memo is converted to Text of that size too.
        const int wanted = textSizeKeepingValues(table, column, size);
        if (field.type() == db::dbText && field.size() == wanted)
            return;
        // The default is kept and empty strings are allowed on the new column.
        convertColumn({table, field.name(), field.name(), QStringLiteral("Text(%1)").arg(wanted),
                       true, true});
    } catch (...) {
        PassOnUnreachable();
        warnChangeFailed(table, column, currentErrorText());
        return;
    }
    letEventsRun();
    // The change is announced only after it succeeded; every early return skips the box.
    announceChange(table, column);
}

void ConvertTableTimeDiff() {
    if (!gDB_Open_Temp())
        return;
    try {
        const db::FieldDef field = gDB.tableDefs()
                                       .item(QStringLiteral("Pages"))
                                       .fields()
                                       .item(QStringLiteral("TableTimeDiff"));
        // Only a Byte column is converted; once it is SMALLINT, later starts return here without a
        // box.
        if (field.type() != db::dbByte)
            return;
        convertColumn({QStringLiteral("Pages"), QStringLiteral("TableTimeDiff"),
                       QStringLiteral("TableTimeDiff"), QStringLiteral("SMALLINT"), true,
                       std::nullopt});
    } catch (...) {
        PassOnUnreachable();
        ui::MsgBox(QStringLiteral("Fehler beim Ändern der Kalenderseitendefinition im Feld "
                                  "TableTimeDiff") +
                       kSchemaCrLf + kSchemaCrLf + currentErrorText(),
                   ui::vbOKOnly);
        return;
    }
    ui::MsgBox(QStringLiteral("Kalenderseitendefinition im Feld TableTimeDiff geändert."),
               ui::vbInformation, updateBoxTitle());
}

void AddAlarmDateField() {
    const QString table = QStringLiteral("Termine");
    const QString column = QStringLiteral("AlarmDate");
    if (FieldExists(table, column) || !gDB_Open_Temp())
        return;
    try {
        // The column and its index are made in one transaction, so a failed index leaves no column
        // behind and the next start tries both again.
        db::Transaction transaction(gDB);
        db::TableDef definition = gDB.tableDefs().item(table);
        definition.fields().append(definition.createField(column, db::dbDate));
        gDB.execute(QStringLiteral("CREATE INDEX AlarmDateIndex ON %1 (%2);").arg(table, column));
        transaction.commit();
    } catch (...) {
        PassOnUnreachable();
        ui::MsgBox(QStringLiteral("Fehler bei Änderung für neue Programmversion in Tabelle ") +
                       quotedName(table) + QStringLiteral(" im Feld ") + quotedName(column) +
                       kSchemaCrLf + kSchemaCrLf + currentErrorText(),
                   ui::vbExclamation, updateBoxTitle());
        return;
    }
    ui::MsgBox(QStringLiteral("Ihre Voreinstellungen in Tabelle ") + quotedName(table) +
                   QStringLiteral(" wurden im Feld ") + quotedName(column) +
                   QStringLiteral(" ergänzt."),
               ui::vbInformation, updateBoxTitle());
}

void MergeVorwahlIntoTelefon() {
    const QString table = QStringLiteral("Patienten");
    // Vorwahl's presence means the merge hasn't happened; it is dropped at the end, so a merged
    // table is never merged again.
    if (!FieldExists(table, QStringLiteral("Vorwahl")))
        return;
    try {
        db::Transaction transaction(gDB);
        // The joined numbers must fit: Telefon grows when one of them would not.
        db::Recordset joined = gDB.openRecordset(
            QStringLiteral("SELECT Max(Len(Vorwahl & ' - ' & Telefon)) AS m FROM Patienten "
                           "WHERE Len(Trim(Vorwahl))>0;"),
            db::RecordsetType::ForwardOnly);
        // When no row has a Vorwahl the result is Null, and Telefon keeps its size.
        const Variant needed = joined.eof() ? Variant::null() : joined.value(QStringLiteral("m"));
        const db::FieldDef telefon =
            gDB.tableDefs().item(table).fields().item(QStringLiteral("Telefon"));
        // Telefon grows only when it is Text and too short: a longest join "030 - 1234567" of 13
        // characters turns a Text(10) into Text(13), and the size stops at 255.
        if (!needed.isNull() && telefon.type() == db::dbText &&
            static_cast<int>(needed.toDouble()) > telefon.size()) {
            const int size = std::min(kLongestText, static_cast<int>(needed.toDouble()));
            convertColumn({table, QStringLiteral("Telefon"), QStringLiteral("Telefon"),
                           QStringLiteral("Text(%1)").arg(size), true, std::nullopt});
        }
        // Only rows with a non-blank Vorwahl change: Vorwahl "030" and Telefon "1234" give "030 -
        // 1234".
        gDB.execute(
            QStringLiteral("UPDATE Patienten SET Telefon = "
                           "IIf(Len(Trim(Vorwahl))>0,Vorwahl & ' - ' & Telefon,Telefon);"));
        db::TableDef definition = gDB.tableDefs().item(table);
        // Every index on Vorwahl is dropped first; one left on it would keep the column from being
        // dropped.
        dropIndexesOf(definition, QStringLiteral("Vorwahl"));
        gDB.execute(QStringLiteral("ALTER TABLE Patienten DROP COLUMN Vorwahl;"));
        // Growth, merge and drop commit together; on any failure the table keeps both columns
        // unchanged.
        transaction.commit();
    } catch (...) {
        PassOnUnreachable();
        ui::MsgBox(QStringLiteral("Fehler beim Ändern des Feldes ") +
                       quotedName(QStringLiteral("Vorwahl")) + QStringLiteral(" in der Tabelle ") +
                       quotedName(table) + kSchemaCrLf + kSchemaCrLf + currentErrorText(),
                   ui::vbOKOnly);
        return;
    }
    ui::MsgBox(QStringLiteral("Die Tabelle ") + quotedName(table) +
                   QStringLiteral(" wurde im Feld ") + quotedName(QStringLiteral("Vorwahl")) +
                   QStringLiteral(" modifiziert."),
               ui::vbInformation, updateBoxTitle());
}

void ConvertTextToMemo(const QString& table, const QString& column) {
    if (!gDB_Open_Temp())
        return;
    try {
        const db::FieldDef field = gDB.tableDefs().item(table).fields().item(column);
        // Only a Text column is converted; a Memo column returns here without a box.
        if (field.type() != db::dbText)
            return;
        // The wait cursor lasts until the conversion ends or raises.
        ui::WaitCursor wait;
        convertColumn({table, column, column, QStringLiteral("Memo"), true, std::nullopt});
    } catch (...) {
        PassOnUnreachable();
        ui::MsgBox(QStringLiteral("Fehler beim Ändern der Text-Felder in Memo-Felder") +
                       kSchemaCrLf + kSchemaCrLf + currentErrorText(),
                   ui::vbOKOnly);
        return;
    }
    ui::MsgBox(QStringLiteral("Text-Felder wurden in Memo-Felder verwandelt."), ui::vbInformation,
               updateBoxTitle());
}

void SetAllowZeroLength(const QString& table, const QString& column) {
    if (!gDB_Open_Temp())
        return;
    try {
        // The table definition is kept while its column is changed.
        const db::TableDef definition = gDB.tableDefs().item(table);
        db::FieldDef field = definition.fields().item(column);
        // Already allowed: nothing is changed and no box is shown.
        if (field.allowZeroLength())
            return;
        field.setAllowZeroLength(true);
    } catch (...) {
        PassOnUnreachable();
        ui::MsgBox(QStringLiteral("Error while changing table  ") + quotedName(table) +
                       QStringLiteral(" in field ") + quotedName(column) +
                       QStringLiteral(":AllowZeroLength") + kSchemaCrLf + kSchemaCrLf +
                       currentErrorText(),
                   ui::vbOKOnly);
        return;
    }
    ui::MsgBox(QStringLiteral("The table ") + quotedName(table) +
                   QStringLiteral(" was corrected in field ") + quotedName(column) +
                   QStringLiteral(":AllowZeroLength"),
               ui::vbInformation);
}

void RenameStrasseField() {
    const QString table = QStringLiteral("Patienten");
    const QString legacy = QString::fromUtf8("straße");
    // Only the old column name with "ß" starts the rename; once it is Strasse this returns early.
    if (!FieldExists(table, legacy))
        return;
    try {
        // At least 36 characters and at least the longest stored street, at most 255.
        const int size = textSizeKeepingValues(table, legacy, 36);
        // The renamed column gets no default and does not allow empty strings.
        convertColumn({table, legacy, QStringLiteral("Strasse"),
                       QStringLiteral("Text(%1)").arg(size), false, false});
    } catch (...) {
        PassOnUnreachable();
        ui::MsgBox(QStringLiteral("Fehler beim Ändern der Kunden-Tabelle ") + kSchemaCrLf +
                       kSchemaCrLf + currentErrorText(),
                   ui::vbOKOnly);
        return;
    }
    ui::MsgBox(QStringLiteral("Ihre Konfiguration wurde in der Kunden-Tabelle im Feld ") +
                   quotedName(QStringLiteral("Strasse")) + QStringLiteral(" geändert."),
               ui::vbInformation, updateBoxTitle());
}

void CheckUpgradeCleanup() {
    if (FieldExists(QStringLiteral("Patienten"), QStringLiteral("adr_account_nr")))
        return;
    // The appointments marked for purging go once, at the first start on such a database. The
    // column that the update adds next is what tells a later start that they went: a purge
    // that failed is raised, and the update stops before it.
    DeleteMarkedTermine();
}

void UpdateMDB() {
    if (!gDB_Open_Temp())
        return;
    // When the key check fails, all forms and the database are closed and marked not open, and no
    // step runs.
    if (!CheckPrimaryKeys(true)) {
        CloseAllFormsAndDB();
        gDBOpenOK = false;
        return;
    }
    CheckUpgradeCleanup();

    const QString termine = QStringLiteral("Termine");
    const QString pages = QStringLiteral("Pages");
    const QString patienten = QStringLiteral("Patienten");
    const QString docRooms = QStringLiteral("DocRooms");
    const QString stations = QStringLiteral("Stations");
    const QString services = QStringLiteral("Untersuchungen");
    // An empty default: numeric columns get 0, dates no value, Boolean columns false.
    const QString none;

    // Steps run in this order; one that fails shows its box and lets the rest run, and only a
    // failure to reach the file, or a failed purge, ends the update.
    AddFieldIfMissing(termine, QStringLiteral("Datum_Bearbeitung"), db::dbDate, 0, none, kAddField);
    AddFieldIfMissing(termine, QStringLiteral("Name"), db::dbText, 64, none, kAddField);
    CreateTableWochentage();
    AddAlarmDateField();
    AddFieldIfMissing(termine, QStringLiteral("AlarmUser"), db::dbInteger, 0, none, kAddField);
    // Existing pages get 28 display days.
    AddFieldIfMissing(pages, QStringLiteral("DisplayDays"), db::dbInteger, 0, QStringLiteral("28"),
                      kAddField);
    AddFieldIfMissing(pages, QStringLiteral("pg_min_duration_filter"), db::dbInteger, 0, none,
                      kAddField);
    AddFieldIfMissing(pages, QStringLiteral("pg_apptype_filter"), db::dbText, 64, none, kAddField);
    AddFieldIfMissing(pages, QStringLiteral("page_order_id"), db::dbInteger, 0, QStringLiteral("0"),
                      kAddField);
    ResizeTextField(pages, QStringLiteral("Resources"), 255);
    AddFieldIfMissing(QStringLiteral("Status_Termin"), QStringLiteral("customer_required"),
                      db::dbBoolean, 0, none, kAddField);
    AddFieldIfMissing(patienten, QStringLiteral("adr_category_id"), db::dbLong, 0, none, kAddField);
    AddFieldIfMissing(patienten, QStringLiteral("adr_account_nr"), db::dbText, 64, none, kAddField);
    AddFieldIfMissing(patienten, QStringLiteral("adr_imagefile"), db::dbText, 255, none, kAddField);
    AddFieldIfMissing(patienten, QStringLiteral("SMS_Reminder"), db::dbBoolean, 0, none, kAddField);
    AddFieldIfMissing(patienten, QStringLiteral("Email_Reminder"), db::dbBoolean, 0, none,
                      kAddField);
    AddFieldIfMissing(patienten, QStringLiteral("disabled"), db::dbBoolean, 0, none, kAddField);
    ResizeTextField(patienten, QStringLiteral("eMail"), 255);
    SetAllowZeroLength(patienten, QStringLiteral("eMail"));
    MergeVorwahlIntoTelefon();
    AddFieldIfMissing(docRooms, QStringLiteral("myOrder"), db::dbInteger, 0, QStringLiteral("0"),
                      kAddField);
    ResizeTextField(docRooms, QStringLiteral("Name"), 128);
    AddFieldIfMissing(termine, QStringLiteral("AlarmSoundFile"), db::dbText, 255, none, kAddField);
    AddFieldIfMissing(stations, QStringLiteral("ReadOnly"), db::dbBoolean, 0, none, kAddField);
    // kDropField: Connected is removed when present, together with the first index led by it.
    AddFieldIfMissing(stations, QStringLiteral("Connected"), db::dbBoolean, 0, none, kDropField);
    AddFieldIfMissing(stations, QStringLiteral("LoginDate"), db::dbDate, 0, none, kAddField);
    AddFieldIfMissing(stations, QStringLiteral("MainWindowPositions"), db::dbText, 32, none,
                      kAddField);
    ResizeTextField(stations, QStringLiteral("VisiblePages"), 255);
    AddFieldIfMissing(services, QStringLiteral("Preis"), db::dbCurrency, 0, none, kAddField);
    ResizeTextField(services, QStringLiteral("Kurz"), 30);
    SetAllowZeroLength(services, QStringLiteral("Kurz"));
    ConvertTableTimeDiff();
    CreateTableGUI_Terms();
    CreateTableAdrCategories();
    RenameStrasseField();
    CreateTableBearbeiter();
    CreateTableTerminChangelog();
    CreateTableTreatmentDocumentation();
    CreateTableTreatmentDocumentationType();
    CreateTablePreferences2();
    // The additions that only make queries faster come last, each with its own failure box.
    addQuietly([] { CreateMissingIndexes(gDB); });
    addQuietly([] { EnsurePersonChangeCount(gDB); });
    addQuietly([] { EnsureResourceItemUses(gDB); });
    // A deleted item whose appointments were not all adapted (the workstation that deleted
    // it ended first) is finished here. A failure says nothing: the removal stays recorded
    // for the next start or deletion, and the lists meanwhile only name an unknown id. One
    // that could not reach the file ends the update like any step's.
    try {
        FinishItemRemovals(gDB);
    } catch (...) {
        PassOnUnreachable();
    }
}

}  // namespace core
