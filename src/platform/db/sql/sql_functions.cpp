/*
 * Registers on an SQLite connection the scalar and aggregate functions that translated Jet
 * statements call: the language's built-ins under vb_ names, Jet's operators, Sum, First and Last,
 * and jet_store, which converts a value to the type of the column it is written into. Each scalar
 * body reads its arguments through the helpers at the top, which turn SQLite values into language
 * variants, and runs inside nullPropagating or guarded, which turn thrown errors into SQL errors.
 * jet_store looks up the target column's declared type once per statement and keeps it as
 * auxiliary data. A statement calling these functions can be prepared only after
 * registerJetExtensions has run on its connection.
 */
#include "platform/db/sql/sql_functions.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/db/base/db_error.h"
#include "platform/db/base/field_type.h"
#include "platform/db/sql/item_list.h"
#include "platform/db/sql/text_collation.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_arithmetic.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "platform/vb/number_functions.h"
#include "platform/vb/val.h"
#include "platform/vb/variant.h"
#include "platform/vb/vb_error.h"

namespace db {

namespace {

// ---- values between SQLite and the language ----

bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}

bool isNumber(sqlite3_value* v) {
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

QString utf8Text(sqlite3_value* v) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                             sqlite3_value_bytes(v));
}

// Maps SQLite's storage classes onto language variants, so that the vb conversions see the same
// kinds of values a program would pass them.
vb::Variant toVariant(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 i = sqlite3_value_int64(v);
            // Integers that fit in 32 bits become a Long; larger ones, such as 3000000000, become
            // a Double.
            if (i >= std::numeric_limits<qint32>::min() &&
                i <= std::numeric_limits<qint32>::max()) {
                return vb::Variant::fromLong(static_cast<qint32>(i));
            }
            return vb::Variant(static_cast<double>(i));
        }
        case SQLITE_FLOAT:
            return vb::Variant(sqlite3_value_double(v));
        case SQLITE_NULL:
            return vb::Variant::null();
        // Text, and any blob, is read as UTF-8 text.
        default:
            return vb::Variant(utf8Text(v));
    }
}

// A text argument; numbers convert as CStr does.
QString toText(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        return utf8Text(v);
    return vb::CStr(toVariant(v));
}

double toNumber(sqlite3_value* v) {
    if (isNumber(v))
        return sqlite3_value_double(v);
    return vb::CDbl(toVariant(v));
}

// A date argument: a number is an OLE date (a date column holds one), a text is read as
// CDate reads it.
vb::OleDate toDate(sqlite3_value* v) {
    return vb::CDate(toVariant(v));
}

int toInt(sqlite3_value* v) {
    return vb::CLng(toVariant(v));
}

void resultText(sqlite3_context* context, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `utf8` is destroyed
    // when this function returns.
    sqlite3_result_text(context, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

// ---- registration ----

using Body = void (*)(sqlite3_context*, int, sqlite3_value**);

// Runs a function body: a Null argument gives Null without calling it, and the
// language's run-time errors fail the statement with their text.
template <Body body>
void nullPropagating(sqlite3_context* context, int argc, sqlite3_value** argv) {
    // Any Null argument makes the whole result Null, so the bodies wrapped here never see a Null
    // and need not test for one.
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i])) {
            sqlite3_result_null(context);
            return;
        }
    }
    try {
        body(context, argc, argv);
    } catch (const std::exception& error) {
        // The exception's text becomes the statement's error message, so that sqlite3_step fails
        // with it.
        sqlite3_result_error(context, error.what(), -1);
    }
}

// Like nullPropagating, but without the Null rule: for bodies that take no arguments or must see
// Nulls themselves.
template <Body body>
void guarded(sqlite3_context* context, int argc, sqlite3_value** argv) {
    try {
        body(context, argc, argv);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    }
}

// ---- the clock ----

void now(sqlite3_context* c, int, sqlite3_value**) {
    // The clock functions return OLE dates as doubles, the form a date column holds.
    sqlite3_result_double(c, vb::Now());
}
void today(sqlite3_context* c, int, sqlite3_value**) {
    sqlite3_result_double(c, vb::Date());
}
void timeOfDay(sqlite3_context* c, int, sqlite3_value**) {
    sqlite3_result_double(c, vb::Time());
}

// ---- numbers ----

