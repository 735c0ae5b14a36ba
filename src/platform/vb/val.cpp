/*
 * Implements the language's Val. It first drops blanks, tabs and line feeds from the whole text.
 * "&H" and "&O" texts then go to radixValue. Any other text is cut to its longest leading decimal
 * number, rewritten in the C form and read with std::from_chars. A number too large for its kind
 * raises VbError overflow, while a Double too small reads as 0.
 */
#include "platform/vb/val.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/vb/vb_error.h"

namespace vb {

namespace {

// Carriage returns and other whitespace are not skipped, so they end the number.
bool isSkipped(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// Reads "&H..." or "&O..." (the "&" and the letter already consumed).
double radixValue(const QString& s, int pos, int base) {
    quint64 value = 0;
    int digits = 0;
    while (pos < s.size()) {
        int digit = s.at(pos).isDigit() ? s.at(pos).digitValue() : -1;
        QChar lower = s.at(pos).toLower();
        if (digit < 0 && base == 16 && lower >= QLatin1Char('a') && lower <= QLatin1Char('f'))
            digit = lower.unicode() - 'a' + 10;
        // Stops at the first character that is no digit of the base, such as "8" in an octal text
        // or "g" in a hexadecimal one.
        if (digit < 0 || digit >= base)
            break;
        value = value * base + digit;
        // Checked after each digit, so the value never wraps. Leading zeros keep it at 0, so
        // "&H000000001" still reads as 1.
        if (value > 0xFFFFFFFFull)
            throw VbError(kErrOverflow);
        ++digits;
        ++pos;
    }
    // A trailing "&" asks for a 32-bit result even for a small value: "&HFFFF" gives -1 as a
    // 16-bit value, while "&HFFFF&" gives 65535.
    bool forceLong = pos < s.size() && s.at(pos) == QLatin1Char('&');
    // A prefix with no digits after it, as "&H" alone, reads as 0.
    if (digits == 0)
        return 0.0;
    if (!forceLong && value <= 0xFFFFu)
        return static_cast<qint16>(static_cast<quint16>(value));
    return static_cast<qint32>(static_cast<quint32>(value));
}

}  // namespace

double Val(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (!isSkipped(c))
            s.append(c);

    if (s.size() >= 2 && s.at(0) == QLatin1Char('&')) {
        QChar kind = s.at(1).toUpper();
        if (kind == QLatin1Char('H'))
            return radixValue(s, 2, 16);
        if (kind == QLatin1Char('O'))
            return radixValue(s, 2, 8);
        return 0.0;
    }

    // Collect the longest prefix that reads as a number, in the C form strtod expects.
    std::string number;
    int pos = 0;
    // Counts ASCII digits only, so the collected prefix stays readable by from_chars.
    auto digitsAt = [&](int p) {
        int n = 0;
        while (p + n < s.size() && s.at(p + n).isDigit() && s.at(p + n).unicode() < 128)
            ++n;
        return n;
    };
    if (pos < s.size() && (s.at(pos) == QLatin1Char('+') || s.at(pos) == QLatin1Char('-')))
        number += static_cast<char>(s.at(pos++).unicode());
    int mantissaDigits = 0;
    int n = digitsAt(pos);
    number += s.mid(pos, n).toStdString();
    pos += n;
    mantissaDigits += n;
    if (pos < s.size() && s.at(pos) == QLatin1Char('.')) {
        number += '.';
        ++pos;
        n = digitsAt(pos);
        number += s.mid(pos, n).toStdString();
        pos += n;
        mantissaDigits += n;
    }
    // With no digit before or after the point, as in "-" or ".e5", there is no number.
    if (mantissaDigits == 0)
        return 0.0;
    if (pos < s.size()) {
        QChar e = s.at(pos).toUpper();
        // D is read as E. An exponent without digits is dropped, so "12E" reads as 12 and "1E+" as
        // 1.
        if (e == QLatin1Char('E') || e == QLatin1Char('D')) {
            int p = pos + 1;
            std::string exponent = "e";
            if (p < s.size() && (s.at(p) == QLatin1Char('+') || s.at(p) == QLatin1Char('-')))
                exponent += static_cast<char>(s.at(p++).unicode());
            n = digitsAt(p);
            if (n > 0)
                number += exponent + s.mid(p, n).toStdString();
        }
    }
    // from_chars reads the C form whatever the process locale; it takes no "+".
    bool negative = !number.empty() && number.front() == '-';
    // The sign is taken off here and put back on the result. For example, " 1 2.5e3x" becomes
    // "12.5e3" and gives 12500.
    if (!number.empty() && (number.front() == '-' || number.front() == '+'))
        number.erase(0, 1);
    double value = 0.0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Too small for a Double reads as 0; too large overflows.
        if (number.find("e-") != std::string::npos)
            return 0.0;
        throw VbError(kErrOverflow);
    }
    if (!std::isfinite(value))
        throw VbError(kErrOverflow);
    return negative ? -value : value;
}

}  // namespace vb
