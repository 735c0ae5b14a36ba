/*
 * Builds a database file with the legacy schema described in the header, in a fresh temporary
 * folder, and seeds a few rows into most of its tables. It also provides a prompt backend that
 * records prompts and answers them itself, and a function that collects open text windows. The
 * constructor creates the file and opens the test's own connection. It then runs the CREATE TABLE
 * and CREATE INDEX statements, gives each table with a LONG key its primary key through the table
 * definitions, and inserts rows through row(). RecordingPrompts installs itself for its lifetime
 * and puts the previous backend back when destroyed, so nested instances must end in reverse order
 * of creation.
 */
#include "legacy_database.h"

#include <QApplication>

#include "core/text_window.h"
#include "platform/db/table_defs.h"
#include "platform/db/temp_database.h"
#include "platform/vb/ole_date.h"

namespace {

using vb::Variant;

// Makes the index PrimaryKey, primary and unique, on Kennummer of a table whose key is not
// an AutoNumber.
void addPrimaryKey(db::Database& database, const QString& table) {
    db::TableDef definition = database.tableDefs().item(table);
    // The index is fully set up, as primary and unique on Kennummer, before it is appended. The
    // table must already exist, so each call follows its CREATE TABLE.
    db::IndexDef key = definition.createIndex(QStringLiteral("PrimaryKey"));
    key.setPrimary(true);
    key.setUnique(true);
    key.appendField(QStringLiteral("Kennummer"));
    definition.indexes().append(key);
}

}  // namespace