// Int and Fix keep whole numbers as they are.
void intFunction(sqlite3_context* c, int, sqlite3_value** a) {
    // A whole number keeps its integer storage class: Int(7) stays the integer 7, while 7.9 goes
    // through vb::Int and comes back as a real.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
        sqlite3_result_value(c, a[0]);
        return;
    }
    sqlite3_result_double(c, vb::Int(toNumber(a[0])));
}

void fixFunction(sqlite3_context* c, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
        sqlite3_result_value(c, a[0]);
        return;
    }
    sqlite3_result_double(c, vb::Fix(toNumber(a[0])));
}

void absFunction(sqlite3_context* c, int, sqlite3_value** a) {
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
        const sqlite3_int64 i = sqlite3_value_int64(a[0]);
        // The smallest 64-bit integer has no positive counterpart in 64 bits, so it falls through
        // to the double path.
        if (i != std::numeric_limits<sqlite3_int64>::min()) {
            sqlite3_result_int64(c, i < 0 ? -i : i);
            return;
        }
    }
    sqlite3_result_double(c, vb::Abs(toNumber(a[0])));
}

void sgnFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_int(c, vb::Sgn(toNumber(a[0])));
}

void roundFunction(sqlite3_context* c, int argc, sqlite3_value** a) {
    const int digits = argc > 1 ? toInt(a[1]) : 0;
    // An integer with zero or more digits is already rounded and stays an integer; negative digits
    // go through vb::Round.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && digits >= 0) {
        sqlite3_result_value(c, a[0]);
        return;
    }
    sqlite3_result_double(c, vb::Round(toNumber(a[0]), digits));
}

void valFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_double(c, vb::Val(toText(a[0])));
}

// ---- texts ----

void lenFunction(sqlite3_context* c, int, sqlite3_value** a) {
    // The length is counted in UTF-16 units of the text, after a number is converted as CStr
    // converts it.
    sqlite3_result_int(c, int(toText(a[0]).size()));
}

void leftFunction(sqlite3_context* c, int, sqlite3_value** a) {
    const int n = toInt(a[1]);
    if (n < 0)
        throw vb::VbError(vb::kErrInvalidProcedureCall);
    resultText(c, toText(a[0]).left(n));
}

void rightFunction(sqlite3_context* c, int, sqlite3_value** a) {
    const int n = toInt(a[1]);
    if (n < 0)
        throw vb::VbError(vb::kErrInvalidProcedureCall);
    resultText(c, toText(a[0]).right(n));
}

void midFunction(sqlite3_context* c, int argc, sqlite3_value** a) {
    const int start = toInt(a[1]);
    // -1 stands for "to the end", which QString::mid reads that way when the length is left out.
    const int length = argc > 2 ? toInt(a[2]) : -1;
    if (start < 1 || (argc > 2 && length < 0))
        throw vb::VbError(vb::kErrInvalidProcedureCall);
    const QString text = toText(a[0]);
    // Start is 1-based: Mid("abc", 2) takes mid(1, -1), giving "bc"; Mid("abc", 5) starts past the
    // end and gives "".
    resultText(c, start > text.size() ? QString() : text.mid(start - 1, length));
}

