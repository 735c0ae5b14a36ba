// The repair of a damaged database of the program, damage by damage: a table of the shapes a
// power cut, a failing disk or a program writing garbage leave in a file (a sector of a leaf zeroed
// or random, a leaf, an interior page, a root page, the free list's trunk, an overflow page, an
// index page, the workstations' page, random or unreadable on the simulated share). For each, the
// rows kept are exactly those the original's leaves hold whole after the damage, value by value;
// none is invented or changed; the counts told are the rows not kept; every lost appointment an
// index holds is named; and the repaired file is sound and takes new appointments.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/database_schema.h"
#include "core/date_formats.h"
#include "core/new_database.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair/held_file.h"
#include "platform/vb/variant.h"
#include "running_workstation.h"
#include "settings/database_care.h"
#include "settings/lost_rows_file.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/stored_row.h"
#include "support/test_process.h"

namespace {

constexpr int kAppointments = 3000;
constexpr int kPersons = 300;
constexpr int kTextBlocks = 1500;
constexpr int kKeys = 1200;
constexpr int kMeasurements = 3000;
constexpr int kLongNotes = 3;
// Appointments booked and deleted again in the middle of the others: their pages are free.
constexpr int kDeletedFirst = 1201;
constexpr int kDeletedLast = 1500;
constexpr int kSector = 512;

// A database of the program with appointments, persons, text blocks, long notes (each on
// overflow pages), a table without row ids and a view, as another tool may have added them, and
// free pages where appointments were deleted; with pages of `pageSize` bytes.
void makeFixture(const QString& path, int pageSize) {
    core::CreateNewDatabase(path, {});
    {
        db::Database database;
        database.open(path);
        db::Transaction transaction(database);
        for (int i = 1; i <= kPersons; ++i)
            database.execute(
                "INSERT INTO Patienten (Nachname, Vorname, Strasse, Geburtsdatum) VALUES (?, ?, "
                "?, ?)",
                {QStringLiteral("Name%1").arg(i), QStringLiteral("Vorname%1").arg(i % 37),
                 QStringLiteral("Weg %1").arg(i), vb::Variant::fromDate(20000 + i * 11)});
        const double minute = 1.0 / 1440;
        for (int i = 1; i <= kAppointments + (kDeletedLast - kDeletedFirst + 1); ++i) {
            const double begin = 46000 + i / 40 + 8.0 / 24 + (i % 40) * 15 * minute;
            database.execute(
                "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Name, Resources, "
                "Info, Status_Id, Datum_Bearbeitung, Bearbeiter_Id) VALUES (?, ?, ?, ?, ?, ?, 1, "
                "?, -1)",
                {vb::Variant::fromDate(begin), vb::Variant::fromDate(begin + 15 * minute),
                 vb::Variant::fromLong(1 + i % kPersons), QStringLiteral("Kunde %1").arg(i),
                 QStringLiteral("D%1;").arg(1 + i % 3),
                 QStringLiteral("Termin %1 ").arg(i) + QString(60, QLatin1Char('a' + i % 26)),
                 vb::Variant::fromDate(begin - 3)});
        }
        for (int i = 1; i <= kTextBlocks; ++i)
            database.execute(
                "INSERT INTO Textbausteine (myText) VALUES (?)",
                {QStringLiteral("Baustein %1 ").arg(i) + QString(40 + i % 50, QLatin1Char('t'))});
        for (int i = 1; i <= kLongNotes; ++i)
            database.execute("INSERT INTO Memos (Kennummer, Notizen) VALUES (?, ?)",
                             {10 + i, QStringLiteral("Notiz %1 ").arg(i) +
                                          QString(40000, QLatin1Char('m' + i))});
        database.execute("INSERT INTO Stations (MachineName, Name) VALUES ('HERE', 'Empfang')");
        transaction.commit();
    }
    db::Database database;
    database.open(path);
    db::Connection& raw = db::connectionOf(database);
    raw.exec("CREATE TABLE Kuerzel (Kurz TEXT PRIMARY KEY, Lang TEXT) WITHOUT ROWID");
    raw.exec(
        "CREATE VIEW TermineMitPerson AS SELECT t.Kennummer, p.Nachname FROM Termine t JOIN "
        "Patienten p ON p.Kennummer = t.Patient_Id");
    raw.begin();
    for (int i = 1; i <= kKeys; ++i)
        raw.exec("INSERT INTO Kuerzel VALUES (?, ?)",
                 {db::SqlValue::fromText(QStringLiteral("K%1").arg(i, 5, 10, QLatin1Char('0'))),
                  db::SqlValue::fromText(QStringLiteral("Lang ") + QString(30, QLatin1Char('k')))});
    // Numbers alone, without an index: a sector of zeros in a row of them leaves numbers.
    raw.exec(
        "CREATE TABLE Messwerte (Kennummer INTEGER PRIMARY KEY, a INTEGER, b INTEGER, c "
        "DOUBLE)");
    for (int i = 1; i <= kMeasurements; ++i)
        raw.exec("INSERT INTO Messwerte VALUES (?, ?, ?, ?)",
                 {db::SqlValue::fromInteger(i), db::SqlValue::fromInteger(100000 + i * 7919),
                  db::SqlValue::fromInteger(2000000000 - i * 104729),
                  db::SqlValue::fromReal(i * 0.37 + 1e6)});
    raw.commit();
    // Values another tool wrote through SQLite, which the program itself never writes: end times
    // with a fraction of a second, notes that begin as a formula, and text blocks of 255
    // characters one of which is an emoji (256 units of UTF-16).
    raw.exec("UPDATE Termine SET Datum_Ende = Datum_Ende + 0.5 / 86400 WHERE Kennummer % 20 = 3");
    raw.exec("UPDATE Termine SET Info = '=' || Info WHERE Kennummer % 50 = 7");
    raw.exec(
        "UPDATE Textbausteine SET myText = ? WHERE Kennummer % 100 = 9",
        {db::SqlValue::fromText(QString(254, QLatin1Char('e')) + QString::fromUtf8("\U0001F600"))});
    if (pageSize != db::Database::kPageSize) {
        raw.exec(QStringLiteral("PRAGMA page_size = %1").arg(pageSize));
        raw.exec("VACUUM");
    }
    raw.exec(QStringLiteral("DELETE FROM Termine WHERE Kennummer BETWEEN %1 AND %2")
                 .arg(kDeletedFirst)
                 .arg(kDeletedLast));
}

// The fixture of each page size, made once.
QString fixture(int pageSize) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fixture-%1.mdb").arg(pageSize));
    if (!QFile::exists(path))
        makeFixture(path, pageSize);
    return path;
}

sqlite3* openToRead(const QString& path) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    return handle;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 bigEndian(const QByteArray& bytes, qint64 at, int length) {
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value = value << 8 | static_cast<quint8>(bytes[at + i]);
    return value;
}

std::pair<qint64, int> varint(const QByteArray& bytes, qint64 at) {
    quint64 value = 0;
    for (int i = 0; i < 9; ++i) {
        const auto byte = static_cast<quint8>(bytes[at + i]);
        if (i == 8)
            return {qint64(value << 8 | byte), 9};
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return {qint64(value), i + 1};
    }
    return {0, 9};
}

struct Region {
    qint64 offset;
    qint64 length;
};

// Where a row of a table leaf lies in the file: its leaf, where its cell begins there, and the
// bytes of its cell and overflow pages.
struct StoredRow {
    qint64 leafOffset = 0;
    int cellStart = 0;
    std::vector<Region> bytes;
};

// The rows of the table leaves of the sound file `original` (pages of `pageSize` bytes), by table
// and id, as SQLite's file format places them: the pages come from SQLite's own list of them.
std::map<QString, std::map<qint64, StoredRow>> storedRows(const QString& path,
                                                          const QByteArray& original,
                                                          int pageSize) {
    std::map<QString, std::map<qint64, StoredRow>> rows;
    sqlite3* handle = openToRead(path);
    sqlite3_stmt* leaves = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT name, pageno FROM dbstat WHERE pagetype = 'leaf' AND name IN "
                       "(SELECT name FROM sqlite_master WHERE type = 'table')",
                       -1, &leaves, nullptr);
    const int usable = pageSize;
    while (sqlite3_step(leaves) == SQLITE_ROW) {
        const QString table =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(leaves, 0)));
        const qint64 page = sqlite3_column_int64(leaves, 1);
        const qint64 offset = (page - 1) * pageSize;
        const int header = page == 1 ? 100 : 0;
        if (static_cast<quint8>(original[offset + header]) != 0x0D)
            continue;  // a leaf of a table without row ids
        const int cells = int(bigEndian(original, offset + header + 3, 2));
        for (int i = 0; i < cells; ++i) {
            StoredRow row;
            row.leafOffset = offset;
            row.cellStart = int(bigEndian(original, offset + header + 8 + 2 * i, 2));
            qint64 at = offset + row.cellStart;
            const auto [payload, payloadLength] = varint(original, at);
            const auto [id, idLength] = varint(original, at + payloadLength);
            const qint64 local0 = at + payloadLength + idLength;
            const qint64 most = usable - 35;
            const qint64 least = (qint64(usable - 12) * 32 / 255) - 23;
            qint64 local = payload;
            if (payload > most) {
                const qint64 fitting = least + (payload - least) % (usable - 4);
                local = fitting <= most ? fitting : least;
            }
            const bool overflows = local < payload;
            row.bytes.push_back({at, local0 + local + (overflows ? 4 : 0) - at});
            qint64 rest = payload - local;
            quint32 next = overflows ? bigEndian(original, local0 + local, 4) : 0;
            while (overflows && rest > 0 && next) {
                const qint64 pageAt = qint64(next - 1) * pageSize;
                const qint64 take = std::min<qint64>(rest, usable - 4);
                row.bytes.push_back({pageAt, 4 + take});
                rest -= take;
                next = bigEndian(original, pageAt, 4);
            }
            rows[table][id] = row;
        }
    }
    sqlite3_finalize(leaves);
    sqlite3_close(handle);
    return rows;
}

