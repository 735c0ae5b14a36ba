/*
 * Checks the console's read path: the fixture makes a Patienten table with two rows, one whose
 * Vorname is Null, and the tests open reads through openConsoleRecordset. A single Jet-style
 * SELECT with date literals and & text joins runs and gives a recordset that cannot be updated;
 * statement lists, non-SELECT statements and load_extension calls raise errors, and the closing
 * count shows the table still holds both rows.
 */
#include "temp_database.h"

namespace db::testing {
namespace {

// Reads typed by the administrator in the SQL console.
class ConsoleRecordsetTest : public TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        db_.execute(
            "CREATE TABLE Patienten (Kennummer COUNTER, Nachname TEXT(30), Vorname TEXT(30), "
            "Geburtsdatum DATETIME)");
        // Dates are Jet literals in month/day/year order, so Meyer is born in 1980 and Adler in
        // 2001.
        db_.execute(
            "INSERT INTO Patienten (Nachname, Vorname, Geburtsdatum) VALUES "
            "('Meyer', 'Anna', #03/15/1980#)");
        db_.execute(
            "INSERT INTO Patienten (Nachname, Vorname, Geburtsdatum) VALUES "
            "('Adler', Null, #12/31/2001#)");
    }
};

TEST_F(ConsoleRecordsetTest, ReadsJetSelectsWithDateLiteralsAndTextJoins) {
    // Only Meyer is born before 1 January 2000, so exactly one row comes back and the ORDER BY has
    // nothing to reorder.
    Recordset rs = db_.openConsoleRecordset(
        "SELECT Nachname & ', ' & Vorname AS Name FROM Patienten "
        "WHERE Geburtsdatum < #1/1/2000# ORDER BY Nachname");
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.value("Name").toString(), "Meyer, Anna");
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    // Null joins as an empty text.
    rs = db_.openConsoleRecordset(
        "SELECT Nachname & ', ' & Vorname AS Name FROM Patienten "
        "WHERE Nachname = 'Adler'");
    // Adler's Vorname is Null, and the & join treats it as empty: "Adler" & ", " & Null gives
    // "Adler, ".
    EXPECT_EQ(rs.value("Name").toString(), "Adler, ");
    EXPECT_FALSE(rs.updatable());
}

TEST_F(ConsoleRecordsetTest, RefusesWhatIsNoSingleReadingSelect) {
    struct Case {
        const char* sql;
        // With 0 the case only requires that some error is raised, whatever its number.
        int error;  // 0: any error
    };
    const Case cases[] = {
        {"SELECT * FROM Patienten; DELETE FROM Patienten", 0},
        {"SELECT * FROM Patienten; SELECT * FROM Patienten", 0},
        {"DELETE FROM Patienten", kErrInvalidOperation},
        {"SELECT load_extension('x') AS y FROM Patienten", 0},
        {"SELECT * FROM pragma_table_info('Patienten') WHERE 0 = load_extension('x')", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // The statement is only opened, never read; raising the error at open is what the case
        // checks.
        const int error = errorNumber([&] { db_.openConsoleRecordset(c.sql); });
        if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_NE(error, 0);
    }
    // Two rows still present show that the DELETE after the semicolon in the first case never ran.
    EXPECT_EQ(db_.openRecordset("SELECT Count(*) AS n FROM Patienten", RecordsetType::ForwardOnly)
                  .value("n")
                  .toDouble(),
              2);
}

}  // namespace
}  // namespace db::testing
