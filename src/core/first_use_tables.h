#pragma once

#include <QString>
#include <functional>

// The tables that later versions of the program brought, created in a database that
// lacks them with their first rows, and the one-time carrying over of the legacy operator
// table Users into Bearbeiter and of the legacy one-row settings table Preferences into
// the named preferences of tbl_preferences2. The schema update calls the creators in its
// order; each tests by itself whether it has anything to do, reports what it made in an
// information box and a failure in an error box, and raises no error but a failure to reach
// the file (UnreachableDatabase), which leaves nothing half made and is told by the caller.
//
// A table, its fixed first rows and the rows carried over from a legacy table are made in
// one transaction: a failure or an end of the program on the way leaves no half table
// behind, and the next start tries again. When only the carrying over fails, none of its
// rows stays, the error is shown and the new table stays empty (the legacy table is left
// as it is, and its data are not carried over again).
namespace core {

// The interface words for the resource kinds, the services and the persons, as the
// seeding of GUI_Terms puts them into the reference data.
struct GuiTermWords {
    QString practitioner, practitioners;
    QString room, rooms;
    QString assistant, assistants;
    QString method, methods;
    QString person, persons, personGenitive;
};

// The words that a new GUI_Terms table starts with ("Kunde", "Raum", ...).
GuiTermWords defaultGuiTermWords();

// How the creators reach the interface words of the reference data, which lives above
// the core: `personWord` gives the current word for a person (gTermPerson), `setWords`
// puts the default words into the reference data when GUI_Terms is seeded. The start
// installs both. Until then the creators keep the words among themselves: the person word
// is empty until a seeding of GUI_Terms sets it.
void setInterfaceWordsAccess(std::function<QString()> personWord,
                             std::function<void(const GuiTermWords&)> setWords);
// Called inside the creating transaction, after a table is made and before the rows of a
// legacy table are carried over into it (tests end the process there).
void setCarryOverObserver(std::function<void(const QString& table)> observer);

// Forgets the installed access and the words kept without it.
void resetInterfaceWordsAccess();

// Wochentage: the seven weekdays, all worked, when the table is missing.
void CreateTableWochentage();
// GUI_Terms: when the table is missing or holds fewer than five rows, the default words
// go into the reference data and the table gets the rows of the ids 0 to 5 that it
// lacks. A table whose rows can't be counted is left alone.
void CreateTableGUI_Terms();
// AdrCategories: category 1 named with the current person word, 2 "Mitarbeiter" and
// 3 "Lieferant", when the table is missing.
void CreateTableAdrCategories();
// Bearbeiter: when the table is missing, made and filled with the rows of Users that have
// a short name.
void CreateTableBearbeiter();
// tbl_termin_changelog, tbl_treatment_documentation: empty, when missing.
void CreateTableTerminChangelog();
void CreateTableTreatmentDocumentation();
// tbl_treatment_documentation_type: the six kinds of entries, when missing.
void CreateTableTreatmentDocumentationType();
// tbl_preferences2: when missing, made and filled with one row per column of the first
// row of Preferences, each value in the column of its type.
void CreateTablePreferences2();

}  // namespace core
