#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <array>
#include <iostream>
#include <optional>

#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/file/companion_files.h"
#include "platform/db/maintenance.h"
#include "support/file_barrier.h"
#include "support/test_process.h"

// A backup of a file of more than 2 GB while three workstations save every tenth of a
// second and wait for a lock less long than the copy takes: no save fails, and the backup either
// finishes with a sound copy or gives up with its message and leaves no file behind.
namespace db::testing {
namespace {

constexpr const char* kFolderVariable = "VESK_TEST_BACKUP_FOLDER";
constexpr const char* kSaverVariable = "VESK_TEST_BACKUP_SAVER";
constexpr const char* kPausingVariable = "VESK_TEST_BACKUP_PAUSING";
constexpr int kSavers = 3;
constexpr qint64 kFileBytes = 2200LL * 1024 * 1024;
constexpr int kSaverBusyTimeout = 2000;

QString databasePath(const QString& folder) {
    return folder + QStringLiteral("/vesk.mdb");
}

// A workstation that saves a row every 100 ms until told to stop; a pausing one rests for
// a second every five. It writes how many saves it made, how many failed, the longest
// save in milliseconds and the first error into its log.
TEST(BackupSaverProcess, SavesUntilStopped) {
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as a saving workstation of BackupWhileSaving";
    const int saver = qEnvironmentVariableIntValue(kSaverVariable);
    const bool pausing = qEnvironmentVariableIsSet(kPausingVariable);
    // A busy timeout well below the time the copy takes here, as the 10 s are on a file
    // that takes longer to copy.
    Database::setBusyTimeout(kSaverBusyTimeout);
    Database database;
    database.open(databasePath(folder));
    int saves = 0;
    int failures = 0;
    qint64 longest = 0;
    QString firstError;
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(folder + QStringLiteral("/stop"))) {
        if (pausing && clock.elapsed() % 5000 >= 4000) {
            QThread::msleep(20);
            continue;
        }
        QElapsedTimer save;
        save.start();
        try {
            Transaction transaction(database);
            database.execute("INSERT INTO Saves (Station, Number) VALUES (?, ?)", {saver, saves});
            transaction.commit();
            ++saves;
        } catch (const DbError& error) {
            if (failures++ == 0)
                firstError = error.text();
        }
        longest = std::max(longest, save.elapsed());
        if (saves == 1)
            touch(folder + QStringLiteral("/ready%1").arg(saver));
        QThread::msleep(100);
    }
    QFile log(folder + QStringLiteral("/saver%1.log").arg(saver));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(QStringLiteral("%1 %2 %3 %4")
                  .arg(saves)
                  .arg(failures)
                  .arg(longest)
                  .arg(firstError)
                  .toUtf8());
}

struct SaverResult {
    int saves = 0;
    int failures = 0;
    qint64 longest = 0;
    QString error;
};

class BackupWhileSaving : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The file, its copy and what the savers add, with room to spare for the other
        // programs on the disk.
        const qint64 needed = 3 * kFileBytes;
        const qint64 available = QStorageInfo(dir_.path()).bytesAvailable();
        if (available < needed)
            GTEST_SKIP() << "needs " << needed / (1024 * 1024) << " MB free beside "
                         << dir_.path().toStdString() << ", has " << available / (1024 * 1024)
                         << " MB";
        Database::create(databasePath(dir_.path()));
        Database database;
        database.open(databasePath(dir_.path()));
        database.execute("CREATE TABLE Saves (Kennummer COUNTER, Station LONG, Number LONG)");
        database.close();
        // The bulk of the file: large blobs written in one transaction.
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(databasePath(dir_.path())).constData(), &handle),
                  SQLITE_OK);
        const QByteArray fill =
            QStringLiteral(
                "CREATE TABLE Filler (Data BLOB); "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                "WHERE i < %1) INSERT INTO Filler SELECT randomblob(1048576) FROM n;")
                .arg(kFileBytes / 1048576)
                .toUtf8();
        ASSERT_EQ(sqlite3_exec(handle, fill.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(handle);
        ASSERT_GE(QFileInfo(databasePath(dir_.path())).size(), 2LL * 1024 * 1024 * 1024);
    }

    // Starts the savers and returns once each has saved.
    void startSavers(bool pausing) {
        QFile::remove(dir_.filePath(QStringLiteral("stop")));
        for (int i = 0; i < kSavers; ++i) {
            QFile::remove(dir_.filePath(QStringLiteral("ready%1").arg(i)));
            TestProcess& saver =
                savers_[i].emplace(QStringLiteral("BackupSaverProcess.SavesUntilStopped"));
            saver.setVariable(kFolderVariable, dir_.path());
            saver.setVariable(kSaverVariable, QString::number(i));
            if (pausing)
                saver.setVariable(kPausingVariable, QStringLiteral("1"));
            ASSERT_TRUE(saver.start());
        }
        for (int i = 0; i < kSavers; ++i)
            waitFor(dir_.filePath(QStringLiteral("ready%1").arg(i)));
    }

    std::array<SaverResult, kSavers> stopSavers() {
        touch(dir_.filePath(QStringLiteral("stop")));
        std::array<SaverResult, kSavers> results;
        for (int i = 0; i < kSavers; ++i) {
            EXPECT_TRUE(savers_[i]->passes());
            QFile log(dir_.filePath(QStringLiteral("saver%1.log").arg(i)));
            EXPECT_TRUE(log.open(QIODevice::ReadOnly));
            const QStringList parts = QString::fromUtf8(log.readAll()).split(QLatin1Char(' '));
            if (parts.size() >= 3)
                results[i] = {parts[0].toInt(), parts[1].toInt(), parts[2].toLongLong(),
                              parts.mid(3).join(QLatin1Char(' '))};
        }
        return results;
    }

    // Files in the folder other than the database and the test's own.
    QStringList strayFiles() const {
        QStringList companions;
        for (const QString& file : companionFilesOf(QStringLiteral("vesk.mdb")))
            companions << QFileInfo(file).fileName();
        QStringList stray;
        for (const QString& name : QDir(dir_.path()).entryList(QDir::Files)) {
            // The layer's own files stay beside the database, as with every database.
            if (name != QLatin1String("vesk.mdb") && !companions.contains(name) &&
                !name.startsWith(QLatin1String("saver")) &&
                !name.startsWith(QLatin1String("ready")) && name != QLatin1String("stop"))
                stray << name;
        }
        return stray;
    }

    // The large file lives on disk, never in memory.
    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/vesk-backup-XXXXXX")};
    std::array<std::optional<TestProcess>, kSavers> savers_;
};

