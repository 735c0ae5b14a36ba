#include "platform/db/maintenance.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>

#include "platform/claim/share_error.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/file/backup_marker.h"
#include "platform/db/file/companion_files.h"
#include "platform/db/file/read_substitute.h"
#include "platform/db/file/system_file.h"
#include "platform/db/file/system_handle.h"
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

// The bytes a disk reads in one piece: a region of a file that can't be read is kept as
// zeros in pieces of this size.
constexpr int kSector = 4096;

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
        const Region sector{at + done, std::min(kSector, length - done)};
        if (!from.read(block.data() + done, sector.length, sector.offset)) {
            std::memset(block.data() + done, 0, static_cast<size_t>(sector.length));
            failed.push_back(sector);
        }
    }
    if (!unreadable.confirm(failed))
        throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, source));
}

// Copies the bytes of a database file that this process holds locked into `to`, which is
// synced and its close checked. The file is read through SQLite's file layer
// (file/system_file.h), so that the locks stay; what can't be read at all is kept as zeros.
void copyLockedFile(const QString& source, PartFile& to, UnreadableRegions& unreadable) {
    SystemFile from(source);
    const qint64 size = from.size();
    if (size < 0)
        throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, source));
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += block.size()) {
        const int length = static_cast<int>(std::min<qint64>(block.size(), size - at));
        readAround(from, block, length, at, unreadable, source);
        to.write(block.constData(), length);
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

struct SchemaEntry {
    QString type;
    QString name;
    QString sql;
    qint64 rootPage = 0;
};

// An error of a read of the damaged file since `before`: damage returns (the read goes on
// around it), any other error is raised; an error of the new file's transaction is always
// raised.
using DamageOnly = std::function<void(const DbError& error, const FailedCalls& before)>;

constexpr qint64 kFirstRowId = std::numeric_limits<qint64>::min();
constexpr qint64 kLastRowId = std::numeric_limits<qint64>::max();

// The pages of the damaged file as its kept copy holds them (zeros where the disk could not
// read), for the salvage to find the leaves of a table's tree: SQLite gives no page by its
// number (Debian's build has no sqlite_dbpage).
class DamagedPages {
  public:
    DamagedPages(const PartFile& copy, int pageSize, const UnreadableRegions& unreadable)
        : copy_(copy), pageSize_(pageSize), unreadable_(unreadable) {
        size_ = QFileInfo(copy.name()).size();
        if (size_ <= 0)
            throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, copy.name()));
    }

    qint64 pageCount() const { return size_ / pageSize_; }

    // The page `number`; empty where the file has no such page or where it lies in part in a
    // region that can't be read (SQLite reads a page whole or not at all).
    QByteArray page(qint64 number) const {
        const Region where{(number - 1) * pageSize_, pageSize_};
        if (number < 1 || where.offset + pageSize_ > size_ || unreadable_.meets(where))
            return {};
        QByteArray bytes(pageSize_, Qt::Uninitialized);
        if (!copy_.read(bytes.data(), pageSize_, where.offset))
            throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, copy_.name()));
        return bytes;
    }

  private:
    const PartFile& copy_;
    int pageSize_;
    const UnreadableRegions& unreadable_;
    qint64 size_ = 0;
};

// A page of a table's tree as the file holds it: an interior page with the child page and the
// highest row id below it of each cell (the rest under its right child), or a leaf with the row
// id of each cell; Other for any page that is none of these whole (damage).
struct TablePage {
    enum class Kind { Interior, Leaf, Other };
    struct Cell {
        quint32 child = 0;  // 0 on a leaf
        qint64 id = 0;
    };
    Kind kind = Kind::Other;
    std::vector<Cell> cells;
    quint32 rightChild = 0;
};

quint32 bigEndianAt(const QByteArray& bytes, int at, int length) {
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value = value << 8 | static_cast<quint8>(bytes[at + i]);
    return value;
}

// The variable-length integer of SQLite's file format at `at`, and where it ends; none where
// it runs past the page.
std::optional<std::pair<qint64, int>> varintAt(const QByteArray& bytes, int at) {
    quint64 value = 0;
    for (int i = 0; i < 9 && at + i < bytes.size(); ++i) {
        const auto byte = static_cast<quint8>(bytes[at + i]);
        if (i == 8)
            return std::pair(static_cast<qint64>(value << 8 | byte), at + 9);
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return std::pair(static_cast<qint64>(value), at + i + 1);
    }
    return std::nullopt;
}

