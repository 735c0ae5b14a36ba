#include "core/new_database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <iterator>
#include <stdexcept>

#include "core/database_schema.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/starting_texts.h"
#include "platform/claim/rename_outcome.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/os/file_lookup.h"
#include "platform/os/file_rename.h"
#include "platform/os/share_retry.h"
#include "platform/os/whole_file.h"
#include "platform/os/work_files.h"
#include "platform/vb/clock.h"
#include "platform/vb/variant.h"

namespace core {

namespace {

using vb::Variant;

constexpr double kMinute = 1.0 / 1440.0;

[[noreturn]] void fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

Variant date(vb::OleDate value) {
    return Variant::fromDate(vb::roundToSecond(value));
}

// Colours as the table editor stores them: hexadecimal, blue in the highest byte, no
// leading zeros; black is 10101 so that 0 can stand for no colour.
void addColours(db::Database& database) {
    const char* const colours[] = {
        "C0FFC0",  // 1 light green
        "C0C0FF",  // 2 light red
        "FFC0C0",  // 3 light blue
        "80FFFF",  // 4 light yellow
        "FFC0FF",  // 5 light violet
        "FFFFC0",  // 6 light cyan
        "80C0FF",  // 7 light orange
        "C0C0C0",  // 8 grey
        "FF00",    // 9 green
        "FF",      // 10 red
        "FF0000",  // 11 blue
        "FFFF",    // 12 yellow
        "808080",  // 13 dark grey
        "10101",   // 14 black
        "FFFFFF",  // 15 white
        "80FF",    // 16 orange
    };
    int id = 1;
    for (const char* colour : colours)
        database.execute("INSERT INTO Farben (Kennummer, Name) VALUES (?, ?)", {id++, colour});
}

// Appointment types and statuses. Types 0 and 1 are the plain appointment (1 is also
// the type of a placeholder without a person); 20 is the built-in day-note status. Ids 9
// to 19 are left for the installation's own types.
void addStatuses(db::Database& database, const StartingTexts& texts) {
    struct Status {
        int id;
        int colour;
        bool collisionAllowed;
        bool noPersons;
        bool personRequired;
    };
    // normal, check-up, vacation, public holiday, break, time off, reserved, emergency,
    // day note
    const Status statuses[] = {
        {1, 0, false, false, false}, {2, 1, false, false, false}, {3, 4, false, true, false},
        {4, 2, false, true, false},  {5, 8, false, true, false},  {6, 6, false, true, false},
        {7, 5, true, false, false},  {8, 7, false, false, true},  {20, 12, false, true, false},
    };
    for (size_t i = 0; i < std::size(statuses); ++i) {
        const Status& s = statuses[i];
        database.execute(
            "INSERT INTO Status_Termin (Kennummer, Bezeichnung, Color, CollisionAllowed, "
            "No_Pats, customer_required) VALUES (?, ?, ?, ?, ?, ?)",
            {s.id, QString::fromUtf8(texts.statuses[i]), s.colour, s.collisionAllowed, s.noPersons,
             s.personRequired});
    }
}

// The weekdays as the schema update creates them: all worked.
void addWeekdays(db::Database& database, const StartingTexts& texts) {
    for (int day = 1; day <= 7; ++day) {
        const Variant docId = (day == 4 || day == 7) ? Variant(1) : Variant::null();
        database.execute(
            "INSERT INTO Wochentage (Kennummer, Tag, enabled, Doc_Id) "
            "VALUES (?, ?, ?, ?)",
            {day, QString::fromUtf8(texts.weekdays[static_cast<size_t>(day - 1)]), true, docId});
    }
}

// The words of the interface, in German as the schema update seeds them.
void addInterfaceWords(db::Database& database, const StartingTexts& texts) {
    int id = 0;
    for (const StartingTerm& t : texts.terms) {
        database.execute(
            "INSERT INTO GUI_Terms (gui_term_id, gui_term_name, Singular, Plural, "
            "GenitivSingular) VALUES (?, ?, ?, ?, ?)",
            {id++, QString::fromUtf8(t.name), QString::fromUtf8(t.singular),
             QString::fromUtf8(t.plural),
             t.genitive ? Variant(QString::fromUtf8(t.genitive)) : Variant::null()});
    }
}

void addCategoriesAndDocumentationKinds(db::Database& database, const StartingTexts& texts) {
    for (int id = 1; id <= 3; ++id) {
        database.execute("INSERT INTO AdrCategories (adrcat_id, adrcat_name) VALUES (?, ?)",
                         {id, QString::fromUtf8(texts.categories[static_cast<size_t>(id - 1)])});
    }
    const char* const kinds[] = {"Diagnosis", "Treatment", "Medication", "C", "D", "E"};
    for (int id = 0; id < 6; ++id) {
        database.execute(
            "INSERT INTO tbl_treatment_documentation_type (tdt_id, tdt_name) VALUES (?, ?)",
            {id, kinds[id]});
    }
}

// Three practitioners, three rooms, two assistants and two devices, ids from 1 (0 stands
// for "no resource" in the default room and practitioner of a service).
void addResources(db::Database& database, const StartingTexts& texts) {
    struct Resource {
        int type;
        int colour;
    };
    const Resource resources[] = {{0, 1}, {0, 3}, {0, 5}, {1, 0}, {1, 0},
                                  {1, 6}, {2, 4}, {2, 7}, {3, 8}, {3, 13}};
    int position = 0;
    int lastType = 0;
    for (size_t i = 0; i < std::size(resources); ++i) {
        const Resource& r = resources[i];
        if (r.type != lastType) {
            position = 0;
            lastType = r.type;
        }
        database.execute(
            "INSERT INTO DocRooms (Kennummer, Name, Type, myOrder, Farb_id) "
            "VALUES (?, ?, ?, ?, ?)",
            {static_cast<int>(i) + 1, QString::fromUtf8(texts.resources[i]), r.type, position++,
             r.colour});
    }
}

struct Service {
    int id;
    int minutes;
    int practitioner;
    int room;
    int colour;
    double price;
};

// First examination, follow-up, consultation, ultrasound, blood sample.
const Service kServices[] = {
    {1, 45, 1, 4, 1, 85.0}, {2, 20, 0, 0, 3, 45.0}, {3, 30, 0, 5, 5, 30.0},
    {4, 30, 0, 6, 6, 60.0}, {5, 15, 0, 6, 2, 15.5},
};

void addServices(db::Database& database, const StartingTexts& texts) {
    int position = 0;
    for (const Service& s : kServices) {
        const StartingService& text = texts.services[static_cast<size_t>(s.id - 1)];
        database.execute(
            "INSERT INTO Untersuchungen (Kennummer, Name, kurz, myOrder, Room_Id, Doc_Id, "
            "Dauer, Farb_id, Preis, Notiz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {s.id, QString::fromUtf8(text.name), QString::fromUtf8(text.shortName), position++,
             s.room, s.practitioner, date(s.minutes * kMinute), s.colour,
             Variant::fromCurrency(s.price), ""});
    }
}

// One page of each main view; page 0 gives the day grid its default times.
void addPages(db::Database& database, const StartingTexts& texts) {
    struct Page {
        const char* resources;
        int type;
        int displayDays;
    };
    // Day plan, week, week plan, vacation plan, overview, year plan.
    const Page pages[] = {
        {"D1;D2;D3;D4;D5;D6;", 0, 28},
        {"D1;D2;D3;", 9, 28},
        {"D1;D2;D3;D7;D8;", 8, 28},
        {"D1;D2;D3;D7;D8;", 7, 28},
        {"D1;D2;D3;D4;D5;D6;D7;D8;D9;D10;", 10, 14},
        {"D1;D2;D3;", 15, 28},
    };
    int id = 0;
    for (const Page& p : pages) {
        database.execute(
            "INSERT INTO Pages (Kennummer, Name, Resources, PageType, page_order_id, "
            "TableTimeDiff, ZeitBeginn, ZeitEnde, DisplayDays, pg_min_duration_filter, "
            "pg_apptype_filter) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, QString::fromUtf8(texts.pages[static_cast<size_t>(id)]), p.resources, p.type,
             id + 1, 15, date(7.5 / 24.0), date(18.0 / 24.0), p.displayDays, 0, ""});
        ++id;
    }
}

