/*
 * Reads the body of a Jet #...# date literal into an OLE date. splitDateTime first cuts the text
 * into a date part and a time part; parseTime turns the time part into seconds since midnight, and
 * splitDate cuts the date part into runs of digits and runs of letters, which parseLiteral orders
 * as day, month and year by their count, their length and whether a month is named. The current
 * year is reached only through a callback, so parseJetDateLiteral can pass a fixed year while
 * jetDateLiteralValue reads the clock and reports that it did. jetDateLiteralNeedsYear answers
 * from the split alone, by counting date parts.
 */
#include "platform/db/sql/jet_date_literal.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <functional>

#include "platform/db/base/db_error.h"
#include "platform/vb/clock.h"

namespace db {

namespace {

// One run of the date part; splitDate never mixes digits and letters in a run, so numeric holds
// for the whole run.
struct Part {
    QString text;
    bool numeric = false;
};

// The month of an English month name or its first three letters, else 0.
int monthFromName(const QString& word) {
    static const char* const kMonths[] = {"january",   "february", "march",    "april",
                                          "may",       "june",     "july",     "august",
                                          "september", "october",  "november", "december"};
    const QString lower = word.toLower();
    // "sept" is the only four-letter short form taken; otherwise "Jan" and "January" give 1 while
    // "Janu" gives 0.
    if (lower == QLatin1String("sept"))
        return 9;
    for (int m = 0; m < 12; ++m) {
        const QString name = QLatin1String(kMonths[m]);
        if (lower == name || (lower.size() == 3 && name.startsWith(lower)))
            return m + 1;
    }
    return 0;
}

int fullYear(int year, int digits) {
    // Years of at most two digits are windowed: 5 gives 2005, 29 gives 2029, 30 gives 1930; three
    // or four digits stand as written, so "024" stays 24 and parseLiteral later refuses it.
    if (digits <= 2)
        return year < 30 ? 2000 + year : 1900 + year;
    return year;
}

// Splits the date part into numbers and words; separators are "/", "-", ".", ",", blanks.
QList<Part> splitDate(const QString& text) {
    QList<Part> parts;
    QString current;
    auto flush = [&]() {
        if (current.isEmpty())
            return;
        Part p;
        p.text = current;
        p.numeric = current.at(0).isDigit();
        parts.append(p);
        current.clear();
    };
    for (QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
            c == QLatin1Char(',') || c.isSpace()) {
            flush();
        } else {
            // A change between digit and non-digit ends a run, so "5Jan2024" splits into "5",
            // "Jan", "2024" just as "5 Jan 2024" does.
            if (!current.isEmpty() && current.at(0).isDigit() != c.isDigit())
                flush();
            current += c;
        }
    }
    flush();
    return parts;
}

bool allDigits(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        // isDigit also accepts digits of other scripts; the check on 127 keeps only ASCII 0..9,
        // which toInt reads.
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    return true;
}

// Reads a time "h[:nn[:ss]] [AM|PM|A|P]" into seconds since midnight.
std::optional<int> parseTime(const QString& text) {
    QString t = text.trimmed();
    int meridiem = 0;  // 1 before noon, 2 after
    const QString upper = t.toUpper();
    for (const char* suffix : {"AM", "PM", "A", "P"}) {
        if (upper.endsWith(QLatin1String(suffix))) {
            const QString rest = t.left(t.size() - int(qstrlen(suffix)));
            // A suffix counts only after a digit, a blank or nothing, so a time like "10:00 XA"
            // keeps its letters and later fails the digit check.
            if (!rest.isEmpty() && !rest.at(rest.size() - 1).isDigit() &&
                !rest.at(rest.size() - 1).isSpace()) {
                continue;
            }
            meridiem = suffix[0] == 'A' ? 1 : 2;
            t = rest.trimmed();
            break;
        }
    }
    const QStringList fields = t.split(QLatin1Char(':'));
    // Without AM/PM a lone number is no time, so "10" is refused while "10 AM" passes; more than
    // three fields are refused.
    if (fields.size() > 3 || (fields.size() == 1 && meridiem == 0))
        return std::nullopt;
    int values[3] = {0, 0, 0};
    for (int i = 0; i < fields.size(); ++i) {
        const QString f = fields.at(i).trimmed();
        // Each field must be one or two ASCII digits, so an empty field, as in "10::05", fails.
        if (!allDigits(f) || f.size() > 2)
            return std::nullopt;
        values[i] = f.toInt();
    }
    int hour = values[0];
    if (values[1] > 59 || values[2] > 59)
        return std::nullopt;
    // 12-hour clock: 12 AM becomes hour 0 and 12 PM stays 12; "3:15 PM" gives (3 + 12) * 3600 + 15
    // * 60 = 54900.
    if (meridiem != 0) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        if (hour == 12)
            hour = 0;
        if (meridiem == 2)
            hour += 12;
    } else if (hour > 23) {
        return std::nullopt;
    }
    return hour * 3600 + values[1] * 60 + values[2];
}

