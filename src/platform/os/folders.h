#pragma once

#include <QString>

// Folders the program works with. Every folder is given with a trailing "/".
namespace os {

// The folder of the program's installation: the running program file's, or where the
// program runs from a local copy, the folder of the file it was copied from
// (program_copy.h).
QString programFolder();
// The folder for temporary files.
QString tempFolder();
// The user's desktop, documents and autostart folders.
QString desktopFolder();
QString documentsFolder();
QString autostartFolder();
// The user's folder of launchers that the desktop's application menu lists.
QString applicationsFolder();

// path with a trailing "/" (unchanged when it has one or is empty).
QString withTrailingSlash(const QString& path);

}  // namespace os