void addTextsAndOperator(db::Database& database, const StartingTexts& texts) {
    database.execute(
        "INSERT INTO Bearbeiter (Kennummer, Name, Kurz) VALUES (?, ?, ?)",
        {1, QString::fromUtf8(texts.operatorName), QString::fromUtf8(texts.operatorShort)});
    database.execute("INSERT INTO Memos (Kennummer, Notizen) VALUES (?, ?)", {3, ""});
    for (const char* block : texts.textBlocks) {
        database.execute("INSERT INTO Textbausteine (myText) VALUES (?)",
                         {QString::fromUtf8(block)});
    }
}

// Person 1 is the dummy person of the program and never a row of its own: the first
// person entered must get number 2, so number 1 is used once and given back.
void reserveDummyPersonNumber(db::Database& database) {
    database.execute("INSERT INTO Patienten (Kennummer, Nachname) VALUES (1, 'dummy')");
    database.execute("DELETE FROM Patienten WHERE Kennummer = 1");
}

struct ExamplePerson {
    const char* surname;
    const char* firstName;
    int sex;
    const char* street;
    const char* postcode;
    const char* town;
    const char* phone;
    int birthYear;
    int birthMonth;
    int birthDay;
};

const ExamplePerson kExamplePersons[] = {
    {"Brandt", "Helga", 1, "Lindenweg 4", "12345", "Musterstadt", "0123 45601", 1948, 3, 12},
    {"Keller", "Jonas", 0, "Am Bach 17", "12345", "Musterstadt", "0123 45602", 1987, 7, 1},
    {"Vogel", "Sabine", 1, "Gartenstraße 9", "12347", "Neudorf", "0123 45603", 1975, 11, 23},
    {"Hoffmann", "Lukas", 0, "Ringstraße 2", "12345", "Musterstadt", "0123 45604", 2001, 5, 30},
    {"Schneider", "Marie", 1, "Feldweg 11", "12349", "Bergheim", "0123 45605", 1963, 9, 8},
    {"Wolff", "Peter", 0, "Kirchplatz 3", "12345", "Musterstadt", "0123 45606", 1956, 1, 19},
    {"Neumann", "Anna", 1, "Mühlenstraße 21", "12347", "Neudorf", "0123 45607", 1992, 12, 2},
    {"Krüger", "Thomas", 0, "Schulstraße 5", "12345", "Musterstadt", "0123 45608", 1980, 4, 14},
    {"Zimmermann", "Eva", 1, "Birkenallee 8", "12349", "Bergheim", "0123 45609", 1969, 8, 27},
    {"Fischer", "Paul", 0, "Hafenstraße 14", "12345", "Musterstadt", "0123 45610", 2010, 2, 9},
    {"Lorenz", "Greta", 1, "Wiesenweg 6", "12347", "Neudorf", "0123 45611", 1938, 6, 5},
    {"Hartmann", "Ole", 0, "Bahnhofstraße 30", "12345", "Musterstadt", "0123 45612", 1999, 10, 17},
};

