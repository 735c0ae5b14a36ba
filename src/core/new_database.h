#pragma once

#include <QString>
#include <optional>

#include "core/starting_texts.h"
#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

namespace core {

// How a new installation's database is made.
struct NewDatabaseOptions {
    bool examples = false;  // add example persons and appointments around today
    bool force = false;     // replace an existing file
    // The language of the starting rows and the example data.
    StartingLanguage language = StartingLanguage::German;
};

// What CreateNewDatabase did with the database file.
enum class NewDatabaseMade {
    Made,      // there was none: it was made
    Replaced,  // the file there was replaced by the new one (`force`), in one rename
    Kept,      // there was one that an earlier run of the same command made and that no
               // workstation has used yet (a run that failed after it, at the settings file):
               // it is kept as it is
};

// What CreateNewDatabase did.
struct NewDatabaseOutcome {
    NewDatabaseMade made;
    // A sentence on the work folder it could not remove where the network folder did not answer
    // (a later run removes it); "" where nothing is left.
    QString leftNote;
};

// Creates the database file `path` for a new installation: every table of the current
// schema, the reference rows a practice starts with (appointment types, colours,
// weekdays, interface words, resources, services, an operator, calendar pages ...) and,
// when asked, the example data. The file is built in a claimed work folder beside the target
// (platform/os/work_files.h), so that no other run's sweep takes it, and takes the target's name
// when it is whole: where there is none without replacing a file that appears meanwhile, and
// with `force` over the file there in one rename, so that the name always holds the old database
// or the new one. Whether a rename whose answer was lost happened is told by the file under the
// name (platform/claim/rename_outcome.h). Work folders that earlier runs left (the network folder
// dropped, the process died) are removed first as soon as nobody holds them, with the empty file
// that reserved the name where one was left. Throws std::runtime_error when the file exists and
// `force` is not set (unless it is kept, see above), and when the database can't be built or take
// its name: the message says what lies where as a look after the failure finds it, the target and
// a work folder that could not be removed.
NewDatabaseOutcome CreateNewDatabase(const QString& path, const NewDatabaseOptions& options);

// The reference rows of a new installation, added to a database that has the schema, with
// their texts in `language`.
void AddStartingRows(db::Database& database, StartingLanguage language = StartingLanguage::German);

// Example persons with fictional names and appointments in the weeks around `today`, their
// notes in `language`, and the master week set to the empty week before them.
void AddExampleData(db::Database& database, vb::OleDate today,
                    StartingLanguage language = StartingLanguage::German);

// The settings file beside the program for a new database, as it was found before the
// database is made.
struct SettingsFileCheck {
    QString iniPath;
    // The database as the file is to name it: its path relative to the program folder (gAppPath)
    // when it lies in that folder, else the full path.
    QString databaseName;
    // The database that the file there names, as it writes it; none where there is no file.
    std::optional<QString> named;
};

// Looks up and reads the settings file `iniPath` for the database `databasePath`, before the
// database is made. Throws std::runtime_error when the file cannot be looked up or read.
SettingsFileCheck CheckSettingsFileFor(const QString& iniPath, const QString& databasePath);

// What WriteSettingsFileFor did with the settings file, and the database the file names.
struct SettingsFileOutcome {
    enum class Done {
        Written,       // there was none: it was made
        Kept,          // there was one naming another database: left to the byte
        NamedAlready,  // there was one naming this database: left to the byte
        Pointed,       // there was one: its DBname line names the database now
    };
    Done done;
    QString databaseName;  // as the file writes it
};

// Makes the settings file that the check found missing, naming the database (IniFileText). A
// settings file that is there belongs to an installation, and so does one that appeared while the
// database was made: it is left to the byte, unless `pointExisting` asks that its DBname line (and
// nothing else of it, PointSettingsFile) name the database. Throws std::runtime_error when the
// file cannot be read or written.
SettingsFileOutcome WriteSettingsFileFor(const SettingsFileCheck& check,
                                         bool pointExisting = false);

}  // namespace core
