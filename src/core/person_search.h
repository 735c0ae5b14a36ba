#pragma once

#include <QString>
#include <QtGlobal>

#include "core/sql_condition.h"

// Search conditions over the persons of the table Patienten. Typed names go into the
// conditions as bound parameters, so a name with an apostrophe (O'Brien) is found; the
// wild cards of LIKE that a user types ("*", "?", "#", "[...]") keep working in names.
// A name is found in either Unicode form, composed or decomposed (NameForms).
namespace core {

// Sets `Where` to the person search for a typed surname and first name (each a prefix,
// also in the other umlaut spelling, SwapUmlautSpelling) and gives the number of persons
// that meet it. A first name counts only together with a surname. A free text, with its
// "*" removed, is also looked for anywhere in Info, Firma, Land, Telefon2, Fax and
// adr_account_nr. 0 when the count fails; Where is set all the same.
qint32 BuildPatSearchWhere(const QString& Nachname, const QString& Vorname, const QString& FreeText,
                           SqlCondition& Where);

// Sets `Where` to the exact condition for a surname and a first name (both trimmed) and
// counts the persons that meet it. When either is empty: 0, and Where stays as it was.
qint32 CountPatByName(const QString& Nachname, const QString& Vorname, SqlCondition& Where);

// A sex code (0 male, 1 female, 3 unknown) guessed for a first name: the first code 0 or 1
// of the persons with this first name, 3 when they have none; for a first name nobody has
// yet, the last letter decides (exact case): "a" or "i" 1, "o" or "z" 0, other letters 3.
// An empty name or a database that can't be used gives 0. A failing read raises its error.
int GuessGeschlecht(const QString& Vorname);

}  // namespace core