// Reads the page `number` of a table's tree whose row ids lie from `first` to `last` (of a file
// of `pageCount` pages): its cells lie within the page, their ids ascend within those bounds,
// and its child pages are in the file and not page 1 (the schema's).
TablePage tablePageOf(const QByteArray& bytes, qint64 number, qint64 pageCount, qint64 first,
                      qint64 last) {
    constexpr quint8 kInterior = 0x05;
    constexpr quint8 kLeaf = 0x0D;
    const int header = number == 1 ? 100 : 0;
    if (bytes.size() < header + 12)
        return {};
    const auto type = static_cast<quint8>(bytes[header]);
    if (type != kInterior && type != kLeaf)
        return {};
    const bool interior = type == kInterior;
    const int count = static_cast<int>(bigEndianAt(bytes, header + 3, 2));
    const int pointers = header + (interior ? 12 : 8);
    const int content = pointers + 2 * count;
    if (content > bytes.size())
        return {};
    const auto inFile = [pageCount](quint32 child) { return child >= 2 && child <= pageCount; };
    TablePage page;
    for (int i = 0; i < count; ++i) {
        const int at = static_cast<int>(bigEndianAt(bytes, pointers + 2 * i, 2));
        if (at < content || at + (interior ? 4 : 1) > bytes.size())
            return {};
        TablePage::Cell cell;
        std::optional<std::pair<qint64, int>> id;
        if (interior) {
            cell.child = bigEndianAt(bytes, at, 4);
            id = varintAt(bytes, at + 4);
        } else if (const auto payload = varintAt(bytes, at)) {
            id = varintAt(bytes, payload->second);
        }
        if (!id || id->first < first || id->first > last ||
            (!page.cells.empty() && id->first <= page.cells.back().id) ||
            (interior && !inFile(cell.child)))
            return {};
        cell.id = id->first;
        page.cells.push_back(cell);
    }
    if (interior) {
        page.rightChild = bigEndianAt(bytes, header + 8, 4);
        if (!inFile(page.rightChild))
            return {};
    }
    page.kind = interior ? TablePage::Kind::Interior : TablePage::Kind::Leaf;
    return page;
}

// The ids of the rows a salvage copied. The read in the order of the ids copies them ascending;
// the rows read after it lie between.
class CopiedIds {
  public:
    void add(qint64 id) {
        if (ascending_.empty() || id > ascending_.back())
            ascending_.push_back(id);
        else
            between_.insert(id);
    }
    bool has(qint64 id) const {
        return std::binary_search(ascending_.begin(), ascending_.end(), id) ||
               between_.contains(id);
    }

  private:
    std::vector<qint64> ascending_;
    std::set<qint64> between_;
};

// SQLite's cursors go no deeper into a tree.
constexpr int kDeepestTree = 20;

// Copies the rows of a table of the damaged file that can be read into the same table of the
// new one, with their row ids. First in the order of those ids: where damage stops the read, it
// goes on at the first id from which the rows read again, found by seeking forward from the id
// where the read failed in growing steps (1, 2, 4 ... ids on) until a seek reads a row or finds
// the table's end, and from there back by halves to the first id from which it does. The ids
// between are passed over: the damage, and any run of rows that reads where no seek landed.
// Those spans are read again leaf by leaf (never id by id: ids may lie far apart): the interior
// pages of the table's tree, as the kept copy holds them, give the row ids of each leaf, and
// each leaf in a span is read once, by SQLite, from its first row id to its last; a leaf that
// is damaged or lies where the disk can't read is not read at all. Below an interior page that
// is damaged no row can be reached: the rows that an index of the table names there are read by
// their ids where they can be (readPassedOver), and the table is told as not reached whole.
//
// A table without row ids (which another tool may have made) is read in the order of its key,
// whole; where damage stops that, also from its end back to the damage, and what lies between
// is told as not reached.
class TableSalvage {
  public:
    TableSalvage(Connection& from, Connection& to, const SchemaEntry& table,
                 const DamagedPages& pages, const DamageOnly& damageOnly)
        : from_(from),
          to_(to),
          table_(table.name),
          root_(table.rootPage),
          pages_(pages),
          damageOnly_(damageOnly) {}