// Splits the literal into its date part and its time part (either may be empty).
void splitDateTime(const QString& text, QString& datePart, QString& timePart) {
    const QString t = text.trimmed();
    const int colon = t.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        // The time begins with the number in front of the first colon.
        int start = colon;
        while (start > 0 && t.at(start - 1).isDigit())
            --start;
        datePart = t.left(start).trimmed();
        timePart = t.mid(start).trimmed();
        return;
    }
    // A time without minutes: "10 AM", "3P"; only such a time ends in A, P or M.
    const QChar last = t.isEmpty() ? QChar() : t.back().toUpper();
    if (last == QLatin1Char('A') || last == QLatin1Char('P') || last == QLatin1Char('M')) {
        static const QRegularExpression kHourOnly(
            QStringLiteral("(^|\\s)(\\d{1,2})\\s*(AM|PM|A|P)$"),
            QRegularExpression::CaseInsensitiveOption);
        // The hour must start the text or follow a blank: "Jan 5 3P" gives date "Jan 5" and time
        // "3P".
        const QRegularExpressionMatch m = kHourOnly.match(t);
        if (m.hasMatch()) {
            datePart = t.left(m.capturedStart(2)).trimmed();
            timePart = t.mid(m.capturedStart(2)).trimmed();
            return;
        }
    }
    // With no colon and no lone hour before AM/PM, the whole text is the date.
    datePart = t;
    timePart.clear();
}

}  // namespace

bool jetDateLiteralNeedsYear(const QString& text) {
    QString datePart, timePart;
    splitDateTime(text, datePart, timePart);
    // Two parts are either month and day or a named month with one number; parseLiteral asks for
    // the current year in both cases.
    return !datePart.isEmpty() && splitDate(datePart).size() == 2;
}

namespace {

// The value of a literal; `currentYear` is asked only for a date without a year, as asking
// reads the clock and the time zone.
std::optional<vb::OleDate> parseLiteral(const QString& text,
                                        const std::function<int()>& currentYear) {
    QString datePart, timePart;
    splitDateTime(text, datePart, timePart);
    if (datePart.isEmpty() && timePart.isEmpty())
        return std::nullopt;

    int seconds = 0;
    if (!timePart.isEmpty()) {
        const std::optional<int> time = parseTime(timePart);
        if (!time)
            return std::nullopt;
        seconds = *time;
    }
    if (datePart.isEmpty())
        return vb::joinOleDate(0, seconds);

    const QList<Part> parts = splitDate(datePart);
    // Only two or three parts make a date; "2024" alone or "1/2/3/4" is refused.
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int year = 0, month = 0, day = 0;
    int named = -1;
    for (int i = 0; i < parts.size(); ++i) {
        if (parts.at(i).numeric) {
            if (!allDigits(parts.at(i).text) || parts.at(i).text.size() > 4)
                return std::nullopt;
        } else {
            // At most one word, and it must name a month, so "Jan Feb 5" is refused.
            if (named >= 0)
                return std::nullopt;
            month = monthFromName(parts.at(i).text);
            if (month == 0)
                return std::nullopt;
            named = i;
        }
    }
    QList<QString> numbers;
    for (int i = 0; i < parts.size(); ++i) {
        if (i != named)
            numbers.append(parts.at(i).text);
    }
    if (named >= 0) {
        // A named month: the day is the number of at most two digits that comes first,
        // unless the first number has four digits (a year first).
        if (numbers.size() == 1) {
            day = numbers.at(0).toInt();
            year = currentYear();
        } else if (numbers.at(0).size() > 2) {
            // "2024-Jan-05" gives numbers "2024" and "05": year 2024, day 5; "January 5, 2024"
            // takes the else branch with day 5 and year 2024.
            year = numbers.at(0).toInt();
            day = numbers.at(1).toInt();
        } else {
            day = numbers.at(0).toInt();
            year = fullYear(numbers.at(1).toInt(), int(numbers.at(1).size()));
        }
    } else if (numbers.size() == 2) {
        month = numbers.at(0).toInt();
        day = numbers.at(1).toInt();
        year = currentYear();
        // The length check follows the reads, so "2024/5" is refused instead of being read as
        // month 2024.
        if (numbers.at(0).size() > 2)
            return std::nullopt;
        // "25/12" reads month 25, day 12 and is swapped to December 25; "25/13" is not swapped and
        // QDate refuses it.
        if (month > 12 && day <= 12)
            std::swap(month, day);
    } else if (numbers.at(0).size() > 2) {
        // A first number of three or four digits puts the year first: "2024-1-15" is January 15,
        // 2024.
        year = numbers.at(0).toInt();
        month = numbers.at(1).toInt();
        day = numbers.at(2).toInt();
    } else {
        month = numbers.at(0).toInt();
        day = numbers.at(1).toInt();
        year = fullYear(numbers.at(2).toInt(), int(numbers.at(2).size()));
        // "13/1/24" reads month 13, day 1, year 2024, and is swapped to January 13, 2024.
        if (month > 12 && day <= 12)
            std::swap(month, day);
    }
    if (year < 100 || year > 9999)
        return std::nullopt;
    const QDate date(year, month, day);
    // QDate refuses what the ranges above let through, such as month 0 or February 30.
    if (!date.isValid())
        return std::nullopt;
    return vb::joinOleDate(static_cast<qint64>(vb::toOleDate(date)), seconds);
}

}  // namespace

std::optional<vb::OleDate> parseJetDateLiteral(const QString& text, int currentYear) {
    // A fixed year makes the result depend only on the text and that number.
    return parseLiteral(text, [currentYear] { return currentYear; });
}

vb::OleDate jetDateLiteralValue(const QString& text, bool* usedCurrentYear) {
    // The callback runs only for a date without a year; the flag is never set to false here, so
    // the caller must start it at false.
    const std::optional<vb::OleDate> value = parseLiteral(text, [usedCurrentYear] {
        if (usedCurrentYear)
            *usedCurrentYear = true;
        return vb::oleToDate(vb::Date()).year();
    });
    if (!value) {
        // The message shows the literal between its # marks, as written in the statement.
        throw DbError(kErrSyntax,
                      QStringLiteral("Syntax error in date in query expression '#%1#'.").arg(text));
    }
    return *value;
}

}  // namespace db