// Whether the damaged file still holds the row whole on its leaf, as a decoding of the leaf
// finds it: the leaf's type and cell count as they were, a pointer of the leaf to the row's
// cell, and every byte of the cell and of its overflow pages as it was.
bool foundWhole(const StoredRow& row, const QByteArray& original, const QByteArray& damaged) {
    const qint64 leaf = row.leafOffset;
    const int header = leaf == 0 ? 100 : 0;
    const auto same = [&](qint64 at, qint64 length) {
        return original.mid(at, length) == damaged.mid(at, length);
    };
    if (!same(leaf + header, 1) || !same(leaf + header + 3, 2))
        return false;
    bool pointed = false;
    const int cells = int(bigEndian(damaged, leaf + header + 3, 2));
    for (int i = 0; i < cells && !pointed; ++i)
        pointed = int(bigEndian(damaged, leaf + header + 8 + 2 * i, 2)) == row.cellStart;
    if (!pointed)
        return false;
    for (const Region& region : row.bytes)
        if (!same(region.offset, region.length))
            return false;
    return true;
}

// Every row of every table of the file, by table and key, each value with its type.
std::map<QString, std::map<QString, QString>> rowsOf(const QString& path) {
    std::map<QString, std::map<QString, QString>> rows;
    sqlite3* handle = openToRead(path);
    sqlite3_stmt* tables = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT name, wr FROM pragma_table_list WHERE schema = 'main' AND type = "
                       "'table' AND name NOT LIKE 'sqlite_%'",
                       -1, &tables, nullptr);
    while (sqlite3_step(tables) == SQLITE_ROW) {
        const QByteArray table = reinterpret_cast<const char*>(sqlite3_column_text(tables, 0));
        const bool rowIds = sqlite3_column_int(tables, 1) == 0;
        rows[QString::fromUtf8(table)];  // also a table without rows
        sqlite3_stmt* read = nullptr;
        const QByteArray sql =
            "SELECT " + QByteArray(rowIds ? "rowid, " : "") + "* FROM \"" + table + "\"";
        EXPECT_EQ(sqlite3_prepare_v2(handle, sql.constData(), -1, &read, nullptr), SQLITE_OK);
        while (read && sqlite3_step(read) == SQLITE_ROW) {
            const QString key =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)));
            rows[QString::fromUtf8(table)][key] = StoredRowText(read);
        }
        sqlite3_finalize(read);
    }
    sqlite3_finalize(tables);
    sqlite3_close(handle);
    return rows;
}

qint64 scalar(const QString& path, const char* sql) {
    sqlite3* handle = openToRead(path);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr);
    const qint64 value =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return value;
}

// The pages of a table or an index ("leaf", "internal", "overflow"; the root "/"), in the
// order of their keys.
std::vector<qint64> pagesOf(const QString& path, const QString& name, const char* type) {
    sqlite3* handle = openToRead(path);
    sqlite3_stmt* pages = nullptr;
    const bool root = QLatin1String(type) == QLatin1String("root");
    sqlite3_prepare_v2(handle,
                       root ? "SELECT pageno FROM dbstat WHERE name = ?1 AND path = '/'"
                            : "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = ?2 AND "
                              "path <> '/' ORDER BY path",
                       -1, &pages, nullptr);
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(pages, 1, utf8.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(pages, 2, type, -1, SQLITE_STATIC);
    std::vector<qint64> numbers;
    while (sqlite3_step(pages) == SQLITE_ROW)
        numbers.push_back(sqlite3_column_int64(pages, 0));
    sqlite3_finalize(pages);
    sqlite3_close(handle);
    return numbers;
}

// Writes `bytes` at `at` of the file at `path`, and of `damaged`, the test's picture of it.
void damageAt(const QString& path, QByteArray& damaged, qint64 at, const QByteArray& bytes) {
    damaged.replace(at, bytes.size(), bytes);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(at));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

enum class Target {
    AppointmentLeaf,      // the leaf in the middle of the appointments
    AppointmentInterior,  // the interior page below the root that covers the deleted ones
    AppointmentRoot,
    FreeTrunk,
    Overflow,  // a page of a long note's overflow chain
    IndexPage,
    StationsPage,
    TextBlockLeaf,  // a table with no index but its key
    KeyedLeaf,      // a table without row ids
    NumbersLeaf,    // a table of numbers alone, without an index
};
enum class Damage {
    Zeros,
    Random,
    Unreadable,
    PointerToRoot,  // the first child pointer of an interior page points at the tree's root
    ChangedLetter,  // one letter of a note on the page is another (a bit the disk turned)
    // A pointer points at a leaf of another table: the first child pointer of the appointments'
    // interior page at a leaf of the persons, or the overflow pointer of a long note at a leaf of
    // the text blocks.
    PointerToOtherTable,
};

struct DamageCase {
    std::string label;
    int pageSize;
    Target target;
    Damage damage;
    int offset = 0;  // of the region within the page
    int length = 0;  // 0: the whole page
};

// The page the case damages.
qint64 targetPage(const QString& path, const QByteArray& original, const DamageCase& c) {
    const auto middle = [](const std::vector<qint64>& pages) {
        return pages.empty() ? 0 : pages[pages.size() / 2];
    };
    switch (c.target) {
        case Target::AppointmentLeaf:
            return middle(pagesOf(path, "Termine", "leaf"));
        case Target::AppointmentInterior: {
            // The interior page just above the leaves whose ids come first after the deleted ones.
            sqlite3* handle = openToRead(path);
            sqlite3_stmt* pages = nullptr;
            sqlite3_prepare_v2(handle,
                               "SELECT pageno, path FROM dbstat WHERE name = 'Termine' AND "
                               "pagetype = 'internal' AND path <> '/' ORDER BY path",
                               -1, &pages, nullptr);
            std::vector<qint64> interior;
            while (sqlite3_step(pages) == SQLITE_ROW)
                interior.push_back(sqlite3_column_int64(pages, 0));
            sqlite3_finalize(pages);
            sqlite3_close(handle);
            // The pages hold their keys in order: the deleted ids lie in about the 40th percent.
            return interior.empty() ? 0 : interior[interior.size() * 2 / 5];
        }
        case Target::AppointmentRoot:
            return pagesOf(path, "Termine", "root").front();
        case Target::FreeTrunk:
            return bigEndian(original, 32, 4);
        case Target::Overflow:
            return middle(pagesOf(path, "Memos", "overflow"));
        case Target::IndexPage:
            return middle(pagesOf(path, "Termine.DayPlanRows", "leaf"));
        case Target::StationsPage:
            return pagesOf(path, "Stations", "root").front();
        case Target::TextBlockLeaf:
            return middle(pagesOf(path, "Textbausteine", "leaf"));
        case Target::KeyedLeaf:
            return middle(pagesOf(path, "Kuerzel", "leaf"));
        case Target::NumbersLeaf:
            return middle(pagesOf(path, "Messwerte", "leaf"));
    }
    return 0;
}

class DamagedFileRepair : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedFileRepair, KeepsEveryRowThatReadsWholeAndNamesWhatItLost) {
    const DamageCase& c = GetParam();
    std::optional<SimulatedShare> share;
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    if (c.damage == Damage::Unreadable) {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        share.emplace();
        ASSERT_TRUE(share->mounted());
        path = share->path(QStringLiteral("vesk.mdb"));
    }
    const QString source = fixture(c.pageSize);
    ASSERT_TRUE(QFile::copy(source, path));
    const QByteArray original = fileBytes(source);
    const std::map<QString, std::map<QString, QString>> made = rowsOf(source);
    const std::map<QString, std::map<qint64, StoredRow>> stored =
        storedRows(source, original, c.pageSize);

    const qint64 page = targetPage(source, original, c);
    ASSERT_GT(page, 1);
    const qint64 at = (page - 1) * c.pageSize + c.offset;
    const int length = c.length ? c.length : c.pageSize;
    QByteArray damaged = original;
    if (c.damage == Damage::Unreadable) {
        share->failReadsOf(QStringLiteral("vesk.mdb"), quint64(at), quint64(length));
        damaged.replace(at, length, QByteArray(length, '\0'));  // the copy the repair keeps
    } else if (c.damage == Damage::ChangedLetter) {
        const qint64 note = original.indexOf("Termin ", at + c.pageSize / 2);
        ASSERT_GT(note, at);
        const qint64 letter = original.indexOf(' ', note + 7) + 5;
        ASSERT_NO_FATAL_FAILURE(
            damageAt(path, damaged, letter, QByteArray(1, damaged[letter] == 'x' ? 'y' : 'x')));
    } else if (c.damage == Damage::PointerToRoot || c.damage == Damage::PointerToOtherTable) {
        // The first child pointer of the interior page, or the overflow pointer of a long note.
        qint64 pointerAt = at + bigEndian(original, at + 12, 2);
        std::vector<qint64> others = pagesOf(source, "Termine", "root");
        if (c.damage == Damage::PointerToOtherTable && c.target == Target::AppointmentInterior) {
            others = pagesOf(source, QStringLiteral("Patienten"), "leaf");
        } else if (c.damage == Damage::PointerToOtherTable) {
            for (const auto& [id, place] : stored.at(QStringLiteral("Memos")))
                if (place.bytes.size() > 1)
                    pointerAt = place.bytes.front().offset + place.bytes.front().length - 4;
            others = pagesOf(source, QStringLiteral("Textbausteine"), "leaf");
        }
        ASSERT_FALSE(others.empty());
        const qint64 other = others[others.size() / 2];
        QByteArray pointer(4, '\0');
        for (int i = 0; i < 4; ++i)
            pointer[i] = char(other >> (8 * (3 - i)));
        ASSERT_NO_FATAL_FAILURE(damageAt(path, damaged, pointerAt, pointer));
    } else {
        QByteArray bytes(length, '\0');
        if (c.damage == Damage::Random) {
            QRandomGenerator garbage(quint32(page * 7919 + c.offset));
            for (char& byte : bytes)
                byte = static_cast<char>(garbage.bounded(256));
        }
        ASSERT_NO_FATAL_FAILURE(damageAt(path, damaged, at, bytes));
    }

