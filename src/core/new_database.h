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

// Creates the database file `path` for a new installation: every table of the current
// schema, the reference rows a practice starts with (appointment types, colours,
// weekdays, interface words, resources, services, an operator, calendar pages ...) and,
// when asked, the example data. The file is built beside the target and moved into place
// when complete, so a failure leaves no half-made database. Throws std::runtime_error
// when the file exists and `force` is not set; db::DbError when the database fails.
void CreateNewDatabase(const QString& path, const NewDatabaseOptions& options);

// The reference rows of a new installation, added to a database that has the schema, with
// their texts in `language`.
void AddStartingRows(db::Database& database, StartingLanguage language = StartingLanguage::German);

// Example persons with fictional names and appointments in the weeks around `today`, their
// notes in `language`.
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
// settings file that is there belongs to an installation: it is left to the byte, unless
// `pointExisting` asks that its DBname line (and nothing else of it, PointSettingsFile) name
// the database. Throws std::runtime_error when the file cannot be read or written.
SettingsFileOutcome WriteSettingsFileFor(const SettingsFileCheck& check,
                                         bool pointExisting = false);

}  // namespace core
