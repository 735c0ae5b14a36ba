#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Moving a self-contained installation (the program, its settings file and its database
// in one folder) into another folder, usually on a network share, so that every
// workstation starts it from there. The copy is built in a hidden folder inside the
// target and moved into place only when every file, the database and the new settings
// file are complete; any failure leaves the target as it was.
namespace settings {

// The running installation.
struct Installation {
    QString programFolder;  // without a trailing "/"
    QString programFile;    // full paths
    QString settingsFile;
    QString database;
};

// The installation this program runs as (the program file, its settings file and the
// database in use).
Installation CurrentInstallation();

// True when the settings file and the database lie directly in the program folder, so
// that a copy of the folder is a whole installation.
bool IsSelfContained(const Installation& installation);

// The names of the other workstations that are logged in to the database (a login date
// and not this workstation's row). Raises DbError when the table can't be read, so that
// an unreadable list never passes for an empty one.
QStringList OtherLoggedInStations();

// The entries of target that a copy of the installation would replace: the program, a
// settings file of the program, the database, and every plain file and subfolder of
// the program folder that target holds by the same name.
QStringList OccupiedNames(const Installation& installation, const QString& target);

struct InstallationCopyResult {
    bool done = false;
    QString error;  // why nothing was written, when not done
    // The other workstations found logged in before the copy of the database or before the
    // copy was moved into place: nothing was written.
    QStringList loggedIn;
};

// Copies the installation into the existing folder target: the program folder's files
// and subfolders, the database through the online backup (other workstations may keep
// writing meanwhile), and a settings file that names the copied database. Either all of
// it ends up in target or nothing does. Right before the database is copied and again
// right before the copy is moved into place, `otherLoggedIn` names the other workstations
// logged in to the database; when it names any, the move is refused.
InstallationCopyResult CopyInstallation(const Installation& installation, const QString& target,
                                        const std::function<QStringList()>& otherLoggedIn);

}  // namespace settings
