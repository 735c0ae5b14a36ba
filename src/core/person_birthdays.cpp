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

}  // namespace

SqlCondition BirthdayCondition(vb::OleDate firstDay, int days) {
    const QDate first = vb::oleToDate(firstDay);
    const int count = std::clamp(days, 0, 366) + 1;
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
    SqlCondition condition;
    QStringList marks;
    for (const int key : keys) {
        marks << QStringLiteral("?");
        condition.params << vb::Variant::fromLong(key);
    }
    condition.where = QStringLiteral(
                          "Geburtsdatum Is Not Null AND "
                          "(Month(Geburtsdatum) * 100 + Day(Geburtsdatum)) IN (") +
                      marks.join(QStringLiteral(", ")) + QStringLiteral(")");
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
