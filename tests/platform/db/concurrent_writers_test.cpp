#include <QThread>

#include "support/test_process.h"
#include "temp_database.h"

namespace db::testing {
namespace {

// The second workstation is this test program run again with these variables set.
constexpr const char* kWriterPathVariable = "VESK_TEST_WRITER_DATABASE";
constexpr const char* kWriterNameVariable = "VESK_TEST_WRITER_NAME";
constexpr int kRowsPerWriter = 2000;

// Writes single-row transactions as one workstation does, reading now and then; every
// failure fails the writer.
void writeRows(const QString& path, const QString& writer) {
    Database db;
    db.open(path);
    for (int i = 0; i < kRowsPerWriter; ++i) {
        Transaction transaction(db);
        db.execute("INSERT INTO Termine (Writer, Number) VALUES (?, ?)", {writer, i});
        transaction.commit();
        if (i % 100 == 0)
            db.openRecordset("SELECT Count(*) AS n FROM Termine", RecordsetType::ForwardOnly)
                .value("n");
    }
}

// Runs only as the second workstation of the test below.
TEST(ConcurrentWriterProcess, WritesItsRows) {
    const QString path = qEnvironmentVariable(kWriterPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of TwoWorkstations";
    writeRows(path, qEnvironmentVariable(kWriterNameVariable));
}

class TwoWorkstations : public TempDatabase {};

TEST_F(TwoWorkstations, WriteTheSameFileAtOnceWithoutLosingARow) {
    db_.execute("CREATE TABLE Termine (Kennummer COUNTER, Writer TEXT(1), Number LONG)");
    TestProcess second(QStringLiteral("ConcurrentWriterProcess.WritesItsRows"));
    second.setVariable(kWriterPathVariable, path_);
    second.setVariable(kWriterNameVariable, QStringLiteral("B"));
    ASSERT_TRUE(second.start());

    // Start writing once the other workstation has begun, so that the two overlap.
    auto rowsOf = [&](const char* writer) {
        return db_
            .openRecordset("SELECT Count(*) AS n FROM Termine WHERE Writer = ?",
                           RecordsetType::ForwardOnly, {writer})
            .value("n")
            .toDouble();
    };
    while (rowsOf("B") == 0 && second.running())
        QThread::msleep(1);

    int failure = 0;
    QString failureText;
    try {
        writeRows(path_, "A");
    } catch (const DbError& error) {
        failure = error.number();
        failureText = error.text();
    }
    ASSERT_TRUE(second.passes());
    EXPECT_EQ(failure, 0) << failureText.toStdString();

    for (const char* writer : {"A", "B"}) {
        Recordset rs = db_.openRecordset(
            "SELECT Count(*) AS n, Min(Number) AS low, Max(Number) AS high, "
            "Count(Kennummer) AS keys FROM Termine WHERE Writer = ?",
            RecordsetType::Snapshot, {writer});
        EXPECT_EQ(rs.value("n").toDouble(), kRowsPerWriter) << writer;
        EXPECT_EQ(rs.value("low").toDouble(), 0) << writer;
        EXPECT_EQ(rs.value("high").toDouble(), kRowsPerWriter - 1) << writer;
    }
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

}  // namespace
}  // namespace db::testing
