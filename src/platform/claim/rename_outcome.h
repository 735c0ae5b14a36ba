#pragma once

#include <QString>

// Whether a rename or a hard link of a work file happened when its call answered an error: on
// a share the server may have carried it out and its answer been lost on the way back. It
// happened exactly where the target now names the work file, whether or not the work name is
// still there (a link leaves it).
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

// Whether target names the file open as fd (see above).
Renamed renamedTo(const QString& target, int fd);

}  // namespace claim