    db::RepairReport report;
    {
        db::Database exclusive;
        exclusive.open(path, db::OpenMode::Exclusive);
        report = db::repairDatabase(exclusive);
    }
    // Each page read once: every page but those a sound free list names as free.
    qint64 free = 0;
    if (c.target != Target::FreeTrunk) {
        free = bigEndian(original, 36, 4);
        for (quint32 trunk = bigEndian(original, 32, 4); trunk; --free)
            trunk = bigEndian(original, qint64(trunk - 1) * c.pageSize, 4);
    }
    EXPECT_EQ(report.pageReads, report.pages - free);

    const std::map<QString, std::map<QString, QString>> kept = rowsOf(path);
    for (const auto& [table, rows] : made) {
        SCOPED_TRACE(table.toStdString());
        const auto found = kept.find(table);
        ASSERT_NE(found, kept.end());
        // None invented, none changed.
        for (const auto& [key, row] : found->second) {
            const auto was = rows.find(key);
            ASSERT_NE(was, rows.end()) << "invented: " << key.toStdString();
            EXPECT_EQ(was->second, row) << "changed: " << key.toStdString();
        }
        const auto places = stored.find(table);
        if (places == stored.end()) {
            // A table without row ids: every row is kept where the damage lies elsewhere.
            if (c.target != Target::KeyedLeaf) {
                EXPECT_EQ(found->second.size(), rows.size());
            }
            continue;
        }
        // Exactly the rows that read whole on their leaves.
        std::set<qint64> expected;
        for (const auto& [id, place] : places->second)
            if (foundWhole(place, original, damaged))
                expected.insert(id);
        std::set<qint64> keptIds;
        for (const auto& [key, row] : found->second)
            keptIds.insert(key.toLongLong());
        EXPECT_EQ(keptIds, expected);

        // The counts told: the rows not kept, where an index or the leaves can count them.
        const qint64 lost = qint64(rows.size()) - qint64(keptIds.size());
        const auto told = std::find_if(report.damagedTables.begin(), report.damagedTables.end(),
                                       [&](const db::SalvagedTable& t) { return t.name == table; });
        if (lost == 0) {
            EXPECT_EQ(told, report.damagedTables.end());
            continue;
        }
        ASSERT_NE(told, report.damagedTables.end());
        EXPECT_EQ(told->kept, qint64(keptIds.size()));
        const bool indexed =
            table == QLatin1String("Termine") || table == QLatin1String("Patienten");
        if (indexed && c.target != Target::IndexPage)
            EXPECT_EQ(told->lost, lost);
        else
            EXPECT_TRUE(told->lost == lost || told->lost == -1) << told->lost;
        // Each lost appointment an index holds is named, with its day and note.
        if (table == QLatin1String("Termine") && c.target != Target::IndexPage) {
            std::set<qint64> named;
            for (const db::LostRow& row : report.lostRows)
                if (row.table == table) {
                    named.insert(row.id);
                    EXPECT_TRUE(row.columns.contains(QStringLiteral("Datum_Beginn")));
                    EXPECT_TRUE(row.columns.contains(QStringLiteral("Info")));
                }
            std::set<qint64> notKept;
            for (const auto& [key, row] : rows)
                if (!keptIds.contains(key.toLongLong()))
                    notKept.insert(key.toLongLong());
            EXPECT_EQ(named, notKept);
        }
    }
    // No deleted appointment comes back.
    EXPECT_EQ(scalar(path, "SELECT count(*) FROM Termine WHERE Kennummer BETWEEN 1201 AND 1500"),
              0);

    db::Database repaired;
    repaired.open(path);
    EXPECT_EQ(repaired.integrityCheck(), QStringList{"ok"});
    EXPECT_EQ(scalar(path, "SELECT count(*) FROM sqlite_master WHERE name = 'TermineMitPerson'"),
              1);
    {
        db::Transaction transaction(repaired);
        for (int i = 0; i < 6000; ++i)
            repaired.execute(
                "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Info) VALUES (?, ?, ?)",
                {vb::Variant::fromDate(47000 + i / 40), vb::Variant::fromDate(47000),
                 QStringLiteral("neu %1").arg(i)});
        transaction.commit();
    }
    EXPECT_EQ(repaired.integrityCheck(), QStringList{"ok"});
    // No id given again: the new appointments come after every id the damaged file held.
    EXPECT_GT(scalar(path, "SELECT min(Kennummer) FROM Termine WHERE Info LIKE 'neu %'"),
              kAppointments + (kDeletedLast - kDeletedFirst + 1));
}

std::vector<DamageCase> damageCases() {
    std::vector<DamageCase> cases;
    const int page = db::Database::kPageSize;
    for (const Damage damage : {Damage::Zeros, Damage::Random}) {
        const std::string kind = damage == Damage::Zeros ? "Zeroed" : "Random";
        for (int sector = 0; sector < page / 4096; ++sector)
            cases.push_back({kind + "Sector4k" + std::to_string(sector), page,
                             Target::AppointmentLeaf, damage, sector * 4096, 4096});
        for (int sector = 0; sector < page / kSector; ++sector)
            cases.push_back({kind + "Sector512b" + std::to_string(sector), page,
                             Target::AppointmentLeaf, damage, sector * kSector, kSector});
        cases.push_back(
            {kind + "TextBlockSector", page, Target::TextBlockLeaf, damage, 8192, 4096});
        // Random numbers in place of numbers can't be told where no index holds them: a table
        // of numbers alone is damaged by zeros only here.
        for (const int sector : {8, 20})
            if (damage == Damage::Zeros)
                cases.push_back({kind + "NumbersSector" + std::to_string(sector), page,
                                 Target::NumbersLeaf, damage, sector * kSector, kSector});
    }
    const std::pair<Target, const char*> pages[] = {
        {Target::AppointmentLeaf, "Leaf"},      {Target::AppointmentInterior, "Interior"},
        {Target::AppointmentRoot, "Root"},      {Target::FreeTrunk, "FreeTrunk"},
        {Target::Overflow, "Overflow"},         {Target::IndexPage, "IndexPage"},
        {Target::StationsPage, "StationsPage"}, {Target::TextBlockLeaf, "TextBlockLeaf"},
        {Target::KeyedLeaf, "KeyedLeaf"},
    };
    for (const auto& [target, name] : pages) {
        // Small pages, so that the appointments' tree has interior pages below its root.
        cases.push_back({std::string("Random") + name, 1024, target, Damage::Random});
        cases.push_back({std::string("Unreadable") + name, 1024, target, Damage::Unreadable});
    }
    cases.push_back({"ChangedLetterInANote", page, Target::AppointmentLeaf, Damage::ChangedLetter});
    // A tree that points back to its root is read once, page by page, and ends.
    cases.push_back(
        {"InteriorPointingToRoot", 1024, Target::AppointmentInterior, Damage::PointerToRoot});
    // A page reached by a pointer that damage changed, and that gives the tree or the chain
    // nothing, stays for the table it belongs to.
    cases.push_back({"ChildPointerToAnotherTablesLeaf", 1024, Target::AppointmentInterior,
                     Damage::PointerToOtherTable});
    cases.push_back({"OverflowPointerToAnotherTablesLeaf", page, Target::Overflow,
                     Damage::PointerToOtherTable});
    cases.push_back({"RandomLeafOfLargePages", page, Target::AppointmentLeaf, Damage::Random});
    cases.push_back({"RandomRootOfLargePages", page, Target::AppointmentRoot, Damage::Random});
    cases.push_back(
        {"UnreadableLeafOfLargePages", page, Target::AppointmentLeaf, Damage::Unreadable});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedFileRepair, ::testing::ValuesIn(damageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             return info.param.label;
                         });

// Where the free list is damaged as well as an interior page above appointments, a leaf that no
// tree reaches can't be told from a page freed when appointments were deleted by the free list:
// every leaf whose rows the whole indexes name, as the leaf holds them, is kept; no deleted
// appointment comes back, and any read from a freed page is listed as read from a page no tree
// reaches.
TEST(DamagedFreeList, KeepsEveryLeafTheIndexesVouchForAndNoDeletedRow) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    const QString source = fixture(1024);
    ASSERT_TRUE(QFile::copy(source, path));
    const QByteArray original = fileBytes(source);
    const std::map<QString, std::map<QString, QString>> made = rowsOf(source);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QRandomGenerator garbage(17);
        for (const Target target : {Target::AppointmentInterior, Target::FreeTrunk}) {
            const qint64 page = targetPage(source, original, {"", 1024, target, Damage::Random});
            ASSERT_GT(page, 1);
            QByteArray bytes(1024, '\0');
            for (char& byte : bytes)
                byte = static_cast<char>(garbage.bounded(256));
            file.seek((page - 1) * 1024);
            file.write(bytes);
        }
    }
    db::RepairReport report;
    {
        db::Database exclusive;
        exclusive.open(path, db::OpenMode::Exclusive);
        report = db::repairDatabase(exclusive);
    }
    EXPECT_EQ(scalar(path, "SELECT count(*) FROM Termine WHERE Kennummer BETWEEN 1201 AND 1500"),
              0);
    EXPECT_EQ(rowsOf(path).at(QStringLiteral("Termine")), made.at(QStringLiteral("Termine")));
    for (const db::LostRow& row : report.lostRows) {
        if (row.table != QLatin1String("Termine"))
            continue;
        EXPECT_TRUE(row.fromUnplacedLeaf);
        EXPECT_GE(row.id, kDeletedFirst);
        EXPECT_LE(row.id, kDeletedLast);
    }
    for (const db::SalvagedTable& told : report.damagedTables)
        if (told.name == QLatin1String("Termine")) {
            EXPECT_EQ(told.lost, 0);
        }
}

