// A workstation that dies in the middle of its work (power cut, killed process) leaves a
// sound file that holds every transaction it reported committed - and nothing of the one
// it was in.
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>

#include "support/test_process.h"
#include "temp_database.h"

namespace db::testing {
namespace {

constexpr const char* kKilledWriterVariable = "VESK_TEST_KILLED_WRITER_DATABASE";
constexpr int kKills = 30;

// Commits numbered transactions, each a row in two tables, for as long as it lives, and
// reports each number on stdout once its commit has returned.
TEST(KilledWriterProcess, CommitsUntilKilled) {
    const QString path = qEnvironmentVariable(kKilledWriterVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the writer of AKilledWriter";
    Database db;
    db.open(path);
    int next = int(db.openRecordset("SELECT Nz(Max(Nummer), -1) + 1 AS n FROM Buchungen",
                                    RecordsetType::ForwardOnly)
                       .value("n")
                       .toDouble());
    const QString filler(500, QLatin1Char('x'));
    for (;; ++next) {
        Transaction transaction(db);
        db.execute("INSERT INTO Buchungen (Nummer, Text) VALUES (?, ?)", {next, filler});
        db.execute("INSERT INTO Protokoll (Nummer) VALUES (?)", {next});
        transaction.commit();
        std::printf("%d\n", next);
        std::fflush(stdout);
    }
}

QList<int> numbersIn(Database& db, const char* table) {
    QList<int> numbers;
    Recordset rs = db.openRecordset(
        QStringLiteral("SELECT Nummer FROM %1 ORDER BY Nummer").arg(QLatin1String(table)),
        RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext())
        numbers.append(int(rs.value("Nummer").toDouble()));
    return numbers;
}

class AKilledWriter : public TempDatabase {};

TEST_F(AKilledWriter, LeavesASoundFileWithExactlyTheReportedCommits) {
    db_.execute("CREATE TABLE Buchungen (Nummer LONG, Text MEMO)");
    db_.execute("CREATE UNIQUE INDEX Nummer ON Buchungen (Nummer)");
    db_.execute("CREATE TABLE Protokoll (Nummer LONG)");
    db_.close();

    int reported = -1;  // the highest number reported committed
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE(kill);
        TestProcess writer(QStringLiteral("KilledWriterProcess.CommitsUntilKilled"));
        writer.setVariable(kKilledWriterVariable, path_);
        writer.setChannelMode(QProcess::SeparateChannels);
        ASSERT_TRUE(writer.start());
        // Kill at a random moment once it has committed.
        QByteArray output;
        auto readReports = [&] {
            output += writer.process().readAllStandardOutput();
            for (const QByteArray& line : output.split('\n')) {
                bool ok = false;
                const int number = line.trimmed().toInt(&ok);
                if (ok)
                    reported = std::max(reported, number);
            }
        };
        const int before = reported;
        while (reported == before && writer.process().waitForReadyRead(30000))
            readReports();
        ASSERT_GT(reported, before) << "the writer committed nothing";
        QThread::msleep(QRandomGenerator::global()->bounded(0, 40));
        ASSERT_TRUE(writer.kill());
        readReports();

        Database db;
        db.open(path_);
        ASSERT_EQ(db.integrityCheck(), QStringList{"ok"});
        const QList<int> bookings = numbersIn(db, "Buchungen");
        // Every reported number, none twice, and at most the one whose commit had returned
        // but was not reported yet.
        EXPECT_TRUE(bookings.size() == reported + 1 || bookings.size() == reported + 2)
            << bookings.size() << " rows, " << reported << " reported";
        for (int i = 0; i < bookings.size(); ++i)
            ASSERT_EQ(bookings.at(i), i);
        // Each transaction whole or not at all.
        EXPECT_EQ(numbersIn(db, "Protokoll"), bookings);
        reported = int(bookings.size()) - 1;
    }
}

}  // namespace
}  // namespace db::testing
