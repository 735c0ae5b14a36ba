#pragma once

#include <QByteArray>
#include <QString>

// Files written whole on folders that may lie on a network share that drops: every write,
// the sync and the close are checked (a share client that caches writes may report a
// failure only when the file is synced or closed), and a failure says which file and why,
// and whether the folder did not answer rather than refused.
namespace os {

struct FileFailure {
    QString path;    // the file or folder the failure concerns
    QString reason;  // the system's text
    // The folder did not answer (a network folder that dropped), as opposed to a refusal
    // such as a missing permission or a full disk.
    bool unreachable = false;
};

// The failure of a system call on path that set errorNumber. Errors of the kind a dropped
// network connection gives (EIO, ENOTCONN, ETIMEDOUT, ESTALE ...) count as unreachable, and
// so does any other when the folder of path can't be looked up right afterwards.
FileFailure fileFailure(const QString& path, int errorNumber);
// A failure told only by a text (a library that keeps the system's error to itself):
// unreachable when the folder of path can't be looked up right afterwards.
FileFailure fileFailure(const QString& path, const QString& reason);

// Reads the whole file path into bytes.
bool readWholeFile(const QString& path, QByteArray& bytes, FileFailure* failure);

// Creates path, which must not exist yet, with bytes as its content, synced and closed,
// with the permission bits mode (less the process's umask). A failure removes what was made
// where the folder answers.
bool writeNewFile(const QString& path, const QByteArray& bytes, FileFailure* failure,
                  int mode = 0666);

// Copies the file from into the new file to (which must not exist yet), synced and
// closed, with the permission bits mode (less the umask) or, with kModeOfSource, those of
// from. A failure to read from names from; one to write names to and removes what was made
// where the folder answers.
inline constexpr int kModeOfSource = -1;
bool copyIntoNewFile(const QString& from, const QString& to, FileFailure* failure, int mode);

// Removes the file path; true when it is gone (also when it was not there).
bool removeFile(const QString& path, FileFailure* failure);

// Syncs the file path, written by someone else (a library), and checks its close.
bool syncFile(const QString& path, FileFailure* failure);

// Replaces the file path by one holding bytes (or creates it): the bytes are written whole in
// a work folder of the kind workKind beside it (work_files.h) and renamed over path, so that
// path is the old file or the new one, never a part. A rename whose answer was lost is told
// by the file path names. A failure (told by path) leaves path as it was and removes the work
// folder where the folder answers; one the folder kept is removed by a later save into the
// folder (removeLeftWorkFiles). The new file has the permission bits mode, as writeNewFile
// gives them.
bool replaceFile(const QString& path, const QByteArray& bytes, const QString& workKind,
                 FileFailure* failure, int mode = 0666);

}  // namespace os
