#include "platform/db/maintenance.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>

#include "platform/claim/share_error.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/file/backup_marker.h"
#include "platform/db/file/companion_files.h"
#include "platform/db/file/read_substitute.h"
#include "platform/db/file/system_file.h"
#include "platform/db/file/system_handle.h"
#include "platform/db/repair/damaged_file_salvage.h"
#include "platform/db/repair/held_file.h"
#include "platform/db/work_file.h"

namespace db {

namespace {

std::atomic<RepairHook> repairHook{nullptr};

void reach(RepairStep step) {
    if (const RepairHook hook = repairHook.load(std::memory_order_acquire))
        hook(step);
}

// A part of the file at `path` that the disk under the share can't read (3044).
DbError unreadablePartOf(const QString& path) {
    return DbError(kErrUnreadablePart, jetErrorText(kErrUnreadablePart, path));
}

// The error of an SQLite result code met while the maintenance read or wrote `path`.
DbError errorOfResult(int rc, const QString& path, const QString& message) {
    switch (rc & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DbError(kErrFileInUse, jetErrorText(kErrFileInUse, path));
        case SQLITE_IOERR:
            // A read that failed again at a place whose read failed before, while the share
            // answered a read elsewhere: the disk under the share, as the connection tells it.
            if (failedCallReadUnreadablePart())
                return unreadablePartOf(path);
            return DbError(kErrUnreachable, jetErrorText(kErrUnreachable, path));
        case SQLITE_FULL:
            return DbError(kErrDiskFull);
        case SQLITE_CANTOPEN:
            // A file (a journal, a work file) that the share did not open is no missing right.
            if (claim::isNetworkError(failedCallError()))
                return DbError(kErrUnreachable, jetErrorText(kErrUnreachable, path));
            [[fallthrough]];
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, path));
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return DbError(kErrUnrecognizedFormat, jetErrorText(kErrUnrecognizedFormat, path));
        default:
            return DbError(kErrGeneral, message);
    }
}

// An error raised by a statement on `connection`: one of a read or write that failed is told
// as the file out of reach, also where the share was up again at once.
[[noreturn]] void raiseFrom(const DbError& error, Connection& connection) {
    if (!error.isUnreachable() && connection.isOpen() &&
        (sqlite3_errcode(connection.handle()) & 0xFF) == SQLITE_IOERR)
        throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, connection.path()));
    throw error;
}

bool sound(const QStringList& lines) {
    return lines == QStringList{QStringLiteral("ok")};
}

using Region = FailedCalls::Region;

// The calls of the file of `connection` that failed with an I/O error so far.
FailedCalls failedCalls(Connection& connection) {
    FailedCalls failed;
    sqlite3_file_control(connection.handle(), "main", kFailedCallsControl, &failed);
    return failed;
}

bool overlap(const Region& a, const Region& b) {
    return a.offset < b.offset + b.length && b.offset < a.offset + a.length;
}

// The regions of the file being repaired that can't be read at all: where a disk under the
// share fails, every read of some sectors fails while the share answers every other call. A
// region is taken for one only where its read fails again once the share has answered a read
// of another region of the file, before and after it; one that reads then is the network, gone
// for a moment.
class UnreadableRegions {
  public:
    explicit UnreadableRegions(const QString& path) : path_(path) {}

    // Whether every call that failed on the file of `connection` since `before` read a region
    // that can't be read; those are kept.
    bool explain(Connection& connection, const FailedCalls& before) {
        const FailedCalls now = failedCalls(connection);
        if (now.others != before.others || now.reads.size() == before.reads.size())
            return false;
        return confirm(std::vector<Region>(
            now.reads.begin() + static_cast<std::ptrdiff_t>(before.reads.size()), now.reads.end()));
    }

    // Whether each of `regions` can't be read; those are kept.
    bool confirm(std::vector<Region> regions) {
        std::erase_if(regions, [this](const Region& r) { return known(r); });
        if (regions.empty())
            return true;
        SystemFile file(path_);
        if (!answersElsewhere(file, regions))
            return false;
        QByteArray bytes;
        for (const Region& r : regions) {
            bytes.resize(r.length);
            if (file.read(bytes.data(), r.length, r.offset))
                return false;
        }
        if (!answersElsewhere(file, regions))
            return false;
        regions_.insert(regions_.end(), regions.begin(), regions.end());
        return true;
    }

