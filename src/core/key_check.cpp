/*
 * Repairs the integer key Kennummer of Termine and Patienten in the shared database gDB.
 * CheckPrimaryKeys runs CheckIndex on both tables. CheckIndex first gives rows with a Null key new
 * keys through RenumberNullKeys, then looks at the PrimaryKey index, rebuilding it with repair
 * after RenumberDuplicateKeys, and demotes a unique second index on the key. Both renumberings go
 * through renumberRows, which hands out keys above the table's highest one inside one transaction
 * and builds the report shown by ShowTextInNotepad. A table found unsound ends in
 * ShowIndexDefectAlert, which closes the appointment forms and calls the opener installed by
 * setDataCareOpener.
 */
#include "core/key_check.h"

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "core/query_helpers.h"
#include "core/schema_update_messages.h"
#include "core/text_window.h"
#include "core/unreachable_database.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/conversions.h"
#include "platform/vb/variant.h"

namespace core {

namespace {

using vb::Variant;

const QString kKey = QStringLiteral("Kennummer");
// Passed to ShowIndexDefectAlert as the error number shown in its title, for every index defect
// found here.
constexpr int kDuplicateKeyError = 3022;

// A function-local static holds the opener, so it exists before the first setDataCareOpener call;
// it stays empty until then, and ShowIndexDefectAlert calls it only when set.
std::function<void()>& dataCareOpener() {
    static std::function<void()> open;
    return open;
}

QString cellText(const Variant& value) {
    return value.isNull() ? QString() : vb::CStr(value);
}

// Max over an empty table, or over one where every key is Null, gives Null and so 0, which makes 1
// the first new key; the value is read as a double and truncated to qint64.
qint64 highestKey(const QString& table, const QString& key) {
    db::Recordset highest = gDB.openRecordset(
        QStringLiteral("SELECT Max(%1) AS m FROM %2;").arg(bracketed(key), bracketed(table)),
        db::RecordsetType::ForwardOnly);
    const Variant value = highest.eof() ? Variant::null() : highest.value(QStringLiteral("m"));
    return value.isNull() ? 0 : static_cast<qint64>(value.toDouble());
}

// Gives new keys, above the highest key of the table, to the rows that meet `condition`:
// to all of them, or with `keepFirst` to every row after the first of each key. All in one
// transaction. Gives the report of the renumbered rows: each column of the table as
// "name = "value"", the key with its old value, and an empty line after each row.
QString renumberRows(const QString& table, const QString& key, const QString& condition,
                     bool keepFirst) {
    db::Transaction transaction(gDB);
    qint64 nextKey = highestKey(table, key) + 1;
    // Descending order puts rows with equal keys next to each other, which the keep-first test
    // below relies on.
    db::Recordset rows =
        gDB.openRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3 DESC;")
                              .arg(bracketed(table), condition, bracketed(key)),
                          db::RecordsetType::Dynaset);
    QString report;
    bool haveKept = false;
    double keptKey = 0.0;
    for (; !rows.eof(); rows.moveNext()) {
        const Variant old = rows.value(key);
        // With keepFirst, the first row of each run of equal keys keeps its key and the later rows
        // of the run are renumbered; a Null key is never kept. Example: keys 5,5,3,3,3 with
        // highest 5 keep one 5 and one 3, and the other three rows get 6, 7 and 8.
        if (keepFirst && !old.isNull() && (!haveKept || old.toDouble() != keptKey)) {
            haveKept = true;
            keptKey = old.toDouble();
            continue;
        }
        const Variant newKey = Variant::fromLong(vb::CLng(Variant(static_cast<double>(nextKey))));
        ++nextKey;
        rows.edit();
        rows.setValue(key, newKey);
        rows.update();
        // The fields are read after update, so the key column shows its new value, and the old one
        // is added in brackets.
        for (int i = 0; i < rows.fieldCount(); ++i) {
            const db::Field field = rows.fields(i);
            report += field.name() + QStringLiteral(" = ") + quotedName(cellText(field.value()));
            if (field.name().compare(key, Qt::CaseInsensitive) == 0)
                report += QStringLiteral(" (was ") + quotedName(cellText(old)) + QLatin1Char(')');
            report += kSchemaCrLf;
        }
        report += kSchemaCrLf;
    }
    // An exception thrown in the loop skips this commit and the report.
    transaction.commit();
    return report;
}

// The keys that occur more than once, each listed once less than it occurs, separated by
// commas.
QString duplicateList(const QString& table, const QString& key) {
    db::Recordset ids =
        gDB.openRecordset(QStringLiteral("SELECT %1 AS id FROM %2 ORDER BY %1 DESC;")
                              .arg(bracketed(key), bracketed(table)),
                          db::RecordsetType::ForwardOnly);
    QStringList list;
    // Runs of equal ids are adjacent in descending order, and each id equal to the one before it
    // is added, so 5,5,5,3 gives "5,5". The list feeds an IN clause, where the repeats do no harm.
    double remembered = -1.0;
    for (; !ids.eof(); ids.moveNext()) {
        const Variant id = ids.value(QStringLiteral("id"));
        if (id.isNull())
            continue;
        if (id.toDouble() == remembered)
            list << vb::CStr(id);
        else
            remembered = id.toDouble();
    }
    return list.join(QLatin1Char(','));
}

void showIndexMessage(const QString& text) {
    ui::MsgBox(text, ui::vbInformation);
}

// Case-insensitive substring test, so any index name or column text that contains Kennummer
// counts.
bool nameHasKey(const QString& text) {
    return text.contains(kKey, Qt::CaseInsensitive);
}

// Turns a unique or primary second index on the key into a plain index named like the
// key. Only the first index whose name and columns name the key is looked at.
void demoteSecondKeyIndex(db::TableDef& definition, const QString& table) {
    db::IndexDefs indexes = definition.indexes();
    for (int i = 0; i < indexes.count(); ++i) {
        const db::IndexDef index = indexes.item(i);
        // Indexes whose name or columns lack the key are skipped; the first one that has both ends
        // the loop at the return, whether it was changed or not.
        if (!nameHasKey(index.name()) || !nameHasKey(index.fieldsText()))
            continue;
        if (index.unique() || index.primary()) {
            // The removal and the new plain index named Kennummer are committed together.
            db::Transaction transaction(gDB);
            indexes.remove(index.name());
            db::IndexDef plain = definition.createIndex(kKey);
            plain.appendField(kKey);
            indexes.append(plain);
            transaction.commit();
            showIndexMessage(QStringLiteral("A new index was created for column [%1] in table [%2]")
                                 .arg(kKey, table));
        }
        return;
    }
}

}  // namespace

