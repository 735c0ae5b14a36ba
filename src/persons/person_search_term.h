#pragma once

#include <QString>

#include "core/sql_condition.h"

// The person window's search: a typed term, a register letter and the category filter
// turned into a condition on Patienten whose typed values are bound, never spliced.
namespace persons {

// The item value of the category filter's "all" entry (and of the person's "- - -").
inline constexpr int kNoCategory = -999;

// The condition for a search term (empty when the trimmed term is empty):
// - a term starting with a number (other than 0): persons born on that day when the term
//   reads as a date; else persons whose phone, second phone or mobile number holds it,
//   whose account number is it, or, for a term of digits only, whose program number is it;
// - a term with a comma: surname (either umlaut spelling) before it, first name after it,
//   each as a prefix;
// - else, with every "*" removed, surnames starting with it; unless `SurnameOnly`, also
//   the other umlaut spelling, first names and streets starting with it and companies,
//   countries, second phones, faxes and notes holding it, and account numbers starting
//   with it.
// Surnames and first names are found composed and decomposed alike: a name typed "Müller"
// finds a person that an earlier version stored as "u" and U+0308. Typed wildcards other than
// "*" keep working. `category` adds the category filter: a
// value of 0 or more that category, a negative one other than kNoCategory the persons of
// another category (persons without any category are left out).
core::SqlCondition PersonSearchCondition(const QString& Term, bool SurnameOnly, int category);

}  // namespace persons