// A page of deleted rows that no free list names (a page the file lost track of), with the root
// of their table damaged: every leaf is found by its shape. Where the table has indexes, none
// names the deleted ones, so none of them comes back, and every other row is kept. Where it has
// none (the text blocks), nothing tells a leaf no tree reaches from such a page: no row of those
// leaves is kept, none deleted comes back, and every one is listed as read from a page no tree
// reaches.
TEST(DeletedRows, OnAPageNoFreeListNamesNeverComeBack) {
    for (const char* table : {"Termine", "Textbausteine"}) {
        SCOPED_TRACE(table);
        const QString name = QString::fromLatin1(table);
        const bool indexed = name == QLatin1String("Termine");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
        const QString source = fixture(1024);
        ASSERT_TRUE(QFile::copy(source, path));
        QByteArray bytes = fileBytes(source);
        const std::map<qint64, StoredRow> stored = storedRows(source, bytes, 1024).at(name);
        const std::vector<qint64> leaves = pagesOf(source, name, "leaf");
        const qint64 leaf = leaves[leaves.size() * 3 / 4];
        std::vector<qint64> deleted;
        for (const auto& [id, row] : stored)
            if (row.leafOffset == (leaf - 1) * 1024)
                deleted.push_back(id);
        ASSERT_FALSE(deleted.empty());
        // The last page the first trunk of the free list names leaves the list, holding the leaf.
        const qint64 trunk = bigEndian(bytes, 32, 4);
        const qint64 trunkAt = (trunk - 1) * 1024;
        const quint32 listed = bigEndian(bytes, trunkAt + 4, 4);
        ASSERT_GT(listed, 0u);
        const qint64 lost = bigEndian(bytes, trunkAt + 8 + 4 * (listed - 1), 4);
        const auto setBigEndian = [&bytes](qint64 at, quint32 value) {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = char(value >> (8 * (3 - i)));
        };
        setBigEndian(trunkAt + 4, listed - 1);
        setBigEndian(36, bigEndian(bytes, 36, 4) - 1);
        bytes.replace((lost - 1) * 1024, 1024, bytes.mid((leaf - 1) * 1024, 1024));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const std::map<QString, QString> made = rowsOf(path).at(name);
        {
            db::Database database;
            database.open(path);
            database.execute(
                QStringLiteral("DELETE FROM %1 WHERE Kennummer BETWEEN ? AND ?").arg(name),
                {vb::Variant::fromLong(qint32(deleted.front())),
                 vb::Variant::fromLong(qint32(deleted.back()))});
        }
        {
            const qint64 root = pagesOf(path, name, "root").front();
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek((root - 1) * 1024);
            QRandomGenerator garbage(5);
            QByteArray random(1024, '\0');
            for (char& byte : random)
                byte = static_cast<char>(garbage.bounded(256));
            file.write(random);
        }
        db::RepairReport report;
        {
            db::Database exclusive;
            exclusive.open(path, db::OpenMode::Exclusive);
            report = db::repairDatabase(exclusive);
        }
        const std::map<QString, QString> kept = rowsOf(path).at(name);
        for (const qint64 id : deleted)
            EXPECT_FALSE(kept.contains(QString::number(id))) << id;
        for (const auto& [key, row] : kept)
            EXPECT_EQ(made.at(key), row);
        if (indexed) {
            EXPECT_EQ(kept.size(), made.size() - deleted.size());
            continue;
        }
        EXPECT_TRUE(kept.empty());
        std::set<qint64> fromLeaves;
        for (const db::LostRow& row : report.lostRows)
            if (row.table == name && row.fromUnplacedLeaf)
                fromLeaves.insert(row.id);
        for (const auto& [key, row] : made)
            EXPECT_TRUE(fromLeaves.contains(key.toLongLong())) << key.toStdString();
    }
}

// --- a file that SQLite can't open --------------------------------------------------------------

// Data care's repair in the user's language (English), every other workstation confirmed ended.
class DataCareRepair : public ::testing::Test {
  protected:
    void SetUp() override {
        core::setTextLanguage(QStringLiteral("EN"));
        core::InitGlobalTexts();
        core::setDateFormatFromSample(QStringLiteral("22.11.3333"));
    }
    void TearDown() override { core::resetTexts(); }
    // The fixture of `pageSize` copied to path_ (in a folder of the test's own): its bytes.
    QByteArray copyFixture(int pageSize) {
        source_ = fixture(pageSize);
        path_ = folder_.filePath(QStringLiteral("vesk.mdb"));
        EXPECT_TRUE(QFile::copy(source_, path_));
        return fileBytes(source_);
    }
    static settings::CareResult repair(const QString& path) {
        settings::ConfirmedEnds everyOther;
        everyOther.everyOther = true;
        return settings::RepairDatabaseFile(path, QStringLiteral("HERE"), everyOther);
    }

    QTemporaryDir folder_;
    QString path_;
    QString source_;
};

// Whether an index of `table` of all its rows (not of those of a condition) lies whole in
// `damaged`: every page of its tree as it was.
bool anIndexIsWhole(const QString& path, const QString& table, const QByteArray& original,
                    const QByteArray& damaged) {
    sqlite3* handle = openToRead(path);
    sqlite3_stmt* pages = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT d.name, d.pageno, d.pgsize FROM dbstat d JOIN sqlite_master m ON "
                       "m.name = d.name WHERE m.type = 'index' AND m.tbl_name = ? AND m.sql NOT "
                       "LIKE '% WHERE %'",
                       -1, &pages, nullptr);
    const QByteArray utf8 = table.toUtf8();
    sqlite3_bind_text(pages, 1, utf8.constData(), -1, SQLITE_TRANSIENT);
    std::map<QString, bool> whole;
    while (sqlite3_step(pages) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(pages, 0)));
        const qint64 size = sqlite3_column_int64(pages, 2);
        const qint64 at = (sqlite3_column_int64(pages, 1) - 1) * size;
        const bool same = damaged.mid(at, size) == original.mid(at, size);
        whole[name] = whole.contains(name) ? whole[name] && same : same;
    }
    sqlite3_finalize(pages);
    sqlite3_close(handle);
    return std::any_of(whole.begin(), whole.end(), [](const auto& index) { return index.second; });
}

// The rows of `table` of the file at `path` by `key`, each value as text with its numbers as
// numbers whether they are stored as integers or as reals (a table without declared types keeps
// a whole real as the integer its record holds); with `nullIsKey`, a null first value is the key,
// as a record holds a row id that is its table's key.
std::map<QString, QStringList> numbersAsNumbers(const QString& path, const QString& table,
                                                const QString& key, bool nullIsKey) {
    std::map<QString, QStringList> rows;
    sqlite3* handle = openToRead(path);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(handle,
                       ("SELECT " + key + ", * FROM \"" + table + "\"").toUtf8().constData(), -1,
                       &read, nullptr);
    while (read && sqlite3_step(read) == SQLITE_ROW) {
        QStringList values;
        // After the key: a table of found rows has its key twice ("id" is its row id).
        const int first = nullIsKey ? 2 : 1;
        for (int i = first; i < sqlite3_column_count(read); ++i) {
            const int type = sqlite3_column_type(read, i);
            if (type == SQLITE_NULL && i == first && nullIsKey)
                values << QString::number(sqlite3_column_double(read, 0), 'g', 17);
            else if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
                values << QString::number(sqlite3_column_double(read, i), 'g', 17);
            else
                values << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(read, i)));
        }
        rows[QString::number(sqlite3_column_int64(read, 0))] = values;
    }
    sqlite3_finalize(read);
    sqlite3_close(handle);
    return rows;
}

// The name of the first column of `table` in the file at `path`.
QString firstColumnOf(const QString& path, const QString& table) {
    sqlite3* handle = openToRead(path);
    sqlite3_stmt* column = nullptr;
    const QByteArray utf8 = table.toUtf8();
    sqlite3_prepare_v2(handle, "SELECT name FROM pragma_table_info(?) WHERE cid = 0", -1, &column,
                       nullptr);
    sqlite3_bind_text(column, 1, utf8.constData(), -1, SQLITE_TRANSIENT);
    const QString name =
        sqlite3_step(column) == SQLITE_ROW
            ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(column, 0)))
            : QString();
    sqlite3_finalize(column);
    sqlite3_close(handle);
    return name;
}

// The persons the repair kept in part, by their number: each in the repaired file at `path` with
// the number, name and first name it had in `original`, listed as kept in part, with the note in
// its remarks and nothing the indexes did not hold.
std::set<QString> personsKeptInPart(const QString& path, const QString& original,
                                    const settings::CareResult& result) {
    std::set<QString> kept;
    for (const db::LostRow& row : result.lostRows) {
        if (!row.keptInPart)
            continue;
        EXPECT_EQ(row.table, QStringLiteral("Patienten"));
        const QByteArray names =
            "SELECT Kennummer || '|' || Nachname || '|' || ifnull(Vorname, '') FROM Patienten "
            "WHERE Kennummer = " +
            QByteArray::number(row.id);
        sqlite3* was = openToRead(original);
        sqlite3* now = openToRead(path);
        sqlite3_stmt* a = nullptr;
        sqlite3_stmt* b = nullptr;
        sqlite3_prepare_v2(was, names.constData(), -1, &a, nullptr);
        sqlite3_prepare_v2(now, names.constData(), -1, &b, nullptr);
        EXPECT_EQ(sqlite3_step(a), SQLITE_ROW);
        EXPECT_EQ(sqlite3_step(b), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(a, 0)),
                     reinterpret_cast<const char*>(sqlite3_column_text(b, 0)));
        sqlite3_finalize(a);
        sqlite3_finalize(b);
        sqlite3_close(was);
        sqlite3_close(now);
        EXPECT_EQ(
            scalar(path, ("SELECT count(*) FROM Patienten WHERE Strasse IS NULL AND Info LIKE "
                          "'Kept in part by the repair of %' AND Kennummer = " +
                          QByteArray::number(row.id))
                             .constData()),
            1);
        kept.insert(QString::number(row.id));
    }
    return kept;
}