TEST_F(BackupWhileSaving, NoSaveFailsAndTheBackupFinishesSoundOrLeavesNothing) {
    const QString target = dir_.filePath(QStringLiteral("copy.mdb"));
    for (const bool pausing : {false, true}) {
        SCOPED_TRACE(pausing ? "savers pausing" : "savers every 100 ms");
        startSavers(pausing);
        QElapsedTimer backup;
        backup.start();
        QString givenUp;
        try {
            backupDatabase(databasePath(dir_.path()), target);
        } catch (const DbError& error) {
            givenUp = error.text();
        }
        const qint64 backupMilliseconds = backup.elapsed();
        const std::array<SaverResult, kSavers> results = stopSavers();
        qint64 longest = 0;
        for (const SaverResult& result : results) {
            EXPECT_EQ(result.failures, 0) << result.error.toStdString();
            EXPECT_GT(result.saves, 1);
            longest = std::max(longest, result.longest);
        }
        std::cout << (pausing ? "pausing savers" : "savers every 100 ms") << ": backup "
                  << backupMilliseconds << " ms, longest save " << longest << " ms"
                  << (givenUp.isEmpty() ? "" : ", given up: ") << givenUp.toStdString() << "\n";
        if (givenUp.isEmpty()) {
            Database copy;
            copy.open(target);
            EXPECT_EQ(copy.integrityCheck(), QStringList{QStringLiteral("ok")});
            copy.close();
            EXPECT_TRUE(QFile::remove(target));
        } else {
            EXPECT_FALSE(pausing) << "a backup between pausing savers finishes";
            EXPECT_FALSE(QFile::exists(target));
        }
        EXPECT_EQ(strayFiles(), QStringList{});
    }
}

}  // namespace
}  // namespace db::testing
