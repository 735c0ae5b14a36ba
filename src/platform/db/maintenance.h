#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/db/base/db_error.h"
#include "platform/db/base/sql_value.h"

class QTemporaryDir;

namespace db {

class Database;
class HeldFile;

// Care of a database file as a whole. Each function raises DbError: 3343 for a file that is
// not a database of the program or is damaged, 3045 while another connection holds the file,
// 3051 when a file can't be written, 3040 when a read or write of a file failed (on a share,
// the network gone for a moment), 3044 where a read of the database file fails again while the
// share answers reads elsewhere (a part that the disk under the share can't read; a repair
// reads around it), and SQLite's message for other failures. None of them deletes the live
// file, removes the only sound copy of the data, or leaves a half-written file under a name
// that counts: every new file is written as a work file, checked, and renamed over its target
// in one step. Only the repair of a file that SQLite can't open replaces the live file so, once
// the copy of it as it was has its name (repairHeldFile).
//
// A work file lies beside its target under a name that only work files carry
// ("<target>.<random>.vesk-part"), and the process that writes it holds it claimed until it is
// renamed or removed (work_file.h). What a copy that failed could not remove (the share was
// gone) or one that died left behind is removed by the next compaction, repair or backup
// beside it: every work file that nobody holds claimed, with its journal and the layer's files
// beside it. A copy that still runs elsewhere holds its work file claimed and keeps it.
// A compaction or a repair, which hold the file alone, removes first what a repair left beside
// it: the database's journal where SQLite ended it but could not delete it (its header zeroed,
// or nothing written to it), and an empty kept copy (a name reserved by a naming that failed).
// A journal that a roll-back reads is never touched: SQLite rolled it back as the file opened.

// Compacts the database in place on `exclusive`, a connection opened with
// OpenMode::Exclusive: first a copy of the file as it stands is written to keptCopy, then
// unused pages are dropped and every table and index is written afresh (in the journal, so
// that an interruption leaves the file as it was). The compacted file is checked before
// the function returns. The connection stays open and exclusive. No backup of the file runs
// under the exclusive lock: a backup's marker beside the file (file/backup_marker.h) was
// left by one that the share dropped, and goes, as it does before a repair.
void compactDatabase(Database& exclusive, const QString& keptCopy);

// A table of a damaged file of which rows could not be read.
struct SalvagedTable {
    QString name;
    qint64 kept = 0;   // its rows in the repaired file
    qint64 lost = -1;  // its rows in the damaged file that could not be read; -1 where no index
                       // of the table could count the rows the file held
    // Rows of it may lie where the repair could not reach them (below a damaged page of the
    // table's tree, or between two damaged parts of a table without row ids): they may still be
    // in the copy of the file as it was.
    bool unreached = false;
};

// A row of the damaged file that the repair could not keep, as far as the file still tells it.
struct LostRow {
    QString table;
    qint64 id = 0;
    // The columns an index of the table holds for the row, or every column of a row read whole
    // that the repair could not keep; with their values.
    QStringList columns;
    std::vector<SqlValue> values;
    // The columns among them whose values an index of the table told (over what the row held
    // itself, where it was read whole but an index contradicts it).
    QStringList indexed;
    // Read whole from a leaf that no part of the table's tree reaches and that the repair could
    // not take (no whole index names its rows, or the table has none): it may be a row deleted
    // long ago.
    bool fromUnplacedLeaf = false;
    // Put back into the repaired file by the caller with what the indexes told of it alone.
    bool keptInPart = false;
};

// Rows of a damaged file whose table the repair could not tell (their tree lost its schema
// row and fits no table of the file, or more than one), kept in a table of their own.
struct FoundTable {
    // "lost_and_found_<page>": its columns the row id ("id", its key) and c1 ...; of the rows of a
    // table without row ids, c1 ... alone.
    QString name;
    qint64 rows = 0;
    QStringList fits;  // the tables whose rows they could be; empty for none
};

// What a repair did to a damaged file.
struct RepairReport {
    std::vector<SalvagedTable> damagedTables;  // in the order of the schema
    std::vector<FoundTable> foundTables;
    bool unreadableRegions = false;  // parts of the file could not be read at all (see below)
    QString keptCopy;                // the copy of the file as it was; empty for a sound file
    // The rows lost of each table that has row ids, as its indexes or leaves tell them, in the
    // order of the schema and of their ids.
    std::vector<LostRow> lostRows;
    // The pages of the damaged file and how many reads of a page the salvage made: never more
    // than there are pages, but where the schema had to be searched for (schemaSearched): then
    // every page may be read twice, and a few more where the header gave no page size.
    qint64 pages = 0;
    qint64 pageReads = 0;
    bool schemaSearched = false;
};

// A new database of the program as this version makes it, in a temporary file of its own: what a
// repair takes the program's own schema from where the damaged file's schema does not tell it.
// `make` builds the program's schema in the empty database it is given; the file is made at the
// first call of path().
class ProgramSchemaFile {
  public:
    using Make = std::function<void(Database& empty)>;
    explicit ProgramSchemaFile(Make make);
    ~ProgramSchemaFile();
    ProgramSchemaFile(const ProgramSchemaFile&) = delete;
    ProgramSchemaFile& operator=(const ProgramSchemaFile&) = delete;