enum class Opening {
    HeaderSector,  // bytes 0 to 511 of page 1 zeroed: the file's header and the page's own
    // That and the leaf of the schema that names the appointments: no free list, no schema row
    HeaderAndSchemaLeaf,
    SchemaCells,  // the last 4 KB of page 1 zeroed: the cells of the schema's root
    SchemaLeaf,   // random bytes over the leaf of the schema that names the appointments
    Encoding,     // the header's text encoding changed to UTF-16
    CutShort,     // the file cut at 60 % of its length
};

struct OpeningCase {
    std::string label;
    int pageSize;
    Opening damage;
    QByteArray schemaOf = "Termine";  // SchemaLeaf: the table whose schema row the leaf holds
};

class UnopenableFileRepair : public DataCareRepair,
                             public ::testing::WithParamInterface<OpeningCase> {};

// The page of the schema's tree whose cells name `table`.
qint64 schemaLeafNaming(const QString& path, const QByteArray& bytes, int pageSize,
                        const QByteArray& table) {
    for (const qint64 page : pagesOf(path, QStringLiteral("sqlite_schema"), "leaf")) {
        const QByteArray leaf = bytes.mid((page - 1) * pageSize, pageSize);
        if (leaf.contains("CREATE TABLE \"" + table + "\"") ||
            leaf.contains("CREATE TABLE " + table + " "))
            return page;
    }
    return 0;
}

// A file whose header or schema damage keeps SQLite from opening it is repaired all the same:
// the salvage reads it without SQLite, takes the schema from whatever of it reads whole (its
// leaves found by their shape where page 1 is damaged) and the program's own for the rest, and
// finds the tables whose schema row is lost by their pages. The rebuilt file has every table and
// index of the program. No row is invented or changed, no deleted appointment comes back, every
// appointment and person on a whole page is kept, and the counts are those of the rows kept.
TEST_P(UnopenableFileRepair, KeepsWhatReadsWholeWithoutSQLiteOpeningTheFile) {
    const OpeningCase& c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    const QString source = fixture(c.pageSize);
    const QByteArray original = fileBytes(source);
    const std::map<QString, std::map<QString, QString>> made = rowsOf(source);
    const std::map<QString, std::map<qint64, StoredRow>> stored =
        storedRows(source, original, c.pageSize);
    QByteArray damaged = original;
    switch (c.damage) {
        case Opening::HeaderSector:
            damaged.replace(0, kSector, QByteArray(kSector, '\0'));
            break;
        case Opening::SchemaCells:
            damaged.replace(c.pageSize - 4096, 4096, QByteArray(4096, '\0'));
            break;
        case Opening::HeaderAndSchemaLeaf:
            damaged.replace(0, kSector, QByteArray(kSector, '\0'));
            [[fallthrough]];
        case Opening::SchemaLeaf: {
            const qint64 leaf = schemaLeafNaming(source, original, c.pageSize, c.schemaOf);
            ASSERT_GT(leaf, 1);
            QRandomGenerator garbage{quint32(leaf)};
            for (qint64 i = 0; i < c.pageSize; ++i)
                damaged[(leaf - 1) * c.pageSize + i] = static_cast<char>(garbage.bounded(256));
            break;
        }
        case Opening::Encoding:
            damaged[59] = 2;
            break;
        case Opening::CutShort:
            damaged.truncate(damaged.size() * 6 / 10);
            break;
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(damaged), damaged.size());
    }
    {
        db::Database refused;
        EXPECT_THROW(refused.open(path, db::OpenMode::Exclusive), db::DbError);
    }

    const settings::CareResult result = repair(path);
    ASSERT_EQ(result.outcome, settings::CareOutcome::Done) << result.detail.toStdString();
    EXPECT_TRUE(QFile::exists(result.detail));
    const std::map<QString, std::map<QString, QString>> kept = rowsOf(path);
    const std::set<QString> inPart = personsKeptInPart(path, source, result);
    // A tree whose table could not be told holds rows of one of the tables it could be, as they
    // were (a null first value standing for the row id where that table's key is its row id, as
    // the file stores it); one that fits no table of the program, rows of another program's
    // table that lost its schema row.
    QStringList foreign;
    for (const auto& [table, rows] : made)
        if (!kept.contains(table))
            foreign << table;
    for (const db::FoundTable& found : result.foundTables) {
        SCOPED_TRACE(found.name.toStdString());
        EXPECT_EQ(qint64(kept.at(found.name).size()), found.rows);
        // The rows of a tree of a table without row ids, by their first value, its key.
        const bool keyed = firstColumnOf(path, found.name) != QLatin1String("id");
        std::vector<std::map<QString, QStringList>> tables;
        for (const QString& table : found.fits.isEmpty() ? foreign : found.fits)
            tables.push_back(numbersAsNumbers(
                source, table, keyed ? firstColumnOf(source, table) : QStringLiteral("rowid"),
                false));
        for (const auto& [key, row] : numbersAsNumbers(
                 path, found.name, keyed ? QStringLiteral("c1") : QStringLiteral("id"), !keyed))
            EXPECT_TRUE(std::any_of(tables.begin(), tables.end(), [&](const auto& was) {
                return was.contains(key) && was.at(key) == row;
            })) << key.toStdString();
    }
    if (c.schemaOf == "AdrCategories") {
        ASSERT_FALSE(result.foundTables.empty());
        EXPECT_TRUE(result.foundTables.front().fits.contains(QString::fromLatin1(c.schemaOf)));
    }
    if (c.schemaOf == "AdrCategories" || c.schemaOf == "Textbausteine") {
        // The text blocks, whose records a number column of those tables could hold too, are
        // told by their row id; without a free list, by their tree of more than one level,
        // where no page of deleted rows can stand: all kept.
        EXPECT_EQ(kept.at(QStringLiteral("Textbausteine")).size(),
                  made.at(QStringLiteral("Textbausteine")).size());
    }
    if (c.schemaOf == "Messwerte") {
        // Its neighbour without row ids, whose pages are those of an index, is kept as a table of
        // its own too, found by records that end with no row id.
        ASSERT_EQ(foreign, (QStringList{QStringLiteral("Kuerzel"), QStringLiteral("Messwerte")}));
        ASSERT_EQ(result.foundTables.size(), 2u);
        std::set<qint64> rows;
        for (const db::FoundTable& found : result.foundTables) {
            EXPECT_TRUE(found.fits.isEmpty());
            rows.insert(found.rows);
        }
        EXPECT_EQ(rows, (std::set<qint64>{qint64(made.at(QStringLiteral("Kuerzel")).size()),
                                          qint64(made.at(QStringLiteral("Messwerte")).size())}));
    }
    for (const auto& [table, rows] : made) {
        SCOPED_TRACE(table.toStdString());
        if (foreign.contains(table))
            continue;
        const auto found = kept.find(table);
        ASSERT_NE(found, kept.end());
        // The uses of resources are counted again from the appointments kept, the changes to
        // the persons with the persons kept in part; what the layer keeps of the columns and
        // indexes of a table made by the program's own definition is as a new database has it.
        if (table == QLatin1String("tbl_resource_item_uses") ||
            table == QLatin1String("tbl_person_changes") ||
            table.startsWith(QLatin1String("vesk_")))
            continue;
        for (const auto& [key, row] : found->second) {
            const auto was = rows.find(key);
            ASSERT_NE(was, rows.end()) << "invented: " << key.toStdString();
            if (table != QLatin1String("Patienten") || !inPart.contains(key)) {
                EXPECT_EQ(was->second, row) << "changed: " << key.toStdString();
            }
        }
        const bool counted =
            table == QLatin1String("Termine") || table == QLatin1String("Patienten");
        if (counted) {
            // Every appointment and person whose bytes are whole on its leaf is kept.
            // An end time with a fraction of a second is kept where a whole index vouches for it.
            const bool vouched = anIndexIsWhole(source, table, original, damaged);
            std::set<qint64> expected;
            for (const auto& [id, place] : stored.at(table))
                if (foundWhole(place, original, damaged) &&
                    (vouched || table != QLatin1String("Termine") || id % 20 != 3))
                    expected.insert(id);
            std::set<qint64> keptIds;
            for (const auto& [key, row] : found->second)
                if (table != QLatin1String("Patienten") || !inPart.contains(key))
                    keptIds.insert(key.toLongLong());
            EXPECT_EQ(keptIds, expected);
        }
        const qint64 lost = qint64(rows.size()) - qint64(found->second.size()) +
                            (table == QLatin1String("Patienten") ? qint64(inPart.size()) : 0);
        const auto told = std::find_if(result.damagedTables.begin(), result.damagedTables.end(),
                                       [&](const db::SalvagedTable& t) { return t.name == table; });
        if (told != result.damagedTables.end()) {
            EXPECT_EQ(told->kept,
                      qint64(found->second.size()) -
                          (table == QLatin1String("Patienten") ? qint64(inPart.size()) : 0));
            EXPECT_TRUE(told->lost == lost || told->lost == -1) << told->lost;
        } else {
            EXPECT_EQ(lost, 0);
        }
    }
    EXPECT_EQ(scalar(path, "SELECT count(*) FROM Termine WHERE Kennummer BETWEEN 1201 AND 1500"),
              0);
    // The damaged schema is told: with every row of it kept where its leaves were found whole,
    // as losses that can't be counted where one of them was damaged too.
    const auto schema = std::find_if(
        result.damagedTables.begin(), result.damagedTables.end(),
        [](const db::SalvagedTable& t) { return t.name == QLatin1String("sqlite_master"); });
    if (c.damage == Opening::HeaderSector || c.damage == Opening::SchemaCells) {
        ASSERT_NE(schema, result.damagedTables.end());
        EXPECT_EQ(schema->lost, 0);
    } else if (c.damage == Opening::SchemaLeaf || c.damage == Opening::HeaderAndSchemaLeaf) {
        ASSERT_NE(schema, result.damagedTables.end());
        EXPECT_EQ(schema->lost, -1);
    }
    // Every table and index of the program, as a new database of it has them.
    const QString fresh = folder.filePath(QStringLiteral("fresh.mdb"));
    core::CreateNewDatabase(fresh, {});
    sqlite3* freshHandle = openToRead(fresh);
    sqlite3_stmt* names = nullptr;
    sqlite3_prepare_v2(freshHandle,
                       "SELECT name FROM sqlite_master WHERE type IN ('table', 'index') AND name "
                       "NOT LIKE 'sqlite_autoindex%'",
                       -1, &names, nullptr);
    const QByteArray has = "SELECT count(*) FROM sqlite_master WHERE name = '";
    while (sqlite3_step(names) == SQLITE_ROW) {
        const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(names, 0));
        EXPECT_EQ(scalar(path, (has + name + "'").constData()), 1) << name.toStdString();
    }
    sqlite3_finalize(names);
    sqlite3_close(freshHandle);
    db::Database repaired;
    repaired.open(path);
    EXPECT_EQ(repaired.integrityCheck(), QStringList{"ok"});
}

