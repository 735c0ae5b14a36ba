/*
 * Judges the values read from a damaged file against one column's declared rules. holdsKindOf asks
 * whether a value's kind fits the declared type, and text must also be strict UTF-8 without a NUL.
 * asTheProgramWrites is the narrower second test: whole numbers in the type's range, whole-second
 * dates in the OLE range, and text no longer than the declared size. The free helpers read a
 * declared size, turn a declared default into the value that old rows read, and count characters
 * for the size test.
 */
#include "platform/db/repair/column_rule.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace db {

namespace {

using page_format::StoredValue;

// The OLE dates the program can hold: 1 January 100 to 31 December 9999.
constexpr double kFirstOleDate = -657434.0;
// Exclusive bound, so any time on the last day passes.
constexpr double kAfterLastOleDate = 2958466.0;
constexpr double kSecondsOfADay = 86400.0;

// Whether `bytes` are UTF-8 as the standard has it, without a NUL.
bool utf8WithoutNul(const QByteArray& bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = at + bytes.size();
    while (at < end) {
        const unsigned char lead = *at;
        int follow = 0;
        char32_t code = 0;
        if (lead == 0)
            return false;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        // The lead byte and its followers need follow + 1 bytes; a two-byte lead as the last byte
        // gives end - at = 1, which is rejected.
        if (end - at <= follow)
            return false;
        for (int i = 1; i <= follow; ++i) {
            if ((at[i] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (at[i] & 0x3F);
        }
        // Rejects overlong forms, such as E0 80 80 decoding to 0, which is below 0x800. Also
        // rejects surrogates and anything past U+10FFFF.
        const char32_t least = follow == 1 ? 0x80 : (follow == 2 ? 0x800 : 0x10000);
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        at += follow + 1;
    }
    return true;
}

// Dates count as numbers because a date column stores a number of days.
bool numberType(int type) {
    switch (type) {
        case dbBoolean:
        case dbByte:
        case dbInteger:
        case dbLong:
        case dbCurrency:
        case dbSingle:
        case dbDouble:
        case dbDate:
            return true;
        default:
            return false;
    }
}

// Both bounds are inclusive, so 2.5 fails as not whole and 256 fails the range 0..255.
bool wholeIn(double number, double least, double most) {
    return number == std::floor(number) && number >= least && number <= most;
}

}  // namespace

bool ColumnRule::holdsKindOf(const StoredValue& value) const {
    using Kind = StoredValue::Kind;
    switch (value.kind) {
        case Kind::Null:
            // Null fits a column of any type unless the column is NOT NULL.
            return !notNull;
        case Kind::Text:
            return (type == dbText || type == dbMemo || type == dbUnknownType) &&
                   utf8WithoutNul(value.bytes);
        case Kind::Blob:
            return type == dbUnknownType;
        case Kind::Integer:
        case Kind::Real:
            return numberType(type) || type == dbUnknownType;
    }
    return false;
}

bool ColumnRule::asTheProgramWrites(const StoredValue& value) const {
    using Kind = StoredValue::Kind;
    if (value.kind == Kind::Text)
        return size == 0 || (type != dbText && type != dbMemo) || charactersOf(value.bytes) <= size;
    if (value.kind != Kind::Integer && value.kind != Kind::Real)
        return true;
    const double number =
        value.kind == Kind::Integer ? static_cast<double>(value.integer) : value.real;
    // NaN and infinities fail for every type.
    if (!std::isfinite(number))
        return false;
    switch (type) {
        case dbBoolean:
            return wholeIn(number, -1, 1);
        case dbByte:
            return wholeIn(number, 0, 255);
        case dbInteger:
            return wholeIn(number, -32768, 32767);
        case dbLong:
            return wholeIn(number, std::numeric_limits<qint32>::min(),
                           std::numeric_limits<qint32>::max());
        case dbDate: {
            // Every date the program writes is rounded to whole seconds.
            if (number < kFirstOleDate || number >= kAfterLastOleDate)
                return false;
            const double seconds = number * kSecondsOfADay;
            // Half a day is 43200 seconds and passes, while half a second is 0.5 away from a whole
            // second and fails. The 1e-3 tolerance absorbs the rounding from multiplying by 86400.
            return std::fabs(seconds - std::nearbyint(seconds)) < 1e-3;
        }
        // Currency, Single, Double and untyped columns take any finite number.
        default:
            return true;
    }
}

int declaredSizeOf(const QString& declaredType) {
    // "NUMERIC(10,2)" does not match, because a ")" must follow the digits, so it yields 0.
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const QRegularExpressionMatch match = size.match(declaredType);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

std::optional<StoredValue> storedDefaultOf(const SqlValue& declared) {
    StoredValue value;
    if (declared.isNull())
        return value;
    const QString text = declared.text.trimmed();
    if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return value;
    // A quoted literal loses its quotes and its doubled quotes are undoubled, so 'it''s' becomes
    // it's.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) &&
        text.endsWith(QLatin1Char('\''))) {
        value.kind = StoredValue::Kind::Text;
        value.bytes =
            text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'")).toUtf8();
        return value;
    }
    bool whole = false;
    // Integers are tried first, so "5" stays Integer while "5.0" becomes Real.
    const qint64 integer = text.toLongLong(&whole);
    if (whole) {
        value.kind = StoredValue::Kind::Integer;
        value.integer = integer;
        return value;
    }
    bool number = false;
    const double real = text.toDouble(&number);
    if (number) {
        value.kind = StoredValue::Kind::Real;
        value.real = real;
        return value;
    }
    // Anything else, such as CURRENT_TIMESTAMP, is taken as an expression.
    return std::nullopt;
}

// Counts every byte that is not a continuation byte (10xxxxxx), so C3 A9 counts as one character.
qint64 charactersOf(const QByteArray& utf8) {
    qint64 characters = 0;
    for (const char byte : utf8)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++characters;
    return characters;
}

}  // namespace db