void addExamplePersons(db::Database& database, const StartingTexts& texts) {
    for (const ExamplePerson& p : kExamplePersons) {
        database.execute(
            "INSERT INTO Patienten (Nachname, Vorname, Geschlecht, Strasse, PLZ, Ort, Land, "
            "Telefon, eMail, Geburtsdatum, adr_category_id) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {QString::fromUtf8(p.surname), QString::fromUtf8(p.firstName), p.sex,
             QString::fromUtf8(p.street), p.postcode, p.town, "D", p.phone,
             QStringLiteral("%1.%2@example.org")
                 .arg(QString::fromUtf8(p.firstName), QString::fromUtf8(p.surname))
                 .toLower(),
             date(vb::toOleDate(QDate(p.birthYear, p.birthMonth, p.birthDay))), 1});
    }
    database.execute(
        "INSERT INTO Patienten (Firma, Nachname, Vorname, Geschlecht, Strasse, PLZ, Ort, "
        "Telefon, adr_category_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {QString::fromUtf8(texts.company), "Sommer", "Lena", 1,
         QString::fromUtf8(texts.companyStreet), "12345", "Musterstadt", "0123 45699", 3});
}

void insertAppointment(db::Database& database, vb::OleDate begin, vb::OleDate end, int personId,
                       const QString& resources, const QString& info, int status, int presence,
                       vb::OleDate stamp) {
    database.execute(
        "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources, Info, Farb_Id, "
        "Status_Id, Bearbeiter_Id, Datum_Bearbeitung, Anwesend, Basic) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {date(begin), date(end), personId, resources, info.isEmpty() ? Variant::null() : info, 0,
         status, 1, date(stamp), presence, false});
}

