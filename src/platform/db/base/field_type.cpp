/*
 * Maps between the engine's field types and the values SQLite stores. columnTypeOfDeclaration
 * reads a column's declared type text into a type and a text size, and caches the result per
 * thread. variantFromSql and variantFromStoredNumber turn a stored cell into a Variant of the
 * column's type. sqlForColumn does the reverse, rounding and range-checking the value and raising
 * DbError numbers on failure. sqlForParameter binds a value by its own Variant type, with no
 * column to check against.
 */
#include "platform/db/base/field_type.h"

#include <QHash>
#include <QRegularExpression>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/db/base/db_error.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/ole_date.h"
#include "platform/vb/vb_error.h"

namespace db {

namespace {

// The size a text declaration gets when it states none, and also the upper bound for any size it
// states.
constexpr int kDefaultTextSize = 255;

// A whole number from a value, rounded half to even as the engine's conversions do.
double wholeNumber(const vb::Variant& value) {
    // In the default rounding mode nearbyint rounds half to even: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value.toDouble());
}

[[noreturn]] void overflow() {
    throw DbError(kErrNumericOverflow);
}

SqlValue integerInRange(const vb::Variant& value, double low, double high) {
    const double n = wholeNumber(value);
    if (!std::isfinite(n) || n < low || n > high)
        overflow();
    return SqlValue::fromInteger(static_cast<qint64>(n));
}

// Gives the requested type where v fits it; otherwise Long where v fits 32 bits, else Double. For
// example, 300 asked as dbByte gives a Long, and 5000000000 gives a Double.
vb::Variant integerVariant(qint64 v, int type) {
    switch (type) {
        case dbByte:
            if (v >= 0 && v <= 255)
                return vb::Variant::fromByte(static_cast<quint8>(v));
            break;
        case dbInteger:
            if (v >= -32768 && v <= 32767)
                return vb::Variant::fromInteger(static_cast<qint16>(v));
            break;
        default:
            break;
    }
    if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
        return vb::Variant::fromLong(static_cast<qint32>(v));
    return vb::Variant::fromDouble(static_cast<double>(v));
}

// A number of unknown type: as SQLite holds it.
vb::Variant plainNumber(SqlValue::Kind kind, qint64 integer, double real) {
    return kind == SqlValue::Kind::Integer ? integerVariant(integer, dbLong)
                                           : vb::Variant::fromDouble(real);
}

// The DAO type of a declared type, read from its text.
ColumnType readDeclaration(const QString& declaredType) {
    // Captures a name (letters, digits, underscores and inner spaces) and an optional first number
    // in parentheses; anything after a comma inside them is ignored. For example, "varchar ( 64, 2
    // )" gives the name VARCHAR and the size 64. A text that does not match keeps its whole
    // upper-cased text as the name.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*([A-Za-z_][A-Za-z0-9_ ]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,[^)]*)?\\))?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(declaredType);
    const QString name = match.hasMatch() ? match.captured(1).toUpper() : declaredType.toUpper();
    const int size = match.hasMatch() && !match.captured(2).isEmpty() ? match.captured(2).toInt()
                                                                      : kDefaultTextSize;
    if (name.isEmpty())
        return {dbUnknownType, 0};
    // Exact names are tested before the contains-rules below, so that, for example, TINYINT and
    // SMALLINT keep their own sizes instead of becoming Long by the INT rule.
    if (name == QLatin1String("YESNO") || name == QLatin1String("BIT") ||
        name == QLatin1String("BOOLEAN") || name == QLatin1String("LOGICAL"))
        return {dbBoolean, 0};
    if (name == QLatin1String("TINYINT") || name == QLatin1String("BYTE"))
        return {dbByte, 0};
    if (name == QLatin1String("SMALLINT") || name == QLatin1String("SHORT"))
        return {dbInteger, 0};
    if (name == QLatin1String("CURRENCY") || name == QLatin1String("MONEY"))
        return {dbCurrency, 0};
    if (name == QLatin1String("FLOAT") || name == QLatin1String("SINGLE"))
        return {dbSingle, 0};
    if (name == QLatin1String("DATETIME") || name == QLatin1String("DATE") ||
        name == QLatin1String("TIME"))
        return {dbDate, 0};
    if (name == QLatin1String("LONGTEXT") || name == QLatin1String("MEMO"))
        return {dbMemo, 0};
    // SQLite's affinity rules for everything else.
    if (name.contains(QLatin1String("INT")))
        return {dbLong, 0};
    // The size is clamped to 1..255: "TEXT(0)" gives 1, and "TEXT(1000)" or a bare "TEXT" give
    // 255. INT is tested first, so a name holding both INT and CHAR is Long.
    if (name.contains(QLatin1String("CHAR")) || name.contains(QLatin1String("CLOB")) ||
        name.contains(QLatin1String("TEXT")))
        return {dbText, qBound(1, size, kDefaultTextSize)};
    if (name.contains(QLatin1String("BLOB")))
        return {dbUnknownType, 0};
    return {dbDouble, 0};
}

}  // namespace

// Remembered per declaration: every recordset that opens asks for the type of each column.
ColumnType columnTypeOfDeclaration(const QString& declaredType) {
    // Being thread_local, the cache needs no lock. Its key is the text exactly as given, so
    // "text(64)" and "TEXT(64)" are cached separately.
    thread_local QHash<QString, ColumnType> known;
    auto it = known.constFind(declaredType);
    if (it == known.constEnd())
        it = known.insert(declaredType, readDeclaration(declaredType));
    return *it;
}

int fieldSizeOf(int type, int textSize) {
    switch (type) {
        case dbBoolean:
        case dbByte:
            return 1;
        case dbInteger:
            return 2;
        case dbLong:
        case dbSingle:
            return 4;
        case dbCurrency:
        case dbDouble:
        case dbDate:
            return 8;
        case dbText:
            return textSize;
        default:
            return 0;
    }
}

vb::Variant variantFromSql(SqlValue value, int type) {
    // A text comes back as stored, whatever the column's type.
    if (value.kind == SqlValue::Kind::Text)
        return vb::Variant(std::move(value.text));
    return variantFromStoredNumber(value.kind, value.integer, value.real, type);
}

vb::Variant variantFromStoredNumber(SqlValue::Kind kind, qint64 integer, double real, int type) {
    // A cell of any kind other than an integer or a real, NULL included, reads as Null.
    if (kind != SqlValue::Kind::Integer && kind != SqlValue::Kind::Real)
        return vb::Variant::null();
    const double number = kind == SqlValue::Kind::Integer ? static_cast<double>(integer) : real;
    switch (type) {
        case dbBoolean:
            return vb::Variant(number != 0.0);
        case dbByte:
        case dbInteger:
        case dbLong:
            // Only stored integers are sized by the column's type; a real in an integer column
            // reaches plainNumber below and comes back as an unrounded Double.
            if (kind == SqlValue::Kind::Integer)
                return integerVariant(integer, type);
            break;
        case dbCurrency:
            return vb::Variant::fromCurrency(number);
        case dbSingle:
            return vb::Variant::fromSingle(static_cast<float>(number));
        case dbDouble:
            return vb::Variant::fromDouble(number);
        case dbDate:
            return vb::Variant::fromDate(number);
        case dbText:
        case dbMemo:
            return vb::Variant(plainNumber(kind, integer, real).toString());
        default:
            break;
    }
    return plainNumber(kind, integer, real);
}

SqlValue sqlForColumn(const vb::Variant& value, int type, int textSize) {
    // Null and Empty store NULL before any conversion, so no range or size check runs for them.
    if (value.isNull() || value.isEmpty())
        return SqlValue::null();
    try {
        switch (type) {
            case dbBoolean:
                return SqlValue::fromInteger(value.toBool() ? -1 : 0);
            case dbByte:
                return integerInRange(value, 0, 255);
            case dbInteger:
                return integerInRange(value, -32768, 32767);
            case dbLong:
                return integerInRange(value, std::numeric_limits<qint32>::min(),
                                      std::numeric_limits<qint32>::max());
            case dbCurrency: {
                // Currency keeps four decimal places: 1.23456 scales to 12345.6, rounds to 12346,
                // and is stored as 1.2346. The bound is 2^63, the range of a 64-bit count of
                // ten-thousandths.
                const double scaled = std::nearbyint(value.toDouble() * 10000.0);
                if (!std::isfinite(scaled) || std::fabs(scaled) > 9.2233720368547758e18)
                    overflow();
                return SqlValue::fromReal(scaled / 10000.0);
            }
            case dbSingle: {
                const double v = value.toDouble();
                if (!std::isfinite(v) || std::fabs(v) > FLT_MAX)
                    overflow();
                // Narrowing through float stores exactly the value that a Single would hold.
                return SqlValue::fromReal(static_cast<double>(static_cast<float>(v)));
            }
            case dbDouble: {
                const double v = value.toDouble();
                if (!std::isfinite(v))
                    overflow();
                return SqlValue::fromReal(v);
            }
            case dbDate:
                return SqlValue::fromReal(vb::roundToSecond(vb::CDate(value)));
            case dbText: {
                const QString text = value.toString();
                // The length is counted in UTF-16 code units, the unit of QString::size.
                if (text.size() > textSize)
                    throw DbError(kErrFieldTooSmall);
                return SqlValue::fromText(text);
            }
            case dbMemo:
                return SqlValue::fromText(value.toString());
            default:
                return sqlForParameter(value);
        }
    } catch (const vb::VbError& error) {
        // Only VbErrors are translated here, an overflow into 3349 and any other into 3421. The
        // DbErrors thrown above pass through unchanged.
        if (error.number() == vb::kErrOverflow)
            overflow();
        throw DbError(kErrConversion);
    }
}

SqlValue sqlForParameter(const vb::Variant& value) {
    switch (value.type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null:
            return SqlValue::null();
        case vb::VarType::Boolean:
            return SqlValue::fromInteger(value.toBool() ? -1 : 0);
        case vb::VarType::Byte:
        case vb::VarType::Integer:
        case vb::VarType::Long:
            return SqlValue::fromInteger(static_cast<qint64>(value.toDouble()));
        case vb::VarType::Single:
        case vb::VarType::Double:
        case vb::VarType::Currency:
            return SqlValue::fromReal(value.toDouble());
        case vb::VarType::Date:
            return SqlValue::fromReal(vb::roundToSecond(value.dateValue()));
        case vb::VarType::String:
            return SqlValue::fromText(value.toString());
    }
    // Reached only for a Variant type that the switch does not list.
    return SqlValue::null();
}

QList<SqlValue> sqlForParameters(const QList<vb::Variant>& params) {
    QList<SqlValue> values;
    values.reserve(params.size());
    for (const vb::Variant& v : params)
        values << sqlForParameter(v);
    return values;
}

}  // namespace db