// Jet compares texts without regard to case unless a comparison mode of 0 asks otherwise.
Qt::CaseSensitivity compareMode(sqlite3_value* mode) {
    // Only 0 (binary, case-sensitive) and 1 (text, case-insensitive) are accepted; any other mode
    // raises an error.
    const int m = toInt(mode);
    if (m != 0 && m != 1)
        throw vb::VbError(vb::kErrInvalidProcedureCall);
    return m == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// InStr([start,] text, sought[, compare]).
void instrFunction(sqlite3_context* c, int argc, sqlite3_value** a) {
    int start = 1;
    int first = 0;
    // With three or four arguments the first is the start position and the text and sought text
    // move one place to the right.
    if (argc >= 3) {
        start = toInt(a[0]);
        first = 1;
        if (start < 1)
            throw vb::VbError(vb::kErrInvalidProcedureCall);
    }
    const Qt::CaseSensitivity cs = argc == 4 ? compareMode(a[3]) : Qt::CaseInsensitive;
    const QString text = toText(a[first]);
    const QString sought = toText(a[first + 1]);
    // A start past the end gives 0, and an empty sought text gives the start itself: InStr(3,
    // "abc", "") is 3.
    if (start > text.size()) {
        sqlite3_result_int(c, 0);
    } else if (sought.isEmpty()) {
        sqlite3_result_int(c, start);
    } else {
        // indexOf works 0-based from start - 1, so InStr(2, "abcabc", "a") searches from index 1,
        // finds index 3 and returns 4; a miss gives -1 + 1 = 0.
        sqlite3_result_int(c, int(text.indexOf(sought, start - 1, cs)) + 1);
    }
}

// list_without(list, item): see item_list.h.
void listWithoutFunction(sqlite3_context* c, int, sqlite3_value** a) {
    resultText(c, listWithout(toText(a[0]), toText(a[1])));
}

// UCase and LCase map each character by itself ("ß" stays "ß").
QString mapCase(const QString& text, bool upper) {
    QString result;
    result.reserve(text.size());
    // Mapping each code point alone applies no rule that turns one character into several.
    for (char32_t c : text.toUcs4()) {
        const char32_t mapped = upper ? QChar::toUpper(c) : QChar::toLower(c);
        result.append(QString::fromUcs4(&mapped, 1));
    }
    return result;
}

void ucaseFunction(sqlite3_context* c, int, sqlite3_value** a) {
    resultText(c, mapCase(toText(a[0]), true));
}
void lcaseFunction(sqlite3_context* c, int, sqlite3_value** a) {
    resultText(c, mapCase(toText(a[0]), false));
}

// The language trims blanks only, not tabs or line breaks.
QString trimBlanks(const QString& text, bool left, bool right) {
    int from = 0;
    int to = int(text.size());
    if (left) {
        // Only U+0020 counts as a blank; both loops stop where they meet, so an all-blank text
        // gives "".
        while (from < to && text.at(from) == QLatin1Char(' '))
            ++from;
    }
    if (right) {
        while (to > from && text.at(to - 1) == QLatin1Char(' '))
            --to;
    }
    return text.mid(from, to - from);
}

void trimFunction(sqlite3_context* c, int, sqlite3_value** a) {
    resultText(c, trimBlanks(toText(a[0]), true, true));
}
void ltrimFunction(sqlite3_context* c, int, sqlite3_value** a) {
    resultText(c, trimBlanks(toText(a[0]), true, false));
}
void rtrimFunction(sqlite3_context* c, int, sqlite3_value** a) {
    resultText(c, trimBlanks(toText(a[0]), false, true));
}

void strcompFunction(sqlite3_context* c, int argc, sqlite3_value** a) {
    const Qt::CaseSensitivity cs = argc == 3 ? compareMode(a[2]) : Qt::CaseInsensitive;
    const QString x = toText(a[0]);
    const QString y = toText(a[1]);
    int order;
    // Binary mode compares UTF-16 units; text mode uses compareJetText on the UTF-8 bytes.
    if (cs == Qt::CaseSensitive) {
        order = x.compare(y);
    } else {
        const QByteArray ux = x.toUtf8();
        const QByteArray uy = y.toUtf8();
        order = compareJetText(std::string_view(ux.constData(), size_t(ux.size())),
                               std::string_view(uy.constData(), size_t(uy.size())));
    }
    // The order is reduced to -1, 0 or 1, whatever magnitude the comparison returns.
    sqlite3_result_int(c, order < 0 ? -1 : order > 0 ? 1 : 0);
}

// ---- conversions ----

void cstrFunction(sqlite3_context* c, int, sqlite3_value** a) {
    resultText(c, vb::CStr(toVariant(a[0])));
}
void clngFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_int(c, vb::CLng(toVariant(a[0])));
}
void cintFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_int(c, vb::CInt(toVariant(a[0])));
}
void cbyteFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_int(c, vb::CByte(toVariant(a[0])));
}
void cdblFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_double(c, vb::CDbl(toVariant(a[0])));
}
void cboolFunction(sqlite3_context* c, int, sqlite3_value** a) {
    // True is stored as -1 and False as 0, the values of the language's Booleans.
    sqlite3_result_int(c, vb::CBool(toVariant(a[0])) ? -1 : 0);
}
void cdateFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_double(c, toDate(a[0]));
}

// ---- dates ----

void datevalueFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_double(c, vb::DateValue(toVariant(a[0])));
}
void timevalueFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_double(c, vb::TimeValue(toVariant(a[0])));
}
void dateserialFunction(sqlite3_context* c, int, sqlite3_value** a) {
    // Each part goes through CInt before DateSerial sees it, so a text or real part is converted
    // as CInt converts it.
    sqlite3_result_double(c, vb::DateSerial(vb::CInt(toVariant(a[0])), vb::CInt(toVariant(a[1])),
                                            vb::CInt(toVariant(a[2]))));
}
void timeserialFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_double(c, vb::TimeSerial(vb::CInt(toVariant(a[0])), vb::CInt(toVariant(a[1])),
                                            vb::CInt(toVariant(a[2]))));
}
void yearFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_int(c, vb::Year(toDate(a[0])));
}
void monthFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_int(c, vb::Month(toDate(a[0])));
}
void dayFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_int(c, vb::Day(toDate(a[0])));
}
void hourFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_int(c, vb::Hour(toDate(a[0])));
}
void minuteFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_int(c, vb::Minute(toDate(a[0])));
}
void secondFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_int(c, vb::Second(toDate(a[0])));
}

void weekdayFunction(sqlite3_context* c, int argc, sqlite3_value** a) {
    // Without a second argument the week starts on Sunday; DateDiff below uses the same default.
    const int first = argc > 1 ? toInt(a[1]) : vb::vbSunday;
    sqlite3_result_int(c, vb::Weekday(toDate(a[0]), first));
}

void dateaddFunction(sqlite3_context* c, int, sqlite3_value** a) {
    sqlite3_result_double(c, vb::DateAdd(toText(a[0]), toNumber(a[1]), toDate(a[2])));
}

void datediffFunction(sqlite3_context* c, int argc, sqlite3_value** a) {
    const int first = argc > 3 ? toInt(a[3]) : vb::vbSunday;
    sqlite3_result_int64(c, vb::DateDiff(toText(a[0]), toDate(a[1]), toDate(a[2]), first));
}

void formatFunction(sqlite3_context* c, int argc, sqlite3_value** a) {
    // Without a format argument an empty format text is passed.
    resultText(c, vb::Format(toVariant(a[0]), argc > 1 ? toText(a[1]) : QString()));
}

// ---- Jet's operators ----

// a & b & ...: Null counts as an empty text; only Nulls alone give Null.
void concatFunction(sqlite3_context* c, int argc, sqlite3_value** a) {
    // Registered with guarded, so Nulls reach this body: Null & "a" gives "a", and only arguments
    // that are all Null (or none at all) give Null.
    QString result;
    bool any = false;
    for (int i = 0; i < argc; ++i) {
        if (isNull(a[i]))
            continue;
        any = true;
        result += toText(a[i]);
    }
    if (any) {
        resultText(c, result);
    } else {
        sqlite3_result_null(c);
    }
}

// a + b: two texts are joined, everything else is added as numbers.
void addFunction(sqlite3_context* c, int, sqlite3_value** a) {
    // Two texts are joined: "1" + "2" gives "12". Only two texts take this path; a text beside a
    // number is added as a number.
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT && sqlite3_value_type(a[1]) == SQLITE_TEXT) {
        resultText(c, utf8Text(a[0]) + utf8Text(a[1]));
        return;
    }
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER && sqlite3_value_type(a[1]) == SQLITE_INTEGER) {
        sqlite3_int64 sum;
        // Two integers add exactly; on 64-bit overflow they fall through to the double sum below.
        if (!__builtin_add_overflow(sqlite3_value_int64(a[0]), sqlite3_value_int64(a[1]), &sum)) {
            sqlite3_result_int64(c, sum);
            return;
        }
    }
    // Mixed operands, reals and overflowing integers are added as doubles, a text going through
    // CDbl.
    sqlite3_result_double(c, toNumber(a[0]) + toNumber(a[1]));
}

// The operands of \ and Mod are first rounded to whole numbers, halves to even.
qint64 wholeOperand(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    // nearbyint uses the default rounding, to nearest with halves to even: 2.5 gives 2 and 3.5
    // gives 4.
    const double rounded = std::nearbyint(toNumber(v));
    // 9.2e18 stays just below 2^63, so every value that passes fits in qint64; a NaN fails the
    // test too and raises an overflow.
    if (!(std::fabs(rounded) < 9.2e18))
        throw vb::VbError(vb::kErrOverflow);
    return static_cast<qint64>(rounded);
}

