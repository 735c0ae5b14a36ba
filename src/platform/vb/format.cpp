/*
 * Implements the language's Format for a Variant and a pattern: text is first read as a number or
 * else a date, named formats map onto fixed patterns, and any other pattern goes to date handling
 * or number handling as isDateTimePattern decides. formatDateTime walks a date pattern token by
 * token, drawing names, separators and noon markers from the regional settings, and remembers
 * whether the last token was an hour so that a following "m" means minutes. A number pattern is
 * split into up to four sections; the chosen section is parsed into a NumberPattern and filled
 * from the digits that fixedDecimalText writes, rounded away from zero. Every scanner here skips
 * double-quoted text and the character after a backslash.
 */
#include "platform/vb/format.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QStringList>
#include <QTime>
#include <cmath>

#include "platform/vb/date_functions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/decimal_text.h"
#include "platform/vb/regional.h"
#include "platform/vb/vb_error.h"

namespace vb {

namespace {

// Blanks that QLocale writes as no-break spaces are written as plain blanks, as the
// regional settings of a desktop do.
QString plainBlanks(QString text) {
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

// Pads to at least two digits ("7" gives "07"); a longer number is kept whole, so 123 stays "123".
QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

// Splits a pattern into its sections at ";" outside quotes and escapes.
QStringList splitSections(const QString& format) {
    QStringList sections;
    QString current;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        QChar c = format.at(i);
        // The quote itself stays in the section, so readNumberPattern and formatDateTime still see
        // the quoted text as a literal.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char('\\') && !quoted && i + 1 < format.size()) {
            current += c;
            c = format.at(++i);
        } else if (c == QLatin1Char(';') && !quoted) {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // The last section is always appended: an empty pattern gives one empty section, and "0;;"
    // gives "0" and two empty sections, which the callers treat as absent.
    sections.append(current);
    return sections;
}

// Recognises a noon marker at position i: its length and, for the given time, its text.
int noonMarkerAt(const QString& format, int i, const QTime& time, QString* text) {
    // Matching is case-insensitive on up to five characters; the length returned lets the caller
    // skip the whole marker.
    QString rest = format.mid(i, 5).toLower();
    bool afternoon = time.hour() >= 12;
    if (rest.startsWith(QLatin1String("am/pm"))) {
        if (text) {
            // The case of the marker letter in the pattern sets the case of the output: "am/PM"
            // gives "am" before noon (from 'a') and "PM" after it (from 'P').
            QChar letter = afternoon ? format.at(i + 3) : format.at(i);
            *text = afternoon ? QStringLiteral("PM") : QStringLiteral("AM");
            if (letter.isLower())
                *text = text->toLower();
        }
        return 5;
    }
    if (rest.startsWith(QLatin1String("a/p"))) {
        // A/P writes the pattern's own letter, so "a/p" at 14:00 writes "p" and "A/P" writes "P".
        if (text)
            *text = afternoon ? QString(format.at(i + 2)) : QString(format.at(i));
        return 3;
    }
    if (rest.startsWith(QLatin1String("ampm"))) {
        if (text)
            *text = afternoon ? regionalPmText() : regionalAmText();
        return 4;
    }
    return 0;
}

// Skips quoted text and escaped characters, so "\AM/PM" or a quoted "AM/PM" does not switch the
// hours to the 12-hour clock.
bool hasNoonMarker(const QString& format) {
    for (int i = 0; i < format.size(); ++i) {
        QChar c = format.at(i);
        if (c == QLatin1Char('"')) {
            int close = format.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? format.size() : close;
        } else if (c == QLatin1Char('\\')) {
            ++i;
        } else if (noonMarkerAt(format, i, QTime(), nullptr) > 0) {
            return true;
        }
    }
    return false;
}

QString formatDateTime(OleDate value, const QString& format) {
    QLocale locale;
    const QDate date = oleToDate(value);
    const QTime time = oleToTime(value);
    // Decided once for the whole pattern, so "hh" reads 1 to 12 even when the marker comes after
    // it, as in "hh:nn AM/PM".
    const bool twelveHour = hasNoonMarker(format);
    QString out;
    bool afterHour = false;  // "m" right after an hour means minutes
    int i = 0;
    const int n = format.size();
    // Counts, case-insensitively, how many copies of the letter start at the current position.
    auto runOf = [&](QChar letter) {
        int r = 0;
        while (i + r < n && format.at(i + r).toLower() == letter)
            ++r;
        return r;
    };
    while (i < n) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        // A quote with no closing quote takes the rest of the pattern as text.
        if (c == QLatin1Char('"')) {
            int close = format.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                close = n;
            out += format.mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        // A backslash at the very end writes nothing.
        if (c == QLatin1Char('\\')) {
            if (i + 1 < n)
                out += format.at(i + 1);
            i += 2;
            continue;
        }
        if (c == QLatin1Char(':')) {
            out += regionalTimeSeparator();
            ++i;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += regionalDateSeparator();
            ++i;
            continue;
        }
        // Markers are consumed whole before the letter cases run, so the "m" of "am/pm" or "AMPM"
        // is never read as a month.
        QString marker;
        if (int length = noonMarkerAt(format, i, time, &marker)) {
            out += marker;
            i += length;
            continue;
        }
        if (lower == QLatin1Char('d')) {
            int r = runOf(QLatin1Char('d'));
            // A run longer than six is consumed six at a time: "ddddddd" writes the long date and
            // then the day number.
            int used = qMin(r, 6);
            switch (used) {
                case 1:
                    out += QString::number(date.day());
                    break;
                case 2:
                    out += twoDigits(date.day());
                    break;
                case 3:
                    // Qt counts Monday 1 to Sunday 7; "% 7 + 1" makes Sunday 1 and Saturday 7, the
                    // numbering regionalDayName expects.
                    out += regionalDayName(date.dayOfWeek() % 7 + 1, true);
                    break;
                case 4:
                    out += regionalDayName(date.dayOfWeek() % 7 + 1, false);
                    break;
                case 5:
                    out += locale.toString(date, regionalShortDatePattern());
                    break;
                default:
                    out += plainBlanks(locale.toString(date, QLocale::LongFormat));
                    break;
            }
            i += used;
            afterHour = false;
            continue;
        }
        if (lower == QLatin1Char('m')) {
            int r = runOf(QLatin1Char('m'));
            // Only one or two m's after an hour mean minutes; "mmm" after an hour still writes the
            // month name.
            if (afterHour && r <= 2) {
                out += r == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
                i += r;
            } else {
                // Runs longer than four are consumed four at a time, so "mmmmm" writes the full
                // month name and then the month number.
                int used = qMin(r, 4);
                switch (used) {
                    case 1:
                        out += QString::number(date.month());
                        break;
                    case 2:
                        out += twoDigits(date.month());
                        break;
                    case 3:
                        out += regionalMonthName(date.month(), true);
                        break;
                    default:
                        out += regionalMonthName(date.month(), false);
                        break;
                }
                i += used;
            }
            afterHour = false;
            continue;
        }
        if (lower == QLatin1Char('y')) {
            int r = runOf(QLatin1Char('y'));
            // An odd run splits: on 1 March 2024 "yyy" writes "24" from the first two letters and
            // then "61", the day of the year, from the third.
            if (r >= 4) {
                // Years below 1000 are padded to four digits.
                out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
                i += 4;
            } else if (r >= 2) {
                out += twoDigits(date.year() % 100);
                i += 2;
            } else {
                out += QString::number(date.dayOfYear());
                i += 1;
            }
            afterHour = false;
            continue;
        }
        if (lower == QLatin1Char('h')) {
            int used = qMin(runOf(QLatin1Char('h')), 2);
            int hour = time.hour();
            if (twelveHour)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += used == 1 ? QString::number(hour) : twoDigits(hour);
            i += used;
            afterHour = true;
            continue;
        }
        if (lower == QLatin1Char('n') || lower == QLatin1Char('s')) {
            int used = qMin(runOf(lower), 2);
            int part = lower == QLatin1Char('n') ? time.minute() : time.second();
            out += used == 1 ? QString::number(part) : twoDigits(part);
            i += used;
            afterHour = false;
            continue;
        }
        if (lower == QLatin1Char('w')) {
            int used = qMin(runOf(QLatin1Char('w')), 2);
            if (used == 1) {
                out += QString::number(date.dayOfWeek() % 7 + 1);
            } else {
                // Weeks begin on Sunday; the first week holds 1 January.
                int offset = QDate(date.year(), 1, 1).dayOfWeek() % 7;
                // For 7 January 2024: 1 January is a Monday, so offset is 1, and (7 - 1 + 1) / 7 +
                // 1 gives week 2, since that Sunday starts a new week.
                out += QString::number((date.dayOfYear() - 1 + offset) / 7 + 1);
            }
            i += used;
            afterHour = false;
            continue;
        }
        if (lower == QLatin1Char('q')) {
            // Each "q" is one token, so "qq" writes the quarter twice.
            out += QString::number((date.month() - 1) / 3 + 1);
            ++i;
            afterHour = false;
            continue;
        }
        if (lower == QLatin1Char('c')) {
            out += generalDateString(value);
            ++i;
            afterHour = false;
            continue;
        }
        // Fewer than five t's are not a token and are written as plain characters below.
        if (lower == QLatin1Char('t') && runOf(QLatin1Char('t')) >= 5) {
            out += locale.toString(time, regionalLongTimePattern());
            i += 5;
            afterHour = false;
            continue;
        }
        // Any other character is written as it is, and afterHour keeps its value.
        out += c;
        ++i;
    }
    return out;
}

// One section of a number pattern, read into its parts.
struct NumberPattern {
    enum Kind { Zero, Hash, Point, Percent, Literal };
    struct Element {
        Kind kind;
        QString text;  // of a literal
    };
    QList<Element> elements;
    // Counts every "0" and "#" before the point.
    int integerPlaceholders = 0;
    // Counts placeholders from the first "0" onward: "#,##0" gives 1, "#0#" gives 2, "00" gives 2.
    int minimumIntegerDigits = 0;
    int decimals = 0;
    // Set by a "," after an integer placeholder and before the point; the comma adds no element of
    // its own.
    bool grouping = false;
    bool percent = false;
};

NumberPattern readNumberPattern(const QString& section) {
    NumberPattern p;
    bool afterPoint = false;
    bool zeroSeen = false;
    for (int i = 0; i < section.size(); ++i) {
        QChar c = section.at(i);
        if (c == QLatin1Char('"')) {
            int close = section.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                close = section.size();
            p.elements.append({NumberPattern::Literal, section.mid(i + 1, close - i - 1)});
            // Leaves i on the closing quote, which the loop's increment then steps over.
            i = close;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < section.size())
                p.elements.append({NumberPattern::Literal, QString(section.at(++i))});
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            NumberPattern::Kind kind =
                c == QLatin1Char('0') ? NumberPattern::Zero : NumberPattern::Hash;
            p.elements.append({kind, QString()});
            if (afterPoint) {
                ++p.decimals;
            } else {
                ++p.integerPlaceholders;
                if (kind == NumberPattern::Zero)
                    zeroSeen = true;
                if (zeroSeen)
                    ++p.minimumIntegerDigits;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            p.elements.append({NumberPattern::Point, QString()});
            afterPoint = true;
        } else if (c == QLatin1Char(',') && !afterPoint && p.integerPlaceholders > 0) {
            p.grouping = true;
        } else if (c == QLatin1Char('%')) {
            p.elements.append({NumberPattern::Percent, QString()});
            p.percent = true;
        } else {
            p.elements.append({NumberPattern::Literal, QString(c)});
        }
    }
    return p;
}

// Inserts the separator before every third digit counted from the right: "1234567" with "," gives
// "1,234,567"; empty input gives empty output.
QString grouped(const QString& digits, const QString& separator) {
    QString out;
    int count = 0;
    for (int i = digits.size() - 1; i >= 0; --i) {
        if (count > 0 && count % 3 == 0)
            out.prepend(separator);
        out.prepend(digits.at(i));
        ++count;
    }
    return out;
}

// Formats the magnitude of a value with one section; `isZero` tells whether it rounded to 0.
QString formatNumberSection(double magnitude, const QString& section, bool* isZero) {
    QLocale locale;
    const NumberPattern p = readNumberPattern(section);
    // Scaled before rounding, so 0.12345 with "0.00%" rounds 12.345.
    double scaled = p.percent ? magnitude * 100.0 : magnitude;
    QString text = fixedDecimalText(scaled, p.decimals, HalfRounding::AwayFromZero);
    int point = text.indexOf(QLatin1Char('.'));
    QString integerDigits = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    // Judged on the rounded text: -0.004 with "0.00" gives "0.00", so formatNumber writes no minus
    // sign.
    if (isZero) {
        *isZero = true;
        for (QChar c : text)
            if (c.isDigit() && c != QLatin1Char('0'))
                *isZero = false;
    }
    // A lone zero is dropped so that "#.##" writes ".5" for 0.5; with a "0" placeholder the
    // padding below restores it, so "0.00" writes "0.50".
    if (integerDigits == QLatin1String("0"))
        integerDigits.clear();
    if (integerDigits.size() < p.minimumIntegerDigits)
        integerDigits = integerDigits.rightJustified(p.minimumIntegerDigits, QLatin1Char('0'));

    // Trailing zeros stay hidden where their placeholders are "#".
    QList<NumberPattern::Kind> decimalKinds;
    bool afterPoint = false;
    for (const auto& e : p.elements) {
        if (e.kind == NumberPattern::Point)
            afterPoint = true;
        if (afterPoint && (e.kind == NumberPattern::Zero || e.kind == NumberPattern::Hash))
            decimalKinds.append(e.kind);
    }
    int visibleDecimals = p.decimals;
    // Stops at the first "0" placeholder or nonzero digit from the right: "0.0#" with 1.5 gives
    // fraction "50", so one decimal is shown and the result is "1.5". decimalKinds and fraction
    // each hold p.decimals entries.
    while (visibleDecimals > 0 && decimalKinds[visibleDecimals - 1] == NumberPattern::Hash &&
           fraction.at(visibleDecimals - 1) == QLatin1Char('0'))
        --visibleDecimals;

    const QString groupSeparator = plainBlanks(locale.groupSeparator());
    QString out;
    int integerIndex = 0;
    int decimalIndex = 0;
    afterPoint = false;
    const int length = integerDigits.size();
    for (const auto& e : p.elements) {
        switch (e.kind) {
            case NumberPattern::Zero:
            case NumberPattern::Hash:
                if (afterPoint) {
                    if (decimalIndex < visibleDecimals)
                        out += fraction.at(decimalIndex);
                    // The index advances past hidden decimals too, so it stays aligned with the
                    // placeholders.
                    ++decimalIndex;
                } else if (p.grouping) {
                    // With grouping, every integer digit is written at the first placeholder and
                    // the other placeholders add nothing.
                    if (integerIndex == 0)
                        out += grouped(integerDigits, groupSeparator);
                    ++integerIndex;
                } else {
                    // Digits fill the placeholders from the right; the first takes the rest.
                    int fromRight = p.integerPlaceholders - 1 - integerIndex;
                    if (integerIndex == 0)
                        out += integerDigits.left(qMax(0, length - p.integerPlaceholders + 1));
                    else if (length - 1 - fromRight >= 0)
                        out += integerDigits.at(length - 1 - fromRight);
                    ++integerIndex;
                }
                break;
            case NumberPattern::Point:
                // With no integer placeholder the integer digits go before the point: ".00" writes
                // "12.50" for 12.5 and ".50" for 0.5.
                if (p.integerPlaceholders == 0)
                    out += integerDigits;
                out += locale.decimalPoint();
                afterPoint = true;
                break;
            case NumberPattern::Percent:
                // Always a plain "%", whatever the locale.
                out += QLatin1Char('%');
                break;
            case NumberPattern::Literal:
                out += e.text;
                break;
        }
    }
    return out;
}

QString formatNumber(double value, const QString& format) {
    const QStringList sections = splitSections(format);
    // A negative value with its own section gets no minus sign; that section's literals carry it,
    // so "0;(0)" writes "(5)" for -5.
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty())
        return formatNumberSection(-value, sections.at(1), nullptr);
    // Only a value that is exactly zero takes the zero section; one that merely rounds to zero
    // uses the first section.
    if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return formatNumberSection(0.0, sections.at(2), nullptr);
    bool zero = true;
    // sections always has at least one entry, since splitSections always appends the last one.
    QString text = formatNumberSection(std::fabs(value), sections.at(0), &zero);
    return value < 0 && !zero ? QStringLiteral("-") + text : text;
}

QString formatCurrency(double value) {
    // Halves are settled here, away from zero, before QLocale writes the currency form with two
    // decimals.
    double rounded = fixedDecimalText(value, 2, HalfRounding::AwayFromZero).toDouble();
    QLocale locale;
    return plainBlanks(locale.toCurrencyString(rounded, locale.currencySymbol(), 2));
}

}  // namespace

bool isDateTimePattern(const QString& format) {
    for (int i = 0; i < format.size(); ++i) {
        QChar c = format.at(i);
        QChar lower = c.toLower();
        if (c == QLatin1Char('"')) {
            int close = format.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? format.size() : close;
        } else if (c == QLatin1Char('\\')) {
            ++i;
        } else if (QStringLiteral("dmyhnswqc").contains(lower)) {
            return true;
        } else if (lower == QLatin1Char('t') &&
                   format.mid(i, 5).toLower() == QLatin1String("ttttt")) {
            return true;
        } else if (noonMarkerAt(format, i, QTime(), nullptr) > 0) {
            return true;
        }
    }
    return false;
}

QString Format(const Variant& value, const QString& format) {
    // Every placeholder of a pattern can add a digit or a group of the result; a pattern
    // longer than any a program writes is refused before it costs time or memory.
    if (format.size() > kMaxFormatLength)
        throw VbError(kErrInvalidProcedureCall);
    // Null takes a fourth number section when there is one; otherwise, and for any date pattern,
    // it gives an empty string.
    if (value.isNull()) {
        const QStringList sections = splitSections(format);
        if (sections.size() >= 4 && !isDateTimePattern(format))
            return formatNumberSection(0.0, sections.at(3), nullptr);
        return QString();
    }
    if (value.isEmpty())
        return QString();
    // With no pattern the value is written as its own text conversion gives it.
    if (format.isEmpty())
        return value.toString();

    // Dates and numbers are formatted by their value; a text as the number or date it
    // reads as.
    double number = 0.0;
    if (value.type() == VarType::String) {
        const QString text = value.toString();
        // A text that reads as a number is taken as a number before it is tried as a date; one
        // that is neither is returned unchanged.
        if (!parseNumericText(text, number)) {
            OleDate date;
            if (!parseDateText(text, date))
                return text;
            number = date;
        }
    } else {
        number = value.toDouble();
    }

    // Named formats match only as the whole pattern, with case and surrounding blanks ignored.
    const QString key = format.trimmed().toLower();
    // A number outside the date range gets a date format only as its plain number text.
    const bool dateRange = isInDateRange(number);
    if (key == QLatin1String("general date"))
        return dateRange ? generalDateString(number) : numberToString(number);
    if (key == QLatin1String("long date"))
        return dateRange ? formatDateTime(number, QStringLiteral("dddddd"))
                         : numberToString(number);
    if (key == QLatin1String("medium date"))
        return dateRange ? formatDateTime(number, QStringLiteral("dd-mmm-yy"))
                         : numberToString(number);
    if (key == QLatin1String("short date"))
        return dateRange ? formatDateTime(number, QStringLiteral("ddddd")) : numberToString(number);
    if (key == QLatin1String("long time"))
        return dateRange ? formatDateTime(number, QStringLiteral("ttttt")) : numberToString(number);
    if (key == QLatin1String("medium time"))
        return dateRange ? formatDateTime(number, QStringLiteral("hh:nn AM/PM"))
                         : numberToString(number);
    if (key == QLatin1String("short time"))
        return dateRange ? formatDateTime(number, QStringLiteral("hh:nn")) : numberToString(number);
    if (key == QLatin1String("general number"))
        return numberToString(number);
    if (key == QLatin1String("currency"))
        return formatCurrency(number);
    if (key == QLatin1String("fixed"))
        return formatNumber(number, QStringLiteral("0.00"));
    if (key == QLatin1String("standard"))
        return formatNumber(number, QStringLiteral("#,##0.00"));
    if (key == QLatin1String("percent"))
        return formatNumber(number, QStringLiteral("0.00%"));

    // A custom date pattern follows the same rule: an out-of-range number is written as a plain
    // number.
    if (isDateTimePattern(format)) {
        if (!dateRange)
            return numberToString(number);
        return formatDateTime(number, format);
    }
    return formatNumber(number, format);
}

}  // namespace vb
