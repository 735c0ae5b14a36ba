#pragma once

#include <QList>
#include <QtGlobal>
#include <functional>

#include "core/sql_condition.h"
#include "platform/vb/ole_date.h"

// Birthdays of the persons of the table Patienten, found by month and day of the birth
// date. A person born on 29 February has the birthday on 28 February in years without it.
namespace core {

// The condition on Patienten.Geburtsdatum for persons whose birthday falls on one of the
// days from `firstDay` to `firstDay` + `days` (0: that day alone; more than 365 days cover
// every day of the year). Persons without a birth date never meet it.
SqlCondition BirthdayCondition(vb::OleDate firstDay, int days);
// The same condition as parts joined by OR that no person meets twice: each part reads
// its own stretch of the index on the birth date, without the merging of an OR.
QList<SqlCondition> BirthdayConditionParts(vb::OleDate firstDay, int days);

// Counts the persons whose birthday is today and, when there is one, shows the birthday
// list (installed with setBirthdayListShower) for today. Always gives 0.
qint16 CheckBirthdaysToday();

// Shows the birthday window without making it modal and fills it for the next `days` days
// (0: today). Installed by the program at start.
void setBirthdayListShower(std::function<void(qint16 days)> show);

}  // namespace core
