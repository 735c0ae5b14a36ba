#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <functional>

#include "support/first_use.h"

// The fixture databases of the benchmarks, generated through plain sqlite3 (far faster
// than row by row through the database layer) into the fixture folder.
namespace bench {

// Throws with sqlite's message unless rc reports success, a row or the end.
void check(sqlite3* handle, int rc, const char* what);

// Runs a statement without results.
void exec(sqlite3* handle, const char* sql);

// Opens the file with sqlite3 and the program's SQL functions and collations (the text
// columns need them).
sqlite3* openPlain(const QString& path, int flags);

// The one number that `countSql` reads from the database at `path`; -1 when the file is
// missing or the statement gives no row.
long long countRows(const QString& path, const char* countSql);

// The folder of the fixtures: VESK_BENCH_FIXTURES when set, where each fixture is generated
// once and kept for later runs; otherwise a folder of this run's own in the temporary folder,
// removed with all it holds when the program ends. The processes the program starts get the
// folder through VESK_BENCH_FIXTURES, so that they use the same fixtures and leave their
// removal to it.
QString fixtureFolder();

// The file `name` in the fixture folder.
QString tempFile(const QString& name);

// The folder for the benchmarks that can also run on a file elsewhere (for example on the
// simulated network share): VESK_BENCH_FOLDER when set, the fixture folder otherwise.
QString chosenFolder();

// Generates the database at `path` with the program's schema and the rows `fillRows`
// writes, statistics for the query planner when `analyze`. The file is built beside the
// final one and only moved into place once complete, so an interrupted run leaves none.
void buildDatabase(const QString& path, const std::function<void(sqlite3*)>& fillRows,
                   bool analyze);

// Generates the database at `path` as buildDatabase does, unless a complete one is there
// from an earlier run: the file exists and, when `countSql` is given, its count is
// `expected`.
void ensureDatabase(const QString& path, const std::function<void(sqlite3*)>& fillRows,
                    bool analyze, const char* countSql = nullptr, long long expected = 0);

// Inserts `count` persons through `insertSql`, whose parameters are the surname (one of
// ten names and a number), the first name and the sex.
void insertPersons(sqlite3* handle, const char* insertSql, int count);

// Inserts appointments through one prepared statement: no colour of their own, operator
// 1, last edited at `edited` (three days before their start when negative), no pattern
// appointment.
class AppointmentWriter {
  public:
    explicit AppointmentWriter(sqlite3* handle);
    ~AppointmentWriter();
    AppointmentWriter(const AppointmentWriter&) = delete;
    AppointmentWriter& operator=(const AppointmentWriter&) = delete;

    // One appointment; `info` null for none.
    void add(double begin, double end, int personId, const QByteArray& resources, int status,
             const char* info, int presence, double edited = -1);

  private:
    sqlite3* handle_;
    sqlite3_stmt* statement_ = nullptr;
};

// The main of the benchmark programs over a fixture database: runs `prepare` (which builds
// or copies the fixture) inside a QCoreApplication, then the program's benchmarks; a
// failing preparation ends the program with its message under `name`. Started as a child
// for a first use (see first_use.h), runs that one of `firstUses` alone, without `prepare`.
int runDatabaseBenchmarks(int argc, char** argv, const char* name,
                          const std::function<void()>& prepare, const FirstUses& firstUses = {});

// Makes the database at `path` the program's database (gDB), unless it is already.
void useProgramDatabase(const QString& path);

}  // namespace bench
