/*
 * Tests of Recordset and RowReader against the fixture's Termine table, which has one column of
 * each checked field type and a unique index on Name. The cases cover values read back in their
 * column's type, writes the column refuses, positions outside the rows, rows changed or deleted
 * through another connection, counter numbers, Find with criteria and bound texts, requery and
 * bookmarks, table versus query recordsets, edit conflicts, and where added rows stand. addRow and
 * names are the helpers that set up and read rows. at builds the dates the cases compare.
 */
#include <QLocale>

#include "platform/db/base/field_type.h"
#include "platform/db/row_reader.h"
#include "platform/vb/ole_date.h"
#include "temp_database.h"

namespace db::testing {
namespace {

// Each test starts from an empty Termine table; with the unique NameIndex, a repeated name is
// refused, and the find test drops the index to repeat one.
class RecordsetTest : public TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        db_.execute(
            "CREATE TABLE Termine (Kennummer COUNTER, Datum_Beginn DATETIME, Name TEXT(10), "
            "Flag YESNO, B BYTE, I SMALLINT, L LONG, C CURRENCY, S SINGLE, D DOUBLE, Info MEMO)");
        db_.execute("CREATE UNIQUE INDEX NameIndex ON Termine (Name)");
    }

    // Adds a row through SQL; its Kennummer.
    int addRow(const QString& name, vb::OleDate begin = 0, int l = 0) {
        // A begin and l left at their defaults are written as the OleDate 0 and the Long 0.
        db_.execute("INSERT INTO Termine (Name, Datum_Beginn, L) VALUES (?, ?, ?)",
                    {name, vb::Variant::fromDate(begin), l});
        // The number is read back as Max(Kennummer), so it is the new row's only while no other
        // connection inserts between the two statements.
        return static_cast<int>(
            db_.openRecordset("SELECT Max(Kennummer) AS k FROM Termine", RecordsetType::Snapshot)
                .value("k")
                .toDouble());
    }

