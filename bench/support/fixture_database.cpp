/*
 * Generates and locates the SQLite fixture databases of the benchmarks and gives benchmark
 * programs their main. buildDatabase creates the file and its schema through the program's
 * database layer. It then fills the rows through a raw sqlite3 handle from openPlain, which the
 * fillRows callback uses with helpers such as insertPersons and AppointmentWriter. ensureDatabase
 * skips the build when the file exists and, if a count query is given, countRows returns the
 * expected number. fixtureFolder decides where the files go and shares that folder with child
 * processes through VESK_BENCH_FIXTURES. runDatabaseBenchmarks lets a first-use child run alone,
 * and useProgramDatabase points the global gDB at a fixture.
 */
#include "support/fixture_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "platform/db/database.h"
#include "platform/db/file/companion_files.h"
#include "platform/db/sql/sql_functions.h"
#include "platform/vb/ole_date.h"
#include "support/reference_reporter.h"

namespace bench {

void check(sqlite3* handle, int rc, const char* what) {
    // SQLITE_DONE and SQLITE_ROW are normal results of sqlite3_step, so one check serves opening,
    // preparing and stepping.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(handle));
}

void exec(sqlite3* handle, const char* sql) {
    // The SQL text serves as the error context, so the message of a failing statement names that
    // statement.
    check(handle, sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), sql);
}

sqlite3* openPlain(const QString& path, int flags) {
    sqlite3* handle = nullptr;
    check(handle, sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, flags, nullptr),
          "open");
    // Registers the program's SQL functions and collations on every handle, because the schema's
    // text columns need them.
    db::registerJetExtensions(handle);
    return handle;
}

