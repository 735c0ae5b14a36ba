#pragma once

#include <QString>

// File-name and file procedures. Stored paths may use "\" as separator; both "\" and
// "/" count as separators here.
namespace core {

// True when a directory search for path (wildcards "*" and "?" allowed in its last
// part) finds at least one entry. A path holding no "." finds folders as well as
// files; a path holding a "." finds files only. False for an empty path and when the
// search fails.
bool FileExists(const QString& path);

// The part of path up to and including its last separator; path unchanged without one.
QString GetFolder(const QString& path);

// The part of path after its last separator; path unchanged without one.
QString GetFileName(const QString& path);

// stem = path up to its last "." (the dot excluded), ext = the part after it in upper
// case; without a dot stem = path and ext = "". The last dot counts even in a folder.
void SplitFileExtension(const QString& path, QString& stem, QString& ext);

// The folder for temporary files, ending in "/".
QString GetTempFolder();

// Copies source to target (a file name, or a folder to copy into). Without silent, it
// shows the copy's progress and asks before replacing an existing file. The target is
// written under a temporary name and renamed when complete, so a failed or cancelled
// copy leaves an existing target as it was. True when the copy is complete.
bool CopyFileWithShell(const QString& source, const QString& target, bool silent);

// path with every "\" turned into "/".
QString ToInternalSeparators(const QString& path);

}  // namespace core
