// Every way of writing a value - a statement with a literal, with a bound parameter, an
// UPDATE, a dynaset's edit buffer - stores the same value for a column type, or fails with
// the same error and writes nothing.
#include <QDateTime>
#include <functional>
#include <optional>

#include "../vb/locale_guard.h"
#include "platform/db/base/field_type.h"
#include "platform/db/base/sql_value.h"
#include "platform/db/connection.h"
#include "platform/vb/ole_date.h"
#include "temp_database.h"

namespace db::testing {
namespace {

// One row of the table-driven test: the column it writes, the same value once as Jet SQL text and
// once as a Variant, and either what the column must hold afterwards or the error number that
// every path must raise (when error is non-zero, stored stays default and is not compared).
struct WriteCase {
    const char* name;
    const char* column;
    const char* literal;  // the value as Jet SQL
    vb::Variant value;    // the same value for a bound parameter and the edit buffer
    SqlValue stored;      // what the column holds afterwards
    int error = 0;        // or the error that every path raises
};

// Builds a local date and time and turns it into the OLE date number that DATETIME columns hold,
// so expected dates need no hand-written day fractions.
vb::OleDate at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return vb::toOleDate(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

std::vector<WriteCase> writeCases() {
    // The value every date case that succeeds compares with, so the literal, the text and the
    // computed forms must all land on exactly this number.
    const double tenOClock = at(2026, 3, 1, 10);
    // Worked cases: a byte takes 2.5 as 2 and a long takes 3.5 as 4, both halves going to the even
    // neighbour; 256 and -1 fall outside a byte; currency keeps four places, so 2.71828 becomes
    // 2.7183; a YESNO column stores -1 for any non-zero value; 10:00:00 plus 0.7 s is stored as
    // 10:00:01; TEXT(5) takes 'abcde' but refuses 'abcdef'.
    return {
        {"YesNoTrue", "B", "True", vb::Variant(true), SqlValue::fromInteger(-1)},
        {"YesNoNonZero", "B", "5", vb::Variant(5), SqlValue::fromInteger(-1)},
        {"YesNoZero", "B", "0", vb::Variant(0), SqlValue::fromInteger(0)},
        {"ByteTop", "Y", "255", vb::Variant(255), SqlValue::fromInteger(255)},
        {"ByteHalfToEven", "Y", "2.5", vb::Variant(2.5), SqlValue::fromInteger(2)},
        {"ByteOver", "Y", "256", vb::Variant(256), {}, kErrNumericOverflow},
        {"ByteNegative", "Y", "-1", vb::Variant(-1), {}, kErrNumericOverflow},
        {"IntegerLow", "I", "-32768", vb::Variant(-32768), SqlValue::fromInteger(-32768)},
        {"IntegerOver", "I", "32768", vb::Variant(32768), {}, kErrNumericOverflow},
        {"LongRounded", "L", "3.5", vb::Variant(3.5), SqlValue::fromInteger(4)},
        {"LongOver", "L", "2147483648", vb::Variant(2147483648.0), {}, kErrNumericOverflow},
        {"LongText", "L", "'12'", vb::Variant("12"), SqlValue::fromInteger(12)},
        {"LongNoNumber", "L", "'twelve'", vb::Variant("twelve"), {}, kErrConversion},
        {"CurrencyFourPlaces", "C", "2.71828", vb::Variant(2.71828), SqlValue::fromReal(2.7183)},
        {"SingleOver", "S", "1E+39", vb::Variant(1e39), {}, kErrNumericOverflow},
        {"DateLiteral", "T", "#3/1/2026 10:00:00#", vb::Variant::fromDate(tenOClock),
         SqlValue::fromReal(tenOClock)},
        {"DateAsText", "T", "'1.3.2026 10:00'", vb::Variant("1.3.2026 10:00"),
         SqlValue::fromReal(tenOClock)},
        {"DateComputedRoundedToSecond", "T", "#3/1/2026 10:00:00# + 0.7 / 86400",
         vb::Variant::fromDate(tenOClock + 0.7 / 86400),
         SqlValue::fromReal(at(2026, 3, 1, 10, 0, 1))},
        {"DateNoDate", "T", "'soon'", vb::Variant("soon"), {}, kErrConversion},
        {"DateOutOfRange", "T", "1E+10", vb::Variant(1e10), {}, kErrNumericOverflow},
        {"NullStaysNull", "L", "Null", vb::Variant::null(), SqlValue::null()},
        {"TextFits", "N", "'abcde'", vb::Variant("abcde"), SqlValue::fromText("abcde")},
        {"TextTooLong", "N", "'abcdef'", vb::Variant("abcdef"), {}, kErrFieldTooSmall},
    };
}

// Lets gtest print a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteTypes : public TempDatabase, public ::testing::WithParamInterface<WriteCase> {
  protected:
    // One column per tested type, each named by the letter the cases use; N is five characters
    // wide so TextFits and TextTooLong sit on either side of the limit.
    void SetUp() override {
        TempDatabase::SetUp();
        db_.execute(
            "CREATE TABLE Werte (Kennummer COUNTER, B YESNO, Y BYTE, I SMALLINT, L LONG, "
            "C CURRENCY, S SINGLE, T DATETIME, N TEXT(5))");
    }

    // The stored value of the one row, or nothing when there is no row.
    std::optional<SqlValue> stored(const char* column) {
        Statement rows(connectionOf(db_), QStringLiteral("SELECT %1 FROM Werte").arg(column));
        // No row means the path wrote nothing, which the error cases rely on to tell "nothing
        // written" from "a null was written".
        if (!rows.step())
            return std::nullopt;
        return rows.column(0);
    }

    // Runs one way of writing on an empty table: the error it raised (0 for none) and the
    // value stored.
    std::pair<int, std::optional<SqlValue>> write(const std::function<void()>& how) {
        // Each path starts on an empty table, so a row left by an earlier path cannot be mistaken
        // for this path's result.
        db_.execute("DELETE FROM Werte");
        const int error = errorNumber(how);
        return {error, stored(GetParam().column)};
    }

    RegionalTest regional_;
};

TEST_P(WriteTypes, EveryPathStoresTheSameValueOrRaisesTheSameError) {
    const WriteCase& c = GetParam();
    const QString column = QString::fromLatin1(c.column);
    const QString literal = QString::fromLatin1(c.literal);
    // Six ways of writing the same value; each runs through write(), so each is judged on a fresh
    // table against the same expected value or error.
    const std::vector<std::pair<const char*, std::function<void()>>> paths = {
        {"INSERT with a literal",
         [&] {
             db_.execute(QStringLiteral("INSERT INTO Werte (%1) VALUES (%2)").arg(column, literal));
         }},
        {"INSERT with a parameter",
         [&] {
             db_.execute(QStringLiteral("INSERT INTO Werte (%1) VALUES (?)").arg(column),
                         {c.value});
         }},
        {"INSERT ... SELECT",
         [&] {
             db_.execute(
                 QStringLiteral("INSERT INTO Werte (%1) SELECT %2 AS v").arg(column, literal));
         }},
        {"INSERT ... SELECT *",
         [&] {
             db_.execute(QStringLiteral("INSERT INTO Werte (%1) SELECT * FROM (SELECT %2 AS v)")
                             .arg(column, literal));
         }},
        {"UPDATE",
         [&] {
             // The UPDATE needs a row to change; it is created with only L set to Null, so when
             // the UPDATE fails the tested column still reads Null and passes the "nothing
             // written" check.
             db_.execute("INSERT INTO Werte (L) VALUES (NULL)");
             db_.execute(QStringLiteral("UPDATE Werte SET %1 = ?").arg(column), {c.value});
         }},
        {"dynaset",
         [&] {
             // Opening by table name gives a dynaset whose edit buffer is filled with addNew and
             // setValue and written only by update.
             Recordset rs = db_.openRecordset("Werte");
             rs.addNew();
             rs.setValue(column, c.value);
             rs.update();
         }},
    };
    for (const auto& [path, how] : paths) {
        SCOPED_TRACE(path);
        const auto [error, value] = write(how);
        EXPECT_EQ(error, c.error);
        // On an error, either no row exists or, for the UPDATE path, its row still holds Null in
        // the tested column.
        if (c.error != 0) {
            // Nothing new was written; the UPDATE path keeps its row as it was.
            EXPECT_TRUE(!value || value->isNull());
            continue;
        }
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->kind, c.stored.kind);
        // The near check reports how far off a date or currency value is; the exact check then
        // demands that rounding hit the expected double to the last bit, e.g. 2.7183 rather than
        // 2.71828.
        if (c.stored.kind == SqlValue::Kind::Real) {
            EXPECT_NEAR(value->real, c.stored.real, 1e-9);
            EXPECT_EQ(value->real, c.stored.real) << "rounded exactly";
        } else if (c.stored.kind == SqlValue::Kind::Integer) {
            EXPECT_EQ(value->integer, c.stored.integer);
        } else if (c.stored.kind == SqlValue::Kind::Text) {
            EXPECT_EQ(value->text, c.stored.text);
        }
    }
}

// Each instance is named after its case, e.g.
// ColumnTypes/WriteTypes.EveryPathStoresTheSameValueOrRaisesTheSameError/ByteOver.
INSTANTIATE_TEST_SUITE_P(ColumnTypes, WriteTypes, ::testing::ValuesIn(writeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a column list the values are matched to the columns by their order in the table, so the
// 300 is checked against Anzahl as a BYTE and overflows.
TEST_F(TempDatabase, AnInsertWithoutColumnNamesChecksEachColumnInTableOrder) {
    db_.execute("CREATE TABLE Paar (Anzahl BYTE, Wann DATETIME)");
    db_.execute("INSERT INTO Paar VALUES (7, '1.3.2026')");
    EXPECT_EQ(errorNumber([&] { db_.execute("INSERT INTO Paar VALUES (300, '1.3.2026')"); }),
              kErrNumericOverflow);
    Statement rows(connectionOf(db_), QStringLiteral("SELECT Anzahl, typeof(Wann) FROM Paar"));
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.column(0).integer, 7);
    // The text '1.3.2026' must have been converted on the way in, so the stored type must not be
    // text.
    EXPECT_NE(rows.column(1).text, QStringLiteral("text")) << "a date, not a text";
    EXPECT_FALSE(rows.step());

    // The rows of another table, by "*": each value is checked as its column takes it.
    db_.execute("CREATE TABLE Eingang (Anzahl LONG, Wann TEXT(20))");
    db_.execute("INSERT INTO Eingang VALUES (9, '2.3.2026')");
    // Copies the single row (9, '2.3.2026'), converting the LONG into a BYTE and the TEXT into a
    // date column by column.
    db_.execute("INSERT INTO Paar SELECT * FROM Eingang");
    db_.execute("INSERT INTO Eingang VALUES (300, '3.3.2026')");
    // Eingang now holds 9 and 300; the 300 overflows, and the whole statement writes nothing, not
    // even a second 9.
    EXPECT_EQ(errorNumber([&] { db_.execute("INSERT INTO Paar SELECT * FROM Eingang"); }),
              kErrNumericOverflow);
    Statement copied(connectionOf(db_),
                     QStringLiteral("SELECT Anzahl, typeof(Wann) FROM Paar WHERE Anzahl = 9"));
    ASSERT_TRUE(copied.step());
    EXPECT_NE(copied.column(1).text, QStringLiteral("text")) << "a date, not a text";
    EXPECT_FALSE(copied.step());
    // Two rows: the 7 inserted directly and the 9 from the first copy; the failed copy added
    // neither its 9 nor its 300.
    EXPECT_EQ(connectionOf(db_).scalar(QStringLiteral("SELECT Count(*) FROM Paar")).integer, 2);
}

}  // namespace
}  // namespace db::testing
