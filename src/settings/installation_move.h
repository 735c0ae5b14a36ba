#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Moving a self-contained installation (the program, its settings file and its database
// in one folder) into another folder, usually on a network share, so that every
// workstation starts it from there. The copy is built in a hidden work folder and put in
// place only when every file, the database and the new settings file are complete: into an
// empty target in one step, else entry by entry with the program last, taking those moved
// back when one fails. A failure leaves the target as it was, or says what is where.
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
// the program folder that target holds by the same name. What an earlier move into target
// left there after a failure is not counted: the next move takes it out.
QStringList OccupiedNames(const Installation& installation, const QString& target);

struct InstallationCopyResult {
    bool done = false;
    QString error;  // why the installation was not put in place, when not done
    // The other workstations found logged in before the copy of the database or before the
    // copy was moved into place: nothing was put in place.
    QStringList loggedIn;
    // When a part was put in place and the network folder did not answer long enough to
    // take it back: what lies in the target and what in the work folder, for the user.
    // Empty when the target holds nothing of the installation.
    QString leftInPlace;
    // A work folder the network folder kept after the failure (removed by the next move).
    QString leftWork;
};

// Copies the installation into the existing folder target: the program folder's files
// and subfolders, the database through the online backup (other workstations may keep
// writing meanwhile), and a settings file that names the copied database. Either all of
// it ends up in target or nothing does; when the network folder drops while the copy is
// put in place and does not answer again for a stated time, leftInPlace says what is
// where. What an earlier failed move into target left there is taken out first. Right
// before the database is copied and again right before the copy is put in place,
// `otherLoggedIn` names the other workstations logged in to the database; when it names
// any, the move is refused.
InstallationCopyResult CopyInstallation(const Installation& installation, const QString& target,
                                        const std::function<QStringList()>& otherLoggedIn);

}  // namespace settings