    bool any() const { return !regions_.empty(); }
    // Whether `region` lies in part in a region that can't be read.
    bool meets(const Region& region) const {
        return std::any_of(regions_.begin(), regions_.end(),
                           [&region](const Region& r) { return overlap(r, region); });
    }
    bool known(const Region& region) const {
        return std::any_of(regions_.begin(), regions_.end(), [&region](const Region& r) {
            return r.offset <= region.offset &&
                   region.offset + region.length <= r.offset + r.length;
        });
    }

  private:
    // Whether the share answers a read of the first region of the file that is none of
    // `failed` and none known.
    bool answersElsewhere(SystemFile& file, const std::vector<Region>& failed) {
        const qint64 size = file.size();
        constexpr int kProbe = 512;
        for (qint64 at = 0; at < size; at += kProbe) {
            const Region probe{at, static_cast<int>(std::min<qint64>(kProbe, size - at))};
            const auto meets = [&probe](const Region& r) { return overlap(r, probe); };
            if (std::any_of(failed.begin(), failed.end(), meets) ||
                std::any_of(regions_.begin(), regions_.end(), meets))
                continue;
            QByteArray bytes(probe.length, Qt::Uninitialized);
            return file.read(bytes.data(), probe.length, probe.offset);
        }
        return false;
    }

    QString path_;
    std::vector<Region> regions_;
};

// Where `error`, met while a copy or a compaction read the file of `connection`, came from a
// part of the file that the disk under the share can't read, raises that (3044): the
// connection tells it so, or every call of the file that failed since `before` read a region
// that fails again while the share answers reads elsewhere (found as a repair finds one).
void raiseAnUnreadablePart(const DbError& error, Connection& connection,
                           const FailedCalls& before) {
    UnreadableRegions unreadable(connection.path());
    if (error.isUnreadablePart() || unreadable.explain(connection, before))
        throw unreadablePartOf(connection.path());
}

// The integrity check of the file of `connection`: its lines, {"ok"} for a sound file. Damage
// that stops the check (3343) is a line of it; any other failure says nothing of the file and
// is raised. SQLite tells a page it could not read as a line of the check, too: where a call
// of the file failed meanwhile, the check is told as the file out of reach, unless each failed
// call read a region that `unreadable` finds can't be read at all.
QStringList checkLines(Connection& connection, UnreadableRegions* unreadable = nullptr) {
    const FailedCalls before = failedCalls(connection);
    const auto explained = [&] { return unreadable && unreadable->explain(connection, before); };
    QStringList lines;
    try {
        Statement statement(connection, QStringLiteral("PRAGMA integrity_check"));
        while (statement.step())
            lines << statement.column(0).text;
    } catch (const DbError& error) {
        if (error.number() != kErrUnrecognizedFormat && !explained())
            raiseFrom(error, connection);
        lines << error.text();
    }
    if (!sound(lines) && failedCalls(connection).count() != before.count() && !explained())
        throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, connection.path()));
    return lines;
}

// A file written by the maintenance that SQLite does not find sound.
class UnsoundFile : public DbError {
  public:
    using DbError::DbError;
};

// Checks a file written by the maintenance: a database of the program that SQLite finds
// sound (else UnsoundFile). Raises 3040 where it could not be read to the end.
void checkWrittenFile(const QString& path) {
    QStringList problems;
    {
        Database written;
        try {
            written.open(path);
        } catch (const DbError& error) {
            // The work file was made and written a moment ago: it is there.
            if (error.number() == kErrUnrecognizedFormat)
                throw;
            throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, path));
        }
        problems = checkLines(connectionOf(written));
    }
    // Nobody else writes a work file: nobody waits for its turn or reads its records.
    removeCompanionFiles(path);
    if (!sound(problems))
        throw UnsoundFile(kErrGeneral, QStringLiteral("The new file is not sound: %1")
                                           .arg(problems.join(QLatin1String("; "))));
}

// Pages copied by one step of the online backup.
constexpr int kPagesPerStep = 1024;

