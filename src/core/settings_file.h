#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/os/whole_file.h"

// The settings file beside the program: the program's name plus ".ini" (else "vesk.ini"),
// telling every workstation where the shared database is. Lines beginning with "'" or
// ";" are comments; "key=value" lines are entries (key without regard to case and
// blanks, the value trimmed, "=" allowed inside it, the last entry of a key counts).
namespace core {

// The database's name as the file gives it: a name relative to the program folder, or an
// absolute path ("/...", a drive "X:..." or a network path "\\..."). Default: the
// program's name plus ".mdb".
extern QString gDBName;
// The folder of the first-steps documents, gAppPath & "help/".
extern QString gManualFolder;
// The memo window shows itself at start; cleared by every read of the settings file.
extern bool gStartPopup;
// The administrator's master code, accepted by the administrator lock beside the
// password. The entry "MasterCode" of the settings file sets it; an empty entry switches
// it off. A value of the form that EncodeAdminPW produces is compared as a hash.
extern QString gMasterCode;
inline constexpr const char* kDefaultMasterCode = "881";
// The entry "ChangeLog=1" of the settings file switches the change log of appointments
// and persons on (gChangeLogEnabled, set from it when the preferences are loaded); without
// it the log is off.
extern bool gChangeLogSetting;

// The entry of the settings file that names the code page of the hand-over records of the
// practice's sending program, for records that are not UTF-8 and do not name their own
// ("HandOverCodePage=850").
inline constexpr const char* kHandOverCodePageKey = "HandOverCodePage";
// Its value as the settings file read last gives it; "" where it has none.
extern QString gHandOverCodePage;

// The value of the entry HandOverCodePage in the bytes of a settings file, "" where it has
// none.
QString HandOverCodePageIn(const QByteArray& bytes);

// The settings file that the last ReadIniFile took its values from: the program's own, or the
// fallback "vesk.ini" beside it; "" before any was read.
extern QString gSettingsFileRead;

// Keeps the code page of hand-over records (HandOverCodePage= and `value`, as EncodingNamed
// names it) in the settings file that the program read (gSettingsFileRead), as it stands now:
// only that line changes (WithSettingsEntry), every other byte stays as it is, and the file is
// replaced whole, under a work name first; a file that names that value already is not written.
// gHandOverCodePage takes the value once the file holds it. False where the file can't be
// read or written (or none was read), with the failure, and nothing changes.
bool KeepHandOverCodePage(const QString& value, os::FileFailure& failure);

// The settings file under the program's own name: gAppPath, the program's name, ".ini".
QString SettingsFilePath();

// Reads the settings file path (the fallback "vesk.ini" of the program folder when it
// does not exist) and sets gDBName, gDBPath, gDBFolder, gHelpFolder, gManualFolder,
// gMasterCode, gChangeLogSetting and gHandOverCodePage. Only when the system answers that neither
// file exists does it tell the user (text 525) and make a new file with the default name, and only
// where no file has that name by then (one that appeared meanwhile is read). A file that
// can't be looked up or read (a network folder that drops) is never taken for missing: a
// box names it and the reason, and the user tries again or ends; false when the user ends,
// with nothing written.
bool ReadIniFile(const QString& path);

// The text of a settings file that names the database dbName: the line "DBname=" &
// dbName, the master code's line when it differs from the default, and "ChangeLog=1"
// while the change log is switched on there.
QString IniFileText(const QString& dbName);

// The value of the last entry of `key` (the one that counts) in the bytes of a settings file,
// when it has one.
std::optional<QString> SettingsEntry(const QByteArray& bytes, const QString& key);

// The bytes of a settings file with the entry `key` set to `value` (line breaks in it dropped):
// the line of the key's last entry, the one that counts, takes the value after its "=" and the
// blanks after it, keeping the key as written and the line's end; a file without the key gets
// the line key "=" value at its end, ended as its lines are (CR LF where it has none). Every
// other byte of the file stays as it is.
QByteArray WithSettingsEntry(const QByteArray& bytes, const QString& key, const QString& value);

// The database that a settings file without a DBname line names for the program `programName`
// that reads it: that name and ".mdb".
QString DefaultDatabaseName(const QString& programName);

enum class SettingsReading { Read, Missing, Failed };

// Looks the settings file path up and reads it into bytes: Missing only where the system
// answered that there is no such file; a file that can't be looked up or read (a network folder
// that drops) is Failed, with the failure.
SettingsReading ReadSettingsFile(const QString& path, QByteArray& bytes, os::FileFailure& failure);

// The database name that the settings file `path`, holding bytes, gives: its DBname entry, else
// the default database of the program the file is named after.
QString DatabaseNamedIn(const QString& path, const QByteArray& bytes);

// True where the database names `name` and `other`, as settings files give them, name one
// database (DatabasePathOfName).
bool SameDatabaseName(const QString& name, const QString& other);

// What PointSettingsFile did with the settings file.
enum class SettingsPointing {
    Made,          // there was none: it was made
    Pointed,       // its DBname line names the database now; every other byte is as it was
    NamedAlready,  // it named that database already: it was not written
    Failed,        // it could not be read or written: it is as it was
    LeftAsItIs,    // MakeSettingsFile: there was one by then: it was not read or written
};

// Points the settings file path at the database dbName. The file as it stands now is read
// (where there is none, `fallback` when one is given, as the program reads its settings).
// Every line of what was read stays as it is written, comments, other keys, spelling and line
// ends included; only its DBname line changes (WithSettingsEntry), and only where it names
// another database than dbName (DatabasePathOfName). A file that is there is written only when
// its line changed; it is replaced whole, under a work name first. Where there was none, the
// new file holds what the fallback held, else IniFileText of dbName, and is made only where no
// file has the name by then: one that appeared meanwhile is read and pointed as above. A file
// that can't be read is never written; a failure says why.
SettingsPointing PointSettingsFile(const QString& path, const QString& dbName,
                                   const QString& fallback, os::FileFailure& failure);

// Makes the settings file path naming the database dbName (IniFileText), only where no file
// has the name: one that is there, or that appears meanwhile, is left as it is (LeftAsItIs).
// Work files that earlier saves into the folder left are removed first. A failure says why.
SettingsPointing MakeSettingsFile(const QString& path, const QString& dbName,
                                  os::FileFailure& failure);

// Saves gDBName into the settings file path: PointSettingsFile, with the fallback "vesk.ini" of
// the program folder read before the program's own file exists. A file that can't be read or
// written gives a warning box and nothing is written.
void WriteIniFile(const QString& path);

// The full path of a database name: the name itself when it is absolute, else gAppPath
// followed by it; "\" are read as separators.
QString DatabasePathOfName(const QString& name);

// Takes a database name typed in the settings window: sets gDBPath, gDBName (relative
// to the program folder when the path begins with it, letter case included) and gDBFolder.
void SetDatabaseFromInput(const QString& typed);

// Returns the values above to their start.
void resetSettingsFile();

}  // namespace core