std::vector<OpeningCase> openingCases() {
    std::vector<OpeningCase> cases;
    const std::pair<Opening, const char*> damages[] = {
        {Opening::HeaderSector, "HeaderSector"},
        {Opening::HeaderAndSchemaLeaf, "HeaderAndSchemaLeaf"},
        {Opening::SchemaCells, "SchemaCells"},
        {Opening::SchemaLeaf, "SchemaLeaf"},
        {Opening::Encoding, "Encoding"},
        {Opening::CutShort, "CutShort"},
    };
    for (const auto& [damage, name] : damages) {
        cases.push_back({name, db::Database::kPageSize, damage});
        if (damage != Opening::SchemaCells && damage != Opening::Encoding)
            cases.push_back({std::string(name) + "OfSmallPages", 1024, damage});
    }
    // The leaf that names tables of one shape (a number and a text): their trees are kept as
    // tables of their own.
    cases.push_back({"SchemaLeafOfTablesAlike", 1024, Opening::SchemaLeaf, "AdrCategories"});
    cases.push_back(
        {"HeaderAndSchemaLeafOfTextBlocks", 1024, Opening::HeaderAndSchemaLeaf, "Textbausteine"});
    // Another program's table: its rows are kept as a table of their own.
    cases.push_back({"SchemaLeafOfAnotherProgramsTable", 1024, Opening::SchemaLeaf, "Messwerte"});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Damage, UnopenableFileRepair, ::testing::ValuesIn(openingCases()),
                         [](const ::testing::TestParamInfo<OpeningCase>& info) {
                             return info.param.label;
                         });

// Every row of every table of the file at `path` as in the file at `original`, but the uses of
// the resources, which a repair counts again from the appointments.
void expectSameRows(const QString& path, const QString& original) {
    const auto rows = rowsOf(path);
    for (const auto& [table, was] : rowsOf(original)) {
        ASSERT_TRUE(rows.contains(table)) << table.toStdString();
        if (table == QLatin1String("tbl_resource_item_uses"))
            continue;
        EXPECT_EQ(rows.at(table), was) << table.toStdString();
    }
}

// The fixture of 16 KB pages copied to `path` with bytes 0 to 511 zeroed: SQLite can't open it.
void copyWithHeaderZeroed(const QString& path) {
    QByteArray bytes = fileBytes(fixture(db::Database::kPageSize));
    bytes.replace(0, kSector, QByteArray(kSector, '\0'));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Where the schema must be searched for, every page is read once more, and no more: the page
// size where the header gives none (at most 64 places at each size), then each page at most twice.
TEST(SearchedSchema, ReadsEachPageAtMostTwice) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    ASSERT_NO_FATAL_FAILURE(copyWithHeaderZeroed(path));
    db::ProgramSchemaFile schema([](db::Database& empty) { core::createDatabaseSchema(empty); });
    db::RepairReport report;
    {
        db::HeldFile held(path);
        report = db::repairHeldFile(held, {}, &schema);
    }
    EXPECT_TRUE(report.schemaSearched);
    EXPECT_GE(report.pageReads, report.pages);
    EXPECT_LE(report.pageReads, 2 * report.pages + 8 * 64);
    expectSameRows(path, fixture(db::Database::kPageSize));
}

// Where SQLite can't open the file, the login check runs on the locks of the logins' file alone:
// the repair asks until every other workstation is confirmed ended (the list of the logins can't
// be read: the file is damaged), and a workstation whose program runs (its lock held) refuses it
// then, named by its number. The file stays as it was meanwhile.
TEST_F(DataCareRepair, ChecksTheLoginsByTheirLocksAloneWhereSQLiteCantOpenTheFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    ASSERT_TRUE(QFile::copy(fixture(db::Database::kPageSize), path));
    RunningWorkstation other(path, QStringLiteral("OTHER"));
    ASSERT_TRUE(other.loggedIn());
    ASSERT_NO_FATAL_FAILURE(copyWithHeaderZeroed(path));
    const QByteArray damaged = fileBytes(path);

    settings::CareResult result = settings::RepairDatabaseFile(path, QStringLiteral("HERE"));
    EXPECT_EQ(result.outcome, settings::CareOutcome::LoginsUnreadable);
    EXPECT_EQ(result.errorNumber, db::kErrUnrecognizedFormat);
    result = repair(path);
    EXPECT_EQ(result.outcome, settings::CareOutcome::OtherStationsLoggedIn);
    EXPECT_EQ(result.workingStations,
              QStringList{QStringLiteral("workstation no. %1").arg(other.slot())});
    EXPECT_EQ(fileBytes(path), damaged);
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));

    ASSERT_TRUE(other.kill());
    result = repair(path);
    ASSERT_EQ(result.outcome, settings::CareOutcome::Done) << result.detail.toStdString();
    expectSameRows(path, fixture(db::Database::kPageSize));
}

constexpr const char* kHeldPath = "VESK_TEST_HELD_PATH";
constexpr const char* kHeldSync = "VESK_TEST_HELD_SYNC";

// The second workstation of the test below: at each of its turns it tries the repair itself, and
// says what became of it.
TEST(HeldFileRepairProcess, TriesTheRepairAtEachTurn) {
    const QString sync = qEnvironmentVariable(kHeldSync);
    if (sync.isEmpty())
        GTEST_SKIP() << "runs as the second workstation of the test below";
    core::setTextLanguage(QStringLiteral("EN"));
    // A file in use is told after a second, not after the ten a workstation waits.
    db::Database::setBusyTimeout(1000);
    for (int turn = 1; !QFile::exists(sync + QStringLiteral("/end")); ++turn) {
        const QString mine = sync + QStringLiteral("/try-%1").arg(turn);
        while (!QFile::exists(mine) && !QFile::exists(sync + QStringLiteral("/end")))
            QThread::msleep(2);
        if (!QFile::exists(mine))
            break;
        settings::ConfirmedEnds everyOther;
        everyOther.everyOther = true;
        const settings::CareResult result = settings::RepairDatabaseFile(
            qEnvironmentVariable(kHeldPath), QStringLiteral("OTHER"), everyOther);
        QFile told(sync + QStringLiteral("/tried-%1.part").arg(turn));
        ASSERT_TRUE(told.open(QIODevice::WriteOnly));
        told.write(QByteArray::number(int(result.outcome)));
        told.close();
        ASSERT_TRUE(told.rename(sync + QStringLiteral("/tried-%1").arg(turn)));
    }
}

QString heldSync;
QList<settings::CareOutcome> triedMeanwhile;

void tryTheRepairElsewhere(db::RepairStep) {
    const int turn = int(triedMeanwhile.size()) + 1;
    touch(heldSync + QStringLiteral("/try-%1").arg(turn));
    const QString tried = heldSync + QStringLiteral("/tried-%1").arg(turn);
    waitFor(tried);
    QFile told(tried);
    triedMeanwhile << (told.open(QIODevice::ReadOnly)
                           ? settings::CareOutcome(told.readAll().toInt())
                           : settings::CareOutcome::Failed);
}

// A file that SQLite can't open is held alone by SQLite's own locks from before the repair reads
// it until the rebuilt file has its name: the repair another workstation tries at each step
// meanwhile (its copy, its salvage) is refused as a file in use; once the rebuilt file is in
// place, it runs.
TEST_F(DataCareRepair, HoldsAFileSQLiteCantOpenAloneUntilTheRebuiltFileIsInPlace) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    ASSERT_NO_FATAL_FAILURE(copyWithHeaderZeroed(path));
    QTemporaryDir sync;
    heldSync = sync.path();
    triedMeanwhile.clear();
    TestProcess other(QStringLiteral("HeldFileRepairProcess.TriesTheRepairAtEachTurn"));
    other.setVariable(kHeldPath, path);
    other.setVariable(kHeldSync, sync.path());
    ASSERT_TRUE(other.start());
    db::setRepairHook(tryTheRepairElsewhere);
    const settings::CareResult result = repair(path);
    db::setRepairHook(nullptr);
    ASSERT_EQ(result.outcome, settings::CareOutcome::Done) << result.detail.toStdString();
    EXPECT_EQ(triedMeanwhile, (QList<settings::CareOutcome>{settings::CareOutcome::FileInUse,
                                                            settings::CareOutcome::FileInUse}));
    tryTheRepairElsewhere(db::RepairStep::Check);
    EXPECT_EQ(triedMeanwhile.back(), settings::CareOutcome::Done);
    touch(sync.path() + QStringLiteral("/end"));
    EXPECT_TRUE(other.passes());
    expectSameRows(path, fixture(db::Database::kPageSize));
}