// The kind of the work folders in which databases are built (platform/os/work_files.h). Only
// this code makes them, never closes their claim and always looks whether it kept its name: what
// earlier runs left goes with the next run as soon as nobody holds it.
const QString kWorkKind = QStringLiteral("setup");
constexpr os::Leaving kLeaving = os::Leaving::Unclaimed;

// What lies under a name, as the system answers a look at it.
struct NameLook {
    enum class Holds { Nothing, EmptyFile, File, Other, Unknown };
    Holds holds = Holds::Nothing;
    QString reason;  // the system's text, for Unknown: the network folder did not answer
};

NameLook lookAt(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return {};
        return {NameLook::Holds::Unknown, QString::fromLocal8Bit(std::strerror(error))};
    }
    if (!S_ISREG(info.st_mode))
        return {NameLook::Holds::Other, {}};
    return {info.st_size == 0 ? NameLook::Holds::EmptyFile : NameLook::Holds::File, {}};
}

// Builds the new database in the file `building`, which must not exist yet.
void buildDatabase(const QString& building, const NewDatabaseOptions& options) {
    db::Database::create(building);
    db::Database database;
    database.open(building);
    createDatabaseSchema(database);
    db::Transaction transaction(database);
    AddStartingRows(database, options.language);
    if (options.examples)
        AddExampleData(database, vb::Date(), options.language);
    transaction.commit();
    database.close();
}

// How far the new database came.
enum class Placing {
    Done,      // it has the target's name
    NotBuilt,  // it could not be built
    Taken,     // the name was taken meanwhile
    NotDone,   // the rename failed and did not happen
    Unknown,   // the rename failed, and whether it happened could not be told
};
struct Placed {
    Placing placing = Placing::NotBuilt;
    QString reason;  // the failure
};

// Puts the new database `from` (open as fd) in the place of the file `to` in one rename, so that
// `to` always holds the old database or the new one. Where the rename answered an error, the file
// under `to` tells whether it happened (platform/claim/rename_outcome.h).
Placed renameOver(int fd, const QString& from, const QString& to) {
    int error = 0;
    switch (claim::renameReplacing(fd, from, to, &error)) {
        case claim::Renamed::Yes:
            return {Placing::Done, {}};
        case claim::Renamed::No:
            return {Placing::NotDone, QString::fromLocal8Bit(std::strerror(error))};
        case claim::Renamed::Unknown:
            break;
    }
    return {Placing::Unknown, QString::fromLocal8Bit(std::strerror(error))};
}

// Gives the new database `from` the name `to`, which no file has, without replacing one that
// appears meanwhile (platform/os/file_rename.h).
Placed renameToFreeName(QString& from, const QString& to) {
    os::FileFailure failure;
    switch (os::renameWithoutReplacing(from, to, &failure)) {
        case os::RenameResult::Done:
            return {Placing::Done, {}};
        case os::RenameResult::Exists:
            return {Placing::Taken, {}};
        case os::RenameResult::Failed:
            break;
    }
    // A rename whose answer was lost and that happened is Done; a failure the folder did not
    // answer may have happened all the same.
    return {failure.unreachable ? Placing::Unknown : Placing::NotDone, failure.reason};
}

// Gives the new database `from` the name `to`: with `force` over the file there (renameOver), else
// without replacing one (renameToFreeName). Where the network folder did not answer whether that
// happened, the name is asked again while the folder does not answer, for a stated time
// (platform/os/share_retry.h): after a drop of a moment the outcome is known, and where the name
// did not take the database, the empty file that reserved it goes with the work folder.
Placed placeDatabase(QString& from, const QString& to, bool force) {
    // Known by a descriptor of its own, whatever its name (platform/claim/rename_outcome.h).
    const int fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const os::FileFailure failure = os::fileFailure(from, errno);
        return {failure.unreachable ? Placing::Unknown : Placing::NotDone, failure.reason};
    }
    Placed placed = force ? renameOver(fd, from, to) : renameToFreeName(from, to);
    if (placed.placing == Placing::Unknown) {
        claim::Renamed renamed = claim::Renamed::Unknown;
        os::retryWhileUnreachable([&] {
            int error = 0;
            renamed = claim::renamedAt(AT_FDCWD, to, fd, &error);
            return renamed == claim::Renamed::Unknown ? error : 0;
        });
        if (renamed == claim::Renamed::Yes)
            placed = {Placing::Done, {}};
        else if (renamed == claim::Renamed::No)
            placed.placing = Placing::NotDone;
    }
    // Closed before the work folder goes: a share keeps the name of a deleted open file.
    ::close(fd);
    return placed;
}