// folder_ is declared before path_ and database_, so it exists before the path is built from it.
// Because members are destroyed in reverse order, database_ goes away before the temporary folder
// is removed.
LegacyDatabase::LegacyDatabase() : folder_(db::testing::temporaryFolderTemplate()) {
    path_ = folder_.filePath(QStringLiteral("vesk.mdb"));
    // Creates the empty file first; open() then attaches this connection to it.
    db::Database::create(path_);
    database_.open(path_);
    db::Database& d = database_;

    // Kennummer is a COUNTER here, so inserted rows get their key from the counter and this table
    // needs no addPrimaryKey.
    d.execute(
        "CREATE TABLE Termine (Kennummer COUNTER, Datum_Beginn DATETIME, Datum_Ende DATETIME, "
        "Patient_Id LONG DEFAULT 0, Resources TEXT(255), Info TEXT(255), Farb_Id BYTE DEFAULT 0, "
        "Status_Id SMALLINT DEFAULT 0, Bearbeiter_Id LONG, Anwesend BYTE DEFAULT 0, "
        "Basic YESNO DEFAULT 0, Arrival_Id LONG DEFAULT 0)");
    d.execute("CREATE INDEX Datum_Beginn ON Termine (Datum_Beginn)");
    // fromUtf8 keeps the "ß" of the street column intact; the brackets let the non-ASCII name
    // stand as an identifier.
    d.execute(
        QString::fromUtf8("CREATE TABLE Patienten (Kennummer COUNTER, PatId LONG DEFAULT 0, "
                          "PatId2 LONG DEFAULT 0, New YESNO DEFAULT 0, Nachname TEXT(50), "
                          "Vorname TEXT(50), Firma TEXT(64), [straße] TEXT(40), PLZ TEXT(10), "
                          "Ort TEXT(50), Land TEXT(30), Vorwahl TEXT(10), Telefon TEXT(20), "
                          "Telefon2 TEXT(50), Fax TEXT(50), Mobilfunk TEXT(50), eMail TEXT(50), "
                          "Info TEXT(255), Geburtsdatum DATETIME, Geschlecht SMALLINT, "
                          "ACHTUNG YESNO DEFAULT 0)"));
    d.execute("CREATE INDEX Nachname ON Patienten (Nachname, Vorname)");
    d.execute("CREATE INDEX Vorwahl ON Patienten (Vorwahl)");
    d.execute(QString::fromUtf8("CREATE INDEX Strasse_alt ON Patienten ([straße])"));
    d.execute(
        "CREATE TABLE DocRooms (Kennummer LONG, Name TEXT(50), Type BYTE DEFAULT 0, "
        "Farb_id LONG DEFAULT 0)");
    // DocRooms uses a LONG key, so every row inserted into it must supply Kennummer itself, as the
    // seed row below does.
    addPrimaryKey(d, QStringLiteral("DocRooms"));
    d.execute(
        "CREATE TABLE Untersuchungen (Kennummer LONG, Name TEXT(64), kurz TEXT(10), "
        "myOrder SMALLINT DEFAULT 0, Room_Id SMALLINT DEFAULT 0, Doc_Id SMALLINT DEFAULT 0, "
        "Dauer DATETIME, Farb_id SMALLINT DEFAULT 0, Notiz TEXT(255))");
    addPrimaryKey(d, QStringLiteral("Untersuchungen"));
    d.execute(
        "CREATE TABLE Stations (Kennummer COUNTER, MachineName TEXT(50), Name TEXT(50), "
        "Connected YESNO DEFAULT 0, TableAutosizeRows YESNO DEFAULT 0, "
        "TableMergeRows YESNO DEFAULT 0, StartupForm SMALLINT DEFAULT 1, VisiblePages TEXT(50), "
        "DesktopLink YESNO DEFAULT 0, Autostart YESNO DEFAULT 0, "
        "ShowBirthdays_on_startup YESNO DEFAULT 0, DB_keep_closed YESNO DEFAULT 0)");
    d.execute("CREATE INDEX Connected ON Stations (Connected)");
    d.execute(
        "CREATE TABLE Pages (Kennummer LONG, Name TEXT(50), Resources TEXT(100), "
        "PageType BYTE DEFAULT 0, TableTimeDiff BYTE, ZeitBeginn DATETIME, ZeitEnde DATETIME)");
    addPrimaryKey(d, QStringLiteral("Pages"));
    d.execute("CREATE TABLE Farben (Kennummer LONG, Name TEXT(16))");
    addPrimaryKey(d, QStringLiteral("Farben"));
    d.execute(
        "CREATE TABLE Status_Termin (Kennummer LONG, Bezeichnung TEXT(50), Color LONG DEFAULT 0, "
        "CollisionAllowed YESNO DEFAULT 0, No_Pats YESNO DEFAULT 0)");
    addPrimaryKey(d, QStringLiteral("Status_Termin"));
    // Memos, Textbausteine, Users and Preferences get neither a primary key nor an index.
    d.execute("CREATE TABLE Memos (Kennummer LONG, Notizen MEMO)");
    d.execute("CREATE TABLE Textbausteine (Kennummer COUNTER, myText TEXT(255))");
    d.execute("CREATE TABLE Users (Kennummer LONG, Name TEXT(24), Kurz TEXT(3))");
    // Preferences spans many column types (YESNO, DATETIME, DOUBLE, SMALLINT, CURRENCY, SINGLE),
    // each matched by the Variant kind bound in its seed row.
    d.execute(
        "CREATE TABLE Preferences (Kennummer LONG, PraxisName TEXT(64), ShowWeekend YESNO, "
        "LastBackup DATETIME, StartHour DOUBLE, SlotMinutes SMALLINT, Fee CURRENCY, "
        "FillSubsequentCelldetails YESNO, Zoom SINGLE)");

    // OLE dates count whole days as 1.0, so 1.0 / 48 is 30 minutes. The first appointment runs
    // 9:00 to 9:30, and day + 1 gives 9:00 to 9:30 on the next day.
    const vb::OleDate day = vb::toOleDate(QDateTime(QDate(2024, 3, 4), QTime(9, 0)));
    row("Termine", {{"Datum_Beginn", Variant::fromDate(day)},
                    {"Datum_Ende", Variant::fromDate(day + 1.0 / 48)},
                    {"Patient_Id", 2},
                    {"Resources", "D1;"},
                    {"Info", "Kontrolle"}});
    row("Termine", {{"Datum_Beginn", Variant::fromDate(day + 1)},
                    {"Datum_Ende", Variant::fromDate(day + 1 + 1.0 / 48)},
                    {"Patient_Id", 3},
                    {"Resources", "D1;"}});
    // No Patient_Id is given, so the default 0 applies. fromByte binds 254 with the Byte type of
    // the Anwesend column.
    row("Termine", {{"Datum_Beginn", Variant::fromDate(day + 2)},
                    {"Datum_Ende", Variant::fromDate(day + 2 + 1.0 / 48)},
                    {"Anwesend", Variant::fromByte(254)}});

    // The same UTF-8 name as the column created above, so the bracketed column name in row()
    // matches it.
    const QString strasse = QString::fromUtf8("straße");
    row("Patienten", {{"Nachname", "Huber"},
                      {"Vorname", "Anna"},
                      {strasse, QString::fromUtf8("Hauptstraße 1")},
                      {"Vorwahl", "089"},
                      {"Telefon", "123"},
                      {"eMail", "anna@example.org"},
                      {"Info", "Allergie"}});
    // The apostrophe goes in as a bound parameter, so it needs no quoting. Vorwahl is a single
    // space rather than empty.
    row("Patienten", {{"Nachname", "O'Brien"},
                      {strasse, "Long Lane 12, Building 7"},
                      {"Vorwahl", " "},
                      {"Telefon", "4567"}});
    // Only two columns are given; the rest stay null or take their defaults.
    row("Patienten", {{"Nachname", "Meier"}, {"Telefon", "999"}});

    row("DocRooms", {{"Kennummer", 1}, {"Name", "Dr. Adler"}, {"Type", 0}});
    row("Untersuchungen", {{"Kennummer", 1}, {"Name", "Massage"}, {"kurz", "MAS"}});
    row("Stations", {{"MachineName", "PC1"}, {"Connected", true}, {"VisiblePages", "P1;P2;"}});
    // Pages has a LONG key, so both rows name their Kennummer, 0 and 1. TableTimeDiff is bound as
    // a Byte to fit its BYTE column.
    row("Pages", {{"Kennummer", 0},
                  {"Name", "Tag"},
                  {"Resources", "D1;D2;D3;"},
                  {"TableTimeDiff", Variant::fromByte(15)}});
    row("Pages", {{"Kennummer", 1}, {"Name", "Woche"}, {"TableTimeDiff", Variant::fromByte(240)}});
    row("Farben", {{"Kennummer", 0}, {"Name", "FFFFFF"}});
    row("Status_Termin", {{"Kennummer", 0}, {"Bezeichnung", "Termin"}});
    row("Users", {{"Kennummer", 4}, {"Name", "Petra Sommer"}, {"Kurz", "PS"}});
    row("Users", {{"Kennummer", 7}, {"Name", "Jonas Berg"}, {"Kurz", "JB"}});
    // The empty Kurz is why only two of the three users count in kUsersWithShortName.
    row("Users", {{"Kennummer", 9}, {"Name", "Aushilfe"}, {"Kurz", ""}});
    // LastBackup is bound as an explicit Null. The other values use the Variant kind that fits
    // their column type.
    row("Preferences", {{"Kennummer", 1},
                        {"PraxisName", "Praxis O'Neill"},
                        {"ShowWeekend", true},
                        {"LastBackup", Variant::null()},
                        {"StartHour", 2.0},
                        {"SlotMinutes", Variant::fromInteger(15)},
                        {"Fee", Variant::fromCurrency(12.5)},
                        {"FillSubsequentCelldetails", true},
                        {"Zoom", Variant::fromSingle(1.25f)}});
}