    // Raises what making it raises.
    QString path();

  private:
    Make make_;
    std::unique_ptr<QTemporaryDir> folder_;
    QString path_;
};

// Given the share of a repair's work done, from 0 to 100.
using RepairProgress = std::function<void(int percent)>;

// Repairs the database in place on `exclusive`. A sound file only gets its indexes rebuilt. A
// damaged one (damage that the integrity check reports, or that stops it: 3343, or that the index
// rebuild meets) is rebuilt from what can still be read. First a copy of the damaged file is
// written as a work file beside it, synced and its close checked. The salvage then reads that copy
// for itself, page by page and cell by cell (repair/damaged_file_salvage.h), never trusting a row
// that SQLite reads from a damaged page: every row that checks is copied into a new file with its
// row id, the indexes, views and triggers are made again from the rows, and the new file, once it
// checks sound, is written back over the damaged one through the journal. The report names each
// table that lost rows, with the rows kept and lost, and each lost row as far as an index or a
// leaf still tells it. Once the salvage has ended well, before anything of the live file is
// written, the copy takes the name "<name>.damaged", or the first of "<name>.damaged.2", ".3"
// ... that no file has, in one step that never replaces a file (an earlier repair's kept copy
// stays; a name whose naming failed counts as taken), and keeps it whatever happens after: from
// then on it may be the only copy of what the salvage could not read. Any other failure, in the
// check or in the salvage (a read the share failed, a lock), is no damage: the repair fails at
// once with the live file as it was, and the copy goes with its work file (or, where the share is
// gone then, with the next compaction, repair or backup beside the file, as every work file that
// nobody holds claimed). `progress` is told the share of the work done.
//
// A region of the file whose reads fail, and fail again once the share has answered a read of
// another region, can't be read at all (the disk under the share failed there): it is damage
// too. The kept copy holds zeros for each sector of 512 bytes of it whose read fails again as the
// copy is made (what reads then is kept as it reads), and no row that meets them is kept. One that
// reads again is the network gone for a moment. The live file is written only by the journalled
// write-back of the salvaged pages: a page of such a region goes into the journal as the kept
// copy holds it (file/read_substitute.h), so that a rollback puts back every byte that could
// be read.
//
// With `schema`, the rebuilt file has every table and index of the program's schema, and the
// salvage takes from it what the damaged file's own schema no longer tells.
RepairReport repairDatabase(Database& exclusive, const RepairProgress& progress = {},
                            ProgramSchemaFile* schema = nullptr);

// Whether the file `held` holds is a database of the program, however damaged
// (repair/damaged_file_salvage.h, readsAsProgramFile): a file that another program wrote, or
// that holds nothing of the program's, is no file to repair.
bool holdsProgramFile(HeldFile& held, ProgramSchemaFile* schema);

// Repairs a file that SQLite can't open (its header or its schema damaged, the file cut short),
// held alone by SQLite's own locks (repair/held_file.h), as repairDatabase repairs a damaged one:
// the copy of the damaged file is kept, its rows are salvaged into a new file, and the new file,
// once it checks sound, takes the file's name in one rename, while the locks still keep every
// other connection out. A journal beside the file that SQLite could not roll back goes with the
// kept copy first, as "<kept copy>-journal": rolled back into the new file, it would damage it.
// Fails as repairDatabase does; a rename that failed leaves the file as it was.
RepairReport repairHeldFile(HeldFile& held, const RepairProgress& progress = {},
                            ProgramSchemaFile* schema = nullptr);

// For tests: the steps of a repair at which a test can place a moment of the share (a failed
// read) exactly. Nothing happens unless a test sets a hook (nullptr takes it away).
// A repair that failed once it had begun to write the live file: the file may hold part of
// the repair, or all of it. The copy of the file as it was stays under `keptCopy`.
class RepairInterrupted : public DbError {
  public:
    RepairInterrupted(const DbError& error, QString keptCopy)
        : DbError(error), keptCopy_(std::move(keptCopy)) {}
    const QString& keptCopy() const { return keptCopy_; }

  private:
    QString keptCopy_;
};

enum class RepairStep {
    Check,    // the integrity check of the live file begins
    Copy,     // the copy of a damaged file, which the repair keeps, begins
    Salvage,  // the salvage of a damaged file begins to read its rows
    Recheck,  // the salvaged pages are written back, and the check of the file begins
};
using RepairHook = void (*)(RepairStep step);
void setRepairHook(RepairHook hook);

// Copies a database file while other workstations keep working on it, through SQLite's
// online backup. The copy is one state of the file: the read lock is held from the first
// page to the last, and the other workstations' saves wait for it (see file/backup_marker.h)
// instead of failing at the busy timeout. The copy is written as a work file in the
// target's folder, checked, and then renamed over the target; a failure leaves the target
// as it was and no file behind (or, where the share was gone, a work file that the next
// maintenance beside it removes). A marker that a backup the share dropped could not remove
// is replaced and removed by this one. A target that is the source file itself (under another
// spelling, or through a link) is refused with 3051 before anything is written.
void backupDatabase(const QString& source, const QString& target);

// True when both paths name the same existing file (same device and file number).
bool sameFile(const QString& first, const QString& second);

}  // namespace db