// The sentence on the work folder of a run where a look after its removal finds it left, or can't
// tell (the network folder does not answer); "" where it is gone. A later run removes it as soon
// as nobody holds it, and this run holds it no longer once it has ended.
QString leftWorkFolderNote(const QString& workFolder) {
    const os::FileLookup left = os::lookUpFile(workFolder);
    if (left.missing())
        return QString();
    return QStringLiteral(
               " The work folder %1 %2; the next run of vesk-setup for a database in that folder "
               "removes it.")
        .arg(workFolder, left.found() ? QStringLiteral("is left")
                                      : QStringLiteral("may be left (the network folder does not "
                                                       "answer)"));
}

// The message of a new database that did not take its name: what went wrong, what the name
// `path` holds now (`before`: what it held before the run), the work folder where it is left, and
// how the work is finished. Each is told as a look at it after the failure finds it, or, where the
// network folder does not answer that look, as what it may be.
QString whatLiesWhere(const Placed& placed, const QString& path, NameLook::Holds before,
                      const QString& workFolder) {
    using Holds = NameLook::Holds;
    // The reason is the system's text or the database layer's, which may end its sentence itself.
    const QString reason =
        placed.reason.endsWith(QLatin1Char('.')) ? placed.reason.chopped(1) : placed.reason;
    QString text;
    switch (placed.placing) {
        case Placing::Done:
            break;
        case Placing::NotBuilt:
            text = QStringLiteral("Cannot build the new database: %1.").arg(reason);
            break;
        case Placing::Taken:
            text = QStringLiteral(
                       "%1 was made by another meanwhile and is left as it is; use --force to "
                       "replace it.")
                       .arg(path);
            break;
        case Placing::NotDone:
        case Placing::Unknown:
            text =
                QStringLiteral("Cannot give the new database the name %1: %2.").arg(path, reason);
            break;
    }
    // With --force the name is replaced in one rename: it holds what it held, or the new database.
    const bool empty = before == Holds::EmptyFile;
    if (placed.placing == Placing::Taken) {
    } else if (before != Holds::Nothing && placed.placing == Placing::Unknown) {
        text += QStringLiteral(" The network folder may have carried the rename out: %1 is %2.")
                    .arg(path, empty ? QStringLiteral("an empty file or the new database")
                                     : QStringLiteral("the old database or the new one"));
    } else if (before != Holds::Nothing) {
        text += QStringLiteral(" %1 is %2, as it was.")
                    .arg(path, empty ? QStringLiteral("an empty file")
                                     : QStringLiteral("the old database"));
    } else if (placed.placing == Placing::NotBuilt) {
        text += QStringLiteral(" Nothing was made under %1.").arg(path);
    } else {
        // The name was reserved by an empty file first where the share can't give it otherwise.
        const NameLook now = lookAt(path);
        switch (now.holds) {
            case Holds::Nothing:
                text += QStringLiteral(" Nothing was made under %1.").arg(path);
                break;
            case Holds::EmptyFile:
                text += QStringLiteral(
                            " %1 is an empty file that reserved the name for the new database.")
                            .arg(path);
                break;
            case Holds::File:
                text += placed.placing == Placing::Unknown
                            ? QStringLiteral(
                                  " %1 holds the new database: the network folder carried the "
                                  "rename out.")
                                  .arg(path)
                            : QStringLiteral(" %1 was made by another meanwhile.").arg(path);
                break;
            case Holds::Other:
                text += QStringLiteral(" %1 was made by another meanwhile.").arg(path);
                break;
            case Holds::Unknown:
                text += QStringLiteral(" The network folder does not answer (%2): %1 holds %3.")
                            .arg(path, now.reason,
                                 placed.placing == Placing::Unknown
                                     ? QStringLiteral("the new database, an empty file that "
                                                      "reserved the name for it, or nothing")
                                     : QStringLiteral("an empty file that reserved the name for "
                                                      "the new database, or nothing"));
                break;
        }
    }
    text += leftWorkFolderNote(workFolder);
    if (placed.placing != Placing::Taken)
        text += QStringLiteral(" The same command run again finishes the work.");
    return text;
}

