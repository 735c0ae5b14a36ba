#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "core/sql_condition.h"
#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// The persons whose birthday falls on a day from today to a number of days ahead, soonest
// first, by the same month-and-day rule as the check at start: a person born on 29
// February has the birthday on 28 February in years without it.
namespace persons {

struct BirthdayEntry {
    qint32 Kennummer = 0;
    int daysAhead = 0;  // 0 today
    int age = 0;        // the age until that birthday
    QString line;       // birth date, name and age as the list shows them
};

// The number of days, 0 to 365, is clamped to that range.
int ClampBirthdayDays(qint64 days);

// The condition on Patienten for the persons of the list from `today` for `days` days.
core::SqlCondition BirthdayListCondition(vb::OleDate today, int days);

// The list's entries, ordered by days to the birthday, then by surname and first name.
QList<BirthdayEntry> ReadBirthdays(db::Database& database, vb::OleDate today, int days);

}  // namespace persons
