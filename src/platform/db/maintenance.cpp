#include "platform/db/maintenance.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"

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

void refuseExisting(const QString& target) {
    if (QFileInfo::exists(target))
        throw DbError(kErrGeneral, QStringLiteral("The file '%1' exists already.").arg(target));
}

// Replaces target by replacement, keeping nothing of the old target.
void replaceFile(const QString& replacement, const QString& target) {
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, target));
    if (!QFile::rename(replacement, target))
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, target));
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

void compactDatabase(const QString& source, const QString& target) {
    refuseExisting(target);
    {
        Database database;
        database.open(source, OpenMode::Exclusive);
        connectionOf(database).exec(QStringLiteral("VACUUM INTO ?"), {SqlValue::fromText(target)});
    }
    checkWrittenFile(target);
}

void repairDatabase(const QString& path) {
    Database database;
    database.open(path, OpenMode::Exclusive);
    bool sound = false;
    try {
        sound = database.integrityCheck() == QStringList{QStringLiteral("ok")};
    } catch (const DbError&) {
        sound = false;
    }
    if (sound) {
        connectionOf(database).exec(QStringLiteral("REINDEX"));
        return;
    }
    const QString repaired = path + QStringLiteral(".repaired");
    QFile::remove(repaired);
    Database::create(repaired);
    {
        Database target;
        target.open(repaired);
        salvage(connectionOf(database), connectionOf(target));
    }
    database.close();
    checkWrittenFile(repaired);
    const QString damaged = path + QStringLiteral(".damaged");
    replaceFile(path, damaged);
    replaceFile(repaired, path);
}

void backupDatabase(const QString& source, const QString& target) {
    Database database;
    database.open(source);
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(part).constData(), &copy,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(copy);
        throw DbError(kErrCannotOpen, jetErrorText(kErrCannotOpen, part));
    }
    sqlite3_backup* backup =
        sqlite3_backup_init(copy, "main", connectionOf(database).handle(), "main");
    int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(copy);
    const QString message = QString::fromUtf8(sqlite3_errmsg(copy));
    if (backup)
        sqlite3_backup_finish(backup);
    sqlite3_close_v2(copy);
    if (rc != SQLITE_DONE) {
        QFile::remove(part);
        if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
            throw DbError(kErrFileInUse, jetErrorText(kErrFileInUse, source));
        throw DbError(kErrGeneral, message);
    }
    database.close();
    checkWrittenFile(part);
    replaceFile(part, target);
}

}  // namespace db
