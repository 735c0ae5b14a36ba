#pragma once

#include <QString>
#include <QStringList>

#include "core/date_formats.h"

namespace core {

// Program-wide texts, set by InitGlobalTexts and kept for the whole run.
extern QString gTitle;               // text 102, the program title
extern QString gLanguage;            // text 101, the language code "DE", "EN" or "SP"
extern QString gVersion;             // major "." minor and revision run together: 3.125
extern QString gLabelPleaseSelect;   // text 310 and four blanks: the no-choice list entry
extern QString gLabelAll;            // text 312 and five blanks: the "all" filter entry
extern QString gSalutationMr;        // text 328
extern QString gSalutationMrs;       // text 329
extern QString gSalutationMrShort;   // text 330
extern QString gSalutationMrsShort;  // text 331

// The text `id` of the string table in the user's language, with placeholders filled.
// `pairs` alternates placeholder ("%s", "%s1".."%s4") and value; the pairs apply in the
// order given, each to the text that the earlier ones produced, replacing every
// occurrence of its placeholder. A value is inserted as it stands and is not searched
// again by its own pair, so a value holding its own placeholder stays in the text.
// An id missing from the table shows an error box and gives "".
QString LoadText(int id, const QStringList& pairs = {});

// The placeholder filling of LoadText on any text. After each replacement the search for
// the placeholder starts again at the first character, so that a placeholder formed by
// the text around an empty value is found as well; inserted values are not searched by
// their own pair. A trailing placeholder without value is ignored.
QString fillPlaceholders(QString text, const QStringList& pairs);

// The language code of the table LoadText reads: "DE" for a German user interface, "SP"
// for Spanish, "EN" for any other language, unless fixed with setTextLanguage.
QString textLanguage();
// Fixes the table LoadText reads ("DE", "EN" or "SP"); an empty code returns to the
// choice by the user interface language.
void setTextLanguage(const QString& languageCode);

// Loads the program-wide texts above, the version text and the date and time patterns
// (date_formats.h), and makes the program title the default title of message boxes; and
// gives the database layer its texts (InitDatabaseTexts).
void InitGlobalTexts();

// Gives the database layer the texts of its errors that reach a user in the language of
// LoadText, from the string tables. The start does so before it first opens the database.
void InitDatabaseTexts();

// Empties the program-wide texts and patterns and returns LoadText to the table of the
// interface language, as before the first start.
void resetTexts();

// The version text from the program's major and minor version and its revision.
QString versionText(int major, int minor, int revision);

}  // namespace core