    // Copies every row that can be read.
    void copy() {
        keyed_ = withoutRowid();
        if (keyed_) {
            copyByKey();
            return;
        }
        std::optional<qint64> next = kFirstRowId;
        while (next && !copyFrom(*next)) {
            const qint64 failed = *next;
            next = readableAfter(failed);
            passedOver_.push_back({failed, next ? *next - 1 : kLastRowId});
        }
        if (!passedOver_.empty())
            readLeavesPassedOver();
    }

    qint64 kept() const { return kept_; }
    bool metDamage() const { return metDamage_; }
    // Whether the salvage reached every part of the table that it passed over: what it did not
    // keep can't be read at all.
    bool reachedAll() const { return reachedAll_; }

    // Gives how many rows the table of the damaged file holds: the ids of an index that reads
    // whole (each holds an entry for every row, and its row ids read from the index alone); -1
    // where none does, and for a table without row ids. Where the salvage did not reach every
    // leaf it passed over, each row that an index names and that was not copied is read by its id
    // first, where it can be read. An index that damage stops still names rows up to it.
    qint64 readPassedOver() {
        if (keyed_)
            return -1;
        QStringList indexes;
        try {
            Statement list(from_, QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE "
                                                 "partial = 0"));
            list.bind(1, SqlValue::fromText(table_));
            while (list.step())
                indexes << list.column(0).text;
        } catch (const DbError& error) {
            raiseFrom(error, from_);
        }
        for (const QString& index : indexes) {
            const FailedCalls before = failedCalls(from_);
            qint64 held = 0;
            std::vector<qint64> passedOver;
            try {
                Statement ids(from_, QStringLiteral("SELECT rowid FROM %1 INDEXED BY %2")
                                         .arg(quoteName(table_), quoteName(index)));
                for (; ids.step(); ++held)
                    if (!reachedAll_ && !copied_.has(ids.column(0).integer))
                        passedOver.push_back(ids.column(0).integer);
            } catch (const DbError& error) {
                damageOnly_(error, before);
                held = -1;
            }
            std::sort(passedOver.begin(), passedOver.end());
            for (const qint64 id : passedOver)
                copyRow(id);
            if (held >= 0)
                return held;
        }
        return -1;
    }

  private:
    struct Span {
        qint64 first;
        qint64 last;
    };

    // The rows from an id on (the first parameter), whole, in the order of their ids; as many of
    // them as the second parameter says where `limited`.
    QString rowsFrom(bool limited) const {
        return QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ? ORDER BY rowid%2")
            .arg(quoteName(table_), limited ? QStringLiteral(" LIMIT ?") : QString());
    }

    // Copies the rows from the id `next` on, up to the table's end (true) or damage (false);
    // `next` is then the id after the last row copied.
    bool copyFrom(qint64& next) {
        const FailedCalls before = failedCalls(from_);
        try {
            Statement rows(from_, rowsFrom(false));
            rows.bind(1, SqlValue::fromInteger(next));
            while (rows.step()) {
                insertRow(rows);
                const qint64 id = rows.column(0).integer;
                if (id == kLastRowId)
                    return true;
                next = id + 1;
            }
            return true;
        } catch (const DbError& error) {
            damageOnly_(error, before);
            metDamage_ = true;
            return false;
        }
    }

    // Whether the first row whose id is `id` or more reads whole (or the table ends before it).
    bool readsFrom(qint64 id) {
        const FailedCalls before = failedCalls(from_);
        try {
            Statement row(from_, rowsFrom(true));
            row.bind(1, SqlValue::fromInteger(id));
            row.bind(2, SqlValue::fromInteger(1));
            row.step();
            return true;
        } catch (const DbError& error) {
            damageOnly_(error, before);
            return false;
        }
    }

    // After damage at the first row whose id is `failed` or more: the first id after it from
    // which the rows read again; none where none do. Ids are counted without sign here, so that
    // a step may span every id there is.
    std::optional<qint64> readableAfter(qint64 failed) {
        const auto plus = [](qint64 id, quint64 step) { return qint64(quint64(id) + step); };
        const auto span = [](qint64 from, qint64 to) { return quint64(to) - quint64(from); };
        qint64 bad = failed;
        qint64 good = kLastRowId;
        for (quint64 step = 1; step != 0 && step < span(failed, kLastRowId); step *= 2) {
            if (readsFrom(plus(failed, step))) {
                good = plus(failed, step);
                break;
            }
            bad = plus(failed, step);
        }
        if (good == kLastRowId && !readsFrom(kLastRowId))
            return std::nullopt;
        while (span(bad, good) > 1) {
            const qint64 middle = plus(bad, span(bad, good) / 2);
            (readsFrom(middle) ? good : bad) = middle;
        }
        return good;
    }

    bool passedOverMeets(qint64 first, qint64 last) const {
        return std::any_of(passedOver_.begin(), passedOver_.end(), [&](const Span& span) {
            return span.first <= last && first <= span.last;
        });
    }

    // Reads the leaves of the spans passed over, and notes whether every part of the tree in
    // them was reached: the damage met lies in leaves alone.
    void readLeavesPassedOver() {
        walk(root_, kFirstRowId, kLastRowId, 0);
        if (shallowestDamage_ && !leafDepth_)
            leafDepth_ = depthOfLeaves();
        reachedAll_ = !shallowestDamage_ || (leafDepth_ && *shallowestDamage_ >= *leafDepth_);
    }

    // Reads the leaves below the page `number` of the table's tree, whose row ids lie from
    // `first` to `last`, that hold ids passed over. A page met a second time is damage too.
    void walk(qint64 number, qint64 first, qint64 last, int depth) {
        if (!passedOverMeets(first, last))
            return;
        const TablePage page =
            depth < kDeepestTree && visited_.insert(number).second
                ? tablePageOf(pages_.page(number), number, pages_.pageCount(), first, last)
                : TablePage{};
        switch (page.kind) {
            case TablePage::Kind::Interior: {
                qint64 lowest = first;
                for (const TablePage::Cell& cell : page.cells) {
                    walk(cell.child, lowest, cell.id, depth + 1);
                    if (cell.id == kLastRowId)
                        return;
                    lowest = cell.id + 1;
                }
                walk(page.rightChild, lowest, last, depth + 1);
                return;
            }
            case TablePage::Kind::Leaf:
                leafDepth_ = depth;
                readLeaf(page);
                return;
            case TablePage::Kind::Other:
                shallowestDamage_ = std::min(shallowestDamage_.value_or(depth), depth);
                return;
        }
    }

    // The depth of the leaves of the table's tree, found down the first child of each page; none
    // where a page on the way is damaged.
    std::optional<int> depthOfLeaves() const {
        qint64 number = root_;
        qint64 last = kLastRowId;
        for (int depth = 0; depth < kDeepestTree; ++depth) {
            const TablePage page =
                tablePageOf(pages_.page(number), number, pages_.pageCount(), kFirstRowId, last);
            if (page.kind != TablePage::Kind::Interior)
                return page.kind == TablePage::Kind::Leaf ? std::optional(depth) : std::nullopt;
            number = page.cells.empty() ? page.rightChild : page.cells.front().child;
            last = page.cells.empty() ? last : page.cells.front().id;
        }
        return std::nullopt;
    }

    // Copies the rows of a leaf that are not copied yet: at once, in the order of their ids, as
    // many as the leaf holds from the first of them on (so that the read ends with the leaf);
    // where damage in the leaf (a cell, a row's overflow pages) stops that, each of its other
    // rows by its id.
    void readLeaf(const TablePage& leaf) {
        const auto first =
            std::find_if(leaf.cells.begin(), leaf.cells.end(),
                         [this](const TablePage::Cell& c) { return !copied_.has(c.id); });
        if (first == leaf.cells.end())
            return;
        const FailedCalls before = failedCalls(from_);
        try {
            Statement rows(from_, rowsFrom(true));
            rows.bind(1, SqlValue::fromInteger(first->id));
            rows.bind(2, SqlValue::fromInteger(leaf.cells.end() - first));
            while (rows.step())
                insertRow(rows);
            return;
        } catch (const DbError& error) {
            damageOnly_(error, before);
        }
        for (auto cell = first; cell != leaf.cells.end(); ++cell)
            if (!copied_.has(cell->id))
                copyRow(cell->id);
    }

    // Copies the row whose id is `id`, where it can be read.
    void copyRow(qint64 id) {
        const FailedCalls before = failedCalls(from_);
        try {
            Statement row(
                from_,
                QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid = ?").arg(quoteName(table_)));
            row.bind(1, SqlValue::fromInteger(id));
            if (row.step())
                insertRow(row);
        } catch (const DbError& error) {
            damageOnly_(error, before);
        }
    }

    // Whether the table is one without row ids.
    bool withoutRowid() {
        try {
            Statement list(from_, QStringLiteral("SELECT wr FROM pragma_table_list WHERE schema = "
                                                 "'main' AND name = ?"));
            list.bind(1, SqlValue::fromText(table_));
            return list.step() && list.column(0).integer != 0;
        } catch (const DbError& error) {
            raiseFrom(error, from_);
        }
    }

    void copyByKey() {
        if (copyInOrder(keyOrder(false)))
            return;
        metDamage_ = true;
        reachedAll_ = false;
        copyInOrder(keyOrder(true));
    }

    // The order of the table's key, or the reverse: its columns with their collations.
    QString keyOrder(bool reverse) {
        QStringList terms;
        try {
            Statement key(from_, QStringLiteral(
                                     "SELECT x.name, x.coll, x.desc FROM pragma_index_list(?) AS "
                                     "l, pragma_index_xinfo(l.name) AS x WHERE l.origin = 'pk' AND "
                                     "x.key = 1 ORDER BY x.seqno"));
            key.bind(1, SqlValue::fromText(table_));
            while (key.step())
                terms << QStringLiteral("%1 COLLATE %2 %3")
                             .arg(quoteName(key.column(0).text), quoteName(key.column(1).text),
                                  (key.column(2).integer != 0) != reverse ? QStringLiteral("DESC")
                                                                          : QStringLiteral("ASC"));
        } catch (const DbError& error) {
            raiseFrom(error, from_);
        }
        return QStringLiteral(" ORDER BY ") + terms.join(QLatin1String(", "));
    }

    // Copies the rows of a table without row ids in `order`, up to the table's end (true) or
    // damage (false).
    bool copyInOrder(const QString& order) {
        const FailedCalls before = failedCalls(from_);
        try {
            Statement rows(from_,
                           QStringLiteral("SELECT * FROM %1%2").arg(quoteName(table_), order));
            while (rows.step())
                insertRow(rows);
            return true;
        } catch (const DbError& error) {
            damageOnly_(error, before);
            return false;
        }
    }

    // Inserts the row that `rows` has read into the new file, each value as the damaged file
    // holds it, and notes its id as copied.
    void insertRow(const Statement& rows) {
        Statement& insert = insertOf(rows);
        for (int i = 0; i < rows.columnCount(); ++i)
            if (const int rc = sqlite3_bind_value(insert.handle(), i + 1,
                                                  sqlite3_column_value(rows.handle(), i));
                rc != SQLITE_OK)
                throw DbError(kErrGeneral, QString::fromUtf8(sqlite3_errstr(rc)));
        kept_ += insert.run();
        insert.reset();
        if (!keyed_)
            copied_.add(rows.column(0).integer);
    }

    // The insert of a row as `rows` reads it: its id first, where it has one, then its columns.
    Statement& insertOf(const Statement& rows) {
        if (!insert_) {
            QStringList columns;
            QStringList marks;
            for (int i = 0; i < rows.columnCount(); ++i) {
                columns << (i == 0 && !keyed_ ? QStringLiteral("rowid")
                                              : quoteName(rows.columnName(i)));
                marks << QStringLiteral("?");
            }
            insert_ = std::make_unique<Statement>(
                to_, QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                         .arg(quoteName(table_), columns.join(QLatin1String(", ")),
                              marks.join(QLatin1String(", "))));
        }
        return *insert_;
    }

    Connection& from_;
    Connection& to_;
    QString table_;
    qint64 root_;
    const DamagedPages& pages_;
    const DamageOnly& damageOnly_;
    std::unique_ptr<Statement> insert_;
    bool keyed_ = false;
    qint64 kept_ = 0;
    CopiedIds copied_;
    bool metDamage_ = false;
    bool reachedAll_ = true;
    // The spans of ids that the read in their order passed over.
    std::vector<Span> passedOver_;
    std::unordered_set<qint64> visited_;
    std::optional<int> leafDepth_;
    std::optional<int> shallowestDamage_;
};