bool lockedResult(int rc) {
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// Runs a statement of `handle` that takes a lock, trying again while the lock is held
// elsewhere, up to the busy timeout; the last result code.
int execWaiting(sqlite3* handle, const char* sql) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int rc = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
        if (!lockedResult(rc) || waited.elapsed() >= Database::busyTimeout())
            return rc;
        QThread::msleep(5);
    }
}

// Copies the main database of an SQLite connection into `into`, page by page through the
// online backup, as one state of the file: a read transaction on the source keeps its read
// lock from the first step to the last, so that no commit of another connection makes the
// copy start again. Other connections wait to commit until the copy is done (see
// file/backup_marker.h). `betweenSteps` runs after every step.
void copyPages(sqlite3* from, sqlite3* into, const QString& sourceName,
               const std::function<void()>& betweenSteps = {}) {
    const bool ownRead = sqlite3_get_autocommit(from) != 0;
    if (ownRead) {
        sqlite3_exec(from, "BEGIN", nullptr, nullptr, nullptr);
        const int rc = execWaiting(from, "SELECT count(*) FROM sqlite_master");
        if (rc != SQLITE_OK) {
            sqlite3_exec(from, "ROLLBACK", nullptr, nullptr, nullptr);
            throw errorOfResult(rc, sourceName, QString::fromUtf8(sqlite3_errstr(rc)));
        }
    }
    const auto endRead = [from, ownRead] {
        if (ownRead)
            sqlite3_exec(from, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    sqlite3_backup* backup = sqlite3_backup_init(into, "main", from, "main");
    if (!backup) {
        endRead();
        throw DbError(kErrGeneral, QString::fromUtf8(sqlite3_errmsg(into)));
    }
    QElapsedTimer waited;
    waited.start();
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        if (rc == SQLITE_OK) {
            waited.restart();
            if (betweenSteps)
                betweenSteps();
            continue;
        }
        if (!lockedResult(rc) || waited.elapsed() >= Database::busyTimeout())
            break;
        QThread::msleep(5);
    }
    sqlite3_backup_finish(backup);
    endRead();
    if (rc == SQLITE_DONE)
        return;
    throw errorOfResult(rc, sourceName, QString::fromUtf8(sqlite3_errstr(rc)));
}

// Opens a work file that this process made, to be written through SQLite. SQLite opens a
// file that it could not open to be written to be read only: a work file made a moment ago
// that comes back so was refused by the share (a call that failed), not for a right.
sqlite3* openWorkFile(const PartFile& work) {
    forgetFailedCallError();
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(work.name()).constData(), &handle,
                                   SQLITE_OPEN_READWRITE, nullptr);
    const bool readOnly = rc == SQLITE_OK && sqlite3_db_readonly(handle, "main") == 1;
    if (rc == SQLITE_OK && !readOnly)
        return handle;
    sqlite3_close_v2(handle);
    if (readOnly)
        throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, work.name()));
    throw errorOfResult(rc, work.name(), QString::fromUtf8(sqlite3_errstr(rc)));
}

// Writes a copy of the database of `from` into `work` and checks it.
void copyToWorkFile(sqlite3* from, const QString& sourceName, const PartFile& work,
                    const std::function<void()>& betweenSteps = {}) {
    sqlite3* copy = openWorkFile(work);
    sqlite3_exec(copy, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    try {
        copyPages(from, copy, sourceName, betweenSteps);
    } catch (...) {
        sqlite3_close_v2(copy);
        throw;
    }
    sqlite3_close_v2(copy);
    try {
        checkWrittenFile(work.name());
    } catch (const UnsoundFile&) {
        // The copy holds the pages of the file as they read: the file is damaged.
        throw DbError(kErrUnrecognizedFormat, jetErrorText(kErrUnrecognizedFormat, sourceName));
    }
}

// How many names a kept copy tries, and how many whose naming failed in a row (the share gone)
// fail it.
constexpr int kKeptCopyNames = 10000;
constexpr int kFailedNamingsInARow = 3;

// Gives `copy` the first name of a kept copy of `file` that no file has, and returns it. No
// file is ever replaced: a name whose naming failed counts as taken.
QString keepUnderFreeName(PartFile& copy, const QString& file) {
    int failedInARow = 0;
    for (int n = 1; n <= kKeptCopyNames; ++n) {
        const QString candidate = keptCopyName(file, n);
        int error = 0;
        if (copy.renameWithoutReplacing(candidate, &error))
            return candidate;
        failedInARow = error == EEXIST ? 0 : failedInARow + 1;
        if (failedInARow == kFailedNamingsInARow)
            throw errorOfFileCall(error, candidate);
    }
    throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, keptCopyName(file)));
}

