#pragma once

#include <QString>
#include <QtGlobal>
#include <utility>

#include "platform/vb/ole_date.h"

namespace vb {

// The kinds of value a Variant holds, each with a number of its own that never changes: a
// definition stamp hashes a value's kind by its number.
enum class VarType : int {
    Empty = 0,
    Null = 1,
    Integer = 2,  // 16 bit
    Long = 3,     // 32 bit
    Single = 4,
    Double = 5,
    Currency = 6,  // fixed point, four decimals
    Date = 7,
    String = 8,
    Boolean = 11,  // True is -1
    Byte = 17,
};

// One value of any of the kinds above: Empty (never given a value), Null (no value, as a
// database field without one), a number (a byte, a 16- or 32-bit whole number, a single or
// double float, or Currency), a date, a text or a Boolean. A conversion to a kind that the
// value does not fit raises VbError: 13 (type mismatch) for a text that reads as no number
// or date, 94 (invalid use of Null) for Null where a value is needed, 6 (overflow) for a
// number outside the range of the kind asked for.
class Variant {
  public:
    // The constructors of single values are inline: a recordset makes one for every value
    // that is read.
    Variant() = default;  // Empty
    Variant(bool value) : type_(VarType::Boolean), integer_(value ? -1 : 0) {}
    Variant(int value) : type_(VarType::Long), integer_(value) {}      // Long
    Variant(double value) : type_(VarType::Double), number_(value) {}  // Double
    Variant(const QString& value) : type_(VarType::String), text_(value) {}
    Variant(QString&& value) : type_(VarType::String), text_(std::move(value)) {}
    Variant(const char* value);

    static Variant null() { return Variant(VarType::Null); }
    static Variant fromByte(quint8 value) { return Variant(VarType::Byte, qint64(value)); }
    static Variant fromInteger(qint16 value) { return Variant(VarType::Integer, qint64(value)); }
    static Variant fromLong(qint32 value) { return Variant(VarType::Long, qint64(value)); }
    static Variant fromSingle(float value) { return Variant(VarType::Single, double(value)); }
    static Variant fromDouble(double value) { return Variant(value); }
    // Currency from its value scaled by 10,000.
    static Variant fromCurrencyScaled(qint64 scaled) { return Variant(VarType::Currency, scaled); }
    static Variant fromCurrency(double value);  // rounded to four decimals
    static Variant fromDate(OleDate value) { return Variant(VarType::Date, value); }

    VarType type() const { return type_; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNull() const { return type_ == VarType::Null; }
    // True for the kinds that convert to a number without reading a text: numbers,
    // Booleans, dates and Empty.
    bool isNumericType() const;

    // The stored value of a date (only meaningful when type() is Date).
    OleDate dateValue() const { return number_; }
    // The scaled value of a Currency.
    qint64 currencyScaled() const { return integer_; }

    // Numeric value: Empty is 0, True -1; a text must read as a number (locale decimal
    // separator or "."). Null raises 94, other texts 13.
    double toDouble() const;
    // The value as a text (what CStr gives): Empty is "", Booleans "True"/"False", dates in the
    // regional general format, numbers without superfluous digits. Null raises 94.
    QString toString() const;
    // The value as a Boolean (what CBool gives): numbers are True unless 0; texts
    // "True"/"False" or numbers.
    bool toBool() const;

    // Same kind and same value (texts compared exactly).
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

  private:
    explicit Variant(VarType type) : type_(type) {}
    Variant(VarType type, qint64 integer) : type_(type), integer_(integer) {}
    Variant(VarType type, double number) : type_(type), number_(number) {}

    VarType type_ = VarType::Empty;
    double number_ = 0.0;  // Single, Double, Date
    qint64 integer_ = 0;   // Byte, Integer, Long, Boolean, Currency (scaled)
    QString text_;
};

// Reads a text as a number as every numeric conversion of a Variant does: blanks around,
// a sign, the locale's decimal separator or ".", an exponent, "&H"/"&O" (hexadecimal and
// octal) prefixes. False when it is none.
bool parseNumericText(const QString& text, double& result);

// Formats a number with up to the given significant digits (15 for Double, 7 for Single)
// and no superfluous zeros, using the locale's decimal separator, as CStr does.
QString numberToString(double value, int significantDigits = 15);

// The regional general date form: date only, time only (when the day is 0), or both.
QString generalDateString(OleDate value);

}  // namespace vb
