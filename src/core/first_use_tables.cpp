/*
 * Creates tables that a database lacks, fills them with their fixed first rows and, for Bearbeiter
 * and tbl_preferences2, copies in rows from a legacy table. Each public creator first checks
 * whether it has work to do. It then passes createAndReport a step that adds rows and, where
 * needed, a step that carries rows over; both run in one transaction around createSchemaTable and
 * end in an information or an error box. The interface words are read and written through
 * callbacks installed by setInterfaceWordsAccess, and without them the person word is kept in this
 * file's own variable. CreateTableGUI_Terms is the one creator that may also add rows to a table
 * that already exists.
 */
#include "core/first_use_tables.h"

#include <QList>
#include <QSet>
#include <optional>

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "core/schema_update_messages.h"
#include "core/table_checks.h"
#include "core/unreachable_database.h"
#include "platform/db/base/db_error.h"
#include "platform/db/base/field_type.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/prompts.h"
#include "platform/vb/conversions.h"
#include "platform/vb/val.h"
#include "platform/vb/variant.h"

namespace core {

namespace {

using vb::Variant;

// The words kept by the creators while no access to the reference data is installed.
QString gKeptPersonWord;
// Installed by setInterfaceWordsAccess and emptied by resetInterfaceWordsAccess; while it is
// empty, currentPersonWord falls back to gKeptPersonWord.
std::function<QString()> gPersonWord;
// When set, a seeding of GUI_Terms hands all default words to it and leaves gKeptPersonWord
// untouched.
std::function<void(const GuiTermWords&)> gSetWords;
// Called with the table name just before the carrying over, while the outer transaction is still
// open.
std::function<void(const QString&)> gCarryOverObserver;

QString currentPersonWord() {
    return gPersonWord ? gPersonWord() : gKeptPersonWord;
}

// Without an installed setter only the person word is kept; the other words are not stored
// anywhere.
void putWordsIntoReferenceData(const GuiTermWords& words) {
    if (gSetWords)
        gSetWords(words);
    else
        gKeptPersonWord = words.person;
}

// The older tables report in German, the tables named "tbl_" in English.
enum class Wording { German, English };

// The information box gets the title from updateBoxTitle, while the error box of reportFailure is
// shown without a title.
void reportCreated(const QString& table, Wording wording) {
    const QString text = wording == Wording::German
                             ? QStringLiteral("Ihre Konfiguration wurde um die Tabelle ") +
                                   quotedName(table) + QStringLiteral(" ergänzt.")
                             : QStringLiteral("Your configuration was extended with table ") +
                                   quotedName(table) + QStringLiteral(".");
    ui::MsgBox(text, ui::vbInformation, updateBoxTitle());
}

void reportFailure(const QString& table, Wording wording, const QString& errorText) {
    const QString start = wording == Wording::German
                              ? QStringLiteral("Fehler beim Erstellen der Tabelle ")
                              : QStringLiteral("Error creating table ");
    // The two kSchemaCrLf put the error text after a blank line.
    ui::MsgBox(start + quotedName(table) + kSchemaCrLf + kSchemaCrLf + errorText, ui::vbOKOnly);
}

// Makes the table with its first rows and reports the outcome. With `carryOver`, the rows
// of a legacy table go in within the same transaction, so that an end of the program
// between the two leaves no empty table behind; when only the carrying over fails, its
// rows are undone (a savepoint), the new table stays empty and the failure is reported.
void createAndReport(const QString& table, Wording wording,
                     const std::function<void(db::Database&)>& addRows,
                     const std::function<void(db::Database&)>& carryOver = {}) {
    // Holds only the error of the carrying over. It is reported after the outer commit, so the
    // created table is kept even though the carrying over failed.
    QString carryOverError;
    try {
        // Outer transaction: if createSchemaTable or addRows throws, nothing is committed, the
        // table is still missing on the next start, and needsTable asks for it again.
        db::Transaction transaction(gDB);
        // schemaTable's result is dereferenced without a check, so the table must be named in the
        // schema definition.
        createSchemaTable(gDB, *schemaTable(table));
        if (addRows)
            addRows(gDB);
        if (carryOver) {
            if (gCarryOverObserver)
                gCarryOverObserver(table);
            try {
                // Nested transaction used as a savepoint: a throw in carryOver undoes only the
                // carried rows, and the outer transaction still commits the table and the rows of
                // addRows.
                db::Transaction rows(gDB);
                carryOver(gDB);
                rows.commit();
            } catch (...) {
                // A failure to reach the file is passed on past both handlers. Any other error is
                // kept as text, and the outer work goes on to its commit.
                PassOnUnreachable();
                carryOverError = currentErrorText();
            }
        }
        transaction.commit();
    } catch (...) {
        PassOnUnreachable();
        reportFailure(table, wording, currentErrorText());
        return;
    }
    letEventsRun();
    // A failed carrying over is shown in the error box instead of the success box, even though the
    // table itself was created.
    if (!carryOverError.isEmpty()) {
        reportFailure(table, wording, carryOverError);
        return;
    }
    reportCreated(table, wording);
}

// Also false when no database is open, so each creator that uses it does nothing in that case.
bool needsTable(const QString& table) {
    return gDB_Open_Temp() && !TableExists(table);
}

// The type code under which a legacy setting is kept, and the column of its value.
struct PreferenceValue {
    // Written into prf_data_type. preferenceValueOf stores a dbDouble field under dbSingle.
    int code = db::dbLong;
    QString column;  // empty: the value columns keep their defaults
    Variant value;
};

// Maps a Preferences field to its type code, value column and value. Example: a dbDouble field
// holding 2.5 gives dbSingle, prf_single_value and 2.5 as a float; the same field holding Null
// gives dbSingle with no column.
PreferenceValue preferenceValueOf(int type, const Variant& value) {
    switch (type) {
        case db::dbText:
            return {db::dbText, QStringLiteral("prf_text_value"),
                    value.isNull() ? Variant(QString()) : Variant(vb::CStr(value))};
        case db::dbBoolean:
            return {db::dbBoolean, QStringLiteral("prf_bool_value"),
                    Variant(!value.isNull() && vb::CBool(value))};
        case db::dbDate:
            if (value.isNull())
                return {db::dbDate, QString(), Variant()};
            return {db::dbDate, QStringLiteral("prf_date_value"), value};
        case db::dbSingle:
        case db::dbDouble:
            if (value.isNull())
                return {db::dbSingle, QString(), Variant()};
            return {db::dbSingle, QStringLiteral("prf_single_value"),
                    Variant::fromSingle(static_cast<float>(value.toDouble()))};
        default: {
            // Whole numbers, Currency and every other kind keep the numeric value of their
            // text as a Long.
            double number = 0.0;
            if (!value.isNull())
                number = value.isNumericType() ? value.toDouble() : vb::Val(vb::CStr(value));
            return {db::dbLong, QStringLiteral("prf_long_value"),
                    Variant::fromLong(vb::CLng(Variant(number)))};
        }
    }
}

// One row of tbl_preferences2 for each column of the first row of Preferences.
void carryOverPreferences(db::Database& database) {
    // Forward-only, because only the first row is read.
    db::Recordset legacy =
        database.openRecordset(QStringLiteral("Preferences"), db::RecordsetType::ForwardOnly);
    // An empty Preferences raises no-current-record. The carrying-over handler in createAndReport
    // catches it, so tbl_preferences2 stays empty and the error is shown.
    if (legacy.eof())
        throw db::DbError(db::kErrNoCurrentRecord);
    // Each column becomes one named row, with the field name as prf_name.
    for (int i = 0; i < legacy.fieldCount(); ++i) {
        const db::Field field = legacy.fields(i);
        const PreferenceValue preference = preferenceValueOf(field.type(), field.value());
        // A Null date or number inserts only the name and the code, so the value columns keep
        // their defaults.
        if (preference.column.isEmpty()) {
            database.execute(QStringLiteral("INSERT INTO tbl_preferences2 (prf_name,prf_data_type) "
                                            "VALUES (?,?);"),
                             {Variant(field.name()), Variant(preference.code)});
        } else {
            // Only the column name, taken from the fixed names of preferenceValueOf, goes into the
            // SQL text; the value itself is bound as a parameter.
            database.execute(QStringLiteral("INSERT INTO tbl_preferences2 (prf_name,prf_data_type,"
                                            "%1) VALUES (?,?,?);")
                                 .arg(preference.column),
                             {Variant(field.name()), Variant(preference.code), preference.value});
        }
    }
    // This preference is read as a Long from now on, whatever the legacy column was.
    database.execute(
        QStringLiteral("UPDATE tbl_preferences2 SET prf_data_type = 4 WHERE "
                       "prf_name = 'FillSubsequentCelldetails';"));
}

// The number of rows of a table; nothing when they can't be counted. A count that could not
// reach the file is raised.
std::optional<qint64> countRows(const QString& table) {
    // The brackets let table names with blanks or reserved words be counted.
    try {
        db::Recordset count =
            gDB.openRecordset(QStringLiteral("SELECT Count(*) AS n FROM [%1];").arg(table),
                              db::RecordsetType::ForwardOnly);
        // When Count gives no row, the count is treated as not taken.
        if (count.eof())
            return std::nullopt;
        return static_cast<qint64>(count.value(QStringLiteral("n")).toDouble());
    } catch (...) {
        // Other errors give nullopt, and CreateTableGUI_Terms then leaves the table alone.
        PassOnUnreachable();
        return std::nullopt;
    }
}

// The ids present in GUI_Terms.
QSet<qint32> guiTermIds(db::Database& database) {
    // Used to skip the ids that an existing GUI_Terms already holds; Null ids are ignored.
    QSet<qint32> ids;
    db::Recordset rows = database.openRecordset(
        QStringLiteral("SELECT gui_term_id FROM GUI_Terms;"), db::RecordsetType::ForwardOnly);
    for (; !rows.eof(); rows.moveNext()) {
        const Variant id = rows.value(QStringLiteral("gui_term_id"));
        if (!id.isNull())
            ids.insert(vb::CLng(id));
    }
    return ids;
}

}  // namespace

GuiTermWords defaultGuiTermWords() {
    GuiTermWords words;
    // The practitioner's singular and plural are the same word.
    words.practitioner = words.practitioners = QStringLiteral("Bearbeiter");
    words.room = QStringLiteral("Raum");
    words.rooms = QStringLiteral("Räume");
    words.assistant = QStringLiteral("Assistent");
    words.assistants = QStringLiteral("Assistenten");
    words.method = QStringLiteral("Methode");
    words.methods = QStringLiteral("Methoden");
    words.person = QStringLiteral("Kunde");
    words.persons = QStringLiteral("Kunden");
    words.personGenitive = QStringLiteral("Kunden");
    return words;
}

// Replaces any earlier access. Passing empty functions makes the creators use the kept word again.
void setInterfaceWordsAccess(std::function<QString()> personWord,
                             std::function<void(const GuiTermWords&)> setWords) {
    gPersonWord = std::move(personWord);
    gSetWords = std::move(setWords);
}

// An empty function turns the call off.
void setCarryOverObserver(std::function<void(const QString& table)> observer) {
    gCarryOverObserver = std::move(observer);
}

// Clearing gKeptPersonWord too means the person word reads empty until GUI_Terms is seeded again.
void resetInterfaceWordsAccess() {
    gPersonWord = nullptr;
    gSetWords = nullptr;
    gKeptPersonWord.clear();
}

void CreateTableWochentage() {
    const QString table = QStringLiteral("Wochentage");
    if (!needsTable(table))
        return;
    // The table and these seven rows are made in one transaction by createAndReport.
    createAndReport(table, Wording::German, [](db::Database& database) {
        const char* days[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                              "Donnerstag", "Freitag", "Samstag"};
        // Kennummer runs from 1 to 7 and indexes days[day - 1], so 1 is Sonntag and 7 is Samstag;
        // enabled is written as -1 for every day.
        for (int day = 1; day <= 7; ++day) {
            // Wednesday and Saturday carry the practitioner 1.
            const Variant docId = day == 4 || day == 7 ? Variant(1) : Variant::null();
            database.execute(
                QStringLiteral(
                    "INSERT INTO Wochentage (Kennummer,Tag,enabled,Doc_Id) VALUES (?,?,-1,?);"),
                {Variant(day), Variant(QString::fromUtf8(days[day - 1])), docId});
        }
    });
}

void CreateTableGUI_Terms() {
    const QString table = QStringLiteral("GUI_Terms");
    // Unlike needsTable, an existing table is not a reason to skip, because it may be short of
    // rows.
    if (!gDB_Open_Temp())
        return;
    const bool exists = TableExists(table);
    if (exists) {
        const std::optional<qint64> rows = countRows(table);
        // Example: with 4 rows the missing ids are added. With 5 or more rows, or a count that
        // failed, both the table and the reference data stay as they are.
        if (!rows || *rows >= 5)
            return;
    }
    const GuiTermWords words = defaultGuiTermWords();
    // The default words go into the reference data before any row is written, and they stay there
    // even if the transaction below fails.
    putWordsIntoReferenceData(words);
    struct TermRow {
        int id;
        const char* name;
        QString singular, plural;
        Variant genitive;
    };
    // Rows 2 and 3 use fixed words instead of the GuiTermWords, and only row 5 has a genitive.
    const QList<TermRow> rows = {
        {0, "Behandler", words.practitioner, words.practitioners, Variant::null()},
        {1, "Raum / Arbeitsplatz", words.room, words.rooms, Variant::null()},
        {2, "Assistent", QStringLiteral("Assistent"), QStringLiteral("Assistenten"),
         Variant::null()},
        {3, "Gerät / Hilfsmittel", QStringLiteral("Gerät"), QStringLiteral("Geräte"),
         Variant::null()},
        {4, "Methode / Service-Leistung", words.method, words.methods, Variant::null()},
        {5, "Kunde", words.person, words.persons, Variant(words.personGenitive)},
    };
    // Captures exists and rows by reference. This is fine because the lambda only runs within this
    // call, either through createAndReport or in the transaction below.
    const auto addRows = [&](db::Database& database) {
        // A table that holds some of the rows keeps them; only the ids it lacks are added.
        const QSet<qint32> present = exists ? guiTermIds(database) : QSet<qint32>();
        for (const TermRow& row : rows) {
            if (present.contains(row.id))
                continue;
            database.execute(QStringLiteral("INSERT INTO GUI_Terms (gui_term_id,gui_term_name,"
                                            "Singular,Plural,GenitivSingular) VALUES (?,?,?,?,?);"),
                             {Variant(row.id), Variant(QString::fromUtf8(row.name)),
                              Variant(row.singular), Variant(row.plural), row.genitive});
        }
    };
    // A missing table goes through createAndReport. An existing one only gets its missing rows, in
    // a transaction of its own, without the table being made again.
    if (!exists) {
        createAndReport(table, Wording::German, addRows);
        return;
    }
    try {
        db::Transaction transaction(gDB);
        addRows(gDB);
        transaction.commit();
    } catch (...) {
        PassOnUnreachable();
        reportFailure(table, Wording::German, currentErrorText());
        return;
    }
    letEventsRun();
    // The success box says the table was extended, even when it only received missing rows.
    reportCreated(table, Wording::German);
}

void CreateTableAdrCategories() {
    const QString table = QStringLiteral("AdrCategories");
    if (!needsTable(table))
        return;
    // Read before the transaction starts. Without installed access, it holds whatever an earlier
    // CreateTableGUI_Terms seeding kept.
    const QString personWord = currentPersonWord();
    createAndReport(table, Wording::German, [&](db::Database& database) {
        const QList<std::pair<int, QString>> categories = {
            {1, personWord},
            {2, QStringLiteral("Mitarbeiter")},
            {3, QStringLiteral("Lieferant")},
        };
        for (const auto& [id, name] : categories)
            database.execute(
                QStringLiteral("INSERT INTO AdrCategories (adrcat_id,adrcat_name) VALUES (?,?);"),
                {Variant(id), Variant(name)});
    });
}

void CreateTableBearbeiter() {
    const QString table = QStringLiteral("Bearbeiter");
    if (!needsTable(table))
        return;
    // There are no fixed rows. The Users rows go in as the carrying-over step, so a failure there
    // leaves Bearbeiter created but empty.
    createAndReport(table, Wording::German, {}, [](db::Database& database) {
        // Operators without a short name are not taken over.
        database.execute(
            QStringLiteral("INSERT INTO Bearbeiter (Kennummer, Name, Kurz) SELECT Kennummer, Name, "
                           "Kurz FROM Users WHERE Len(Kurz)>0;"));
    });
}

void CreateTableTerminChangelog() {
    const QString table = QStringLiteral("tbl_termin_changelog");
    // No rows are added; the table is created empty and reported with the English wording.
    if (needsTable(table))
        createAndReport(table, Wording::English, {});
}

void CreateTableTreatmentDocumentation() {
    const QString table = QStringLiteral("tbl_treatment_documentation");
    if (needsTable(table))
        createAndReport(table, Wording::English, {});
}

void CreateTableTreatmentDocumentationType() {
    const QString table = QStringLiteral("tbl_treatment_documentation_type");
    if (!needsTable(table))
        return;
    createAndReport(table, Wording::English, [](db::Database& database) {
        // The ids 0 to 5 index kinds directly, so each id gets the name at its own position.
        const char* kinds[] = {"Diagnosis", "Treatment", "Medication", "C", "D", "E"};
        for (int id = 0; id < 6; ++id)
            database.execute(QStringLiteral("INSERT INTO tbl_treatment_documentation_type "
                                            "(tdt_id,tdt_name) VALUES (?,?);"),
                             {Variant(id), Variant(QString::fromUtf8(kinds[id]))});
    });
}

void CreateTablePreferences2() {
    const QString table = QStringLiteral("tbl_preferences2");
    // carryOverPreferences runs as the carrying-over step, under its own savepoint.
    if (needsTable(table))
        createAndReport(table, Wording::English, {}, carryOverPreferences);
}

}  // namespace core
