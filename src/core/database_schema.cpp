#include "core/database_schema.h"

#include "core/item_removal.h"
#include "core/person_change_count.h"
#include "core/resource_item_uses.h"
#include "core/termine_overlap.h"
#include "platform/db/database.h"

namespace core {

namespace {

// Column builders, so that each table below reads as a list of its columns.
enum class Empty { Refused, Allowed };

SchemaColumn counter(const char* name) {
    return {QString::fromUtf8(name), db::dbLong, 0, true, false, {}};
}
SchemaColumn column(const char* name, int type, const char* defaultValue = nullptr) {
    return {QString::fromUtf8(name), type, 0, false, false, QString::fromUtf8(defaultValue)};
}
SchemaColumn text(const char* name, int size, Empty empty = Empty::Allowed,
                  const char* defaultValue = nullptr) {
    return {QString::fromUtf8(name),        db::dbText, size, false, empty == Empty::Allowed,
            QString::fromUtf8(defaultValue)};
}
SchemaColumn memo(const char* name) {
    return {QString::fromUtf8(name), db::dbMemo, 0, false, true, {}};
}
SchemaIndex index(const char* name, std::initializer_list<const char*> columns) {
    SchemaIndex result{QString::fromUtf8(name), {}, false, false};
    for (const char* c : columns)
        result.columns << QString::fromUtf8(c);
    return result;
}
SchemaIndex primaryKey(const char* name, const char* column) {
    return {QString::fromUtf8(name), {QString::fromUtf8(column)}, true, true};
}

std::vector<SchemaTable> buildSchema() {
    std::vector<SchemaTable> tables;

    // Every column of Termine that the day plan shows, so that a day's rows are read from a
    // few neighbouring pages of this index instead of table pages scattered by the order of
    // booking.
    const SchemaIndex dayPlanRows =
        index("DayPlanRows",
              {"Datum_Beginn", "Datum_Ende", "Status_Id", "Basic", "Resources", "Patient_Id",
               "Name", "Info", "Farb_Id", "Anwesend", "Datum_Bearbeitung", "Bearbeiter_Id"});

    // Appointments of all resources, also the day notes (Status_Id 20, no resources, the
    // day to the day plus 0.99) and the slots of the pattern week (Basic -1).
    tables.push_back({"Termine",
                      "appointments, day notes and pattern slots",
                      true,
                      {
                          counter("Kennummer"),
                          column("Datum_Beginn", db::dbDate),
                          column("Datum_Ende", db::dbDate),        // the first moment not occupied
                          column("Patient_Id", db::dbLong, "0"),   // 1 dummy person, <= 0 none
                          text("Name", 64, Empty::Allowed, "''"),  // name without person records
                          text("Resources", 255),                  // resource list "D3;D12;U7;"
                          text("Info", 255),
                          column("Farb_Id", db::dbByte, "0"),
                          column("Status_Id", db::dbInteger, "0"),  // 0 to 20, 20 a day note
                          column("Bearbeiter_Id", db::dbLong),      // operator, -1 none chosen
                          column("Datum_Bearbeitung", db::dbDate),  // last write; booking run key
                          column("Anwesend", db::dbByte, "0"),      // presence 0 to 9, 254 purge
                          column("Basic", db::dbBoolean, "0"),
                          column("Arrival_Id", db::dbLong, "0"),  // seconds since midnight, -2 drag
                          column("AlarmDate", db::dbDate),
                          column("AlarmUser", db::dbInteger, "0"),  // Stations.Kennummer, 0 all
                          text("AlarmSoundFile", 255, Empty::Allowed, "''"),
                      },
                      {
                          primaryKey("PrimaryKey", "Kennummer"),
                          // both dates in each: an overlap test reads them from the index
                          index("Datum_Beginn", {"Datum_Beginn", "Datum_Ende"}),
                          index("Datum_Ende", {"Datum_Ende", "Datum_Beginn"}),
                          dayPlanRows,
                          index("Patient_Id", {"Patient_Id"}),
                          index("AlarmDateIndex", {"AlarmDate"}),
                          // the rows of one booking run, and the search for a free run stamp
                          index("Datum_Bearbeitung", {"Datum_Bearbeitung"}),
                          // lists of the appointments with one note (a condition list), in
                          // the order of their dates, read without the others
                          index("Info", {"Info", "Datum_Beginn"}),
                      }});

    // Persons: patients or customers, by category also staff and suppliers.
    tables.push_back(
        {"Patienten",
         "persons",
         true,
         {
             counter("Kennummer"),
             column("PatId", db::dbLong, "0"),   // number in another program
             column("PatId2", db::dbLong, "0"),  // the previous PatId
             column("New", db::dbBoolean, "0"),
             text("Nachname", 50),
             text("Vorname", 50),
             text("Firma", 64),
             text("Strasse", 36, Empty::Refused),
             text("PLZ", 10),
             text("Ort", 50),
             text("Land", 30),
             text("Telefon", 50),
             text("Telefon2", 50),
             text("Fax", 50),
             text("Mobilfunk", 50),
             text("eMail", 255),
             text("Info", 255),
             column("Geburtsdatum", db::dbDate),
             column("Geschlecht", db::dbInteger),  // 0 male, 1 female, 2 couple, 3 none
             text("adr_account_nr", 64, Empty::Allowed, "''"),
             column("adr_category_id", db::dbLong, "0"),  // AdrCategories.adrcat_id
             text("adr_imagefile", 255, Empty::Allowed, "''"),
             column("SMS_Reminder", db::dbBoolean, "0"),
             column("Email_Reminder", db::dbBoolean, "0"),
             column("disabled", db::dbBoolean, "0"),
             column("ACHTUNG", db::dbBoolean, "0"),  // needs attention
         },
         {
             primaryKey("PrimaryKey", "Kennummer"),
             index("Nachname", {"Nachname", "Vorname"}),
             index("Vorname", {"Vorname"}),
             index("Firma", {"Firma"}),
             index("PatId", {"PatId"}),
             index("adr_account_nr", {"adr_account_nr"}),
             index("PLZ", {"PLZ"}),  // the town of a typed postcode
             // the birthday list and the search by birth date; the names make it cover the list
             index("Geburtsdatum", {"Geburtsdatum", "Nachname", "Vorname"}),
         }});

    // Resources of the four kinds; the id is the "D" item of resource lists.
    tables.push_back({"DocRooms",
                      "resources: practitioners, rooms, assistants, devices",
                      true,
                      {
                          column("Kennummer", db::dbLong), text("Name", 128),
                          column("Type", db::dbByte, "0"),  // 0 practitioner, 1 room, 2 assistant,
                                                            // 3 device
                          column("myOrder", db::dbInteger, "0"),  // order within the kind
                          column("Farb_id", db::dbLong, "0"),     // colour id into Farben
                      },
                      {primaryKey("PrimaryKey", "Kennummer")}});

    // Methods or services; the id is the "U" item of resource lists.
    tables.push_back({"Untersuchungen",
                      "methods or services",
                      true,
                      {
                          column("Kennummer", db::dbLong),
                          text("Name", 64),
                          text("kurz", 30),
                          column("myOrder", db::dbInteger, "0"),
                          column("Room_Id", db::dbInteger, "0"),  // default room, 0 none
                          column("Doc_Id", db::dbInteger, "0"),   // default practitioner, 0 none
                          column("Dauer", db::dbDate),            // default duration as a time
                          column("Farb_id", db::dbInteger, "0"),
                          column("Preis", db::dbCurrency, "0"),
                          text("Notiz", 255),
                      },
                      {primaryKey("PrimaryKey", "Kennummer")}});

    // One row per workstation, found by MachineName at every start.
    tables.push_back(
        {"Stations",
         "workstation profiles",
         true,
         {
             counter("Kennummer"),
             text("MachineName", 50),
             text("Name", 50),
             column("LoginDate", db::dbDate),  // Null: logged out
             column("ReadOnly", db::dbBoolean, "0"),
             column("TableAutosizeRows", db::dbBoolean, "0"),
             column("TableMergeRows", db::dbBoolean, "0"),
             column("StartupForm", db::dbInteger, "1"),
             text("VisiblePages", 255, Empty::Allowed, "''"),  // "P1;P3;", empty all
             column("DesktopLink", db::dbBoolean, "0"),
             column("Autostart", db::dbBoolean, "0"),
             column("ShowBirthdays_on_startup", db::dbBoolean, "0"),
             column("DB_keep_closed", db::dbBoolean, "0"),
             text("MainWindowPositions", 32, Empty::Allowed, "''"),
         },
         {primaryKey("PrimaryKey", "Kennummer"), index("MachineName", {"MachineName"})}});

    // Operators who book; created by the program when missing, without an index.
    tables.push_back({"Bearbeiter",
                      "operators who book",
                      true,
                      {
                          column("Kennummer", db::dbLong),
                          text("Name", 24, Empty::Refused),
                          text("Kurz", 3, Empty::Refused),
                      },
                      {}});

    // Calendar pages: the tabs of the main window, each a view over its resource list.
    tables.push_back(
        {"Pages",
         "calendar pages",
         true,
         {
             column("Kennummer", db::dbLong), text("Name", 50),
             text("Resources", 255),                       // "D" items, one per column
             column("PageType", db::dbByte, "0"),          // the view mode: 0 day plan ...
             column("page_order_id", db::dbInteger, "0"),  // tab position
             column("TableTimeDiff", db::dbInteger),       // slot minutes
             column("ZeitBeginn", db::dbDate),             // times of day
             column("ZeitEnde", db::dbDate), column("DisplayDays", db::dbInteger, "28"),
             column("pg_min_duration_filter", db::dbInteger, "0"),  // hours
             text("pg_apptype_filter", 64, Empty::Allowed, "''"),   // "3,5"
         },
         {primaryKey("PrimaryKey", "Kennummer")}});

    // Colours as hexadecimal text, blue in the highest byte ("FF" is red).
    tables.push_back({"Farben",
                      "colours",
                      true,
                      {
                          column("Kennummer", db::dbLong),
                          text("Name", 16),
                      },
                      {primaryKey("PrimaryKey", "Kennummer")}});

    // Appointment types and statuses, ids 0 to 20; 20 is the day-note status.
    tables.push_back({"Status_Termin",
                      "appointment types and statuses",
                      true,
                      {
                          column("Kennummer", db::dbLong),
                          text("Bezeichnung", 50),
                          column("Color", db::dbLong, "0"),  // colour id into Farben
                          column("CollisionAllowed", db::dbBoolean, "0"),
                          column("No_Pats", db::dbBoolean, "0"),
                          column("customer_required", db::dbBoolean, "0"),
                      },
                      {primaryKey("PrimaryKey", "Kennummer")}});

    // Weekdays worked, 1 Sunday to 7 Saturday.
    tables.push_back({"Wochentage",
                      "weekdays worked",
                      false,
                      {
                          column("Kennummer", db::dbLong),
                          text("Tag", 16, Empty::Refused),
                          column("enabled", db::dbBoolean),
                          column("Doc_Id", db::dbLong),
                      },
                      {}});

    // The words of the interface for the resource kinds (ids 0 to 3), services (4) and
    // persons (5).
    tables.push_back({"GUI_Terms",
                      "words for resources, services and persons",
                      false,
                      {
                          column("gui_term_id", db::dbLong),
                          text("gui_term_name", 32, Empty::Refused),
                          text("Singular", 32, Empty::Refused),
                          text("Plural", 32, Empty::Refused),
                          text("GenitivSingular", 32, Empty::Refused),
                      },
                      {}});

    // Person categories (customer, staff, supplier ...).
    tables.push_back({"AdrCategories",
                      "person categories",
                      false,
                      {
                          column("adrcat_id", db::dbLong),
                          // empty for category 1 when it is made before the words are read
                          text("adrcat_name", 32),
                      },
                      {}});

    // Free texts by type; row 3 is the company name and address of print headers.
    tables.push_back({"Memos",
                      "free texts",
                      false,
                      {
                          column("Kennummer", db::dbLong),
                          memo("Notizen"),
                      },
                      {primaryKey("PrimaryKey", "Kennummer")}});

    // Text blocks offered for the notes of an appointment.
    tables.push_back({"Textbausteine",
                      "text blocks",
                      false,
                      {
                          counter("Kennummer"),
                          text("myText", 255),
                      },
                      {primaryKey("PrimaryKey", "Kennummer")}});

    // Program-wide named preferences; the value stands in the column of its type code.
    tables.push_back({"tbl_preferences2",
                      "program-wide preferences",
                      false,
                      {
                          text("prf_name", 32, Empty::Refused),
                          column("prf_data_type", db::dbLong),
                          column("prf_user_id", db::dbLong, "0"),
                          text("prf_text_value", 255, Empty::Allowed, "''"),
                          column("prf_long_value", db::dbLong, "0"),
                          column("prf_bool_value", db::dbBoolean, "0"),
                          column("prf_date_value", db::dbDate),
                          column("prf_single_value", db::dbSingle, "0"),
                      },
                      {primaryKey("idx_prf_name", "prf_name")}});

    // The change log of appointments, written only while it is switched on.
    tables.push_back({"tbl_termin_changelog",
                      "appointment change log",
                      false,
                      {
                          column("tcl_termin_id", db::dbLong),
                          column("tcl_datum", db::dbDate),
                          text("tcl_bearbeiter", 16),
                          text("tcl_aktion", 255),
                      },
                      {index("idx_tcl_termin_id", {"tcl_termin_id"})}});

    // Treatment documentation entries of persons, by appointment and date.
    tables.push_back({"tbl_treatment_documentation",
                      "treatment documentation entries",
                      false,
                      {
                          counter("trd_id"),
                          column("trd_appointment_id", db::dbLong),
                          column("trd_customer_id", db::dbLong),
                          column("trd_date", db::dbDate),
                          column("trd_type_id", db::dbByte),  // tbl_treatment_documentation_type
                          text("trd_text", 255),
                          text("trd_filename", 255),
                      },
                      {
                          primaryKey("idx_trd_id", "trd_id"),
                          index("idx_trd_appointment_id", {"trd_appointment_id"}),
                          index("idx_trd_customer_id", {"trd_customer_id"}),
                          index("idx_trd_date", {"trd_date"}),
                      }});

    // Kinds of documentation entries (diagnosis, treatment, medication ...).
    tables.push_back({"tbl_treatment_documentation_type",
                      "kinds of documentation entries",
                      false,
                      {
                          column("tdt_id", db::dbLong),
                          text("tdt_name", 255),
                      },
                      {primaryKey("idx_tdt_id", "tdt_id")}});

    // The count of the changes to Patienten, one row kept by triggers on Patienten (see
    // person_change_count.h): while it stands still, names read earlier are still valid.
    tables.push_back({kPersonChangesTable,
                      "the count of the changes to the persons",
                      false,
                      {counter("pc_id"), column("pc_count", db::dbLong, "0")},
                      {primaryKey("PrimaryKey", "pc_id")}});

    // How many appointments name each item of the resource lists, kept by triggers on
    // Termine (see resource_item_uses.h): whether an id is still named is one look.
    tables.push_back({kResourceItemUsesTable,
                      "the number of appointments that name each resource or service",
                      false,
                      {text("riu_item", 255, Empty::Refused), column("riu_uses", db::dbLong, "0")},
                      {primaryKey("PrimaryKey", "riu_item")}});

    // Items deleted from the definitions whose appointments are still to be adapted, with
    // how far that got (see item_removal.h).
    tables.push_back({kItemRemovalsTable,
                      "the deleted items still to be taken out of the appointments",
                      false,
                      {text("ir_item", 255, Empty::Refused), text("ir_name", 255),
                       column("ir_done_to", db::dbLong)},
                      {primaryKey("PrimaryKey", "ir_item")}});

    return tables;
}

QString createIndexSql(const SchemaTable& table, const SchemaIndex& index) {
    QStringList columns;
    for (const QString& c : index.columns)
        columns << bracketed(c);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), bracketed(index.name),
             bracketed(table.name), columns.join(QStringLiteral(", ")));
}