    // Collects the Name of every row of a snapshot in the query's order; no rows give an empty
    // list, which the deleted-row case expects.
    QStringList names(const QString& sql) {
        QStringList result;
        Recordset rs = db_.openRecordset(sql, RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            result << rs.value("Name").toString();
        return result;
    }
};

// For example, at(2024, 3, 5, 9, 30) is 5 March 2024, 09:30:00, and the omitted seconds are 0.
vb::OleDate at(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return vb::toOleDate(QDateTime(QDate(y, m, d), QTime(h, n, s)));
}

// Each value is written through an updatable recordset and read three ways: a snapshot, plain SQL
// and a RowReader. All three must agree, and the field must report the column's type constant.
TEST_F(RecordsetTest, ValuesComeBackInTheTypeOfTheirColumn) {
    struct Case {
        const char* column;
        vb::Variant written;
        vb::Variant expected;
        int type;
    };
    const QString memo(1000, QLatin1Char('x'));
    // The date is 0.6 s past 14:07:09 and is expected back as 14:07:10, so a stored date is
    // rounded to the whole second, not cut off.
    const vb::OleDate withFraction = at(2024, 3, 5, 14, 7, 9) + 0.6 * vb::kOleOneSecond;
    // Conversions worth noting: 1 written to the YESNO column reads as true, 2.5 to SMALLINT reads
    // as 2, the text "42" becomes the Long 42, and 12.34567 as CURRENCY keeps four decimals,
    // 12.3457.
    const Case cases[] = {
        {"Flag", vb::Variant(true), vb::Variant(true), dbBoolean},
        {"Flag", vb::Variant(1), vb::Variant(true), dbBoolean},
        {"Flag", vb::Variant(0), vb::Variant(false), dbBoolean},
        {"B", vb::Variant(200), vb::Variant::fromByte(200), dbByte},
        {"I", vb::Variant(-1234), vb::Variant::fromInteger(-1234), dbInteger},
        {"I", vb::Variant(2.5), vb::Variant::fromInteger(2), dbInteger},
        {"L", vb::Variant(100000), vb::Variant::fromLong(100000), dbLong},
        {"L", vb::Variant("42"), vb::Variant::fromLong(42), dbLong},
        {"C", vb::Variant(12.34567), vb::Variant::fromCurrency(12.3457), dbCurrency},
        {"S", vb::Variant(1.5), vb::Variant::fromSingle(1.5f), dbSingle},
        {"D", vb::Variant(2.25), vb::Variant::fromDouble(2.25), dbDouble},
        {"Datum_Beginn", vb::Variant::fromDate(withFraction),
         vb::Variant::fromDate(at(2024, 3, 5, 14, 7, 10)), dbDate},
        {"Name", vb::Variant("Müller"), vb::Variant("Müller"), dbText},
        {"Info", vb::Variant(memo), vb::Variant(memo), dbMemo},
        {"Name", vb::Variant::null(), vb::Variant::null(), dbText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Emptying the table first leaves the one row written by this case as the only row read.
        db_.execute("DELETE FROM Termine");
        Recordset rs = db_.openRecordset("Termine");
        rs.addNew();
        rs.setValue(c.column, c.written);
        rs.update();
        Recordset read = db_.openRecordset("SELECT * FROM Termine", RecordsetType::Snapshot);
        EXPECT_EQ(read.fields(c.column).type(), c.type);
        EXPECT_EQ(read.value(c.column), c.expected);
        // SQL sees the same stored value as the recordset wrote.
        EXPECT_EQ(db_.openRecordset(QStringLiteral("SELECT %1 FROM Termine").arg(c.column),
                                    RecordsetType::ForwardOnly)
                      .fields(0)
                      .value(),
                  c.expected);
        // A row reader, which keeps no row, gives the value as the recordset does.
        RowReader rows(db_, QStringLiteral("SELECT %1 FROM Termine").arg(c.column));
        ASSERT_TRUE(rows.next());
        EXPECT_EQ(rows.value(0), c.expected);
    }
}

TEST_F(RecordsetTest, ARowReaderTypesExpressionsAsARecordsetDoes) {
    addRow("Adler", at(2024, 3, 5, 9, 30), 7);
    const QString sql = QStringLiteral(
        "SELECT Datum_Beginn + 1 AS Later, Max(Datum_Beginn) AS Latest, Name & '-' & L AS "
        "Joined, L * 2 AS Twice, Null AS Nothing FROM Termine GROUP BY Datum_Beginn, Name, L");
    Recordset rs = db_.openRecordset(sql, RecordsetType::ForwardOnly);
    RowReader rows(db_, sql);
    ASSERT_TRUE(rows.next());
    for (const char* column : {"Later", "Latest", "Joined", "Twice", "Nothing"}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(rows.value(rows.column(QLatin1String(column))), rs.value(column));
    }
    EXPECT_EQ(rows.value(rows.column("Latest")), vb::Variant::fromDate(at(2024, 3, 5, 9, 30)));
}

// Every case expects setValue itself to raise, before any update. Name is TEXT(10), so 11
// characters are too long. BYTE takes only 0 to 255, SMALLINT tops out at 32767 and LONG at
// 2147483647. The counter column refuses any value with 3164.
TEST_F(RecordsetTest, WritesThatTheColumnCantTakeRaiseTheirErrors) {
    addRow("Taken");
    struct Case {
        const char* column;
        vb::Variant value;
        int error;
    };
    const Case cases[] = {
        {"Name", vb::Variant("12345678901"), kErrFieldTooSmall},
        {"B", vb::Variant(256), kErrNumericOverflow},
        {"B", vb::Variant(-1), kErrNumericOverflow},
        {"I", vb::Variant(40000), kErrNumericOverflow},
        {"L", vb::Variant(3e9), kErrNumericOverflow},
        {"L", vb::Variant("abc"), kErrConversion},
        {"Datum_Beginn", vb::Variant("no date"), kErrConversion},
        {"Kennummer", vb::Variant(5), 3164},
    };
    Recordset rs = db_.openRecordset("SELECT * FROM Termine");
    rs.edit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(errorNumber([&] { rs.setValue(c.column, c.value); }), c.error);
    }
    // Cancelling drops the edit buffer, so the SQL below sees the row exactly as addRow wrote it.
    rs.cancelUpdate();

    // The same limit holds for SQL, and a refused statement changes nothing.
    EXPECT_EQ(errorNumber([&] { db_.execute("UPDATE Termine SET Name = 'far too long'"); }),
              kErrFieldTooSmall);
    EXPECT_EQ(names("SELECT Name FROM Termine"), QStringList{"Taken"});

    rs.addNew();
    rs.setValue("Name", "taken");  // the unique index ignores case as Jet does
    // A duplicate is raised by update, not by setValue: the index is checked only when the row is
    // saved.
    EXPECT_EQ(errorNumber([&] { rs.update(); }), kErrDuplicateKey);
    EXPECT_EQ(rs.editMode(), EditMode::AddNew);  // the buffer stays for a correction
    rs.setValue("Name", "Other");
    rs.update();
    // Two rows: "Taken" from addRow and "Other", saved after the correction.
    EXPECT_EQ(rs.recordCount(), 2);
}

// A snapshot is read-only, so edit raises kErrReadOnly. Column names ignore case, and index 1 is
// outside a one-column recordset.
TEST_F(RecordsetTest, NamesAndPositionsOutsideTheRowsAreErrors) {
    addRow("A");
    Recordset rs = db_.openRecordset("SELECT Name FROM Termine", RecordsetType::Snapshot);
    EXPECT_EQ(rs.value("NAME").toString(), "A");
    EXPECT_EQ(errorNumber([&] { rs.fields("Nope"); }), kErrItemNotFound);
    EXPECT_EQ(errorNumber([&] { rs.fields(1); }), kErrItemNotFound);
    // movePrevious from the first row reaches BOF without an error. Only a second move, or a read
    // there, raises kErrNoCurrentRecord.
    EXPECT_EQ(errorNumber([&] { rs.movePrevious(); }), 0);
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(errorNumber([&] { rs.value("Name"); }), kErrNoCurrentRecord);
    EXPECT_EQ(errorNumber([&] { rs.movePrevious(); }), kErrNoCurrentRecord);
    rs.moveLast();
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorNumber([&] { rs.moveNext(); }), kErrNoCurrentRecord);
    EXPECT_EQ(errorNumber([&] { rs.edit(); }), kErrReadOnly);

