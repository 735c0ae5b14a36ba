// Statements that an administrator could type into the SQL console to crash or stall the
// program give an error instead.
#include "temp_database.h"

namespace db::testing {
namespace {

// Concatenates `text` `times` times, e.g. repeated("(", 3) gives "(((", to build statements nested
// or chained thousands deep.
QString repeated(const char* text, int times) {
    return QString::fromLatin1(text).repeated(times);
}

struct HostileCase {
    const char* name;
    QString sql;
    // Zero makes the test accept any nonzero error number, for cases where only "no crash"
    // matters.
    int error;  // the error expected; 0 for any error
};

// The first seven cases nest or chain far enough to expect kErrQueryTooComplex; the rest hit
// arithmetic edges: the smallest 64-bit integer divided by or mod -1 overflows, and division by
// zero has no result.
std::vector<HostileCase> hostileCases() {
    return {
        {"NestedParentheses", "SELECT " + repeated("(", 5000) + "1" + repeated(")", 5000),
         kErrQueryTooComplex},
        {"UnaryMinusSigns", "SELECT " + repeated("-", 5000) + "1", kErrQueryTooComplex},
        {"NestedNot", "SELECT " + repeated("NOT ", 5000) + "1", kErrQueryTooComplex},
        {"NestedIIf", "SELECT " + repeated("IIf(1, ", 3000) + "1" + repeated(", 0)", 3000),
         kErrQueryTooComplex},
        {"NestedSubqueries", "SELECT " + repeated("(SELECT ", 3000) + "1" + repeated(")", 3000),
         kErrQueryTooComplex},
        {"ChainOfAdditions", "SELECT 1" + repeated(" + 1", 20000), kErrQueryTooComplex},
        {"NestedTables", "SELECT * FROM " + repeated("(", 5000) + "Werte" + repeated(")", 5000),
         kErrQueryTooComplex},
        {"SmallestIntegerDividedByMinusOne", "SELECT (-9223372036854775807 - 1) \\ -1", 0},
        {"SmallestIntegerModMinusOne", "SELECT (-9223372036854775807 - 1) Mod -1", 0},
        {"DivisionByZero", "SELECT 1 \\ 0", 0},
        {"LongFormatPattern", "SELECT Format(1, '" + repeated("#,", 200000) + "0')", 0},
    };
}

// Lets googletest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

class HostileStatements : public TempDatabase, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileStatements, GiveAnErrorNotACrash) {
    db_.execute("CREATE TABLE Werte (Zahl LONG)");
    db_.execute("INSERT INTO Werte (Zahl) VALUES (1)");
    const HostileCase& c = GetParam();
    // Stays 0 when no exception is thrown, so the checks below also fail for a statement that ran.
    int error = 0;
    try {
        Recordset rs = db_.openConsoleRecordset(c.sql);
        ADD_FAILURE() << "no error; first value " << rs.fields(0).value().toString().toStdString();
    } catch (const DbError& e) {
        error = e.number();
        EXPECT_FALSE(e.text().isEmpty());
    }
    // An exact number is checked where the case names one; otherwise any nonzero error passes.
    if (c.error != 0)
        EXPECT_EQ(error, c.error);
    else
        EXPECT_NE(error, 0);
    // The connection goes on working.
    EXPECT_EQ(db_.openRecordset("SELECT Zahl FROM Werte").value("Zahl").toDouble(), 1);
}

// Each case's name becomes its test name, so names must stay unique and valid as identifiers.
INSTANTIATE_TEST_SUITE_P(Console, HostileStatements, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TempDatabase, RoundToAHugeNumberOfDigitsKeepsTheValue) {
    Recordset rs = db_.openConsoleRecordset("SELECT Round(1.25, 2000000000) AS r");
    EXPECT_EQ(rs.value("r").toDouble(), 1.25);
}

// Thirty parentheses around 1 and thirty minus signs before 2: an even count of signs leaves +2,
// so the result is 1 + 2 = 3.
TEST_F(TempDatabase, DeepButReasonableExpressionsStillWork) {
    Recordset rs =
        db_.openConsoleRecordset("SELECT " + repeated("(", 30) + "1" + repeated(")", 30) + " + " +
                                 repeated("-", 30) + "2 AS r");
    EXPECT_EQ(rs.value("r").toDouble(), 3);
}

}  // namespace
}  // namespace db::testing
