#include "platform/db/maintenance.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <cstdio>

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/db/write_turn.h"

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

// Copies the main database of an SQLite connection into `into`, page by page through the
// online backup. The source's read lock is waited for up to the busy timeout; other
// connections go on writing before and after the copy.
void copyPages(sqlite3* from, sqlite3* into, const QString& sourceName) {
    sqlite3_backup* backup = sqlite3_backup_init(into, "main", from, "main");
    if (!backup)
        throw DbError(kErrGeneral, QString::fromUtf8(sqlite3_errmsg(into)));
    QElapsedTimer waited;
    waited.start();
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(backup, -1);
        const bool locked = (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
        if (!locked || waited.elapsed() >= Database::busyTimeout())
            break;
        QThread::msleep(5);
    }
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        return;
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
        throw DbError(kErrFileInUse, jetErrorText(kErrFileInUse, sourceName));
    throw DbError(kErrGeneral, QString::fromUtf8(sqlite3_errstr(rc)));
}

// Writes a copy of the database of `from` to target: under a temporary name beside it,
// checked, then renamed over the target.
void writeCopy(sqlite3* from, const QString& sourceName, const QString& target) {
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(part).constData(), &copy,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(copy);
        QFile::remove(part);
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, part));
    }
    sqlite3_exec(copy, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    try {
        copyPages(from, copy, sourceName);
    } catch (...) {
        sqlite3_close_v2(copy);
        QFile::remove(part);
        throw;
    }
    sqlite3_close_v2(copy);
    checkWrittenFile(part);
    renameOver(part, target);
}

// Copies the bytes of a file that this process holds locked to target, under a temporary
// name first.
void copyFileBytes(const QString& source, const QString& target) {
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(source, part)) {
        QFile::remove(part);
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, part));
    }
    renameOver(part, target);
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
    writeCopy(live.handle(), live.path(), keptCopy);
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
    copyFileBytes(path, path + QStringLiteral(".damaged"));
    const QString repaired = path + QStringLiteral(".repaired");
    QFile::remove(repaired);
    Database::create(repaired);
    {
        Database target;
        target.open(repaired);
        salvage(live, connectionOf(target));
    }
    checkWrittenFile(repaired);
    // The salvaged pages go back into the live file in one journalled transaction, so the
    // file never disappears and an interruption leaves the damaged file as it was.
    sqlite3* from = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(repaired).constData(), &from, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(from);
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, repaired));
    }
    try {
        copyPages(from, live.handle(), repaired);
    } catch (...) {
        sqlite3_close_v2(from);
        throw;
    }
    sqlite3_close_v2(from);
    QFile::remove(repaired);
    QFile::remove(WriteTurn::fileOf(repaired));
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
    writeCopy(connectionOf(database).handle(), source, target);
}

}  // namespace db