    // No row has Kennummer 0, so the recordset opens empty and is at EOF and BOF at once.
    Recordset empty = db_.openRecordset("SELECT * FROM Termine WHERE Kennummer = 0");
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_EQ(empty.recordCount(), 0);
}

// The other connection changes both rows and adds a third after the dynaset opened. Its changes
// come before edit, so update raises nothing and writes back only L. The other's new Name stays,
// and the third row is not in the dynaset.
TEST_F(RecordsetTest, DynasetWritesItsRowBackByKeyWhateverOthersChanged) {
    const int first = addRow("First", 0, 1);
    const int second = addRow("Second", 0, 2);
    Recordset rs =
        db_.openRecordset("SELECT L FROM Termine ORDER BY Kennummer", RecordsetType::Dynaset);

    Database other = otherConnection();
    other.execute("INSERT INTO Termine (Name, L) VALUES ('Third', 3)");
    other.execute("UPDATE Termine SET L = 20, Name = 'Changed' WHERE Kennummer = ?", {second});
    other.execute("UPDATE Termine SET Name = 'Renamed' WHERE Kennummer = ?", {first});

    rs.edit();
    EXPECT_EQ(rs.value("L"), vb::Variant::fromLong(1));
    rs.setValue("L", 10);
    rs.update();
    rs.moveNext();
    EXPECT_EQ(rs.value("L"), vb::Variant::fromLong(20));  // the dynaset sees others' changes
    EXPECT_EQ(rs.recordCount(), 2);

    Recordset check = db_.openRecordset("SELECT Name, L FROM Termine ORDER BY Kennummer",
                                        RecordsetType::Snapshot);
    QStringList rows;
    for (; !check.eof(); check.moveNext())
        rows << check.value("Name").toString() + "=" + check.value("L").toString();
    EXPECT_EQ(rows, (QStringList{"Renamed=10", "Changed=20", "Third=3"}));
}

