/*
 * Checks the Jet dialect's built-in functions through SELECT statements, under a German default
 * locale and a clock pinned to 5 March 2024, 14:07:09, so dates, decimal commas and Now() give
 * fixed results. One case table pairs expressions with exact typed values, and another pairs
 * failing expressions with their error text. A grouped query covers the aggregates, and a last
 * test compares jetFunctions() with the functions the connection registered.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <QSet>

#include "jet_test_database.h"
#include "platform/db/sql/jet_functions.h"
#include "platform/vb/clock.h"
#include "platform/vb/ole_date.h"

namespace db::testing {
namespace {

// The language's functions in statements, on a German workstation.
class JetFunctionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previousLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // 5 March 2024 is a Tuesday, so Weekday gives 3 with Sunday first and 2 with Monday first.
        vb::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    }
    // Restores clock and locale, so later tests in the process see neither the German locale nor
    // the fixed time.
    void TearDown() override {
        vb::resetClock();
        QLocale::setDefault(previousLocale_);
    }

    JetTestDatabase db;

  private:
    QLocale previousLocale_;
};

struct ValueCase {
    const char* expression;
    QVariant expected;
};

// DateAdd by a month clamps to the month's end: 31 January plus one month is 29 February in leap
// year 2024. DateDiff counts boundaries crossed: 'd' from 1 March to 5 March 23:00 is 4. 'ww' with
// Monday first counts the Mondays 4 and 11 March before Sunday the 17th, so 2.
TEST_F(JetFunctionsTest, FunctionsFollowTheLanguage) {
    // Int floors (-2.5 gives -3) and Fix truncates (-2). Round, CInt and CLng round halves to
    // even: 2.5 and '2,5' give 2, 3.5 gives 4, and 0.125 gives 0.12. A compare argument of 0 is
    // binary, so InStr finds no 'b' in 'ABC' and StrComp('a', 'A', 0) is 1. Literals in #...# read
    // month first, while texts such as '05.03.2024' read day first, as the German locale does.
    const ValueCase cases[] = {
        {"Now()", real(ole(2024, 3, 5, 14, 7, 9))},
        {"Date()", real(ole(2024, 3, 5))},
        {"Time()", real(oleTime(14, 7, 9))},
        {"Int(-2.5)", real(-3)},
        {"Int(7)", integer(7)},
        {"Fix(-2.5)", real(-2)},
        {"Abs(-3)", integer(3)},
        {"Abs(-2.5)", real(2.5)},
        {"Sgn(-4)", integer(-1)},
        {"Round(2.5)", real(2)},
        {"Round(3.5)", real(4)},
        {"Round(0.125, 2)", real(0.12)},
        {"Val('12abc')", real(12)},
        {"Val(' 1 2 ')", real(12)},
        {"Len('Straße')", integer(6)},
        {"Len(12345)", integer(5)},
        {"Left('Straße', 4)", text("Stra")},
        {"LEFT$('abc', 1)", text("a")},
        {"Right('abc', 5)", text("abc")},
        {"Mid('abcdef', 2, 3)", text("bcd")},
        {"Mid('abcdef', 5)", text("ef")},
        {"Mid('abc', 5)", text("")},
        {"InStr('abcabc', 'c')", integer(3)},
        {"InStr(4, 'abcabc', 'c')", integer(6)},
        {"InStr('ABC', 'b')", integer(2)},
        {"InStr(1, 'ABC', 'b', 0)", integer(0)},
        {"InStr('abc', '')", integer(1)},
        {"UCase('straße ä')", text("STRAßE Ä")},
        {"LCase('ÄB')", text("äb")},
        {"Trim('  a b  ')", text("a b")},
        {"LTrim('  a ')", text("a ")},
        {"RTrim('  a ')", text("  a")},
        {"StrComp('a', 'A')", integer(0)},
        {"StrComp('a', 'B')", integer(-1)},
        {"StrComp('a', 'A', 0)", integer(1)},
        {"CStr(1.5)", text("1,5")},
        {"CLng('2,5')", integer(2)},
        {"CInt(3.5)", integer(4)},
        {"CDbl('1,25')", real(1.25)},
        {"CByte(255)", integer(255)},
        {"CBool('True')", integer(-1)},
        {"CDate('05.03.2024 10:00')", real(ole(2024, 3, 5, 10))},
        {"CDate(45356)", real(ole(2024, 3, 5))},
        {"DateValue('05.01.2024')", real(ole(2024, 1, 5))},
        {"DateValue(#3/5/2024 10:00#)", real(ole(2024, 3, 5))},
        {"TimeValue('10:30')", real(oleTime(10, 30))},
        {"DateSerial(2024, 13, 1)", real(ole(2025, 1, 1))},
        {"TimeSerial(0, 90, 0)", real(oleTime(1, 30))},
        {"Year(#3/5/2024#)", integer(2024)},
        {"Month(#3/5/2024#)", integer(3)},
        {"Day(#3/5/2024#)", integer(5)},
        {"Hour(#10:20:30#)", integer(10)},
        {"Minute(#10:20:30#)", integer(20)},
        {"Second(#10:20:30#)", integer(30)},
        {"Year('05.03.2024')", integer(2024)},
        {"Weekday(#3/5/2024#)", integer(3)},
        {"Weekday(#3/5/2024#, 2)", integer(2)},
        {"DateAdd('m', 1, #1/31/2024#)", real(ole(2024, 2, 29))},
        {"DateAdd(\"d\", -1, #3/1/2024#)", real(ole(2024, 2, 29))},
        {"DateDiff('d', #3/1/2024#, #3/5/2024 23:00#)", integer(4)},
        {"DateDiff('ww', #3/1/2024#, #3/17/2024#, 2)", integer(2)},
        {"Format(#3/5/2024 14:07#, 'dd.mm.yyyy hh:nn')", text("05.03.2024 14:07")},
        {"Format(#3/5/2024#, \"Ddd\")", text("Di")},
        {"format$(1234.5, '#,##0.00')", text("1.234,50")},
        {"Format('x')", text("x")},
        {"Nz(Null, 0) + 1", integer(1)},
        {"IIf(1 = 1, 'a', 'b')", text("a")},
        // A Null argument gives Null.
        {"Left(Null, 2)", null()},
        {"Year(Null)", null()},
        {"Format(Null, 'yyyy')", null()},
        {"Int(Null)", null()},
        {"DateAdd('d', 1, Null)", null()},
    };
    // Each expression runs as its own SELECT. The expected values keep integers and reals apart:
    // Int(7) stays an integer while Int(-2.5) is real.
    for (const ValueCase& c : cases) {
        const QVariant v =
            db.value(QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.expression)));
        EXPECT_TRUE(sameValue(v, c.expected)) << c.expression;
    }
}

// Count(s) skips Null texts, so group 2 counts one row but no texts, and its Min, Max, First and
// Last are Null.
TEST_F(JetFunctionsTest, AggregatesOverRows) {
    db.execute("CREATE TABLE t (g LONG, v DOUBLE, s TEXT(10))");
    const char* rows[] = {"(1, 1.5, 'b')", "(1, 2.5, 'a')", "(2, 4, Null)"};
    for (const char* r : rows)
        db.execute(QStringLiteral("INSERT INTO t (g, v, s) VALUES %1").arg(QLatin1String(r)));
    const Rows result = db.query(
        "SELECT g, Count(*), Count(s), Sum(v), Avg(v), Min(s), Max(s), First(s), Last(s) FROM t "
        "GROUP BY g ORDER BY g");
    ASSERT_EQ(result.size(), 2);
    // Group 1 went in as 'b' then 'a': Min and Max order the texts, while First and Last follow
    // the order the rows went in, hence b then a.
    const Row expected1 = {integer(1), integer(2), integer(2), real(4),  real(2),
                           text("a"),  text("b"),  text("b"),  text("a")};
    const Row expected2 = {integer(2), integer(1), integer(0), real(4), real(4),
                           null(),     null(),     null(),     null()};
    for (int c = 0; c < expected1.size(); ++c) {
        EXPECT_TRUE(sameValue(result[0][c], expected1[c])) << "column " << c;
        EXPECT_TRUE(sameValue(result[1][c], expected2[c])) << "column " << c;
    }
}

TEST_F(JetFunctionsTest, RunTimeErrorsFailTheStatement) {
    struct Case {
        const char* expression;
        const char* message;
    };
    // CInt holds 16 bits, so 40000 overflows. "\\" in the C text is the one backslash of integer
    // division. 'a[b' leaves a set open.
    const Case cases[] = {
        {"CInt(40000)", "Overflow"},
        {"Left('a', -1)", "Invalid procedure call"},
        {"CDate('abc')", "Type mismatch"},
        {"1 \\ 0", "Division by zero"},
        {"5 Mod 0", "Division by zero"},
        {"'abc' + 1", "Type mismatch"},
        {"DateAdd('x', 1, #1/1/2024#)", "Invalid procedure call"},
        {"'x' LIKE 'a[b'", "Invalid pattern string"},
    };
    for (const Case& c : cases) {
        const QString message =
            db.failure(QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.expression)));
        // Only the error's name is looked for inside the message, not an equal text.
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message)))
            << c.expression << ": " << message.toStdString();
    }
}

TEST_F(JetFunctionsTest, EveryTranslatedNameIsRegistered) {
    QSet<QString> registered;
    for (const Row& row : db.sqlite("SELECT name FROM pragma_function_list"))
        registered.insert(row[0].toString());
    for (const JetFunction& f : jetFunctions()) {
        if (f.form == JetFunctionForm::Scalar || f.form == JetFunctionForm::Aggregate) {
            EXPECT_TRUE(registered.contains(QString::fromLatin1(f.sqlName))) << f.sqlName;
        }
    }
    for (const char* name :
         {"jet_concat", "jet_add", "jet_intdiv", "jet_mod", "jet_power", "jet_like"}) {
        EXPECT_TRUE(registered.contains(QString::fromLatin1(name))) << name;
    }
}

}  // namespace
}  // namespace db::testing