void setDataCareOpener(std::function<void()> open) {
    dataCareOpener() = std::move(open);
}

void RenumberNullKeys(const QString& table, const QString& key) {
    const QString report =
        renumberRows(table, key, QStringLiteral("ISNULL(%1)").arg(bracketed(key)), false);
    // An empty report means no row had a Null key, so no window is shown.
    if (report.isEmpty())
        return;
    ShowTextInNotepad(QStringLiteral("Automatic database error correction:") + kSchemaCrLf +
                      QStringLiteral("The following records of table ") + quotedName(table) +
                      QStringLiteral(" had no value in the primary key ") + quotedName(key) +
                      kSchemaCrLf +
                      QStringLiteral("They were given new keys for automatic repair :") +
                      kSchemaCrLf + kSchemaCrLf + report);
}

void RenumberDuplicateKeys(const QString& table, const QString& key) {
    QString list;
    {
        // The wait cursor lives only in this block, so it is gone before the closing message box.
        ui::WaitCursor wait;
        try {
            list = duplicateList(table, key);
            if (!list.isEmpty()) {
                const QString report = renumberRows(
                    table, key, QStringLiteral("%1 IN (%2)").arg(bracketed(key), list), true);
                if (!report.isEmpty())
                    ShowTextInNotepad(
                        QStringLiteral("Automatic database error correction:") + kSchemaCrLf +
                        QStringLiteral("The following records of table ") + quotedName(table) +
                        QStringLiteral(" have identical values in the primary key ") +
                        quotedName(key) + kSchemaCrLf +
                        QStringLiteral("They were given new keys for automatic repair :") +
                        kSchemaCrLf + kSchemaCrLf + report);
            }
        } catch (...) {
            PassOnUnreachable();
            ui::MsgBox(currentErrorText(), ui::vbCritical,
                       QStringLiteral("Error while checking for duplicate values in primary key "
                                      "in table ") +
                           table);
            return;
        }
    }
    if (list.isEmpty())
        return;
    // Shown only when duplicates were found; it lists at most the first 200 characters of the
    // comma-separated keys.
    ui::MsgBox(QStringLiteral("Non-unique values found in primary key [%1] of table [%2]")
                       .arg(key, table) +
                   kSchemaCrLf + QStringLiteral("These rows have now been given new keys.") +
                   kSchemaCrLf +
                   QStringLiteral("If this error occurs frequently, please contact the "
                                  "manufacturer of this software.") +
                   kSchemaCrLf + kSchemaCrLf + list.left(200),
               ui::vbCritical, QStringLiteral("Error in table [%1]").arg(table));
}

