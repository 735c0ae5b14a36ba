#pragma once

#include <QString>

// The program file that is running: its folder holds the settings file, the help and
// the companion programs, and its name names the settings file and the default database.
namespace core {

// The full path of the program file; the running executable unless a test set another.
QString ProgramFilePath();
// The program file's name without its folder and extension ("vesk").
QString ProgramBaseName();
// The program file's folder, ending in "/".
QString ProgramFolder();

// Makes the program act as if it were the file path (tests); "" returns to the running
// executable.
void setProgramFilePath(const QString& path);

}  // namespace core
