/*
 * Formats a double as fixed-point text with a given number of decimals, rounding on its decimal
 * digits as text rather than in binary. The value is printed with 15 significant digits in
 * scientific form. Those digits are padded so that point marks the decimal point, and the digits
 * past the wanted decimals decide the rounding. Halves go away from zero or to even, as the
 * rounding argument chooses. incrementDigits carries a round-up through the digit string.
 */
#include "platform/vb/decimal_text.h"

#include <cmath>

namespace vb {

namespace {

// Adds one unit in the last place of a string of decimal digits; may grow it by a digit.
void incrementDigits(QString& digits) {
    int i = digits.size() - 1;
    while (i >= 0) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            --i;
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
    }
    // When every digit is a nine the carry runs off the front: "999" becomes "1000", gaining an
    // integer digit.
    digits.prepend(QLatin1Char('1'));
}

}  // namespace

QString fixedDecimalText(double value, int decimals, HalfRounding rounding) {
    if (decimals < 0)
        decimals = 0;
    // Infinity and NaN skip rounding and come back as QString::number writes them.
    if (!std::isfinite(value))
        return QString::number(value);
    // "d.dddddddddddddde+XX": the 15 significant digits of the Double.
    QString scientific = QString::number(std::fabs(value), 'e', 14);
    int e = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(e).remove(QLatin1Char('.'));
    // The exponent plus one: 1.234e+02 puts three digits before the point.
    int point = scientific.mid(e + 1).toInt() + 1;  // digits before the decimal point
    // Values below 0.1 get leading zeros: 1.5e-03 has point -2, so "00" is prepended and point
    // becomes 0, giving the digits of .0015.
    if (point < 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    // Large values are padded with zeros: 1.2e+20 needs 21 digits before the point.
    if (point > digits.size())
        digits.append(QString(point - digits.size(), QLatin1Char('0')));

    QString kept = digits.left(point + decimals);
    QString rest = digits.mid(point + decimals);
    if (kept.size() < point + decimals)
        kept.append(QString(point + decimals - kept.size(), QLatin1Char('0')));
    bool up = false;
    if (!rest.isEmpty()) {
        QChar first = rest.at(0);
        bool beyondHalf = false;
        for (int i = 1; i < rest.size(); ++i)
            if (rest.at(i) != QLatin1Char('0'))
                beyondHalf = true;
        // Example with 2 decimals: 2.345 keeps "234" with a rest of "5000...", an exact half, so
        // halves to even gives 2.34 and away from zero gives 2.35.
        if (first > QLatin1Char('5') || (first == QLatin1Char('5') && beyondHalf)) {
            up = true;
        } else if (first == QLatin1Char('5')) {
            if (rounding == HalfRounding::AwayFromZero) {
                up = true;
            } else {
                int last = kept.isEmpty() ? 0 : kept.back().digitValue();
                up = last % 2 == 1;
            }
        }
    }
    // kept is empty only for values below 1 with no decimals; "0" gives the increment a digit to
    // raise, so 0.7 becomes 1.
    if (kept.isEmpty())
        kept = QStringLiteral("0");
    if (up)
        incrementDigits(kept);
    // kept now holds the integer digits followed by exactly `decimals` digits.
    QString integerPart = kept.left(kept.size() - decimals);
    QString fraction = kept.right(decimals);
    while (integerPart.size() > 1 && integerPart.startsWith(QLatin1Char('0')))
        integerPart.remove(0, 1);
    if (integerPart.isEmpty())
        integerPart = QStringLiteral("0");

    // A result that rounds to all zeros loses its minus sign: -0.004 with 2 decimals prints
    // "0.00", not "-0.00".
    bool zero = true;
    for (QChar c : integerPart + fraction)
        if (c != QLatin1Char('0'))
            zero = false;
    QString result = (value < 0 && !zero) ? QStringLiteral("-") + integerPart : integerPart;
    if (decimals > 0)
        result += QLatin1Char('.') + fraction;
    return result;
}

}  // namespace vb