// The bytes a disk reads in one piece: a region of a file that can't be read is looked for in
// pieces of the larger size, and kept as zeros in pieces of the smaller one, the least a disk
// fails, so that no byte that reads is lost with it.
constexpr int kSector = 4096;
constexpr int kSmallestSector = 512;

// Reads `length` bytes at `at` of `from` into `block`. Where that fails, each sector on its
// own: one whose read fails too is zeros where it lies in `unreadable`'s regions or is found to
// be one that can't be read; any other failure raises the file out of reach. A sector of those
// regions that reads now is kept as it reads.
void readAround(SystemFile& from, QByteArray& block, int length, qint64 at,
                UnreadableRegions& unreadable, const QString& source) {
    if (from.read(block.data(), length, at))
        return;
    std::vector<Region> failed;
    for (int done = 0; done < length; done += kSector) {
        const int sector = std::min(kSector, length - done);
        if (from.read(block.data() + done, sector, at + done))
            continue;
        for (int part = done; part < done + sector; part += kSmallestSector) {
            const Region small{at + part, std::min(kSmallestSector, done + sector - part)};
            if (!from.read(block.data() + part, small.length, small.offset)) {
                std::memset(block.data() + part, 0, static_cast<size_t>(small.length));
                failed.push_back(small);
            }
        }
    }
    if (!unreadable.confirm(failed))
        throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, source));
}

// Copies the bytes of a database file that this process holds locked into `to`, which is
// synced and its close checked. The file is read through SQLite's file layer
// (file/system_file.h), so that the locks stay; what can't be read at all is kept as zeros.
void copyLockedFile(const QString& source, PartFile& to, UnreadableRegions& unreadable,
                    const RepairProgress& progress) {
    SystemFile from(source);
    const qint64 size = from.size();
    if (size < 0)
        throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, source));
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += block.size()) {
        const int length = static_cast<int>(std::min<qint64>(block.size(), size - at));
        readAround(from, block, length, at, unreadable, source);
        to.write(block.constData(), length);
        if (progress)
            progress(static_cast<int>((at + length) * 100 / size));
    }
    to.finishWriting();
}

// A new, empty database of the program in a work file, for the salvage to fill.
void makeEmptyDatabase(const PartFile& work) {
    sqlite3* handle = openWorkFile(work);
    const QByteArray setup = QStringLiteral("PRAGMA page_size = %1; PRAGMA application_id = %2;")
                                 .arg(Database::kPageSize)
                                 .arg(Database::kApplicationId)
                                 .toUtf8();
    const int rc = sqlite3_exec(handle, setup.constData(), nullptr, nullptr, nullptr);
    const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_close_v2(handle);
    if (rc != SQLITE_OK)
        throw errorOfResult(rc, work.name(), message);
}

// Rolls the salvage's transaction back; one that the share ended meanwhile ends with it.
void endSalvage(Connection& to) {
    try {
        to.rollback();
    } catch (const DbError&) {
        // Not written: the work file goes anyway.
    }
}

// Copies what can be read of the damaged file, as its kept copy `keptCopy` holds it, into a new
// one (repair/damaged_file_salvage.h), in one transaction of the new file. A failure that is no
// damage (a read of the copy that failed, a write of the new file) ends the salvage.
void salvage(Connection& to, const PartFile& keptCopy, const QString& programSchema,
             RepairReport& report, const RepairProgress& progress) {
    DamagedFile file;
    file.name = keptCopy.name();
    file.size = QFileInfo(keptCopy.name()).size();
    if (file.size <= 0)
        throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, keptCopy.name()));
    file.read = [&keptCopy](char* into, int length, qint64 offset) {
        return keptCopy.read(into, length, offset);
    };
    to.begin();
    try {
        salvageDamagedFile(file, to, programSchema, report, progress);
        to.commit();
    } catch (const DbError& error) {
        // A write of the new file that failed is told before the rollback forgets it.
        const bool writeFailed =
            !error.isUnreachable() && (sqlite3_errcode(to.handle()) & 0xFF) == SQLITE_IOERR;
        endSalvage(to);
        if (writeFailed)
            throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, to.path()));
        throw;
    } catch (...) {
        endSalvage(to);
        throw;
    }
}