TEST_F(RecordsetTest, RowsDeletedHereOrElsewhereAreReportedAsDeleted) {
    addRow("A");
    const int b = addRow("B");
    addRow("C");
    Recordset rs = db_.openRecordset("SELECT * FROM Termine ORDER BY Kennummer");
    // The deleted row stays current, but reading it raises kErrRecordDeleted, and the count drops
    // from 3 to 2.
    rs.remove();
    EXPECT_EQ(errorNumber([&] { rs.value("Name"); }), kErrRecordDeleted);
    EXPECT_EQ(rs.recordCount(), 2);
    rs.moveNext();
    EXPECT_EQ(rs.value("Name").toString(), "B");

    // B is deleted through another connection while current: edit is refused, and moving away and
    // back still finds it deleted.
    otherConnection().execute("DELETE FROM Termine WHERE Kennummer = ?", {b});
    EXPECT_EQ(errorNumber([&] { rs.edit(); }), kErrRecordDeleted);
    rs.moveNext();
    rs.movePrevious();
    EXPECT_EQ(errorNumber([&] { rs.value("Name"); }), kErrRecordDeleted);
    rs.moveNext();
    // The edit begins on C; the other connection then deletes every row, so update finds C gone.
    rs.edit();
    otherConnection().execute("DELETE FROM Termine");
    rs.setValue("Name", "Z");
    EXPECT_EQ(errorNumber([&] { rs.update(); }), kErrRecordDeleted);
    rs.moveFirst();
    EXPECT_EQ(rs.absolutePosition(), 0);  // the row deleted here is passed over
    EXPECT_EQ(errorNumber([&] { rs.value("Name"); }), kErrRecordDeleted);
    // Rows deleted elsewhere still count until requery, which rereads the query and finds no rows.
    EXPECT_EQ(rs.recordCount(), 2);
    rs.requery();
    EXPECT_EQ(rs.recordCount(), 0);
}

// Numbers traced: A is 1 and B is 2; B is deleted. The first addNew shows 3, the cancelled one
// shows 4 and leaves a gap. The other connection's number is read first and gets 5, rs gets 6. So
// order by Kennummer gives A, C, E, D, though D was saved first.
TEST_F(RecordsetTest, AutoNumberIsKnownRightAfterAddNewAndStaysAfterUpdate) {
    addRow("A");
    addRow("B");
    db_.execute("DELETE FROM Termine WHERE Name = 'B'");  // numbers are never reused

    Recordset rs = db_.openRecordset("SELECT * FROM Termine WHERE Kennummer = 0");
    rs.addNew();
    const vb::Variant reserved = rs.value("Kennummer");
    EXPECT_EQ(reserved, vb::Variant::fromLong(3));
    rs.setValue("Name", "C");
    rs.update();
    EXPECT_EQ(rs.value("Kennummer"), reserved);  // the new row is current: there was none
    rs.setBookmark(rs.lastModified());
    EXPECT_EQ(rs.value("Name").toString(), "C");

    rs.addNew();
    EXPECT_EQ(rs.value("Kennummer"), vb::Variant::fromLong(4));
    rs.cancelUpdate();  // a cancelled row whose number was shown leaves a gap, as in Jet
    Database otherDb = otherConnection();
    Recordset other = otherDb.openRecordset("Termine");
    other.addNew();
    rs.addNew();
    EXPECT_EQ(other.value("Kennummer"), vb::Variant::fromLong(5));
    EXPECT_EQ(rs.value("Kennummer"), vb::Variant::fromLong(6));
    rs.setValue("Name", "D");
    rs.update();
    other.setValue("Name", "E");
    other.update();
    EXPECT_EQ(names("SELECT Name FROM Termine ORDER BY Kennummer"),
              (QStringList{"A", "C", "E", "D"}));

    // With a current row, the row stays current after adding, as in DAO.
    Recordset all = db_.openRecordset("SELECT * FROM Termine ORDER BY Kennummer");
    all.addNew();
    all.setValue("Name", "F");
    all.update();  // its number was never read: the row takes the next one when saved
    EXPECT_EQ(all.value("Name").toString(), "A");
    EXPECT_EQ(all.recordCount(), 5);
    all.moveLast();
    EXPECT_EQ(all.value("Name").toString(), "F");
    EXPECT_EQ(all.value("Kennummer"), vb::Variant::fromLong(7));
}

