#pragma once

#include <QString>

#include "core/sql_condition.h"

// The search for a person's appointments by a typed text: a surname, "surname,first
// name", an account number or an external person number.
namespace calendar {

// The condition over Termine joined with Patienten for the typed text (trimmed): the
// typed parts are bound values, never part of the condition's text. Surname, company and
// first name match from their start, notes and free-text names anywhere ("*" typed is a
// wildcard of its own), the account number as a whole and a number as the external
// person number. Empty for an empty text.
core::SqlCondition AppointmentSearchCondition(const QString& typed);

}  // namespace calendar