// A file that is no database of the program at all is refused as damage is where it can't be
// repaired, and left as it is: another program's sound database, the same with its header gone
// (no page of it reads as a table of the program), a text, a file of zeros.
TEST_F(DataCareRepair, RefusesAFileThatIsNoDatabaseOfTheProgram) {
    QTemporaryDir folder;
    const QString foreign = folder.filePath(QStringLiteral("other.db"));
    {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(foreign).constData(), &handle), SQLITE_OK);
        sqlite3_exec(handle,
                     "CREATE TABLE samples (a REAL, b REAL, c REAL, d BLOB); BEGIN; WITH RECURSIVE "
                     "n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) INSERT INTO "
                     "samples SELECT i * 0.5, i * 1.5, i * 2.5, randomblob(20) FROM n; COMMIT",
                     nullptr, nullptr, nullptr);
        sqlite3_close(handle);
    }
    QByteArray headerless = fileBytes(foreign);
    headerless.replace(0, kSector, QByteArray(kSector, '\0'));
    const std::pair<const char*, QByteArray> files[] = {
        {"another program's database", fileBytes(foreign)},
        {"its header gone", headerless},
        {"a text",
         QByteArray("not a database at all, just some text that is long enough").repeated(20)},
        {"zeros", QByteArray(65536, '\0')},
    };
    for (const auto& [kind, bytes] : files) {
        SCOPED_TRACE(kind);
        const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
        QFile::remove(path);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
        }
        const settings::CareResult result = repair(path);
        EXPECT_EQ(result.outcome, settings::CareOutcome::UnrecognizedFormat);
        EXPECT_EQ(fileBytes(path), bytes);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));
    }
}

// A trunk page of the free list that the disk under the network folder can't read is a free list
// that can't be trusted: the repair goes on, keeps every row, and tells the disk.
TEST_F(DataCareRepair, GoesOnPastAFreeListTrunkTheDiskCantRead) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString path = share.path(QStringLiteral("vesk.mdb"));
    const QString source = fixture(db::Database::kPageSize);
    ASSERT_TRUE(QFile::copy(source, path));
    const QByteArray original = fileBytes(source);
    const qint64 trunk = bigEndian(original, 32, 4);
    ASSERT_GT(trunk, 1);
    share.failReadsOf(QStringLiteral("vesk.mdb"), quint64(trunk - 1) * db::Database::kPageSize,
                      db::Database::kPageSize);
    const settings::CareResult result = repair(path);
    ASSERT_EQ(result.outcome, settings::CareOutcome::Done) << result.detail.toStdString();
    EXPECT_TRUE(result.diskFailed);
    expectSameRows(path, source);
}

// The fixture of small pages with 500 appointments more deleted, copied to `path`: a free list of
// more than one trunk, whose leaves hold the pages of the deleted appointments, 500 of them with
// their cells still on them. Its trunk pages.
std::vector<qint64> copyWithLongFreeList(const QString& path) {
    static QTemporaryDir folder;
    const QString made = folder.filePath(QStringLiteral("long-free-list.mdb"));
    if (!QFile::exists(made)) {
        EXPECT_TRUE(QFile::copy(fixture(1024), made));
        db::Database database;
        database.open(made);
        // Without SQLite's secure deletion, as another build of it or another tool deletes: the
        // free pages still hold the deleted appointments' cells.
        db::connectionOf(database).exec("PRAGMA secure_delete = OFF");
        database.execute("DELETE FROM Termine WHERE Kennummer BETWEEN 2001 AND 2500");
    }
    EXPECT_TRUE(QFile::copy(made, path));
    const QByteArray bytes = fileBytes(made);
    std::vector<qint64> trunks;
    for (qint64 trunk = bigEndian(bytes, 32, 4); trunk != 0 && trunks.size() < 100;
         trunk = bigEndian(bytes, (trunk - 1) * 1024, 4))
        trunks.push_back(trunk);
    return trunks;
}

// A trunk page of a free list that holds the pages of 800 deleted appointments, the first or a
// later one, zeroed or unreadable on the share: the free list can't be trusted, so its pages are
// read as pages no tree reaches. The repair ends, keeps every row of the file as it was, brings
// no deleted appointment back, and lists only deleted ones as read from pages no tree reaches.
TEST_F(DataCareRepair, KeepsEveryRowAndNoDeletedOnePastADamagedFreeListTrunk) {
    const bool onShare = SimulatedShare::unavailable().isEmpty();
    for (const bool unreadable : {false, true}) {
        for (const int which : {0, 1}) {
            SCOPED_TRACE(std::string(unreadable ? "unreadable" : "zeroed") + " trunk " +
                         std::to_string(which));
            if (unreadable && !onShare)
                continue;  // told once below
            std::unique_ptr<SimulatedShare> share;
            QTemporaryDir folder;
            QString path = folder.filePath(QStringLiteral("vesk.mdb"));
            if (unreadable) {
                share = std::make_unique<SimulatedShare>();
                ASSERT_TRUE(share->mounted());
                path = share->path(QStringLiteral("vesk.mdb"));
            }
            const std::vector<qint64> trunks = copyWithLongFreeList(path);
            ASSERT_GE(trunks.size(), 2u);
            const std::map<QString, std::map<QString, QString>> made = rowsOf(path);
            const qint64 trunk = trunks[size_t(which)];
            if (unreadable) {
                share->failReadsOf(QStringLiteral("vesk.mdb"), quint64(trunk - 1) * 1024, 1024);
            } else {
                QByteArray bytes = fileBytes(path);
                ASSERT_NO_FATAL_FAILURE(
                    damageAt(path, bytes, (trunk - 1) * 1024, QByteArray(1024, '\0')));
            }

            const settings::CareResult result = repair(path);
            ASSERT_EQ(result.outcome, settings::CareOutcome::Done) << result.detail.toStdString();
            EXPECT_EQ(result.diskFailed, unreadable);
            const auto kept = rowsOf(path);
            for (const auto& [table, rows] : made) {
                if (table == QLatin1String("tbl_resource_item_uses"))
                    continue;
                ASSERT_TRUE(kept.contains(table));
                EXPECT_TRUE(kept.at(table) == rows) << table.toStdString();
            }
            EXPECT_EQ(scalar(path,
                             "SELECT count(*) FROM Termine WHERE Kennummer BETWEEN 1201 AND "
                             "1500 OR Kennummer BETWEEN 2001 AND 2500"),
                      0);
            for (const db::LostRow& row : result.lostRows) {
                EXPECT_EQ(row.table, QStringLiteral("Termine"));
                EXPECT_TRUE(row.fromUnplacedLeaf);
                EXPECT_TRUE((row.id >= 1201 && row.id <= 1500) ||
                            (row.id >= 2001 && row.id <= 2500))
                    << row.id;
            }
            for (const db::SalvagedTable& told : result.damagedTables)
                EXPECT_EQ(told.lost, 0) << told.name.toStdString();
        }
    }
    if (!onShare)
        GTEST_SKIP() << "the unreadable trunk: " << SimulatedShare::unavailable().toStdString();
}

// --- the list of what a repair lost ---------------------------------------------------------

// The value of `column` of the row `id` of `table` in the file at `path`, as SQLite holds it.
db::SqlValue storedValue(const QString& path, const QString& table, const QString& column,
                         qint64 id) {
    db::Database database;
    database.open(path);
    return db::connectionOf(database).scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(column, table),
        {db::SqlValue::fromInteger(id)});
}

bool sameValue(const db::SqlValue& a, const db::SqlValue& b) {
    if (a.kind == db::SqlValue::Kind::Text || b.kind == db::SqlValue::Kind::Text)
        return a.kind == b.kind && a.text == b.text;
    return a.isNull() == b.isNull() && a.number() == b.number();
}

// The indexes of all rows of `table` (not of those of a condition) that lie whole in
// `damaged`, each with its columns.
std::map<QString, QStringList> wholeIndexes(const QString& path, const QString& table,
                                            const QByteArray& original, const QByteArray& damaged) {
    std::map<QString, QStringList> whole;
    sqlite3* handle = openToRead(path);
    sqlite3_stmt* indexes = nullptr;
    sqlite3_prepare_v2(handle,
                       "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND "
                       "sql IS NOT NULL AND sql NOT LIKE '% WHERE %'",
                       -1, &indexes, nullptr);
    const QByteArray utf8 = table.toUtf8();
    sqlite3_bind_text(indexes, 1, utf8.constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(indexes) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(indexes, 0)));
        bool intact = true;
        sqlite3_stmt* pages = nullptr;
        sqlite3_prepare_v2(handle, "SELECT pageno, pgsize FROM dbstat WHERE name = ?", -1, &pages,
                           nullptr);
        const QByteArray index = name.toUtf8();
        sqlite3_bind_text(pages, 1, index.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(pages) == SQLITE_ROW) {
            const qint64 size = sqlite3_column_int64(pages, 1);
            const qint64 at = (sqlite3_column_int64(pages, 0) - 1) * size;
            intact = intact && damaged.mid(at, size) == original.mid(at, size);
        }
        sqlite3_finalize(pages);
        if (!intact)
            continue;
        sqlite3_stmt* columns = nullptr;
        sqlite3_prepare_v2(handle, "SELECT name FROM pragma_index_info(?) ORDER BY seqno", -1,
                           &columns, nullptr);
        sqlite3_bind_text(columns, 1, index.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(columns) == SQLITE_ROW)
            whole[name] << QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(columns, 0)));
        sqlite3_finalize(columns);
    }
    sqlite3_finalize(indexes);
    sqlite3_close(handle);
    return whole;
}