// Whether the database at path is one that this command made before and that no workstation
// has used yet: the starting rows in the language asked, example persons only where asked,
// and no workstation registered (every start of the program registers its workstation). That
// is what a run left that failed after it made the database (at the settings file).
bool madeByThisCommand(const QString& path, const NewDatabaseOptions& options) {
    try {
        db::Database database;
        database.open(path);
        const auto count = [&database](const char* table) {
            return database
                .openRecordset(
                    QStringLiteral("SELECT Count(*) AS n FROM %1").arg(QLatin1String(table)),
                    db::RecordsetType::ForwardOnly)
                .value(QStringLiteral("n"))
                .toDouble();
        };
        if (count("Stations") != 0 || (count("Patienten") > 0) != options.examples)
            return false;
        const StartingTexts& texts = startingTexts(options.language);
        db::Recordset terms = database.openRecordset(
            QStringLiteral("SELECT Singular FROM GUI_Terms ORDER BY gui_term_id"),
            db::RecordsetType::ForwardOnly);
        for (const StartingTerm& term : texts.terms) {
            if (terms.eof() || terms.value(QStringLiteral("Singular")).toString() !=
                                   QString::fromUtf8(term.singular))
                return false;
            terms.moveNext();
        }
        return terms.eof();
    } catch (const db::DbError& error) {
        // A file that is not a database of the program, or one without the tables of a new
        // one, was not made here.
        if (error.number() == db::kErrUnrecognizedFormat || error.number() == db::kErrNoSuchTable)
            return false;
        fail(QStringLiteral("%1 exists already and can't be read: %2").arg(path, error.text()));
    }
}

}  // namespace

void AddStartingRows(db::Database& database, StartingLanguage language) {
    const StartingTexts& texts = startingTexts(language);
    addColours(database);
    addStatuses(database, texts);
    addWeekdays(database, texts);
    addInterfaceWords(database, texts);
    addCategoriesAndDocumentationKinds(database, texts);
    addResources(database, texts);
    addServices(database, texts);
    addPages(database, texts);
    addTextsAndOperator(database, texts);
    reserveDummyPersonNumber(database);
}