// The criteria mix a #date# literal with a bound text. The bound "o'brien" matches "O'Brien"
// despite the apostrophe and the case. Rows fall on 4 to 7 March, so the first match is on 6 March
// and the next on 7 March. A further findNext finds nothing and leaves 7 March current. LIKE uses
// * as its wildcard, and a ? left unbound raises kErrUnknownColumn.
TEST_F(RecordsetTest, FindUsesJetCriteriaWithDatesAndBoundTexts) {
    db_.execute("DROP INDEX NameIndex ON Termine");
    addRow("O'Brien", at(2024, 3, 4, 9));
    addRow("Smith", at(2024, 3, 5, 9));
    addRow("O'Brien", at(2024, 3, 6, 9));
    addRow("O'Brien", at(2024, 3, 7, 9));
    for (RecordsetType type : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
        SCOPED_TRACE(static_cast<int>(type));
        Recordset rs = db_.openRecordset("SELECT * FROM Termine ORDER BY Datum_Beginn", type);
        const QString criteria = "Datum_Beginn >= #03/05/2024 00:00:00# AND Name = ?";
        rs.findFirst(criteria, {"o'brien"});
        ASSERT_FALSE(rs.noMatch());
        EXPECT_EQ(rs.value("Datum_Beginn"), vb::Variant::fromDate(at(2024, 3, 6, 9)));
        rs.findNext(criteria, {"O'Brien"});
        EXPECT_EQ(rs.value("Datum_Beginn"), vb::Variant::fromDate(at(2024, 3, 7, 9)));
        rs.findNext(criteria, {"O'Brien"});
        EXPECT_TRUE(rs.noMatch());
        EXPECT_EQ(rs.value("Datum_Beginn"), vb::Variant::fromDate(at(2024, 3, 7, 9)));
        rs.findPrevious("Name LIKE 'S*'");
        EXPECT_EQ(rs.value("Name").toString(), "Smith");
        rs.findLast("Name <> 'Smith'");
        EXPECT_EQ(rs.value("Datum_Beginn"), vb::Variant::fromDate(at(2024, 3, 7, 9)));
        EXPECT_EQ(errorNumber([&] { rs.findFirst("Name = ?"); }), kErrUnknownColumn);
    }
}

// A read-only recordset keeps the texts of all its rows side by side: each cell must come
// back whole, wherever the reading moves, and a search must put each row's own texts to
// the condition.
TEST_F(RecordsetTest, EveryRowKeepsItsOwnTextsEmptyAndNullApart) {
    struct Row {
        const char* name;
        vb::Variant info;
    };
    // Names and notes are chosen to keep apart the empty text and Null, an empty name, multi-byte
    // characters and one very long note.
    const QString accents(5000, QChar(0x00e9));  // 10,000 bytes of UTF-8
    const Row rows[] = {
        {"a", vb::Variant("")},     {"", vb::Variant("Müller")},    {"ß€", vb::Variant(accents)},
        {"x", vb::Variant::null()}, {"zz", vb::Variant("D1;D12;")}, {"e", vb::Variant("")},
    };
    for (const Row& row : rows)
        db_.execute("INSERT INTO Termine (Name, Info) VALUES (?, ?)", {row.name, row.info});
    const auto expectRow = [&](const Recordset& rs, int i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rs.value("Name"), vb::Variant(rows[i].name));
        EXPECT_EQ(rs.value("Info"), rows[i].info);
        EXPECT_EQ(rs.value("Info").isNull(), rows[i].info.isNull());
    };
    const int count = static_cast<int>(std::size(rows));
    for (RecordsetType type : {RecordsetType::Snapshot, RecordsetType::ForwardOnly}) {
        SCOPED_TRACE(static_cast<int>(type));
        Recordset rs = db_.openRecordset("SELECT Name, Info FROM Termine ORDER BY Kennummer", type);
        // Each type is walked forward to EOF and then back row by row, so every cell must read the
        // same in both directions.
        for (int i = 0; i < count; ++i, rs.moveNext())
            expectRow(rs, i);
        EXPECT_TRUE(rs.eof());
        for (int i = count - 1; i >= 0; --i) {
            rs.movePrevious();
            expectRow(rs, i);
        }
        // Only row 5 has an empty Info other than row 0, which the Name condition shuts out; row
        // 3's Null does not equal "". Going back from row 5, the LIKE finds row 4. Len counts the
        // 5000 characters, not the bytes, and finds row 2.
        rs.findFirst("Info = ? AND Name <> 'a'", {""});
        ASSERT_FALSE(rs.noMatch());
        expectRow(rs, 5);
        rs.findPrevious("Info LIKE '*12;'");
        expectRow(rs, 4);
        rs.findFirst("Len(Info) = 5000");
        expectRow(rs, 2);
    }
}