// The lines of the list of lost records beside the kept copy, without the header.
QList<QStringList> listLines(const settings::LostRowsFile& written) {
    QFile file(written.path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << written.path.toStdString();
    QList<QStringList> lines;
    const QStringList all =
        QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < all.size(); ++i)
        lines << all[i].split(QLatin1Char('\t'));
    return lines;
}

// Ten neighbouring pages zeroed, leaves of the appointments and of their indexes side by side as
// a failing region of a disk leaves them: every lost appointment is listed, with what each whole
// index tells of it (its day and times from the date indexes, its person from Patient_Id, the
// rest from DayPlanRows where that names it), every value as it was; no kept one is listed, and a
// note that begins as a formula is written so that a spreadsheet shows it as text.
TEST_F(DataCareRepair, ListsEveryLostAppointmentWithWhatEachIndexTells) {
    const int pageSize = db::Database::kPageSize;
    const QByteArray original = copyFixture(pageSize);
    const QString& path = path_;
    const QString& source = source_;
    const std::vector<qint64> leaves = pagesOf(source, QStringLiteral("Termine"), "leaf");
    const qint64 first = leaves[leaves.size() / 2];
    QByteArray damaged = original;
    ASSERT_NO_FATAL_FAILURE(
        damageAt(path, damaged, (first - 1) * pageSize, QByteArray(10 * pageSize, '\0')));
    const std::map<QString, QStringList> whole =
        wholeIndexes(source, QStringLiteral("Termine"), original, damaged);
    ASSERT_FALSE(whole.empty());
    ASSERT_LT(whole.size(), 7u);  // the damage met indexes too

    const settings::CareResult result = repair(path);
    ASSERT_EQ(result.outcome, settings::CareOutcome::Done) << result.detail.toStdString();
    const std::map<QString, QString> made = rowsOf(source).at(QStringLiteral("Termine"));
    const std::map<QString, QString> kept = rowsOf(path).at(QStringLiteral("Termine"));
    std::set<qint64> lost;
    for (const auto& [key, row] : made)
        if (!kept.contains(key))
            lost.insert(key.toLongLong());
    ASSERT_GT(lost.size(), 20u);
    std::map<qint64, const db::LostRow*> listed;
    for (const db::LostRow& row : result.lostRows)
        if (row.table == QLatin1String("Termine"))
            listed[row.id] = &row;
    std::set<qint64> listedIds;
    for (const auto& [id, row] : listed)
        listedIds.insert(id);
    EXPECT_EQ(listedIds, lost);
    for (const qint64 id : lost) {
        if (!listed.contains(id))
            continue;
        const db::LostRow& row = *listed.at(id);
        EXPECT_FALSE(row.fromUnplacedLeaf);
        for (const auto& [index, columns] : whole)
            for (const QString& column : columns) {
                const qsizetype at = row.columns.indexOf(column);
                ASSERT_GE(at, 0) << id << " " << column.toStdString() << " of "
                                 << index.toStdString();
                EXPECT_TRUE(sameValue(row.values[size_t(at)],
                                      storedValue(source, QStringLiteral("Termine"), column, id)))
                    << id << " " << column.toStdString();
            }
    }
    const settings::LostRowsFile written =
        settings::WriteLostRowsFile(result.detail, result.lostRows, result.damagedTables, path);
    EXPECT_EQ(written.appointments, int(lost.size()));
    EXPECT_EQ(written.appointmentsUnlisted, 0);
    const QString told = settings::LostRowsReport(written);
    EXPECT_TRUE(told.contains(QStringLiteral("%1 appointments.").arg(lost.size())))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("no index"))) << told.toStdString();
    // The lines without the resources an index held name that field as not read.
    qint64 withoutResources = 0;
    for (const auto& [id, row] : listed)
        withoutResources += row->columns.contains(QStringLiteral("Resources")) ? 0 : 1;
    ASSERT_GT(withoutResources, 0);
    qint64 resourcesNotRead = 0;
    int formulas = 0;
    for (const QStringList& line : listLines(written)) {
        ASSERT_EQ(line.size(), 11);
        if (line[4].isEmpty() &&
            line[9].split(QStringLiteral(", ")).contains(QStringLiteral("Resource")))
            ++resourcesNotRead;
        if (line[8].startsWith(QLatin1Char('\'')) && line[8].mid(1).startsWith(QLatin1Char('=')))
            ++formulas;
        EXPECT_FALSE(line[8].startsWith(QLatin1Char('='))) << line[8].toStdString();
    }
    EXPECT_GT(formulas, 0);
    EXPECT_EQ(resourcesNotRead, withoutResources);
}

// Where lost appointments are named by no index (the file's indexes of them are gone), the box
// says how many the list can't hold.
TEST_F(DataCareRepair, CountsTheLostAppointmentsNoIndexNames) {
    const int pageSize = db::Database::kPageSize;
    copyFixture(pageSize);
    const QString& path = path_;
    {
        db::Database database;
        database.open(path);
        db::Connection& raw = db::connectionOf(database);
        QStringList indexes;
        db::Statement names(raw,
                            "SELECT name FROM sqlite_master WHERE type = 'index' AND "
                            "tbl_name = 'Termine' AND sql IS NOT NULL");
        while (names.step())
            indexes << names.column(0).text;
        for (const QString& index : indexes)
            raw.exec(QStringLiteral("DROP INDEX %1").arg(db::quoteName(index)));
    }
    const QByteArray original = fileBytes(path);
    const std::vector<qint64> leaves = pagesOf(path, QStringLiteral("Termine"), "leaf");
    const qint64 at = leaves[leaves.size() / 2] * pageSize - 4096;
    QByteArray damaged = original;
    ASSERT_NO_FATAL_FAILURE(damageAt(path, damaged, at, QByteArray(4096, '\0')));
    qint64 broken = 0;
    const auto stored = storedRows(path, original, pageSize);
    for (const auto& [id, place] : stored.at(QStringLiteral("Termine")))
        broken += foundWhole(place, original, damaged) ? 0 : 1;
    ASSERT_GT(broken, 1);

    const settings::CareResult result = repair(path);
    ASSERT_EQ(result.outcome, settings::CareOutcome::Done) << result.detail.toStdString();
    const settings::LostRowsFile written =
        settings::WriteLostRowsFile(result.detail, result.lostRows, result.damagedTables, path);
    EXPECT_EQ(written.appointmentsUnlisted, broken);
    EXPECT_TRUE(settings::LostRowsReport(written).endsWith(
        QStringLiteral(" %1 lost appointments are named by no index of the damaged file, so the "
                       "list can't hold them.")
            .arg(broken)))
        << settings::LostRowsReport(written).toStdString();
}

// A sector of a leaf of the persons zeroed: every lost person whose number, name and first name
// the whole indexes still name is kept in part, with the values the indexes hold and a note in
// the remarks; no appointment is left without its person's name, and the list names each of them
// with their number as kept in part, and the box tells to complete them.
TEST_F(DataCareRepair, KeepsInPartEveryLostPersonTheIndexesName) {
    const int pageSize = db::Database::kPageSize;
    const QByteArray original = copyFixture(pageSize);
    const QString& path = path_;
    const QString& source = source_;
    const qint64 leaf = pagesOf(source, QStringLiteral("Patienten"), "leaf").front();
    const qint64 at = leaf * pageSize - 4096;
    QByteArray damaged = original;
    ASSERT_NO_FATAL_FAILURE(damageAt(path, damaged, at, QByteArray(4096, '\0')));
    const std::map<QString, QStringList> whole =
        wholeIndexes(source, QStringLiteral("Patienten"), original, damaged);
    ASSERT_TRUE(whole.contains(QStringLiteral("Patienten.Nachname")));
    std::set<QString> lost;
    const auto stored = storedRows(source, original, pageSize);
    for (const auto& [id, place] : stored.at(QStringLiteral("Patienten")))
        if (!foundWhole(place, original, damaged))
            lost.insert(QString::number(id));
    ASSERT_GT(lost.size(), 3u);

    const settings::CareResult result = repair(path);
    ASSERT_EQ(result.outcome, settings::CareOutcome::Done) << result.detail.toStdString();
    EXPECT_EQ(personsKeptInPart(path, source, result), lost);
    for (const QString& key : lost)
        for (const auto& [index, columns] : whole)
            for (const QString& column : columns)
                EXPECT_TRUE(sameValue(
                    storedValue(path, QStringLiteral("Patienten"), column, key.toLongLong()),
                    storedValue(source, QStringLiteral("Patienten"), column, key.toLongLong())))
                    << key.toStdString() << " " << column.toStdString();
    EXPECT_EQ(scalar(path,
                     "SELECT count(*) FROM Termine WHERE Patient_Id > 1 AND Patient_Id NOT "
                     "IN (SELECT Kennummer FROM Patienten)"),
              0);

    const settings::LostRowsFile written =
        settings::WriteLostRowsFile(result.detail, result.lostRows, result.damagedTables, path);
    EXPECT_EQ(written.persons, int(lost.size()));
    EXPECT_EQ(written.personsKeptInPart, int(lost.size()));
    std::set<QString> numbered;
    for (const QStringList& line : listLines(written)) {
        ASSERT_EQ(line.size(), 11);
        EXPECT_TRUE(line[0].endsWith(QStringLiteral(", kept in part"))) << line[0].toStdString();
        numbered.insert(line[1]);
    }
    EXPECT_EQ(numbered, lost);
    EXPECT_TRUE(settings::LostRowsReport(written).contains(
        QStringLiteral("%1 of the persons listed are back in the repaired database")
            .arg(lost.size())));
}

}  // namespace