void AddExampleData(db::Database& database, vb::OleDate today, StartingLanguage language) {
    const StartingTexts& texts = startingTexts(language);
    addExamplePersons(database, texts);
    database.execute("UPDATE Memos SET Notizen = ? WHERE Kennummer = 3",
                     {QString::fromUtf8(texts.letterhead)});

    const vb::OleDate stamp = vb::Now();
    const int firstPerson = 2;
    const int personCount = int(std::size(kExamplePersons));
    const int slotStarts[] = {8 * 60,  8 * 60 + 45, 9 * 60 + 30,  10 * 60 + 15,
                              11 * 60, 14 * 60,     14 * 60 + 45, 15 * 60 + 30};
    const QString notes[] = {QString(), QString::fromUtf8(texts.notes[0]), QString(),
                             QString::fromUtf8(texts.notes[1]), QString()};

    // Two weeks back to three weeks ahead, working days only: the three practitioners
    // each in their own room, a service per appointment, some gaps and a free
    // placeholder slot in the late afternoon.
    const int firstOffset = -14;
    for (int offset = firstOffset; offset <= 21; ++offset) {
        const vb::OleDate day = today + offset;
        const int weekday = vb::oleToDate(day).dayOfWeek();  // 1 Monday .. 7 Sunday
        if (weekday >= 6)
            continue;
        for (int practitioner = 1; practitioner <= 3; ++practitioner) {
            const int room = 3 + practitioner;
            for (int k = 0; k < int(std::size(slotStarts)); ++k) {
                if ((offset * 7 + practitioner * 3 + k + 100) % 5 == 0)
                    continue;  // a gap
                const Service& service = kServices[(k + practitioner + offset + 21) % 5];
                const vb::OleDate begin = day + slotStarts[k] * kMinute;
                const int person =
                    firstPerson + (offset * 5 + practitioner * 7 + k + 100) % personCount;
                const QString resources =
                    QStringLiteral("D%1;D%2;U%3;").arg(practitioner).arg(room).arg(service.id);
                const int presence = offset < 0 ? 3 : 0;  // past ones are done
                const int status = service.id == 2 ? 2 : 1;
                insertAppointment(database, begin, begin + service.minutes * kMinute, person,
                                  resources, notes[(k + offset + 14) % 5], status, presence, stamp);
            }
            if ((offset + practitioner) % 3 == 0) {
                const vb::OleDate begin = day + 16.5 / 24.0;
                insertAppointment(database, begin, begin + 30 * kMinute, 0,
                                  QStringLiteral("D%1;D%2;").arg(practitioner).arg(room), QString(),
                                  1, 0, stamp);
            }
        }
    }

    // A week of vacation of the second practitioner from next Monday.
    const int weekday = vb::oleToDate(today).dayOfWeek();
    const vb::OleDate nextMonday = today + (8 - weekday);
    insertAppointment(database, nextMonday, nextMonday + 5, 0, QStringLiteral("D2;"),
                      QString::fromUtf8(texts.vacation), 3, 0, stamp);
    // Today's day note.
    insertAppointment(database, today, today + 0.99, 0, QString(), QString::fromUtf8(texts.dayNote),
                      20, 0, stamp);

    // The master week: the week before the first example's, empty. The examples and what a
    // newcomer books this week are ordinary appointments that Delete deletes; without it the week
    // of the first start would be the master week, and every booking in it a basic pattern.
    const vb::OleDate weekBefore = today + firstOffset - 7;
    const vb::OleDate masterMonday = weekBefore - (vb::oleToDate(weekBefore).dayOfWeek() - 1);
    database.execute(
        "INSERT INTO tbl_preferences2 (prf_name, prf_data_type, prf_date_value) VALUES (?, ?, ?)",
        {"CopyMusterDatum", 8, date(masterMonday)});
}

SettingsFileCheck CheckSettingsFileFor(const QString& iniPath, const QString& databasePath) {
    const QString absoluteDatabase = QFileInfo(databasePath).absoluteFilePath();
    SettingsFileCheck check{iniPath, QDir(gAppPath).relativeFilePath(absoluteDatabase), {}};
    if (check.databaseName.startsWith(QLatin1String("..")) ||
        QDir::isAbsolutePath(check.databaseName))
        check.databaseName = absoluteDatabase;
    QByteArray bytes;
    os::FileFailure failure;
    switch (ReadSettingsFile(iniPath, bytes, failure)) {
        case SettingsReading::Read:
            check.named = DatabaseNamedIn(iniPath, bytes);
            break;
        case SettingsReading::Missing:
            break;
        case SettingsReading::Failed:
            fail(QStringLiteral("Cannot read %1: %2").arg(iniPath, failure.reason));
    }
    return check;
}

SettingsFileOutcome WriteSettingsFileFor(const SettingsFileCheck& check, bool pointExisting) {
    using Done = SettingsFileOutcome::Done;
    if (check.named && SameDatabaseName(*check.named, check.databaseName))
        return {Done::NamedAlready, *check.named};
    if (check.named && !pointExisting)
        return {Done::Kept, *check.named};
    os::FileFailure failure;
    // Without pointExisting, one that appeared while the database was made is as much the
    // installation's as one that was there: it is never written.
    switch (pointExisting ? PointSettingsFile(check.iniPath, check.databaseName, QString(), failure)
                          : MakeSettingsFile(check.iniPath, check.databaseName, failure)) {
        case SettingsPointing::Made:
            return {Done::Written, check.databaseName};
        case SettingsPointing::Pointed:
            return {Done::Pointed, check.databaseName};
        case SettingsPointing::NamedAlready:
            return {Done::NamedAlready, check.databaseName};
        case SettingsPointing::LeftAsItIs: {
            QByteArray bytes;
            if (ReadSettingsFile(check.iniPath, bytes, failure) != SettingsReading::Read) {
                fail(QStringLiteral("%1 appeared meanwhile and is left as it is, but can't be "
                                    "read: %2")
                         .arg(check.iniPath, failure.reason));
            }
            const QString named = DatabaseNamedIn(check.iniPath, bytes);
            return {SameDatabaseName(named, check.databaseName) ? Done::NamedAlready : Done::Kept,
                    named};
        }
        case SettingsPointing::Failed:
            break;
    }
    fail(QStringLiteral("Cannot write %1: %2").arg(check.iniPath, failure.reason));
}