// Builds one INSERT with a "?" per pair and binds the values in the same order. For example,
// {{"Kennummer", 0}, {"Name", "FFFFFF"}} on Farben gives "INSERT INTO [Farben]
// ([Kennummer],[Name]) VALUES (?,?)". Column and table names are bracketed so names with "ß" work.
void LegacyDatabase::row(const QString& table, const QList<std::pair<QString, Variant>>& values) {
    QStringList columns;
    QStringList marks;
    QList<Variant> params;
    for (const auto& [column, value] : values) {
        columns << QLatin1Char('[') + column + QLatin1Char(']');
        marks << QStringLiteral("?");
        params << value;
    }
    // The three-string arg() fills %1 to %3 in one pass, so a "%" inside a name is not substituted
    // again.
    database_.execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                          .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                      params);
}

// The current backend is captured before this object replaces it, so the destructor can restore
// it.
RecordingPrompts::RecordingPrompts() : previous_(ui::promptBackend()) {
    ui::setPromptBackend(this);
}

RecordingPrompts::~RecordingPrompts() {
    ui::setPromptBackend(previous_);
}

// Records the request, then answers with the default button of its style and with the default text
// the prompt offered.
ui::PromptAnswer RecordingPrompts::show(const ui::PromptRequest& request) {
    shown_.push_back(request);
    ui::PromptAnswer answer;
    answer.button = ui::defaultButtonOfStyle(request.style);
    answer.text = request.defaultText;
    return answer;
}

// Texts come in the order the prompts were shown.
QStringList RecordingPrompts::texts() const {
    QStringList list;
    for (const ui::PromptRequest& request : shown_)
        list << request.text;
    return list;
}

// topLevelWidgets() returns a list by value, so deleting a window inside the loop does not disturb
// the iteration. Widgets that are not TextWindows are left open.
QStringList takeReportWindows() {
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<core::TextWindow*>(widget)) {
            texts << window->text();
            delete window;
        }
    }
    return texts;
}
