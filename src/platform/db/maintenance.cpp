#include "platform/db/maintenance.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "platform/db/backup_marker.h"
#include "platform/db/companion_files.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/system_file.h"

namespace db {

namespace {

// Checks a file written by the maintenance: a database of the program that SQLite finds
// sound. A file that fails is removed.
void checkWrittenFile(const QString& path) {
    QStringList problems;
    try {
        Database written;
        written.open(path);
        problems = written.integrityCheck();
    } catch (const DbError& error) {
        problems = QStringList{error.text()};
    }
    // Nobody else writes a work file: nobody waits for its turn or reads its records.
    removeCompanionFiles(path);
    if (problems != QStringList{QStringLiteral("ok")}) {
        QFile::remove(path);
        throw DbError(kErrGeneral, QStringLiteral("The new file is not sound: %1")
                                       .arg(problems.join(QLatin1String("; "))));
    }
}

// Renames from over to in one step: the target is either the old file or the new one,
// never missing. A failure removes from and leaves the target as it was.
void renameOver(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(from);
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, to));
    }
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
// backup_marker.h). `betweenSteps` runs after every step.
void copyPages(sqlite3* from, sqlite3* into, const QString& sourceName,
               const std::function<void()>& betweenSteps = {}) {
    const bool ownRead = sqlite3_get_autocommit(from) != 0;
    if (ownRead) {
        sqlite3_exec(from, "BEGIN", nullptr, nullptr, nullptr);
        const int rc = execWaiting(from, "SELECT count(*) FROM sqlite_master");
        if (rc != SQLITE_OK) {
            sqlite3_exec(from, "ROLLBACK", nullptr, nullptr, nullptr);
            if (lockedResult(rc))
                throw DbError(kErrFileInUse, jetErrorText(kErrFileInUse, sourceName));
            throw DbError(kErrGeneral, QString::fromUtf8(sqlite3_errstr(rc)));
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
    if (lockedResult(rc))
        throw DbError(kErrFileInUse, jetErrorText(kErrFileInUse, sourceName));
    throw DbError(kErrGeneral, QString::fromUtf8(sqlite3_errstr(rc)));
}

// Makes a new, empty work file beside target under a name that no file has: the program
// writes there and removes or renames only that file, never one it did not make.
QString newWorkFile(const QString& target, const QString& suffix) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1.%2%3").arg(
            target, QString::number(QRandomGenerator::global()->generate(), 36), suffix);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (file.exists())
            continue;
        break;
    }
    throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, target));
}

// Writes a copy of the database of `from` into a new work file beside target and gives its
// name; a failure removes the work file.
QString copyToWorkFile(sqlite3* from, const QString& sourceName, const QString& target,
                       const std::function<void()>& betweenSteps = {}) {
    const QString part = newWorkFile(target, QStringLiteral(".part"));
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(part).constData(), &copy, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(copy);
        QFile::remove(part);
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, part));
    }
    sqlite3_exec(copy, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    try {
        copyPages(from, copy, sourceName, betweenSteps);
    } catch (...) {
        sqlite3_close_v2(copy);
        QFile::remove(part);
        throw;
    }
    sqlite3_close_v2(copy);
    return part;
}

// Checks a copy in its work file and renames it over the target.
void finishCopy(const QString& part, const QString& target) {
    checkWrittenFile(part);
    renameOver(part, target);
}

// The first of name, name.2, name.3 ... that no file has, for a file the program keeps.
QString freeName(const QString& name) {
    QString candidate = name;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = name + QStringLiteral(".%1").arg(n);
    return candidate;
}

// Copies the bytes of a database file that this process holds locked to a new file under
// the first free name of `kept` (an earlier kept copy stays), through a work file; the name
// written. The file is read through SQLite's file layer (system_file.h), so that the locks
// stay.
QString copyLockedFile(const QString& source, const QString& kept) {
    const QString part = newWorkFile(kept, QStringLiteral(".part"));
    SystemFile from(source);
    QFile to(part);
    const qint64 size = from.size();
    bool copied = size >= 0 && to.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 at = 0; copied && at < size; at += block.size()) {
        const int length = static_cast<int>(std::min<qint64>(block.size(), size - at));
        copied =
            from.read(block.data(), length, at) && to.write(block.constData(), length) == length;
    }
    copied = copied && to.flush();
    to.close();
    if (!copied) {
        QFile::remove(part);
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, kept));
    }
    const QString target = freeName(kept);
    renameOver(part, target);
    return target;
}

struct SchemaEntry {
    QString type;
    QString name;
    QString sql;
};