NewDatabaseOutcome CreateNewDatabase(const QString& path, const NewDatabaseOptions& options) {
    using Holds = NameLook::Holds;
    const QString target = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(target).absolutePath();
    // What runs that failed left here (the network folder dropped, the process died), with the
    // empty file one may have left under the name: a work folder that another run holds is its
    // live work and stays.
    os::removeLeftWorkFiles(folder, kWorkKind, kLeaving);
    const NameLook there = lookAt(target);
    switch (there.holds) {
        case Holds::Nothing:
            break;
        case Holds::Unknown:
            fail(
                QStringLiteral("Cannot look up %1: %2. Nothing was made.").arg(path, there.reason));
        case Holds::Other:
            fail(QStringLiteral("%1 is not a file").arg(path));
        case Holds::EmptyFile:
        case Holds::File:
            if (options.force)
                break;
            if (there.holds == Holds::File && madeByThisCommand(target, options))
                return {NewDatabaseMade::Kept, {}};
            fail(QStringLiteral("%1 exists already; use --force to replace it").arg(path));
    }
    const bool existed = there.holds != Holds::Nothing;
    // A journal beside the old database holds a save of it that is not finished (a workstation
    // saving now, or one that stopped during a save): whoever opens the file under that name
    // next would roll it back into the new database and damage it. It belongs to the old file,
    // which is kept until that save is finished or undone.
    const QString journal = target + QStringLiteral("-journal");
    const os::FileLookup journalThere = os::lookUpFile(journal);
    if (journalThere.unreachable())
        fail(QStringLiteral("Cannot look up %1: %2. Nothing was made.")
                 .arg(journal, journalThere.reason));
    if (existed && journalThere.found()) {
        fail(QStringLiteral(
                 "%1 lies beside %2: a save of that database is not finished (a workstation "
                 "saving now, or one that stopped during a save). Nothing was made. End Vesk on "
                 "every workstation, start it once on that database so that the save is "
                 "finished or undone, end it, and run this command again.")
                 .arg(journal, path));
    }

    Placed placed;
    QString workFolder;
    {
        os::WorkFile work;
        os::FileFailure failure;
        // The database carries the mark of its name from the start, so that an empty file that
        // reserves the name (platform/os/file_rename.h) goes with the work folder where it stays.
        if (!work.make(folder, kWorkKind, QStringLiteral(".mdb"), &failure,
                       QFileInfo(target).fileName(), kLeaving)) {
            // What was made of the work folder is removed where the folder answers.
            fail(QStringLiteral("Cannot build the new database in %1: %2. Nothing was made under "
                                "%3.%4")
                     .arg(folder, failure.reason, path,
                          os::isInWorkFolder(failure.path) ? leftWorkFolderNote(failure.path)
                                                           : QString()));
        }
        workFolder = QFileInfo(work.path()).absolutePath();
        try {
            buildDatabase(work.path(), options);
            // With force, a file that appeared meanwhile is replaced as well.
            placed = placeDatabase(work.path(), target, options.force);
        } catch (const db::DbError& error) {
            placed = {Placing::NotBuilt, error.text()};
        }
        // Tried again while the folder does not answer: after a drop of a moment nothing of the
        // run stays beside the database. Where the folder has not answered the look at the name
        // for the stated time already, it is tried once.
        if (placed.placing == Placing::Unknown)
            work.remove();
        else
            os::retryWhileUnreachable([&work] { return work.remove(); });
    }
    if (placed.placing == Placing::Done) {
        return {existed ? NewDatabaseMade::Replaced : NewDatabaseMade::Made,
                leftWorkFolderNote(workFolder).trimmed()};
    }
    fail(whatLiesWhere(placed, path, there.holds, workFolder));
}

}  // namespace core
