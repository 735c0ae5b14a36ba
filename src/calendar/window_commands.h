#pragma once

#include <QString>

// What the calendar window's help, first-steps and about commands open.
namespace calendar {

// The help page of a view (gTableMode), "" for the views that have none (the appointment
// sequences, no view yet).
QString HelpTopicOfView(int tableMode);

// The name pattern of the first-steps document of an interface language ("DE", "EN",
// "SP"); "" for any other language.
QString FirstStepsPattern(const QString& language);

// The full path of the first file of folder that matches pattern, "" when none does or
// the folder can't be read.
QString FirstMatchingFile(const QString& folder, const QString& pattern);

}  // namespace calendar
