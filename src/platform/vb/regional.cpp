#include "platform/vb/regional.h"

#include <QLocale>
#include <QRegularExpression>
#include <iterator>

namespace vb {

namespace {

// True when a date pattern writes day, month and year in digits only: its letters are
// "d" and "M" (at most two of each in a row, no names of days or months) and "y", and it
// quotes no text.
bool isNumericDatePattern(const QString& pattern) {
    qsizetype run = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        run = i > 0 && pattern.at(i - 1) == c ? run + 1 : 1;
        if (c == QLatin1Char('\'') || (c.isLetter() && c != QLatin1Char('d') &&
                                       c != QLatin1Char('M') && c != QLatin1Char('y')))
            return false;
        if ((c == QLatin1Char('d') || c == QLatin1Char('M')) && run > 2)
            return false;
    }
    return true;
}

// The order of day, month and year in a date pattern (missing parts count as in the
// day-month-year order).
DateOrder dateOrderOf(const QString& pattern) {
    const qsizetype day = pattern.indexOf(QLatin1Char('d'));
    const qsizetype month = pattern.indexOf(QLatin1Char('M'));
    const qsizetype year = pattern.indexOf(QLatin1Char('y'));
    if (year >= 0 && (day < 0 || year < day) && (month < 0 || year < month))
        return DateOrder::YearMonthDay;
    if (month >= 0 && day >= 0 && month < day)
        return DateOrder::MonthDayYear;
    return DateOrder::DayMonthYear;
}

// Day, month and year in digits, in the order of `pattern`, between its separator when it
// has one of "/", "." and "-", else "/".
QString numericDatePattern(const QString& pattern) {
    QChar separator = QLatin1Char('/');
    for (QChar c : pattern) {
        if (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-')) {
            separator = c;
            break;
        }
    }
    const QString day = QStringLiteral("dd"), month = QStringLiteral("MM"),
                  year = QStringLiteral("yyyy");
    switch (dateOrderOf(pattern)) {
        case DateOrder::YearMonthDay:
            return year + separator + month + separator + day;
        case DateOrder::MonthDayYear:
            return month + separator + day + separator + year;
        case DateOrder::DayMonthYear:
            break;
    }
    return day + separator + month + separator + year;
}

QString shortDateFormat() {
    // Dates are typed and shown as numbers. A regional short date that names the month
    // (the C locale's "d MMM yyyy", which Qt also reports for English when only the
    // interface language is set) gives way to the numeric form in its order.
    const QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    return isNumericDatePattern(pattern) ? pattern : numericDatePattern(pattern);
}

// The first character of a pattern that is no letter and no quote.
QChar firstSeparator(const QString& pattern, QChar fallback) {
    for (QChar c : pattern) {
        if (!c.isLetter() && c != QLatin1Char('\''))
            return c;
    }
    return fallback;
}

QString withoutTrailingStop(QString name) {
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

}  // namespace

DateOrder regionalDateOrder() {
    return dateOrderOf(shortDateFormat());
}

QChar regionalDateSeparator() {
    return firstSeparator(shortDateFormat(), QLatin1Char('/'));
}

QChar regionalTimeSeparator() {
    return firstSeparator(QLocale().timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
}

QString regionalShortDatePattern() {
    // A desktop shows four-digit years where the regional short format has two.
    static const QRegularExpression year(QStringLiteral("y+"));
    QString pattern = shortDateFormat();
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(year, QStringLiteral("yyyy"));
    return pattern;
}

QString regionalLongTimePattern() {
    // The long time format may carry a time zone name ("t", possibly in parentheses);
    // the language shows none.
    static const QRegularExpression zoneName(QStringLiteral("\\s*\\(?t+\\)?"));
    QString pattern = QLocale().timeFormat(QLocale::LongFormat);
    pattern.remove(zoneName);
    return pattern.trimmed();
}

QString regionalDayName(int sundayBasedWeekday, bool abbreviate) {
    // QLocale counts from Monday = 1 to Sunday = 7.
    int qtDay = sundayBasedWeekday == 1 ? 7 : sundayBasedWeekday - 1;
    QString name =
        QLocale().dayName(qtDay, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat);
    return abbreviate ? withoutTrailingStop(name) : name;
}

QString regionalMonthName(int month, bool abbreviate) {
    QString name =
        QLocale().monthName(month, abbreviate ? QLocale::ShortFormat : QLocale::LongFormat);
    return abbreviate ? withoutTrailingStop(name) : name;
}

QString regionalAmText() {
    QString text = QLocale().amText();
    return text.isEmpty() ? QStringLiteral("AM") : text;
}

QString regionalPmText() {
    QString text = QLocale().pmText();
    return text.isEmpty() ? QStringLiteral("PM") : text;
}

}  // namespace vb
