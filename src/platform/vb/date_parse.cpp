/*
 * Reads date and time texts in three passes. tokenize splits the text into numbers, words and
 * separators. extractTime finds at most one time, checks that it stands at one end, and removes it
 * from the token list. extractDate then reads what remains as numbers and at most one month name,
 * ordered by the regional date order. parseDateText drives these passes, and IsDate, CDate,
 * DateValue and TimeValue build on it. Dates with two numbers, and a day with a month name, take
 * their year from vb::Date(), so the installed clock decides that year.
 */
#include "platform/vb/date_parse.h"

#include <QDate>
#include <QList>
#include <QLocale>

#include "platform/vb/clock.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/regional.h"
#include "platform/vb/vb_error.h"

namespace vb {

namespace {

struct Token {
    enum Kind { Number, Word, Separator } kind;
    QString text;   // digits or letters, or the separator character
    int value = 0;  // of a number
};

bool isSeparatorChar(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('-') ||
           c == QLatin1Char(',') || c == QLatin1Char(':');
}

// Splits a text into numbers, words and separators; runs of blanks become one blank
// separator, and a blank beside another separator is absorbed by it.
bool tokenize(const QString& text, QList<Token>& tokens) {
    int i = 0;
    const int n = text.size();
    while (i < n) {
        QChar c = text.at(i);
        // Only ASCII digits form a number, so each number token holds plain 0-9.
        if (c.isDigit() && c.unicode() < 128) {
            int start = i;
            while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128)
                ++i;
            // More than nine digits could exceed int in toInt, so such a text is no date.
            if (i - start > 9)
                return false;
            QString digits = text.mid(start, i - start);
            tokens.append({Token::Number, digits, digits.toInt()});
        } else if (c.isLetter()) {
            int start = i;
            while (i < n && text.at(i).isLetter())
                ++i;
            tokens.append({Token::Word, text.mid(start, i - start)});
        } else if (c.isSpace()) {
            while (i < n && text.at(i).isSpace())
                ++i;
            // A blank that follows a separator is dropped, so "5/ 1" and "5/1" give the same
            // tokens.
            if (tokens.isEmpty() || tokens.last().kind != Token::Separator)
                tokens.append({Token::Separator, QStringLiteral(" ")});
        } else if (isSeparatorChar(c)) {
            ++i;
            if (!tokens.isEmpty() && tokens.last().kind == Token::Separator) {
                if (tokens.last().text != QLatin1String(" "))
                    return false;  // two marks in a row
                // A mark that follows a blank replaces it: "5 /1" becomes Number, '/', Number.
                tokens.last().text = QString(c);
            } else {
                tokens.append({Token::Separator, QString(c)});
            }
        } else {
            return false;
        }
    }
    return true;
}

bool isSeparator(const Token& t, char c) {
    return t.kind == Token::Separator && t.text == QLatin1Char(c);
}

// Letters only, case folded, for comparing names and markers.
QString lettersOf(const QString& text) {
    // Non-letters are dropped, so "Jan." matches "Jan" and "a.m." matches "am".
    QString result;
    for (QChar c : text)
        if (c.isLetter())
            result.append(c.toCaseFolded());
    return result;
}

// 1 for before noon, 2 for after noon, 0 for no marker.
int noonMarker(const Token& t) {
    if (t.kind != Token::Word)
        return 0;
    QString word = lettersOf(t.text);
    if (word == QLatin1String("am") || word == QLatin1String("a") ||
        word == lettersOf(regionalAmText()))
        return 1;
    if (word == QLatin1String("pm") || word == QLatin1String("p") ||
        word == lettersOf(regionalPmText()))
        return 2;
    return 0;
}

// Month and day names are also understood in English, whatever the region.
const QLocale& englishLocale() {
    // Static, so the English locale is built once.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english;
}

// The month a word names: a regional or English month name, full or abbreviated, or the
// first three or more letters of exactly one such full name ("Mär", "Sept").
int monthOfName(const QString& word) {
    QString key = lettersOf(word);
    const QLocale& english = englishLocale();
    int prefixMatch = 0;
    bool ambiguous = false;
    // An exact match returns at once, even after an earlier prefix match; a prefix of three or
    // more letters only records its month, and a prefix that fits two different months yields 0.
    for (int m = 1; m <= 12; ++m) {
        const QString regionalLong = lettersOf(regionalMonthName(m, false));
        const QString englishLong = lettersOf(english.monthName(m, QLocale::LongFormat));
        if (key == regionalLong || key == lettersOf(regionalMonthName(m, true)) ||
            key == englishLong || key == lettersOf(english.monthName(m, QLocale::ShortFormat)))
            return m;
        if (key.size() >= 3 && (regionalLong.startsWith(key) || englishLong.startsWith(key))) {
            if (prefixMatch != 0 && prefixMatch != m)
                ambiguous = true;
            prefixMatch = m;
        }
    }
    return ambiguous ? 0 : prefixMatch;
}

bool isDayName(const QString& word) {
    QString key = lettersOf(word);
    const QLocale& english = englishLocale();
    for (int d = 1; d <= 7; ++d) {
        // Turns the Sunday-based d into Qt's Monday 1 to Sunday 7 for QLocale::dayName.
        int qtDay = d == 1 ? 7 : d - 1;
        if (key == lettersOf(regionalDayName(d, false)) ||
            key == lettersOf(regionalDayName(d, true)) ||
            key == lettersOf(english.dayName(qtDay, QLocale::LongFormat)) ||
            key == lettersOf(english.dayName(qtDay, QLocale::ShortFormat)))
            return true;
    }
    return false;
}

// Finds a time in tokens[first, last) and removes it; false when the text holds a
// malformed time. `found` tells whether there was one.
bool extractTime(QList<Token>& tokens, bool& found, int& secondsOfDay) {
    found = false;
    int colon = -1;
    // Only the first ':' is taken as the time; any ':' left after the time makes the text fail
    // further down.
    for (int i = 0; i < tokens.size(); ++i)
        if (isSeparator(tokens[i], ':')) {
            colon = i;
            break;
        }
    int start = -1;
    int end = -1;
    int hour = 0, minute = 0, second = 0;
    if (colon >= 0) {
        // A colon needs a number on each side: "10:" or ":30" is a malformed time.
        if (colon == 0 || colon + 1 >= tokens.size() || tokens[colon - 1].kind != Token::Number ||
            tokens[colon + 1].kind != Token::Number)
            return false;
        start = colon - 1;
        hour = tokens[start].value;
        minute = tokens[colon + 1].value;
        end = colon + 2;
        // Seconds are optional: "10:30:15" takes the second pair after the minutes.
        if (end + 1 < tokens.size() && isSeparator(tokens[end], ':') &&
            tokens[end + 1].kind == Token::Number) {
            second = tokens[end + 1].value;
            end += 2;
        }
    } else {
        // A bare hour with a marker: "8 PM", "8PM".
        for (int i = 0; i < tokens.size(); ++i) {
            // Only the first marker is tried; if no number comes before it, start stays -1 and the
            // marker word is left for extractDate.
            if (noonMarker(tokens[i]) == 0)
                continue;
            int h = i - 1;
            if (h >= 0 && isSeparator(tokens[h], ' '))
                --h;
            if (h >= 0 && tokens[h].kind == Token::Number) {
                start = h;
                hour = tokens[h].value;
                end = h + 1;
            }
            break;
        }
        if (start < 0)
            return true;  // no time at all
    }
    int marker = 0;
    int after = end;
    // The marker may follow with or without a blank, so "8:30 PM" and "8:30PM" both work.
    if (after < tokens.size() && isSeparator(tokens[after], ' '))
        ++after;
    if (after < tokens.size() && (marker = noonMarker(tokens[after])) != 0)
        end = after + 1;
    // The time must stand apart from the date: at the start or end, next to a blank.
    if (start > 0 && !isSeparator(tokens[start - 1], ' '))
        return false;
    if (end < tokens.size() && !isSeparator(tokens[end], ' '))
        return false;
    // A time with tokens on both sides would sit inside the date, as in "5 10:30 2024", and is
    // rejected.
    if (start > 0 && end < tokens.size())
        return false;
    // A further ':' after the time means a second time, as in "10:30 11:00".
    for (int i = end; i < tokens.size(); ++i)
        if (isSeparator(tokens[i], ':'))
            return false;

    if (marker != 0) {
        // With a marker the hour must be 12 or less: 12 AM gives 0, 12 PM stays 12, 8 PM gives 20,
        // and 13 PM fails.
        if (hour > 12)
            return false;
        if (marker == 1 && hour == 12)
            hour = 0;
        if (marker == 2 && hour < 12)
            hour += 12;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    secondsOfDay = hour * 3600 + minute * 60 + second;
    found = true;
    // Remove the time and the blank that divided it from the date.
    int removeStart = start > 0 ? start - 1 : start;
    int removeEnd = (start == 0 && end < tokens.size()) ? end + 1 : end;
    tokens.remove(removeStart, removeEnd - removeStart);
    return true;
}

bool yearOf(const Token& t, int& year) {
    // One or two digits go through the century window, so "24" is 2024 and "05" is 2005; three or
    // four digits must lie within 100..9999.
    if (t.text.size() <= 2) {
        year = expandTwoDigitYear(t.value);
        return true;
    }
    year = t.value;
    return year >= 100 && year <= 9999;
}

bool extractDate(const QList<Token>& tokens, qint64& days) {
    QList<Token> numbers;
    int monthByName = 0;
    // expectItem is true wherever a separator is out of place: at the start and right after
    // another separator.
    bool expectItem = true;
    for (int i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.kind == Token::Separator) {
            if (expectItem || isSeparator(t, ':'))
                return false;
            expectItem = true;
            continue;
        }
        expectItem = false;
        if (t.kind == Token::Number) {
            numbers.append(t);
        } else if (int m = monthOfName(t.text)) {
            // A second month name makes the text no date.
            if (monthByName)
                return false;
            monthByName = m;
        } else if (i == 0 && isDayName(t.text)) {
            // A weekday name counts only as the first token and is skipped together with the
            // separator after it; it is not compared with the date.
            expectItem = true;  // "Friday, 5 January 2024"
            if (i + 1 < tokens.size() && tokens[i + 1].kind == Token::Separator)
                ++i;
        } else {
            return false;
        }
    }
    // A separator at the end, or a text holding only a weekday name, fails here.
    if (expectItem && !tokens.isEmpty())
        return false;

    // The year comes from the installed clock, so a test that sets one fixes the year of such
    // dates.
    const int currentYear = oleToDate(vb::Date()).year();
    int year = 0, month = 0, day = 0;
    if (monthByName) {
        month = monthByName;
        if (numbers.size() == 2) {
            const Token& a = numbers[0];
            const Token& b = numbers[1];
            // A number of three or more digits, or above 31, can only be the year: "Jan 5 2024"
            // and "2024 Jan 5" both give 5 January 2024.
            bool firstIsYear = a.text.size() >= 3 || a.value > 31;
            day = firstIsYear ? b.value : a.value;
            if (!yearOf(firstIsYear ? a : b, year))
                return false;
        } else if (numbers.size() == 1) {
            const Token& a = numbers[0];
            // With a single number: up to two digits and at most 31 is a day in the current year
            // ("5 Jan"); anything else is a year with day 1 ("Jan 2024").
            if (a.text.size() <= 2 && a.value <= 31) {
                day = a.value;
                year = currentYear;
            } else {
                day = 1;
                if (!yearOf(a, year))
                    return false;
            }
        } else {
            return false;
        }
    } else if (numbers.size() == 3) {
        DateOrder order =
            numbers[0].text.size() >= 3 ? DateOrder::YearMonthDay : regionalDateOrder();
        const Token *y, *m, *d;
        switch (order) {
            case DateOrder::DayMonthYear:
                d = &numbers[0], m = &numbers[1], y = &numbers[2];
                break;
            case DateOrder::MonthDayYear:
                m = &numbers[0], d = &numbers[1], y = &numbers[2];
                break;
            case DateOrder::YearMonthDay:
            default:
                y = &numbers[0], m = &numbers[1], d = &numbers[2];
                break;
        }
        if (!yearOf(*y, year))
            return false;
        month = m->value;
        day = d->value;
    } else if (numbers.size() == 2) {
        const Token& a = numbers[0];
        const Token& b = numbers[1];
        if (a.text.size() >= 3 || b.text.size() >= 3) {
            // Month and year ("2024-03", "03/2024"): the first day of that month.
            bool yearFirst = a.text.size() >= 3;
            if (!yearOf(yearFirst ? a : b, year))
                return false;
            month = yearFirst ? b.value : a.value;
            day = 1;
        } else {
            year = currentYear;
            // Any order other than day-month-year, including year-month-day, reads two short
            // numbers as month then day.
            bool dayFirst = regionalDateOrder() == DateOrder::DayMonthYear;
            day = dayFirst ? a.value : b.value;
            month = dayFirst ? b.value : a.value;
        }
    } else {
        return false;
    }
    // Nothing rolls over here: 31.02.2024 and month 13 are rejected instead of being carried as
    // DateSerial carries them.
    if (!QDate::isValid(year, month, day))
        return false;
    days = static_cast<qint64>(toOleDate(QDate(year, month, day)));
    return true;
}

}  // namespace