// Salvages what can be read of the damaged file, as its kept copy holds it, into `repaired` and
// checks it; nothing is written to the live file. `live`, where SQLite opened the file, gives
// up what its check read.
void salvageInto(Connection* live, const PartFile& repaired, const PartFile& keptCopy,
                 ProgramSchemaFile* schema, RepairReport& report, const RepairProgress& progress) {
    const QString programSchema = schema ? schema->path() : QString();
    makeEmptyDatabase(repaired);
    {
        Database target;
        try {
            target.open(repaired.name());
        } catch (const DbError& error) {
            throw errorOfResult(SQLITE_IOERR, repaired.name(), error.text());
        }
        // What the check read stays out of memory: the salvage reads each page of the file
        // once, and its copy fills a memory of its own.
        if (live)
            sqlite3_db_release_memory(live->handle());
        reach(RepairStep::Salvage);
        salvage(connectionOf(target), keptCopy, programSchema, report, progress);
    }
    checkWrittenFile(repaired.name());
}

// Writes the salvaged pages back into the live file in one journalled transaction, so that
// the file never disappears and an interruption leaves the damaged file as it was: nothing
// else writes the live file. The journal keeps each page before it is written over; a page
// that lies in a region that can't be read is kept as `kept` (the copy of the damaged file)
// holds it, what each sector that could be read held and zeros for the others, so that a
// rollback puts back every byte that could be read.
void copyBack(const PartFile& repaired, Connection& live, const PartFile& kept,
              const UnreadableRegions& unreadable, const RepairProgress& progress) {
    ReadSubstitute fromKeptCopy{[&kept, &unreadable](void* into, int amount, sqlite3_int64 offset) {
        return unreadable.meets(Region{offset, amount}) &&
               kept.read(static_cast<char*>(into), amount, offset);
    }};
    sqlite3* into = live.handle();
    sqlite3* from = nullptr;
    const auto end = qScopeGuard([&] {
        sqlite3_close_v2(from);
        sqlite3_file_control(into, "main", kReadSubstituteControl, nullptr);
    });
    forgetFailedCallError();
    if (const int rc = sqlite3_open_v2(QFile::encodeName(repaired.name()).constData(), &from,
                                       SQLITE_OPEN_READONLY, nullptr);
        rc != SQLITE_OK)
        throw errorOfResult(rc, repaired.name(), QString::fromUtf8(sqlite3_errstr(rc)));
    sqlite3_file_control(into, "main", kReadSubstituteControl, &fromKeptCopy);
    const qint64 steps = std::max<qint64>(
        QFileInfo(repaired.name()).size() / Database::kPageSize / kPagesPerStep, 1);
    qint64 step = 0;
    copyPages(from, into, live.path(), [&] {
        if (progress)
            progress(static_cast<int>(std::min<qint64>(++step * 100 / steps, 100)));
    });
}

// The bytes at the start of a rollback journal that SQLite zeroes to end a transaction where it
// keeps the file (its header): no roll-back reads a journal whose header is zero.
constexpr qint64 kJournalHeader = 28;

// Whether the journal at `path` is one that no roll-back reads: empty, or its header zeroed, as
// read whole now.
bool endedJournal(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ended = false;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        const qint64 length = std::min<qint64>(info.st_size, kJournalHeader);
        char header[kJournalHeader] = {};
        ended = ::pread(fd, header, static_cast<size_t>(length), 0) == length &&
                std::all_of(header, header + length, [](char byte) { return byte == 0; });
    }
    ::close(fd);
    return ended;
}