TEST_F(RecordsetTest, RequerySeesRowsOfOtherConnections) {
    addRow("A");
    Recordset rs = db_.openRecordset("SELECT * FROM Termine", RecordsetType::Snapshot);
    rs.moveNext();
    // A bookmark taken from another recordset before the requery, later checked to be refused as
    // well.
    const QByteArray beforeRequery = db_.openRecordset("Termine").bookmark();
    otherConnection().execute("INSERT INTO Termine (Name) VALUES ('B')");
    // A snapshot keeps the rows it read at opening, so the other connection's insert is not
    // counted until requery.
    EXPECT_EQ(rs.recordCount(), 1);
    rs.requery();
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.value("Name").toString(), "A");
    // Every requery makes the bookmarks taken before it invalid, even on the same row.
    const QByteArray mark = rs.bookmark();
    rs.requery();
    EXPECT_EQ(errorNumber([&] { rs.setBookmark(mark); }), kErrInvalidBookmark);
    EXPECT_EQ(errorNumber([&] { rs.setBookmark(beforeRequery); }), kErrInvalidBookmark);
}

TEST_F(RecordsetTest, WholeTableOpensInKeyOrderAndQueriesKeepTheirOwnColumns) {
    addRow("B");
    addRow("A");
    // The bracketed name with a trailing semicolon still opens the whole table. B comes first
    // because it was added first and has the lower Kennummer, and all 11 columns are there.
    Recordset table = db_.openRecordset("[Termine];", RecordsetType::Table);
    EXPECT_EQ(table.value("Name").toString(), "B");
    EXPECT_EQ(table.fieldCount(), 11);

    // Ordered by name, the first row is A, whose Kennummer is 2. So n is Len("A") = 1, and k2 is 4
    // before and after Name changes to C.
    Recordset query = db_.openRecordset(
        "SELECT Name, Len(Name) AS n, Kennummer * 2 AS k2 FROM Termine ORDER BY Name");
    EXPECT_EQ(query.fieldCount(), 3);
    EXPECT_EQ(query.value("n"), vb::Variant::fromLong(1));
    // A computed column is not updatable and refuses a value with 3164, while Name in the same row
    // can still be saved.
    EXPECT_FALSE(query.fields("n").updatable());
    query.edit();
    EXPECT_EQ(errorNumber([&] { query.setValue("n", 3); }), 3164);
    query.setValue("Name", "C");
    query.update();
    EXPECT_EQ(query.value("Name").toString(), "C");
    EXPECT_EQ(query.value("k2"), vb::Variant::fromLong(4));

    // A join is read-only, and its columns can be named with their table.
    db_.execute("CREATE TABLE Patienten (Kennummer COUNTER, Name TEXT(20))");
    db_.execute("INSERT INTO Patienten (Name) VALUES ('P')");
    // The join pairs Termine row 1 (B) with Patienten row 1 (P). Naming the column with its table
    // tells the two Name columns apart.
    Recordset join = db_.openRecordset(
        "SELECT * FROM Termine INNER JOIN Patienten ON Termine.Kennummer = Patienten.Kennummer");
    EXPECT_FALSE(join.updatable());
    EXPECT_EQ(join.value("Patienten.Name").toString(), "P");
    EXPECT_EQ(errorNumber([&] { join.addNew(); }), kErrReadOnly);
}