// The divisor of \ and Mod: 0 is an error, and the smallest number divided by -1 has no
// quotient in 64 bits.
qint64 divisor(qint64 x, sqlite3_value* v) {
    const qint64 y = wholeOperand(v);
    if (y == 0)
        throw vb::VbError(vb::kErrDivisionByZero);
    // The smallest qint64 divided by -1 would be 2^63, one past the largest qint64.
    if (y == -1 && x == std::numeric_limits<qint64>::min())
        throw vb::VbError(vb::kErrOverflow);
    return y;
}

void intdivFunction(sqlite3_context* c, int, sqlite3_value** a) {
    const qint64 x = wholeOperand(a[0]);
    sqlite3_result_int64(c, x / divisor(x, a[1]));
}

void modFunction(sqlite3_context* c, int, sqlite3_value** a) {
    const qint64 x = wholeOperand(a[0]);
    // The remainder takes the sign of the dividend: -7 Mod 2 gives -1.
    sqlite3_result_int64(c, x % divisor(x, a[1]));
}

void powerFunction(sqlite3_context* c, int, sqlite3_value** a) {
    const double result = std::pow(toNumber(a[0]), toNumber(a[1]));
    // A NaN comes, for example, from a negative base with a fractional exponent, such as (-8)^0.5;
    // an infinity from a result too large for a double, such as 10^400.
    if (std::isnan(result))
        throw vb::VbError(vb::kErrInvalidProcedureCall);
    if (std::isinf(result))
        throw vb::VbError(vb::kErrOverflow);
    sqlite3_result_double(c, result);
}

// First and Last: the value of the first or the last row of the group.
template <bool last>
void firstLastStep(sqlite3_context* c, int, sqlite3_value** a) {
    // SQLite zeroes the aggregate context on its first allocation, so *kept is null until a row
    // has been stored.
    auto** kept =
        static_cast<sqlite3_value**>(sqlite3_aggregate_context(c, sizeof(sqlite3_value*)));
    if (!kept) {
        sqlite3_result_error_nomem(c);
        return;
    }
    // First keeps the value of the first row even when it is Null, because the duplicate of a Null
    // is a Null value and not a null pointer; Last replaces the kept value on each row.
    if (*kept && !last)
        return;
    // Freeing a null pointer does nothing, so the first row needs no special case.
    sqlite3_value_free(*kept);
    *kept = sqlite3_value_dup(a[0]);
}

void firstLastFinal(sqlite3_context* c) {
    // Size 0 allocates nothing, so a group with no rows gets a null pointer here and the result is
    // Null.
    auto** kept = static_cast<sqlite3_value**>(sqlite3_aggregate_context(c, 0));
    if (kept && *kept) {
        // sqlite3_result_value copies the value, which lets the kept copy be freed right after.
        sqlite3_result_value(c, *kept);
        sqlite3_value_free(*kept);
    } else {
        sqlite3_result_null(c);
    }
}

// ---- writing a column ----

