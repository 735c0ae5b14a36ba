/*
 * Implements the conversions of Variant. Each one switches on type_ and reads integer_ (whole
 * numbers, Booleans, Currency scaled by 10,000), number_ (Single, Double, Date) or text_. Texts
 * become numbers through parseNumericText, which tries hexadecimal and octal prefixes, then the
 * default locale, then the C locale. numberToString and generalDateString build the CStr text of
 * numbers and dates from the regional settings. Conversions that fail raise VbError with the
 * matching number.
 */
#include "platform/vb/variant.h"

#include <QLocale>
#include <cmath>

#include "platform/vb/regional.h"
#include "platform/vb/vb_error.h"

namespace vb {

// The bytes are read as UTF-8.
Variant::Variant(const char* value) : type_(VarType::String), text_(QString::fromUtf8(value)) {}

Variant Variant::fromCurrency(double value) {
    // nearbyint rounds in the current rounding mode, halves to even by default: 1.23456 becomes
    // 12345.6 and then 12346. A scaled value beyond about 2^63 raises overflow.
    double scaled = std::nearbyint(value * 10000.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) > 9.2233720368547758e18)
        throw VbError(kErrOverflow);
    return fromCurrencyScaled(static_cast<qint64>(scaled));
}

// Empty counts as numeric because it converts to 0; only Null and String do not.
bool Variant::isNumericType() const {
    return type_ != VarType::Null && type_ != VarType::String;
}

double Variant::toDouble() const {
    switch (type_) {
        case VarType::Empty:
            return 0.0;
        case VarType::Null:
            throw VbError(kErrInvalidUseOfNull);
        case VarType::Byte:
        case VarType::Integer:
        case VarType::Long:
        case VarType::Boolean:
            return static_cast<double>(integer_);
        case VarType::Currency:
            // Scaled back: 12345 reads as 1.2345.
            return static_cast<double>(integer_) / 10000.0;
        case VarType::Single:
        case VarType::Double:
        case VarType::Date:
            return number_;
        case VarType::String: {
            double result;
            // A number in the text is tried first. True and False, in any case and with blanks
            // around, come after as -1 and 0.
            if (parseNumericText(text_, result))
                return result;
            QString trimmed = text_.trimmed();
            if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return -1.0;
            if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return 0.0;
            throw VbError(kErrTypeMismatch);
        }
    }
    // Reached only for a type_ outside the listed kinds.
    throw VbError(kErrTypeMismatch);
}

QString Variant::toString() const {
    switch (type_) {
        case VarType::Empty:
            return QString();
        case VarType::Null:
            throw VbError(kErrInvalidUseOfNull);
        case VarType::Boolean:
            return integer_ ? QStringLiteral("True") : QStringLiteral("False");
        case VarType::Byte:
        case VarType::Integer:
        case VarType::Long:
            return QString::number(integer_);
        case VarType::Currency:
            // Currency is formatted through a Double, so it uses the same 15-digit form as Double.
            return numberToString(static_cast<double>(integer_) / 10000.0);
        case VarType::Single:
            // Single values get 7 digits, so the float's binary noise does not show.
            return numberToString(number_, 7);
        case VarType::Double:
            return numberToString(number_);
        case VarType::Date:
            return generalDateString(number_);
        case VarType::String:
            return text_;
    }
    return QString();
}

bool Variant::toBool() const {
    if (type_ == VarType::String) {
        QString trimmed = text_.trimmed();
        if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        double result;
        if (parseNumericText(text_, result))
            return result != 0.0;
        throw VbError(kErrTypeMismatch);
    }
    return toDouble() != 0.0;
}

bool Variant::operator==(const Variant& other) const {
    // Different kinds are never equal, so Long 1 and Double 1 differ.
    if (type_ != other.type_)
        return false;
    switch (type_) {
        case VarType::Empty:
        case VarType::Null:
            return true;
        case VarType::Single:
        case VarType::Double:
        case VarType::Date:
            // This is a plain double comparison, so a NaN is unequal to itself.
            return number_ == other.number_;
        case VarType::String:
            return text_ == other.text_;
        default:
            return integer_ == other.integer_;
    }
}

bool parseNumericText(const QString& text, double& result) {
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    // "&H" or "&O" needs at least one more character; "&H" alone falls through to the locale
    // reading and fails. Unlike Val, the value is not folded to 16 or 32 bits, so "&HFFFF" gives
    // 65535.
    if (s.startsWith(QLatin1Char('&')) && s.size() > 2) {
        QChar kind = s.at(1).toUpper();
        int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base == 0)
            return false;
        bool ok = false;
        qlonglong v = s.mid(2).toLongLong(&ok, base);
        if (!ok)
            return false;
        result = static_cast<double>(v);
        return true;
    }
    QLocale locale;
    bool ok = false;
    double v = locale.toDouble(s, &ok);
    if (!ok)
        v = QLocale::c().toDouble(s, &ok);
    // Infinity and NaN count as no number.
    if (!ok || !std::isfinite(v))
        return false;
    result = v;
    return true;
}

QString numberToString(double value, int significantDigits) {
    // -0.0 also compares equal to 0 and gives "0".
    if (value == 0.0)
        return QStringLiteral("0");
    // QString::number writes the C form, with "." and a lower-case exponent such as "1e+20".
    QString s = QString::number(value, 'g', significantDigits);
    if (s.contains(QLatin1Char('e'))) {
        // The language writes exponents as "1E+20" / "1E-07".
        int e = s.indexOf(QLatin1Char('e'));
        QString mantissa = s.left(e);
        int exponent = s.mid(e + 1).toInt();
        // The exponent gets at least two digits, so 1e-7 becomes "1E-07".
        QString exp = QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
        s = mantissa + QLatin1String("E") +
            (exponent < 0 ? QLatin1String("-") : QLatin1String("+")) + exp;
    }
    QChar decimal = QLocale().decimalPoint().at(0);
    // Done last, so the mantissa's point is replaced too: 1.5 becomes "1,5" in a region with a
    // comma.
    if (decimal != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), decimal);
    return s;
}

QString generalDateString(OleDate value) {
    QLocale locale;
    qint64 days;
    int secs;
    // days and secs, as splitOleDate gives them, pick the form. Both formatted texts are built
    // before the choice.
    splitOleDate(value, days, secs);
    QString date = locale.toString(oleToDate(value), regionalShortDatePattern());
    QString time = locale.toString(oleToTime(value), regionalLongTimePattern());
    // A value with no whole day but a time of day shows the time only. A value with no time,
    // including 0 itself, shows the date only.
    if (days == 0 && secs != 0)
        return time;
    if (secs == 0)
        return date;
    return date + QLatin1Char(' ') + time;
}

}  // namespace vb