// Copies what can be read of a damaged database into a new one: first the tables, then
// their rows (read around the damage, or the regions that can't be read, that they meet, with
// the leaves of each table's tree found on the pages of `keptCopy`; the rows kept and lost of
// each such table noted in `report`), then indexes and triggers, which
// are built from the rows kept and check them as they are made. An index that the rows no
// longer allow is left out. A failure that is no damage (a read the share failed) ends the
// salvage: a table is never kept in part for it.
void salvage(Connection& from, Connection& to, const PartFile& keptCopy,
             UnreadableRegions& unreadable, RepairReport& report) {
    const DamageOnly damageOnly = [&](const DbError& error, const FailedCalls& before) {
        if (to.transactionFailed())
            raiseFrom(error, to);
        if (error.number() == kErrUnrecognizedFormat)
            return;
        if (!unreadable.explain(from, before))
            raiseFrom(error, from);
    };
    std::vector<SchemaEntry> entries;
    int pageSize = 0;
    try {
        Statement schema(from, QStringLiteral("SELECT type, name, sql, rootpage FROM sqlite_master "
                                              "WHERE sql IS NOT NULL ORDER BY rowid"));
        while (schema.step())
            entries.push_back({schema.column(0).text, schema.column(1).text, schema.column(2).text,
                               schema.column(3).integer});
        pageSize = static_cast<int>(from.scalar(QStringLiteral("PRAGMA page_size")).integer);
    } catch (const DbError& error) {
        raiseFrom(error, from);
    }
    const DamagedPages pages(keptCopy, pageSize, unreadable);
    const auto isTable = [](const SchemaEntry& e) {
        return e.type == QLatin1String("table") && !e.name.startsWith(QLatin1String("sqlite_"));
    };
    to.begin();
    try {
        for (const SchemaEntry& e : entries) {
            if (!isTable(e))
                continue;
            to.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteName(e.name)));
            to.exec(e.sql);
        }
        for (const SchemaEntry& e : entries) {
            if (!isTable(e))
                continue;
            TableSalvage table(from, to, e, pages, damageOnly);
            table.copy();
            if (!table.metDamage())
                continue;
            const qint64 held = table.readPassedOver();
            const qint64 lost = held < 0 ? -1 : std::max<qint64>(held - table.kept(), 0);
            if (lost != 0)
                report.damagedTables.push_back({e.name, table.kept(), lost, !table.reachedAll()});
        }
        // The AutoNumber counters, so that numbers given before are not given again.
        const FailedCalls before = failedCalls(from);
        try {
            Statement counters(from, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
            while (counters.step()) {
                to.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"),
                        {counters.column(0)});
                to.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                        {counters.column(0), counters.column(1)});
            }
        } catch (const DbError& error) {
            // No AutoNumber table, or its counters damaged: the numbers go on from the highest
            // number saved.
            if (error.number() != kErrNoSuchTable)
                damageOnly(error, before);
        }
        for (const SchemaEntry& e : entries) {
            if (e.type != QLatin1String("index") && e.type != QLatin1String("trigger"))
                continue;
            try {
                to.exec(e.sql);
            } catch (const DbError&) {
                // A unique index that the saved rows no longer allow.
                if (to.transactionFailed())
                    throw;
            }
        }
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