// Removes what a repair can leave beside the database of `exclusive`, a connection that holds
// the file alone and has read it, so that SQLite has rolled back a journal that a roll-back
// needed and no other workstation can have begun a save: a journal that SQLite ended but could
// not delete (its header zeroed, or nothing written to it yet), and an empty kept copy.
void removeLeftRepairFiles(Connection& exclusive) {
    const QString journal = exclusive.path() + QStringLiteral("-journal");
    if (endedJournal(journal))
        QFile::remove(journal);
    removeEmptyKeptCopies(exclusive.path());
}

// A step's share of a repair's work, told as it goes.
RepairProgress shareOf(const RepairProgress& progress, int from, int to) {
    if (!progress)
        return {};
    return [&progress, from, to](int percent) { progress(from + (to - from) * percent / 100); };
}

// Where SQLite could not open the file, it did not roll back a journal beside it: that goes
// beside the kept copy (which holds the file as that journal's transaction left it) before the
// rebuilt file takes the file's name, into which SQLite would roll it back. One that no roll-back
// reads (its header zeroed, or empty) goes.
void setJournalAside(const QString& path, const QString& keptCopy) {
    const QString journal = path + QStringLiteral("-journal");
    struct stat info {};
    if (::stat(QFile::encodeName(journal).constData(), &info) != 0) {
        if (errno == ENOENT)
            return;
        throw errorOfFileCall(errno, journal);
    }
    if (endedJournal(journal) && QFile::remove(journal))
        return;
    const QString aside = keptCopy + QStringLiteral("-journal");
    if (::stat(QFile::encodeName(aside).constData(), &info) == 0)
        throw errorOfFileCall(EEXIST, aside);
    if (::rename(QFile::encodeName(journal).constData(), QFile::encodeName(aside).constData()) != 0)
        throw errorOfFileCall(errno, journal);
}

}  // namespace

ProgramSchemaFile::ProgramSchemaFile(Make make) : make_(std::move(make)) {}

ProgramSchemaFile::~ProgramSchemaFile() = default;

QString ProgramSchemaFile::path() {
    if (!path_.isEmpty())
        return path_;
    folder_ = std::make_unique<QTemporaryDir>();
    if (!folder_->isValid())
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, folder_->path()));
    const QString path = folder_->filePath(QStringLiteral("program.mdb"));
    Database::create(path);
    Database database;
    database.open(path);
    make_(database);
    database.close();
    path_ = path;
    return path_;
}

void setRepairHook(RepairHook hook) {
    repairHook.store(hook, std::memory_order_release);
}