// The names a query gives (with an optional text bound to ?1), and among them the one
// that matches `name` letter by letter without regard to case, also beyond ASCII ("GERÄTE"
// is "Geräte"); the name itself when none does.
QList<QByteArray> namesOf(sqlite3* db, const char* sql, const QByteArray& argument = {}) {
    QList<QByteArray> names;
    sqlite3_stmt* stmt = nullptr;
    // A query that fails to prepare yields an empty list; sqlite3_finalize on a null statement
    // does nothing.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        if (!argument.isNull())
            sqlite3_bind_text(stmt, 1, argument.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    return names;
}

QByteArray storedName(const QList<QByteArray>& names, const QByteArray& name) {
    const QString wanted = QString::fromUtf8(name);
    for (const QByteArray& candidate : names) {
        // Qt's case-insensitive comparison also folds letters beyond ASCII, so "GERÄTE" finds
        // "Geräte".
        if (QString::fromUtf8(candidate).compare(wanted, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return name;
}

// The DAO type of a declared column type, remembered per declaration.
ColumnType typeOfDeclaration(const char* declared) {
    // The cache is per thread, so it needs no lock; a column without a declared type is keyed by
    // the empty text.
    thread_local QHash<QByteArray, ColumnType> known;
    const QByteArray key(declared ? declared : "");
    auto it = known.constFind(key);
    if (it == known.constEnd())
        it = known.insert(key, columnTypeOfDeclaration(QString::fromUtf8(key)));
    return *it;
}

// The declared type of a table's column, when both exist under these names.
std::optional<ColumnType> declaredType(sqlite3* db, const QByteArray& table,
                                       const QByteArray& column) {
    const char* declared = nullptr;
    // The lookup matches names as SQLite does, ignoring case only for A to Z, and fails for an
    // unknown table or column; that includes a name whose letters beyond ASCII differ in case from
    // the stored name.
    if (column.isEmpty() ||
        sqlite3_table_column_metadata(db, nullptr, table.constData(), column.constData(), &declared,
                                      nullptr, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return std::nullopt;
    }
    return typeOfDeclaration(declared);
}

// The type of the column that jet_store writes, read once per statement from the table's
// declaration. The column is named, or counted from 0 for an INSERT without a column list.
ColumnType storedColumnType(sqlite3_context* c, sqlite3_value* table, sqlite3_value* column) {
    sqlite3* db = sqlite3_context_db_handle(c);
    const QByteArray written(reinterpret_cast<const char*>(sqlite3_value_text(table)));
    // An integer column argument is the column's position for an INSERT without a column list;
    // otherwise it is a name.
    const bool counted = sqlite3_value_type(column) == SQLITE_INTEGER;
    if (!counted) {
        const QByteArray name(reinterpret_cast<const char*>(sqlite3_value_text(column)));
        if (const auto type = declaredType(db, written, name))
            return *type;
    }
    // Counted, or named with letters beyond ASCII in another case than stored.
    const QByteArray tableName =
        storedName(namesOf(db, "SELECT name FROM sqlite_master WHERE type = 'table'"), written);
    const QList<QByteArray> columns =
        namesOf(db, "SELECT name FROM pragma_table_info(?1)", tableName);
    QByteArray columnName;
    if (counted) {
        const sqlite3_int64 index = sqlite3_value_int64(column);
        // A position out of range leaves the name empty, which declaredType answers with no type.
        if (index >= 0 && index < columns.size())
            columnName = columns.at(index);
    } else {
        columnName = storedName(
            columns, QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(column))));
    }
    // An unknown column is left to SQLite to report.
    return declaredType(db, tableName, columnName).value_or(ColumnType{});
}

// jet_store(value, table, column): the value as the column's type stores it - Booleans
// -1/0, whole numbers range-checked and rounded, texts read as dates in the regional order,
// dates rounded to whole seconds - so that statements store what a recordset's edit buffer
// stores. A value the column can't take fails the statement with "jet:" and the engine's
// error number.
void storeFunction(sqlite3_context* c, int, sqlite3_value** a) {
    // Auxiliary data on argument 2 (the column) lasts across the rows of a statement while that
    // argument stays the same, so the type is looked up once per statement and not once per row.
    auto* type = static_cast<ColumnType*>(sqlite3_get_auxdata(c, 2));
    if (!type) {
        type = new ColumnType(storedColumnType(c, a[1], a[2]));
        sqlite3_set_auxdata(c, 2, type, [](void* p) { delete static_cast<ColumnType*>(p); });
        // SQLite may run the destructor at once and keep nothing when it cannot store the data;
        // reading it back finds that case.
        type = static_cast<ColumnType*>(sqlite3_get_auxdata(c, 2));
        if (!type) {
            sqlite3_result_error_nomem(c);
            return;
        }
    }
    // These columns take the value as given; only the other types are converted.
    if (type->type == dbUnknownType || type->type == dbText || type->type == dbMemo) {
        // Text lengths are checked by the table's triggers; other columns take any value.
        sqlite3_result_value(c, a[0]);
        return;
    }
    try {
        // sqlForColumn converts the variant to the column's type and size, throwing a DbError for
        // a value the column cannot take.
        const SqlValue stored = sqlForColumn(toVariant(a[0]), type->type, type->size);
        switch (stored.kind) {
            case SqlValue::Kind::Null:
                sqlite3_result_null(c);
                break;
            case SqlValue::Kind::Integer:
                sqlite3_result_int64(c, stored.integer);
                break;
            case SqlValue::Kind::Real:
                sqlite3_result_double(c, stored.real);
                break;
            case SqlValue::Kind::Text:
                resultText(c, stored.text);
                break;
        }
    } catch (const DbError& error) {
        // The engine's error number becomes the statement's error text through jetErrorMessage.
        const QByteArray message = jetErrorMessage(error.number());
        sqlite3_result_error(c, message.constData(), int(message.size()));
    }
}

// Sum: whole numbers add exactly, others with compensated (Neumaier) summation, so that
// ten prices of 0.10 sum to exactly 1 - as Jet's Currency, a scaled integer, does.
struct SumState {
    // Set once any non-Null row has been added, so that a group of only Nulls sums to Null.
    bool any = false;
    // Set when a row is not an integer or the exact integer total would overflow; from then on
    // every row is added as a double.
    bool real = false;
    sqlite3_int64 integer = 0;
    double sum = 0.0;
    // Collects the low-order parts that `sum` loses to rounding; it is added once, at the end.
    double compensation = 0.0;

    // Neumaier's step: with sum = 1e16 and x = 1, t rounds to 1e16, and (sum - t) + x puts the
    // lost 1 into compensation.
    void addReal(double x) {
        const double t = sum + x;
        compensation += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
    }
};

void sumStep(sqlite3_context* c, int, sqlite3_value** a) {
    // Nulls are skipped before the state is touched, because this aggregate has no wrapper to skip
    // them.
    if (isNull(a[0]))
        return;
    auto* state = static_cast<SumState*>(sqlite3_aggregate_context(c, sizeof(SumState)));
    if (!state) {
        sqlite3_result_error_nomem(c);
        return;
    }
    state->any = true;
    sqlite3_int64 total;
    // Integers add exactly while no real has been seen and no 64-bit overflow occurs.
    if (!state->real && sqlite3_value_type(a[0]) == SQLITE_INTEGER &&
        !__builtin_add_overflow(state->integer, sqlite3_value_int64(a[0]), &total)) {
        state->integer = total;
        return;
    }
    if (!state->real) {
        // The switch happens once: the exact integer total so far seeds the double sum, e.g. 9e18
        // followed by another 9e18 overflows and continues as doubles.
        state->real = true;
        state->sum = static_cast<double>(state->integer);
    }
    try {
        state->addReal(toNumber(a[0]));
    } catch (const std::exception& error) {
        // A row that CDbl cannot convert fails the statement with its text.
        sqlite3_result_error(c, error.what(), -1);
    }
}

void sumFinal(sqlite3_context* c) {
    const auto* state = static_cast<SumState*>(sqlite3_aggregate_context(c, 0));
    // No row, or only Null rows, gives Null.
    if (!state || !state->any) {
        sqlite3_result_null(c);
    } else if (state->real) {
        // The compensation is added once here, so 10 × 0.10 gives exactly 1.
        sqlite3_result_double(c, state->sum + state->compensation);
    } else {
        sqlite3_result_int64(c, state->integer);
    }
}

struct ScalarFunction {
    const char* name;
    // Several entries may share a name with different counts; SQLite picks the one whose count
    // matches the call.
    int args;  // -1 for any number
    Body body;
    // False for the clock functions, whose results change from call to call.
    bool deterministic;
};

}  // namespace

void registerJetExtensions(sqlite3* db) {
    // "x" always names a column or table.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);

    registerJetTextFunctions(db);

    // The entries of vb_round, vb_instr, vb_mid, vb_strcomp, vb_weekday, vb_datediff and vb_format
    // that share a name also share one body, which reads argc to tell the forms apart.
    static const ScalarFunction kFunctions[] = {
        {"vb_now", 0, guarded<now>, false},
        {"vb_date", 0, guarded<today>, false},
        {"vb_time", 0, guarded<timeOfDay>, false},
        {"vb_int", 1, nullPropagating<intFunction>, true},
        {"vb_fix", 1, nullPropagating<fixFunction>, true},
        {"vb_abs", 1, nullPropagating<absFunction>, true},
        {"vb_sgn", 1, nullPropagating<sgnFunction>, true},
        {"vb_round", 1, nullPropagating<roundFunction>, true},
        {"vb_round", 2, nullPropagating<roundFunction>, true},
        {"vb_val", 1, nullPropagating<valFunction>, true},
        {"vb_len", 1, nullPropagating<lenFunction>, true},
        {"vb_instr", 2, nullPropagating<instrFunction>, true},
        {"vb_instr", 3, nullPropagating<instrFunction>, true},
        {"vb_instr", 4, nullPropagating<instrFunction>, true},
        {"vb_left", 2, nullPropagating<leftFunction>, true},
        {"vb_right", 2, nullPropagating<rightFunction>, true},
        {"vb_mid", 2, nullPropagating<midFunction>, true},
        {"vb_mid", 3, nullPropagating<midFunction>, true},
        {"vb_ucase", 1, nullPropagating<ucaseFunction>, true},
        {"vb_lcase", 1, nullPropagating<lcaseFunction>, true},
        {"vb_trim", 1, nullPropagating<trimFunction>, true},
        {"vb_ltrim", 1, nullPropagating<ltrimFunction>, true},
        {"vb_rtrim", 1, nullPropagating<rtrimFunction>, true},
        {"vb_strcomp", 2, nullPropagating<strcompFunction>, true},
        {"vb_strcomp", 3, nullPropagating<strcompFunction>, true},
        {"vb_cstr", 1, nullPropagating<cstrFunction>, true},
        {"vb_clng", 1, nullPropagating<clngFunction>, true},
        {"vb_cint", 1, nullPropagating<cintFunction>, true},
        {"vb_cbyte", 1, nullPropagating<cbyteFunction>, true},
        {"vb_cdbl", 1, nullPropagating<cdblFunction>, true},
        {"vb_cbool", 1, nullPropagating<cboolFunction>, true},
        {"vb_cdate", 1, nullPropagating<cdateFunction>, true},
        {"vb_datevalue", 1, nullPropagating<datevalueFunction>, true},
        {"vb_timevalue", 1, nullPropagating<timevalueFunction>, true},
        {"vb_dateserial", 3, nullPropagating<dateserialFunction>, true},
        {"vb_timeserial", 3, nullPropagating<timeserialFunction>, true},
        {"vb_year", 1, nullPropagating<yearFunction>, true},
        {"vb_month", 1, nullPropagating<monthFunction>, true},
        {"vb_day", 1, nullPropagating<dayFunction>, true},
        {"vb_hour", 1, nullPropagating<hourFunction>, true},
        {"vb_minute", 1, nullPropagating<minuteFunction>, true},
        {"vb_second", 1, nullPropagating<secondFunction>, true},
        {"vb_weekday", 1, nullPropagating<weekdayFunction>, true},
        {"vb_weekday", 2, nullPropagating<weekdayFunction>, true},
        {"vb_dateadd", 3, nullPropagating<dateaddFunction>, true},
        {"vb_datediff", 3, nullPropagating<datediffFunction>, true},
        {"vb_datediff", 4, nullPropagating<datediffFunction>, true},
        {"vb_format", 1, nullPropagating<formatFunction>, true},
        {"vb_format", 2, nullPropagating<formatFunction>, true},
        {"jet_concat", -1, guarded<concatFunction>, true},
        {"jet_add", 2, nullPropagating<addFunction>, true},
        {"jet_intdiv", 2, nullPropagating<intdivFunction>, true},
        {"jet_mod", 2, nullPropagating<modFunction>, true},
        {"jet_power", 2, nullPropagating<powerFunction>, true},
        {"jet_store", 3, guarded<storeFunction>, true},
        {"list_without", 2, nullPropagating<listWithoutFunction>, true},
    };
    for (const ScalarFunction& f : kFunctions) {
        // Texts and numbers read with the regional settings, so results hold for a run of
        // the program; the clock functions change from call to call. None has side effects,
        // so a column's DEFAULT may call them.
        const int flags =
            SQLITE_UTF8 | SQLITE_INNOCUOUS | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.body, nullptr, nullptr,
                                   nullptr);
    }
    // jet_sum, jet_first and jet_last are aggregates: SQLite calls the step function per row of a
    // group and the final function once for each group.
    sqlite3_create_function_v2(db, "jet_sum", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr,
                               sumStep, sumFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr,
                               firstLastStep<false>, firstLastFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr,
                               firstLastStep<true>, firstLastFinal, nullptr);
}

}  // namespace db
