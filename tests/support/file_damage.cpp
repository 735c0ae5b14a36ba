/*
 * Damages a SQLite database file underneath its connections: it lists a table's pages through
 * dbstat, zeroes a page, or restores index pages after a delete. Each write ends with
 * countAChange, so other connections drop the pages they cached.
 */
#include "support/file_damage.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/db/connection.h"
#include "platform/db/database.h"

namespace {

// This is the offset of SQLite's four-byte, big-endian file change counter in the header.
constexpr qint64 kChangeCounter = 24;

// Counts a change of the file in its header: a connection that finds the count changed forgets
// the pages it kept.
void countAChange(QFile& file) {
    file.seek(kChangeCounter);
    QByteArray counter = file.read(4);
    ASSERT_EQ(counter.size(), 4);
    // Adds one starting from the last byte and carries while a byte wraps to zero: 00 00 00 FF
    // becomes 00 00 01 00.
    for (int i = 3; i >= 0; --i) {
        counter[i] = char(quint8(counter[i]) + 1);
        if (counter[i] != 0)
            break;
    }
    file.seek(kChangeCounter);
    file.write(counter);
}

}  // namespace

QList<qint64> pagesOf(db::Database& database, const QString& name) {
    db::Statement pages(db::connectionOf(database),
                        QStringLiteral("SELECT pageno FROM dbstat WHERE name = ?"));
    pages.bind(1, db::SqlValue::fromText(name));
    QList<qint64> found;
    while (pages.step())
        found << pages.column(0).integer;
    return found;
}

void zeroPage(const QString& path, qint64 page) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Pages are numbered from 1, so page 1 starts at offset 0 and page 3 starts at twice the page
    // size.
    file.seek((page - 1) * db::Database::kPageSize);
    file.write(QByteArray(db::Database::kPageSize, '\0'));
    countAChange(file);
}

void dropRowKeepingItsIndexEntries(db::Database& database, const QString& table, qint64 id) {
    QList<qint64> indexPages;
    {
        db::Statement pages(db::connectionOf(database),
                            QStringLiteral("SELECT pageno FROM dbstat WHERE name IN (SELECT name "
                                           "FROM sqlite_master WHERE type = 'index' AND "
                                           "tbl_name = ?)"));
        pages.bind(1, db::SqlValue::fromText(table));
        while (pages.step())
            indexPages << pages.column(0).integer;
    }
    // With no index pages, nothing would be put back and the file would be left consistent.
    ASSERT_FALSE(indexPages.isEmpty());
    QFile file(database.name());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The whole file is kept as it was before the delete. Only the index pages are written back,
    // so the table's own pages keep the delete.
    const QByteArray before = file.readAll();
    database.execute(QStringLiteral("DELETE FROM [%1] WHERE Kennummer = %2").arg(table).arg(id));
    const qint64 size = db::Database::kPageSize;
    for (const qint64 page : indexPages) {
        file.seek((page - 1) * size);
        file.write(before.mid((page - 1) * size, size));
    }
    countAChange(file);
}
