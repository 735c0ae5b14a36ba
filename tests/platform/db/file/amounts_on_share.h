#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include "platform/db/database.h"
#include "support/simulated_share.h"

namespace db::testing {

// A new database at `path` on the simulated share, opened in `db`, with `rows` rows in the
// table Amounts (an amount of 0 and a note of 200 letters each: 1500 rows fill some thirty
// pages); then every call on the share takes `delayMicroseconds`, slow enough for the file
// layer to read ahead and keep pages.
inline void createAmountsOnShare(SimulatedShare& share, Database& db, const QString& path, int rows,
                                 int delayMicroseconds) {
    Database::create(path);
    db.open(path);
    db.execute("CREATE TABLE Amounts (Kennummer COUNTER, Amount LONG, Note TEXT(200))");
    Transaction transaction(db);
    for (int i = 0; i < rows; ++i)
        db.execute("INSERT INTO Amounts (Amount, Note) VALUES (0, ?)",
                   {QString(200, QLatin1Char('a' + i % 26))});
    transaction.commit();
    share.setDelay(delayMicroseconds);
}

// A workstation's connection `db_` to the database `path_` on a simulated share of its own,
// made by createAmountsOnShare, and a folder `sync_` for the barriers it shares with another
// workstation's process. Skips where no share can be mounted.
template <class Base = ::testing::Test>
class AmountsOnShareTest : public Base {
  protected:
    AmountsOnShareTest(int rows, int delayMicroseconds)
        : rows_(rows), delayMicroseconds_(delayMicroseconds) {}

    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(share_.mounted());
        ASSERT_TRUE(sync_.isValid());
        path_ = share_.path(QStringLiteral("vesk.mdb"));
        createAmountsOnShare(share_, db_, path_, rows_, delayMicroseconds_);
    }

    // True where SetUp skipped the test or failed: a fixture's own SetUp ends there.
    bool notSetUp() const { return Base::IsSkipped() || Base::HasFatalFailure(); }

    double total() {
        return db_
            .openRecordset("SELECT Sum(Amount) AS total FROM Amounts", RecordsetType::ForwardOnly)
            .value("total")
            .toDouble();
    }

    SimulatedShare share_;
    QTemporaryDir sync_;
    QString path_;
    Database db_;

  private:
    int rows_;
    int delayMicroseconds_;
};

}  // namespace db::testing