// Salvages what can be read of the damaged file of `live` into `repaired` and checks it;
// nothing is written to the live file.
void salvageInto(Connection& live, const PartFile& repaired, const PartFile& keptCopy,
                 UnreadableRegions& unreadable, RepairReport& report) {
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
        sqlite3_db_release_memory(live.handle());
        reach(RepairStep::Salvage);
        salvage(live, connectionOf(target), keptCopy, unreadable, report);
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
              const UnreadableRegions& unreadable) {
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
    copyPages(from, into, live.path());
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

}  // namespace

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

RepairReport repairDatabase(Database& exclusive) {
    RepairReport report;
    Connection& live = connectionOf(exclusive);
    const QString path = live.path();
    removeLeftRepairFiles(live);
    removeLeftPartFiles(path);
    QFile::remove(backupMarkerPath(path));
    UnreadableRegions unreadable(path);
    reach(RepairStep::Check);
    if (sound(checkLines(live, &unreadable))) {
        try {
            live.exec(QStringLiteral("REINDEX"));
        } catch (const DbError& error) {
            raiseFrom(error, live);
        }
        return report;
    }
    // The damaged file as it is, for whatever the salvage can't read. It stays a work file while
    // the live file is as the copy has it: a repair that fails meanwhile leaves no copy, or,
    // where the share is gone then, one that the next care run beside the file removes.
    PartFile damaged(keptCopyName(path));
    reach(RepairStep::Copy);
    copyLockedFile(path, damaged, unreadable);
    {
        PartFile repaired(path);
        salvageInto(live, repaired, damaged, unreadable, report);
        // The live file is written from here on, and a copy back that fails may have been
        // written all the same (its commit's answer lost): the copy takes its name first, so
        // that no failure and no process that dies from here on takes it away.
        report.keptCopy = keepUnderFreeName(damaged, path);
        try {
            copyBack(repaired, live, damaged, unreadable);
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