bool sameFile(const QString& first, const QString& second) {
    struct stat a {};
    struct stat b {};
    if (::stat(QFile::encodeName(first).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(second).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void compactDatabase(Database& exclusive, const QString& keptCopy) {
    Connection& live = connectionOf(exclusive);
    if (sameFile(live.path(), keptCopy))
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, keptCopy));
    removeLeftRepairFiles(live);
    removeLeftPartFiles(live.path());
    removeLeftPartFiles(keptCopy);
    QFile::remove(backupMarkerPath(live.path()));
    const FailedCalls before = failedCalls(live);
    {
        PartFile copy(keptCopy);
        try {
            copyToWorkFile(live.handle(), live.path(), copy);
        } catch (const DbError& error) {
            raiseAnUnreadablePart(error, live, before);
            throw;
        }
        copy.renameOver(keptCopy);
    }
    try {
        // The compacted file takes the page size of new files, whatever it had.
        live.exec(QStringLiteral("PRAGMA page_size = %1").arg(Database::kPageSize));
        live.exec(QStringLiteral("VACUUM"));
    } catch (const DbError& error) {
        raiseAnUnreadablePart(error, live, before);
        raiseFrom(error, live);
    }
    live.schemaChanged();
    const QStringList problems = checkLines(live);
    if (!sound(problems))
        throw DbError(kErrGeneral, QStringLiteral("The compacted file is not sound: %1")
                                       .arg(problems.join(QLatin1String("; "))));
}

RepairReport repairDatabase(Database& exclusive, const RepairProgress& progress,
                            ProgramSchemaFile* schema) {
    RepairReport report;
    Connection& live = connectionOf(exclusive);
    const QString path = live.path();
    removeLeftRepairFiles(live);
    removeLeftPartFiles(path);
    QFile::remove(backupMarkerPath(path));
    UnreadableRegions unreadable(path);
    reach(RepairStep::Check);
    // Damage that the check passes and a write meets (a write that needs a page of a damaged free
    // list, the index rebuild among them) is salvaged as any damage.
    if (sound(checkLines(live, &unreadable))) {
        try {
            live.exec(QStringLiteral("REINDEX"));
            return report;
        } catch (const DbError& error) {
            if (error.number() != kErrUnrecognizedFormat)
                raiseFrom(error, live);
        }
    }
    const auto share = [&progress](int from, int to) { return shareOf(progress, from, to); };
    // The damaged file as it is, for whatever the salvage can't read. It stays a work file while
    // the live file is as the copy has it: a repair that fails meanwhile leaves no copy, or,
    // where the share is gone then, one that the next care run beside the file removes.
    PartFile damaged(keptCopyName(path));
    reach(RepairStep::Copy);
    copyLockedFile(path, damaged, unreadable, share(0, 20));
    {
        PartFile repaired(path);
        salvageInto(&live, repaired, damaged, schema, report, share(20, 90));
        // The live file is written from here on, and a copy back that fails may have been
        // written all the same (its commit's answer lost): the copy takes its name first, so
        // that no failure and no process that dies from here on takes it away.
        report.keptCopy = keepUnderFreeName(damaged, path);
        try {
            copyBack(repaired, live, damaged, unreadable, share(90, 100));
        } catch (const DbError& error) {
            throw RepairInterrupted(error, report.keptCopy);
        }
    }
    live.schemaChanged();
    try {
        reach(RepairStep::Recheck);
        const QStringList problems = checkLines(live, &unreadable);
        if (!sound(problems))
            throw DbError(kErrGeneral, QStringLiteral("The repaired file is not sound: %1")
                                           .arg(problems.join(QLatin1String("; "))));
    } catch (const DbError& error) {
        throw RepairInterrupted(error, report.keptCopy);
    }
    report.unreadableRegions = unreadable.any();
    return report;
}

bool holdsProgramFile(HeldFile& held, ProgramSchemaFile* schema) {
    DamagedFile file;
    file.name = held.path();
    file.size = held.size();
    if (file.size < 0)
        throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, held.path()));
    file.read = [&held](char* into, int length, qint64 offset) {
        return held.read(into, length, offset);
    };
    return readsAsProgramFile(file, schema ? schema->path() : QString());
}

RepairReport repairHeldFile(HeldFile& held, const RepairProgress& progress,
                            ProgramSchemaFile* schema) {
    RepairReport report;
    const QString path = held.path();
    removeLeftPartFiles(path);
    removeEmptyKeptCopies(path);
    QFile::remove(backupMarkerPath(path));
    UnreadableRegions unreadable(path);
    PartFile damaged(keptCopyName(path));
    reach(RepairStep::Copy);
    copyLockedFile(path, damaged, unreadable, shareOf(progress, 0, 20));
    PartFile repaired(path);
    salvageInto(nullptr, repaired, damaged, schema, report, shareOf(progress, 20, 95));
    // As the copy back of repairDatabase: the copy takes its name before the file changes.
    report.keptCopy = keepUnderFreeName(damaged, path);
    setJournalAside(path, report.keptCopy);
    QFile::setPermissions(repaired.name(), QFile::permissions(path));
    repaired.renameOver(path);
    report.unreadableRegions = unreadable.any();
    if (progress)
        progress(100);
    return report;
}

void backupDatabase(const QString& source, const QString& target) {
    if (sameFile(source, target))
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, target));
    Database database;
    database.open(source);
    removeLeftPartFiles(source);
    removeLeftPartFiles(target);
    PartFile copy(target);
    {
        BackupMarker marker(source);
        Connection& from = connectionOf(database);
        const FailedCalls before = failedCalls(from);
        try {
            copyToWorkFile(from.handle(), source, copy, [&marker] { marker.beat(); });
        } catch (const DbError& error) {
            raiseAnUnreadablePart(error, from, before);
            // A copy whose calls of the database all answered failed at its own file.
            if (error.isUnreachable() && failedCalls(from).count() == before.count())
                throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, copy.name()));
            throw;
        }
    }
    database.close();
    copy.renameOver(target);
}

}  // namespace db
