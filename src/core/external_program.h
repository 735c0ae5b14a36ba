#pragma once

#include <QString>

namespace core {

// Starts program with argument as a new process; nothing for an empty program.
// program is a full path or a file name in the program folder (never looked up
// elsewhere); a name ending in ".exe" also finds the program without it. argument
// is passed as one argument, without surrounding blanks, and not at all when empty.
// Failure shows "Error opening external application" titled "Error #" and the number.
void StartExternalProgram(const QString& program, const QString& argument);

// The file that StartExternalProgram starts for program; "" for a relative name that
// leads out of the program folder.
QString ResolveProgramPath(const QString& program);

}  // namespace core
