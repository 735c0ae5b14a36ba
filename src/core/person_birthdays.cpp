#include "core/person_birthdays.h"

#include <QDate>
#include <QSet>
#include <QStringList>
#include <algorithm>

#include "core/query_helpers.h"
#include "platform/vb/clock.h"

namespace core {

namespace {

std::function<void(qint16)>& birthdayListShower() {
    static std::function<void(qint16)> shower;
    return shower;
}

int monthDay(int month, int day) {
    return month * 100 + day;
}

// The terms joined by OR as a balanced tree: a long chain would nest as deep as it is long
// in the statement that SQLite reads.
QString balancedOr(const QStringList& terms) {
    if (terms.size() == 1)
        return terms.first();
    const qsizetype half = terms.size() / 2;
    return QLatin1Char('(') + balancedOr(terms.mid(0, half)) + QStringLiteral(" OR ") +
           balancedOr(terms.mid(half)) + QLatin1Char(')');
}

}  // namespace

QList<SqlCondition> BirthdayConditionParts(vb::OleDate firstDay, int days) {
    const QDate first = vb::oleToDate(firstDay);
    const int count = std::clamp(days, 0, 366) + 1;
    // The month-day keys of the days, in the order of the days: one unbroken stretch of the
    // year, which may run over its end.
    QList<int> keys;
    QSet<int> seen;
    auto add = [&](int key) {
        if (!seen.contains(key)) {
            seen.insert(key);
            keys << key;
        }
    };
    for (int i = 0; i < count; ++i) {
        const QDate day = first.addDays(i);
        add(monthDay(day.month(), day.day()));
        // In a year without 29 February, those born on it have their birthday on the 28th.
        if (day.month() == 2 && day.day() == 28 && !QDate::isLeapYear(day.year()))
            add(monthDay(2, 29));
    }
    if (keys.size() >= 366)
        return {SqlCondition{QStringLiteral("Geburtsdatum Is Not Null"), {}}};
    // For the birth years of living persons the stretch is a range of dates in each year,
    // found through the index on the birth date; births outside those years (and the
    // dates before 1900, whose times do not sort with their days) are tested by month and
    // day.
    const int startKey = keys.first();
    const int endKey = keys.last();
    const bool overNewYear = endKey < startKey;
    const int firstRangeYear = 1900;
    const int lastRangeYear = first.year() + 1;
    auto dateOf = [](int year, int key, bool startOfRange) {
        const QDate day(year, key / 100, key % 100);
        if (day.isValid())
            return day;
        // 29 February of a year without it: the stretch starts on 1 March, ends on 28 Feb.
        return startOfRange ? QDate(year, 3, 1) : QDate(year, 2, 28);
    };
    const QDate periodStart(firstRangeYear, 1, 1);
    const QDate periodEnd(lastRangeYear + 1, 1, 1);  // exclusive
    QList<SqlCondition> parts;
    auto addRange = [&](QDate from, QDate to) {  // both inclusive
        from = std::max(from, periodStart);
        to = std::min(to, periodEnd.addDays(-1));
        if (from > to)
            return;
        parts.append({QStringLiteral("(Geburtsdatum >= ? AND Geburtsdatum < ?)"),
                      {vb::Variant::fromDate(vb::toOleDate(from)),
                       vb::Variant::fromDate(vb::toOleDate(to.addDays(1)))}});
    };
    for (int year = firstRangeYear - 1; year <= lastRangeYear; ++year)
        addRange(dateOf(year, startKey, true),
                 dateOf(overNewYear ? year + 1 : year, endKey, false));
    QStringList marks;
    QList<vb::Variant> keyParams;
    for (const int key : keys) {
        marks << QStringLiteral("?");
        keyParams << vb::Variant::fromLong(key);
    }
    const QString byMonthAndDay =
        QStringLiteral("(Month(Geburtsdatum) * 100 + Day(Geburtsdatum)) IN (") +
        marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    // Bounded on both sides, as the ranges are: a range open on one side counts as a large
    // part of the table, and SQLite would read the whole table instead of the index.
    auto addOutside = [&](vb::OleDate from, vb::OleDate to) {
        parts.append({QStringLiteral("(Geburtsdatum >= ? AND Geburtsdatum < ? AND ") +
                          byMonthAndDay + QLatin1Char(')'),
                      QList<vb::Variant>{vb::Variant::fromDate(from), vb::Variant::fromDate(to)} +
                          keyParams});
    };
    const vb::OleDate earliest = vb::toOleDate(QDate(100, 1, 1));
    const vb::OleDate afterLatest = vb::toOleDate(QDate(9999, 12, 31)) + 1;
    addOutside(earliest, vb::toOleDate(periodStart));
    addOutside(vb::toOleDate(periodEnd), afterLatest);
    return parts;
}

SqlCondition BirthdayCondition(vb::OleDate firstDay, int days) {
    const QList<SqlCondition> parts = BirthdayConditionParts(firstDay, days);
    QStringList terms;
    SqlCondition condition;
    for (const SqlCondition& part : parts) {
        terms << part.where;
        condition.params << part.params;
    }
    condition.where = balancedOr(terms);
    return condition;
}

qint16 CheckBirthdaysToday() {
    const SqlCondition today = BirthdayCondition(vb::Date(), 0);
    if (CountRecords(QStringLiteral("Patienten"), today.where, today.params) > 0 &&
        birthdayListShower())
        birthdayListShower()(0);
    return 0;
}

void setBirthdayListShower(std::function<void(qint16 days)> show) {
    birthdayListShower() = std::move(show);
}

}  // namespace core
