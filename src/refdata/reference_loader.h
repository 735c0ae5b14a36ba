#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

namespace db {
class Database;
}

// Loading the reference model from the configuration tables of the database.
namespace refdata {

// What the load needs from the rest of the program.
struct LoadEnvironment {
    // The database connection ready for use (on a keep-closed workstation opened for the
    // operation); nullptr when the database cannot be used, and the load then does nothing.
    std::function<db::Database*()> openDatabase;
    // This workstation's list of visible pages ("P2;P11;"); empty shows every page.
    std::function<QString()> visiblePages;
    // Opens a topic of the help.
    std::function<void(const QString& topic)> showHelpTopic;
};

// Installs the environment that FillResourceArrays() uses; the start of the program
// sets it once.
void setLoadEnvironment(LoadEnvironment environment);

// Reads every configuration table into the reference model, in a fixed order: DocRooms,
// Untersuchungen, Bearbeiter, Pages, Stations, Farben, Wochentage, Status_Termin,
// GUI_Terms, tbl_treatment_documentation_type and the company header of Memos. Missing,
// duplicate and invalid ids are reported in message boxes and the reading goes on, so
// that the program always has as much of the configuration as can be read. The new
// model replaces the program's one when the load ends; a table that cannot be read keeps
// what the previous load gave it. A read that could not reach the file ends the load with
// the program's model unchanged and is raised (UnreachableDatabase).
void FillResourceArrays();
void FillResourceArrays(const LoadEnvironment& environment);

// The trimmed note of the Memos row with that id; empty when the row is missing, the
// note is Null or the read fails.
QString GetMemoText(db::Database& database, qint16 Kennummer);

}  // namespace refdata
