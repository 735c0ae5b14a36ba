#pragma once

#include <QString>

// Whether a rename or a hard link of a work file happened when its call answered an error: on
// a share the server may have carried it out and its answer been lost on the way back. It
// happened exactly where the target now names the work file, whether or not the work name is
// still there (a link leaves it). This is the one answer to "did it happen" and "does this name
// still hold the file": the renames of files and of work folders, the entries of a moved
// installation, and a claim that looks whether its file still has its name all ask it, so that
// a mend of it mends them all. An answer of Unknown is asked again once the share answers; it
// is never taken for No.
//
// The work file is known by a descriptor opened on it before the call, which follows the file
// whatever its name. Nothing is added to the file to know it by: a reader of the finished file
// (an export, an attachment, a settings file, a launcher, a database copy) gets exactly the
// bytes the writer wrote. Where the file system keeps the server's file numbers, the target is
// the work file when it has the work file's device and file number. Where the client may make
// them up (SMB mounts, which do with "noserverino", and FUSE file systems, which may), and where
// the client no longer knows the work file's numbers (it may look it up by the name it had
// before a rename it did not learn of), equal numbers still prove it, and otherwise the target
// is the work file when it holds the same bytes. Another file of the same bytes under that name
// is taken for it: where the target was the caller's own (a reservation, a file it replaces)
// that leaves the user with the same file, and a name another workstation took at the same
// moment for the same bytes is told apart only where the numbers are the server's.
namespace claim {

enum class Renamed {
    Yes,
    No,
    Unknown,  // the target or the work file could not be looked at (the share did not answer)
};

// Whether target names the file open as fd (see above). The descriptor may be one that only
// names the file (O_PATH): its numbers tell, and where they can't, the answer is Unknown.
Renamed renamedTo(const QString& target, int fd);
// The same for the name `name` in the folder open as the descriptor `folder` (AT_FDCWD: name is
// a path), so that the look asks the share for that name alone and not for every folder on the
// way. Unknown sets *error, where given, to the error of the call that failed.
Renamed renamedAt(int folder, const QString& name, int fd, int* error = nullptr);

// Renames `from` (a name in the folder open as the descriptor `fromFolder`, or with AT_FDCWD a
// path) to `to` (the same, in `toFolder`), replacing a file that `to` names, for the file open as
// fd before the call. Yes where `to` names that file afterwards: the call answered so, or it
// answered an error and renamedAt tells that it happened all the same; else No, or Unknown where
// that can't be told yet. Where it is not Yes, *error, where given, is the error of the call.
// Every replacing rename of a finished file asks this, so that "did it happen" has one answer.
Renamed renameReplacing(int fd, int fromFolder, const QByteArray& from, int toFolder,
                        const QString& to, int* error = nullptr);
// The same for two paths.
Renamed renameReplacing(int fd, const QString& from, const QString& to, int* error = nullptr);

// Whether a rename or a link that was to give the file open as fd, named `from` before the call
// (in `fromFolder`, as renamedAt takes it), the name `to` (in `toFolder`) without replacing a
// file there, and that answered `error`, happened all the same: Yes where `to` names the file.
// A call that refused the name as taken (EEXIST) may be one asked again after its first answer
// was lost, told that the name is taken by this very file: it counts only where `from` shows
// that it may have happened (it no longer names the file, or the file has a second name), as
// another file of the same bytes may hold `to`; else it is No. Every exclusive rename of a
// finished file asks this.
Renamed renamedExclusively(int fd, int fromFolder, const QString& from, int toFolder,
                           const QString& to, int error);

// Whether a rename of a folder from `from` to `to` whose call answered an error happened. `fd`
// is a descriptor of the folder, or of the file `inside` in it: its numbers tell, as renamedTo
// has them tell. Where they can't (a client that makes them up and did not learn of the rename),
// the folder's old name does: a rename moves a folder whole, so it happened where `from` is
// gone and `to` is a folder, and did not where `from` is still there.
Renamed folderRenamedTo(const QString& from, const QString& to, int fd,
                        const QString& inside = QString());

}  // namespace claim
