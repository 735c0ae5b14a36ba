#pragma once

#include <QString>
#include <exception>

// What the schema update and the creation of tables on first use share: the title of
// their boxes, the line break of their texts and the pause that lets window events run
// between statements.
namespace core {

inline const QString kSchemaCrLf = QStringLiteral("\r\n");

// "Update " followed by the program title as it stands when the step runs (empty during
// the first start, which loads the title only after the update).
QString updateBoxTitle();

// A name between double quote characters, as the update's messages show tables and
// columns.
QString quotedName(const QString& name);

// The text of the error that is being handled, as the error boxes show it.
QString currentErrorText();
// The number of the error that is being handled (the engine's number for a database
// error).
int currentErrorNumber();

// Lets pending window events run, so the program stays responsive between statements.
void letEventsRun();

}  // namespace core