bool parseDateText(const QString& text, OleDate& result) {
    QList<Token> tokens;
    // The text is trimmed first, so blanks at either end do not become separator tokens.
    if (!tokenize(text.trimmed(), tokens) || tokens.isEmpty())
        return false;
    // A closing mark as in "05.01." or "Jan 5," carries no meaning.
    if (tokens.last().kind == Token::Separator && !isSeparator(tokens.last(), ':'))
        tokens.removeLast();
    // After a closing mark is dropped, the text must begin with an item: "/5/1" fails.
    if (tokens.isEmpty() || tokens.first().kind == Token::Separator)
        return false;

    bool hasTime = false;
    int seconds = 0;
    if (!extractTime(tokens, hasTime, seconds))
        return false;
    // A text holding only a time gives day 0 with its seconds, as in "10:30".
    if (tokens.isEmpty()) {
        if (!hasTime)
            return false;
        result = joinOleDate(0, seconds);
        return true;
    }
    // A separator left at the end by the time's removal is dropped before the date is read.
    if (tokens.last().kind == Token::Separator)
        tokens.removeLast();
    qint64 days = 0;
    if (!extractDate(tokens, days))
        return false;
    result = joinOleDate(days, seconds);
    return true;
}

bool IsDate(const Variant& value) {
    if (value.type() == VarType::Date)
        return true;
    // Numbers are not dates here, even though CDate converts them.
    if (value.type() != VarType::String)
        return false;
    OleDate ignored;
    return parseDateText(value.toString(), ignored);
}

OleDate CDate(const Variant& value) {
    switch (value.type()) {
        case VarType::Date:
            return value.dateValue();
        case VarType::Null:
            throw VbError(kErrInvalidUseOfNull);
        case VarType::String: {
            OleDate result;
            if (!parseDateText(value.toString(), result))
                throw VbError(kErrTypeMismatch);
            return result;
        }
        default: {
            double number = value.toDouble();
            if (!isInDateRange(number))
                throw VbError(kErrOverflow);
            return number;
        }
    }
}

OleDate DateValue(const Variant& value) {
    qint64 days;
    int seconds;
    splitOleDate(CDate(value), days, seconds);
    // The seconds are dropped, leaving midnight of the same day.
    return joinOleDate(days, 0);
}

OleDate TimeValue(const Variant& value) {
    qint64 days;
    int seconds;
    splitOleDate(CDate(value), days, seconds);
    // Setting the day count to 0 keeps only the time of day.
    return joinOleDate(0, seconds);
}

}  // namespace vb
