#pragma once

#include <QString>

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

}  // namespace db::testing