// Two workstations edit one row: the one that saves second gets the engine's "data has
// changed" error and overwrites nothing; after reading the row again its change goes in.
TEST_F(RecordsetTest, EditOfARowChangedElsewhereSinceItWasReadIsRefused) {
    const int row = addRow("first", at(2024, 3, 5, 9), 1);
    addRow("second", at(2024, 3, 5, 10), 2);
    const QString sql = QStringLiteral("SELECT * FROM Termine WHERE Kennummer = %1").arg(row);
    Database otherDb = otherConnection();
    struct Case {
        const char* name;
        const char* otherChange;  // what the other workstation writes while this one edits
        int expected;             // the error of this one's Update, 0 for none
    };
    const Case cases[] = {
        {"another column", "UPDATE Termine SET L = L + 1 WHERE Kennummer = ?", kErrDataChanged},
        {"the same column", "UPDATE Termine SET C = 2 WHERE Kennummer = ?", kErrDataChanged},
        {"only the case of a text", "UPDATE Termine SET Name = UCase(Name) WHERE Kennummer = ?",
         kErrDataChanged},
        {"a date by a second",
         "UPDATE Termine SET Datum_Beginn = Datum_Beginn + 1/86400 WHERE "
         "Kennummer = ?",
         kErrDataChanged},
        {"a Null to a value", "UPDATE Termine SET Info = 'note' WHERE Kennummer = ?",
         kErrDataChanged},
        {"another row", "UPDATE Termine SET L = L + 1 WHERE Kennummer <> ?", 0},
        {"the row to the values it had", "UPDATE Termine SET L = L WHERE Kennummer = ?", 0},
        {"the row away", "DELETE FROM Termine WHERE Kennummer = ?", kErrRecordDeleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from Info Null and C 1, so the cases that set Info or C do change the
        // row. The other connection's changes to L and Name carry over from case to case.
        db_.execute("UPDATE Termine SET Info = Null, C = 1 WHERE Kennummer = ?", {row});
        Recordset rs = db_.openRecordset(sql);
        ASSERT_FALSE(rs.eof());
        rs.edit();
        rs.setValue("C", 5);
        // The other connection writes between this one's edit and update. Only a change to a
        // stored value counts: writing L = L raises nothing, but changing only the case of a text
        // or a date by one second does.
        otherDb.execute(c.otherChange, {row});
        EXPECT_EQ(errorNumber([&] { rs.update(); }), c.expected);
        if (c.expected == kErrRecordDeleted) {
            EXPECT_EQ(names(sql), QStringList());
            continue;
        }
        Recordset stored = db_.openRecordset(sql, RecordsetType::Snapshot);
        if (c.expected == 0) {
            EXPECT_EQ(stored.value("C"), vb::Variant::fromCurrency(5));
            continue;
        }
        // The other workstation's row stands as it wrote it; the values read again take
        // this one's change.
        EXPECT_EQ(stored.value("C"),
                  vb::Variant::fromCurrency(QString(c.otherChange).contains("C = 2") ? 2 : 1));
        // The refused update keeps the edit buffer. Cancelling and editing again takes the row as
        // it now stands, so the second update saves C = 5.
        EXPECT_EQ(rs.editMode(), EditMode::Edit);
        rs.cancelUpdate();
        rs.edit();
        rs.setValue("C", 5);
        rs.update();
        EXPECT_EQ(db_.openRecordset(sql, RecordsetType::Snapshot).value("C"),
                  vb::Variant::fromCurrency(5));
    }
}

// A dynaset opened only to add rows reads no rows first; navigated afterwards, it holds the
// rows of its query when it was opened, with the added ones at the end.
TEST_F(RecordsetTest, RowsAddedBeforeMovingStandAtTheEndOfTheDynaset) {
    // The other connection adds C after the dynaset opened and before it was moved, so C never
    // enters it. Y and X are counted at its end in the order added, not by name: 4 rows with the
    // two earlier ones, 2 without.
    for (const bool withRows : {true, false}) {
        SCOPED_TRACE(withRows ? "with rows" : "empty");
        db_.execute("DELETE FROM Termine");
        if (withRows) {
            addRow("B");
            addRow("A");
        }
        Recordset rs = db_.openRecordset("SELECT * FROM Termine ORDER BY Name");
        otherConnection().execute("INSERT INTO Termine (Name) VALUES ('C')");
        for (const char* name : {"Y", "X"}) {
            rs.addNew();
            rs.setValue("Name", name);
            rs.update();
        }
        EXPECT_EQ(names("SELECT Name FROM Termine ORDER BY Kennummer"),
                  withRows ? QStringList({"B", "A", "C", "Y", "X"}) : QStringList({"C", "Y", "X"}));
        EXPECT_EQ(rs.recordCount(), withRows ? 4 : 2);
        // The first row stays current; without one, the first row added became current.
        EXPECT_EQ(rs.value("Name").toString(), withRows ? "A" : "Y");
        rs.setBookmark(rs.lastModified());
        EXPECT_EQ(rs.value("Name").toString(), "X");
        QStringList order;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            order << rs.value("Name").toString();
        EXPECT_EQ(order, withRows ? QStringList({"A", "B", "Y", "X"}) : QStringList({"Y", "X"}));
    }
}

}  // namespace
}  // namespace db::testing