long long countRows(const QString& path, const char* countSql) {
    // A missing file gives -1 without being opened; ensureDatabase then finds it differs from a
    // nonnegative expected count.
    if (!QFile::exists(path))
        return -1;
    sqlite3* handle = openPlain(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* statement = nullptr;
    long long rows = -1;
    // A statement that does not prepare or gives no row leaves -1; sqlite3_finalize accepts a null
    // statement.
    if (sqlite3_prepare_v2(handle, countSql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        rows = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return rows;
}

namespace {

// This run's own fixture folder: made at its first use and handed to the processes the run
// starts; removed, with all it holds, when the program ends.
struct OwnFixtureFolder {
    // QTemporaryDir replaces XXXXXX with a unique suffix and removes the folder with its contents
    // when it is destroyed. For this static object that happens at program end.
    QTemporaryDir dir{QDir::temp().filePath(QStringLiteral("vesk_bench_fixtures-XXXXXX"))};
    OwnFixtureFolder() {
        // Exporting the path lets the child processes this run starts take the set-variable branch
        // of fixtureFolder. They then never make their own folder, so removal stays with this
        // process.
        if (dir.isValid())
            qputenv("VESK_BENCH_FIXTURES", QFile::encodeName(dir.path()));
    }
};

}  // namespace

QString fixtureFolder() {
    // The variable is read only at the first call. A folder this process exports afterwards leaves
    // kept empty, so later calls return own's path.
    static const QString kept = qEnvironmentVariable("VESK_BENCH_FIXTURES");
    if (!kept.isEmpty()) {
        // mkpath also succeeds when the folder exists, so a kept folder and its fixtures are
        // reused across runs.
        if (!QDir().mkpath(kept))
            throw std::runtime_error("cannot make the folder of the fixtures " +
                                     kept.toStdString());
        return kept;
    }
    static const OwnFixtureFolder own;
    if (!own.dir.isValid())
        throw std::runtime_error("cannot make a folder for the fixtures: " +
                                 own.dir.errorString().toStdString());
    return own.dir.path();
}

QString tempFile(const QString& name) {
    return QDir(fixtureFolder()).filePath(name);
}

QString chosenFolder() {
    const QString folder = qEnvironmentVariable("VESK_BENCH_FOLDER");
    // An unset or empty VESK_BENCH_FOLDER falls back to the fixture folder.
    return folder.isEmpty() ? fixtureFolder() : folder;
}

void buildDatabase(const QString& path, const std::function<void(sqlite3*)>& fillRows,
                   bool analyze) {
    // Builds into path + ".new". A leftover from an interrupted build is removed first, and path
    // is replaced only after the rows are written.
    const QString building = path + QStringLiteral(".new");
    QFile::remove(building);
    std::fprintf(stderr, "Generating %s ...\n", qPrintable(path));
    // Creates the file and its schema through the program's database layer. That connection closes
    // at the end of the block, before the raw handle opens the file.
    db::Database::create(building);
    {
        db::Database database;
        database.open(building);
        core::createDatabaseSchema(database);
    }
    sqlite3* handle = openPlain(building, SQLITE_OPEN_READWRITE);
    // In DELETE journal mode the rollback journal is removed after each transaction, so after the
    // close only the database file itself needs renaming.
    exec(handle, "PRAGMA journal_mode = DELETE");
    fillRows(handle);
    if (analyze)
        exec(handle, "ANALYZE");
    sqlite3_close(handle);
    QFile::remove(path);
    // If the rename fails, the complete .new file stays and the function throws.
    if (!QFile::rename(building, path))
        throw std::runtime_error("cannot move the generated database into place");
    db::removeCompanionFiles(building);
}

void ensureDatabase(const QString& path, const std::function<void(sqlite3*)>& fillRows,
                    bool analyze, const char* countSql, long long expected) {
    // Without countSql, existence alone counts as complete. With it, the count must match: a file
    // holding 500 of an expected 1000 rows is rebuilt.
    const bool complete =
        countSql != nullptr ? countRows(path, countSql) == expected : QFile::exists(path);
    if (!complete)
        buildDatabase(path, fillRows, analyze);
}

void insertPersons(sqlite3* handle, const char* insertSql, int count) {
    const char* const surnames[] = {"Meier", "Schmidt", "Keller", "Vogel",   "Brandt",
                                    "Wolff", "Lorenz",  "Krüger", "Fischer", "Neumann"};
    const char* const firstNames[] = {"Anna", "Paul", "Eva", "Jonas", "Marie", "Ole", "Greta"};
    sqlite3_stmt* person = nullptr;
    check(handle, sqlite3_prepare_v2(handle, insertSql, -1, &person, nullptr), "prepare person");
    for (int p = 0; p < count; ++p) {
        // Surnames cycle through the ten names, with p/10 as a suffix: person 0 is "Meier0", 9 is
        // "Neumann0", 10 is "Meier1" and 23 is "Vogel2". First names cycle by seven, and the sex
        // alternates 0, 1.
        const QByteArray surname =
            (QString::fromUtf8(surnames[p % 10]) + QString::number(p / 10)).toUtf8();
        // SQLITE_TRANSIENT makes sqlite copy the temporary surname bytes. The first names are
        // string literals, so SQLITE_STATIC is enough.
        sqlite3_bind_text(person, 1, surname.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(person, 2, firstNames[p % 7], -1, SQLITE_STATIC);
        sqlite3_bind_int(person, 3, p % 2);
        check(handle, sqlite3_step(person), "insert person");
        // Resetting reuses the one prepared statement for the next row; every parameter is bound
        // again each time.
        sqlite3_reset(person);
    }
    sqlite3_finalize(person);
}

AppointmentWriter::AppointmentWriter(sqlite3* handle) : handle_(handle) {
    // Eight parameters are bound per call: begin, end, person, resources, info, status, edited and
    // presence. The colour 0, operator 1 and Basic 0 are fixed in the SQL.
    check(handle_,
          sqlite3_prepare_v2(handle_,
                             "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, "
                             "Resources, Info, Farb_Id, Status_Id, Bearbeiter_Id, "
                             "Datum_Bearbeitung, Anwesend, Basic) "
                             "VALUES (?, ?, ?, ?, ?, 0, ?, 1, ?, ?, 0)",
                             -1, &statement_, nullptr),
          "prepare appointment");
}

AppointmentWriter::~AppointmentWriter() {
    sqlite3_finalize(statement_);
}

void AppointmentWriter::add(double begin, double end, int personId, const QByteArray& resources,
                            int status, const char* info, int presence, double edited) {
    // Begin, end and edited are rounded with vb::roundToSecond before binding.
    sqlite3_bind_double(statement_, 1, vb::roundToSecond(begin));
    sqlite3_bind_double(statement_, 2, vb::roundToSecond(end));
    sqlite3_bind_int(statement_, 3, personId);
    sqlite3_bind_text(statement_, 4, resources.constData(), -1, SQLITE_TRANSIENT);
    if (info != nullptr)
        sqlite3_bind_text(statement_, 5, info, -1, SQLITE_STATIC);
    else
        sqlite3_bind_null(statement_, 5);
    sqlite3_bind_int(statement_, 6, status);
    // A negative edited becomes begin - 3, which the header gives as three days before the start.
    sqlite3_bind_double(statement_, 7, vb::roundToSecond(edited < 0 ? begin - 3 : edited));
    sqlite3_bind_int(statement_, 8, presence);
    check(handle_, sqlite3_step(statement_), "insert appointment");
    sqlite3_reset(statement_);
}

int runDatabaseBenchmarks(int argc, char** argv, const char* name,
                          const std::function<void()>& prepare, const FirstUses& firstUses) {
    // The application object comes first: runChild needs applicationFilePath in the parent, and
    // the child's use runs with Qt set up.
    QCoreApplication app(argc, argv);
    const int child = runFirstUseChild(argc, argv, firstUses);
    // A child runs only its first use and exits with that use's code, skipping prepare, so only
    // the parent builds or copies the fixture.
    if (child >= 0)
        return child;
    try {
        prepare();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
    return runBenchmarks(argc, argv);
}

void useProgramDatabase(const QString& path) {
    // Skips reopening when gDB already holds this path. Otherwise it closes the old connection,
    // opens the new one and marks the globals gDBAssigned and gDBIsOpen as true.
    if (core::gDB.isOpen() && core::gDB.name() == path)
        return;
    core::gDB.close();
    core::gDB.open(path);
    core::gDBAssigned = true;
    core::gDBIsOpen = true;
}

}  // namespace bench
