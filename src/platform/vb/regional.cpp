#include "platform/vb/regional.h"

#include <QLocale>
#include <QRegularExpression>

namespace vb {

namespace {

QString shortDateFormat() {
    // Without regional settings (the C locale) Qt's short date names the month; dates are
    // typed and shown as numbers, so such a workstation gets the international numeric form.
    QLocale locale;
    if (locale.language() == QLocale::C)
        return QStringLiteral("dd/MM/yyyy");
    return locale.dateFormat(QLocale::ShortFormat);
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
    QString pattern = shortDateFormat();
    int day = pattern.indexOf(QLatin1Char('d'));
    int month = pattern.indexOf(QLatin1Char('M'));
    int year = pattern.indexOf(QLatin1Char('y'));
    if (year >= 0 && (day < 0 || year < day) && (month < 0 || year < month))
        return DateOrder::YearMonthDay;
    if (month >= 0 && day >= 0 && month < day)
        return DateOrder::MonthDayYear;
    return DateOrder::DayMonthYear;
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