// Copies what can be read of a damaged database into a new one: first the tables, then
// their rows (each table as far as it reads), then indexes and triggers, which check the
// rows as they are made. An index that the rows no longer allow is left out.
void salvage(Connection& from, Connection& to) {
    std::vector<SchemaEntry> entries;
    {
        Statement schema(from, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE "
                                              "sql IS NOT NULL ORDER BY rowid"));
        while (schema.step())
            entries.push_back(
                {schema.column(0).text, schema.column(1).text, schema.column(2).text});
    }
    to.begin();
    try {
        for (const SchemaEntry& e : entries) {
            if (e.type != QLatin1String("table") || e.name.startsWith(QLatin1String("sqlite_")))
                continue;
            to.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteName(e.name)));
            to.exec(e.sql);
        }
        for (const SchemaEntry& e : entries) {
            if (e.type != QLatin1String("table") || e.name == QLatin1String("sqlite_sequence"))
                continue;
            try {
                Statement rows(from, QStringLiteral("SELECT * FROM %1").arg(quoteName(e.name)));
                bool hasRow = rows.step();
                if (!hasRow)
                    continue;
                QStringList marks;
                for (int i = 0; i < rows.columnCount(); ++i)
                    marks << QStringLiteral("?");
                Statement insert(to, QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (%2)")
                                         .arg(quoteName(e.name), marks.join(QLatin1String(", "))));
                for (; hasRow; hasRow = rows.step()) {
                    for (int i = 0; i < rows.columnCount(); ++i)
                        insert.bind(i + 1, rows.column(i));
                    insert.run();
                    insert.reset();
                }
            } catch (const DbError&) {
                // The rest of this table can't be read; the rows read so far stay. A write
                // that failed the new file's transaction ends the salvage.
                if (to.transactionFailed())
                    throw;
            }
        }
        // The AutoNumber counters, so that numbers given before are not given again.
        try {
            Statement counters(from, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
            while (counters.step()) {
                to.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"),
                        {counters.column(0)});
                to.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                        {counters.column(0), counters.column(1)});
            }
        } catch (const DbError&) {
            // No AutoNumber table, or its counters can't be read: the numbers go on from
            // the highest number saved.
            if (to.transactionFailed())
                throw;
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
    } catch (...) {
        to.rollback();
        throw;
    }
}

}  // namespace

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
    finishCopy(copyToWorkFile(live.handle(), live.path(), keptCopy), keptCopy);
    // The compacted file takes the page size of new files, whatever it had.
    live.exec(QStringLiteral("PRAGMA page_size = %1").arg(Database::kPageSize));
    live.exec(QStringLiteral("VACUUM"));
    live.schemaChanged();
    const QStringList problems = exclusive.integrityCheck();
    if (problems != QStringList{QStringLiteral("ok")})
        throw DbError(kErrGeneral, QStringLiteral("The compacted file is not sound: %1")
                                       .arg(problems.join(QLatin1String("; "))));
}

void repairDatabase(Database& exclusive) {
    Connection& live = connectionOf(exclusive);
    const QString path = live.path();
    bool sound = false;
    try {
        sound = exclusive.integrityCheck() == QStringList{QStringLiteral("ok")};
    } catch (const DbError&) {
        sound = false;
    }
    if (sound) {
        live.exec(QStringLiteral("REINDEX"));
        return;
    }
    // The damaged file as it is, for whatever the salvage can't read.
    copyLockedFile(path, path + QStringLiteral(".damaged"));
    // The salvage goes into a file of its own, which is removed whatever happens.
    const QString repaired = freeName(path + QStringLiteral(".repaired"));
    Database::create(repaired);
    sqlite3* from = nullptr;
    try {
        {
            Database target;
            target.open(repaired);
            salvage(live, connectionOf(target));
        }
        checkWrittenFile(repaired);
        // The salvaged pages go back into the live file in one journalled transaction, so
        // the file never disappears and an interruption leaves the damaged file as it was.
        if (sqlite3_open_v2(QFile::encodeName(repaired).constData(), &from, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK)
            throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, repaired));
        copyPages(from, live.handle(), repaired);
    } catch (...) {
        sqlite3_close_v2(from);
        QFile::remove(repaired);
        removeCompanionFiles(repaired);
        throw;
    }
    sqlite3_close_v2(from);
    QFile::remove(repaired);
    removeCompanionFiles(repaired);
    live.schemaChanged();
    const QStringList problems = exclusive.integrityCheck();
    if (problems != QStringList{QStringLiteral("ok")})
        throw DbError(kErrGeneral, QStringLiteral("The repaired file is not sound: %1")
                                       .arg(problems.join(QLatin1String("; "))));
}

void backupDatabase(const QString& source, const QString& target) {
    if (sameFile(source, target))
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, target));
    Database database;
    database.open(source);
    QString part;
    {
        BackupMarker marker(source);
        part = copyToWorkFile(connectionOf(database).handle(), source, target,
                              [&marker] { marker.beat(); });
    }
    database.close();
    finishCopy(part, target);
}

}  // namespace db
