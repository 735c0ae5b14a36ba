#pragma once

#include <QString>

// The appointment letter: the values the appointment window hands over, written into the
// bookmarks of the word-processor template found in the program folder.
namespace output {

// The values of one appointment as the appointment window shows them.
struct TerminWordValues {
    QString CustomerName;  // surname, ", " and first name; the company and CR LF first
    QString Street;
    QString City;   // postcode, a blank and town
    QString Phone;  // phone, three blanks and mobile number
    QString Date;   // the date as shown
    QString Time;   // start, " - ", end
    QString Executives;
    QString Rooms;
    QString Assistants;
    QString Devices;
    QString Treatments;
    QString Type;
    QString Info;  // the note; its line breaks stay line breaks in the letter
    QString Editor;
};

// Fills a copy of TemplateFile with the values, brings its fields up to date, saves it
// in the documents folder and opens it. Errors are reported by WordCtrl.
void ExportTerminToWord(const QString& TemplateFile, const TerminWordValues& values);

// The template of the letter: the first file of folder, by name, whose name matches
// "Appointment*.do*" and that the export can fill (.docx, .dotx); else the first of the
// old .doc and .dot formats, which the export then reports; "" when there is none.
QString FindWordTemplate(const QString& folder);

}  // namespace output