// A primary key is made by its column when that column is an AutoNumber; any other one
// is made through the table definition, which keeps its name and its primary role.
bool keyOfAutoNumber(const SchemaTable& table, const SchemaIndex& index) {
    if (index.columns.size() != 1)
        return false;
    const SchemaColumn* key = table.column(index.columns.first());
    return key && key->autoNumber;
}

}  // namespace

const SchemaColumn* SchemaTable::column(const QString& columnName) const {
    for (const SchemaColumn& c : columns) {
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const std::vector<SchemaTable>& databaseSchema() {
    static const std::vector<SchemaTable> schema = buildSchema();
    return schema;
}

const SchemaTable* schemaTable(const QString& tableName) {
    for (const SchemaTable& table : databaseSchema()) {
        if (table.name.compare(tableName, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

QString bracketed(const QString& name) {
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QStringList requiredTableNames() {
    QStringList names;
    for (const SchemaTable& table : databaseSchema()) {
        if (table.requiredAtStart)
            names << table.name;
    }
    return names;
}

QString columnTypeSql(const SchemaColumn& column) {
    if (column.autoNumber)
        return QStringLiteral("COUNTER");
    switch (column.type) {
        case db::dbBoolean:
            return QStringLiteral("YESNO");
        case db::dbByte:
            return QStringLiteral("BYTE");
        case db::dbInteger:
            return QStringLiteral("SMALLINT");
        case db::dbLong:
            return QStringLiteral("LONG");
        case db::dbCurrency:
            return QStringLiteral("CURRENCY");
        case db::dbSingle:
            return QStringLiteral("SINGLE");
        case db::dbDouble:
            return QStringLiteral("DOUBLE");
        case db::dbDate:
            return QStringLiteral("DATETIME");
        case db::dbText:
            return QStringLiteral("TEXT(%1)").arg(column.size);
        case db::dbMemo:
            return QStringLiteral("MEMO");
        default:
            return QString();
    }
}

QStringList createTableStatements(const SchemaTable& table) {
    QStringList definitions;
    for (const SchemaColumn& c : table.columns) {
        QString definition = bracketed(c.name) + QLatin1Char(' ') + columnTypeSql(c);
        if (!c.defaultValue.isEmpty())
            definition += QStringLiteral(" DEFAULT ") + c.defaultValue;
        definitions << definition;
    }
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE %1 (%2)")
                      .arg(bracketed(table.name), definitions.join(QStringLiteral(", ")));
    for (const SchemaIndex& index : table.indexes) {
        if (index.primary)
            continue;
        statements << createIndexSql(table, index);
    }
    return statements;
}

void createSchemaTable(db::Database& database, const SchemaTable& table) {
    for (const QString& statement : createTableStatements(table))
        database.execute(statement);
    db::TableDef definition = database.tableDefs().item(table.name);
    for (const SchemaColumn& c : table.columns) {
        if (c.allowZeroLength)
            definition.fields().item(c.name).setAllowZeroLength(true);
    }
    for (const SchemaIndex& index : table.indexes) {
        if (!index.primary || keyOfAutoNumber(table, index))
            continue;
        db::IndexDef key = definition.createIndex(index.name);
        key.setPrimary(true);
        key.setUnique(true);
        for (const QString& c : index.columns)
            key.appendField(c);
        definition.indexes().append(key);
    }
}

QStringList CreateMissingIndexes(db::Database& database) {
    QStringList made;
    const db::TableDefs tables = database.tableDefs();
    for (const SchemaTable& table : databaseSchema()) {
        if (!tables.contains(table.name))
            continue;
        const db::TableDef definition = tables.item(table.name);
        const db::FieldDefs fields = definition.fields();
        const db::IndexDefs indexes = definition.indexes();
        for (const SchemaIndex& index : table.indexes) {
            if (index.primary || indexes.contains(index.name))
                continue;
            bool columnsThere = true;
            for (const QString& c : index.columns)
                columnsThere = columnsThere && fields.contains(c);
            if (!columnsThere)
                continue;
            database.execute(createIndexSql(table, index));
            made << table.name + QLatin1Char('.') + index.name;
        }
    }
    if (tables.contains(QStringLiteral("Termine")))
        made << createTermineOverlapIndexes(database);
    return made;
}

void createDatabaseSchema(db::Database& database) {
    db::Transaction transaction(database);
    for (const SchemaTable& table : databaseSchema())
        createSchemaTable(database, table);
    createTermineOverlapIndexes(database);
    EnsurePersonChangeCount(database);
    EnsureResourceItemUses(database);
    transaction.commit();
}

}  // namespace core