bool CheckIndex(const QString& table, bool repair) {
    try {
        if (CountRecords(table, QStringLiteral("ISNULL(%1)").arg(kKey)) > 0) {
            ui::MsgBox(
                QStringLiteral("ALERT :") + kSchemaCrLf +
                    QStringLiteral("The primary key [%1] in table [%2] contains illegal NULL "
                                   "values.")
                        .arg(kKey, table) +
                    kSchemaCrLf + QStringLiteral("These rows will now be given new keys.") +
                    kSchemaCrLf + kSchemaCrLf +
                    QStringLiteral("Afterwards you should repair the database in menu") +
                    kSchemaCrLf + QStringLiteral("File >>> Program preferences >>> data care") +
                    kSchemaCrLf + QStringLiteral("."),
                ui::vbExclamation);
            RenumberNullKeys(table, kKey);
            letEventsRun();
        }

        // sound stays false when the table has no index, or when PrimaryKey exists but is not both
        // primary and unique; repair does not rebuild such a PrimaryKey.
        bool sound = false;
        db::TableDef definition = gDB.tableDefs().item(table);
        db::IndexDefs indexes = definition.indexes();
        // A table without any index can't be trusted and is left for the data care.
        if (indexes.count() > 0) {
            if (indexes.contains(QStringLiteral("PrimaryKey"))) {
                const db::IndexDef primaryKey = indexes.item(QStringLiteral("PrimaryKey"));
                sound = primaryKey.primary() && primaryKey.unique();
            } else if (repair) {
                // Duplicates are renumbered first, so that the new unique index can hold every
                // row.
                RenumberDuplicateKeys(table, kKey);
                db::IndexDef primaryKey = definition.createIndex(QStringLiteral("PrimaryKey"));
                primaryKey.setPrimary(true);
                primaryKey.setUnique(true);
                primaryKey.appendField(kKey);
                indexes.append(primaryKey);
                sound = true;
                showIndexMessage(
                    QStringLiteral("The primary key [%1] in table [%2] was just recreated.")
                        .arg(kKey, table));
            }
            // Runs with repair whenever the table has any index, whether PrimaryKey was found or
            // was just made.
            if (repair)
                demoteSecondKeyIndex(definition, table);
        }
        if (!sound) {
            ShowIndexDefectAlert(table, kDuplicateKeyError);
            return false;
        }
        return true;
    } catch (...) {
        // A read that could not reach the file says nothing about its index.
        PassOnUnreachable();
        ui::MsgBox(currentErrorText(), ui::vbCritical,
                   QStringLiteral("Fehler %1 in CheckIndex in Tabelle [%2], Feld [%3]")
                       .arg(currentErrorNumber())
                       .arg(table, kKey));
        return false;
    }
}

bool CheckPrimaryKeys(bool repair) {
    if (!gDBOpenOK || !gDB_Open_Temp())
        return false;
    // Both checks run even when the first fails, so that each table gets its repairs.
    const bool termineSound = CheckIndex(QStringLiteral("Termine"), repair);
    const bool patientenSound = CheckIndex(QStringLiteral("Patienten"), repair);
    QString failing;
    // When both tables fail, Patienten is the one named in the alert.
    if (!patientenSound)
        failing = QStringLiteral("Patienten");
    else if (!termineSound)
        failing = QStringLiteral("Termine");
    if (failing.isEmpty())
        return true;
    ShowIndexDefectAlert(failing, kDuplicateKeyError);
    return false;
}

void ShowIndexDefectAlert(const QString& table, int errorNumber) {
    QString shown;
    // Only these two table names can appear in the alert; any other table shows an empty name.
    if (table.contains(QStringLiteral("Patienten"), Qt::CaseInsensitive))
        shown = QStringLiteral("Patienten");
    else if (table.contains(QStringLiteral("Termine"), Qt::CaseInsensitive))
        shown = QStringLiteral("Termine");
    ui::MsgBox(
        QStringLiteral("ALERT") + kSchemaCrLf +
            QStringLiteral("Index defect in table [%1]").arg(shown) + kSchemaCrLf +
            QStringLiteral("Please stop this software on all workstations, then try to "
                           "repair the database in Program settings.") +
            kSchemaCrLf + kSchemaCrLf,
        ui::vbCritical,
        QStringLiteral("ALERT : Error %1 Index defect in table [%2]").arg(errorNumber).arg(shown));
    {
        // gUnloadingAll is true while the two forms unload and events run, and the guard puts back
        // its old value at the end of the block.
        ui::ValueGuard unloading(ui::gUnloadingAll, true);
        for (const char* name : {"frmTerminliste", "frmTerminsuche"})
            ui::unloadForm(ui::findForm(QString::fromLatin1(name)));
        for (int i = 0; i < 3; ++i)
            letEventsRun();
    }
    if (dataCareOpener())
        dataCareOpener()();
}

}  // namespace core
