#pragma once

#include <QString>
#include <QStringList>

// File-name patterns with "*" (any run of characters) and "?" (one character),
// matched without regard to case, as the program's stored patterns expect
// ("stat*.exe", "Appointment*.do*", "ExtLogo*.*").
namespace os {

// True when name matches pattern. "*.*" matches every name, with or without a dot.
bool matchesPattern(const QString& name, const QString& pattern);

enum class EntryKinds { Files, FilesAndFolders };

// The names of the entries of folder that match pattern, sorted by name without regard
// to case; empty when the folder cannot be read.
QStringList findEntries(const QString& folder, const QString& pattern,
                        EntryKinds kinds = EntryKinds::Files);

// The full path of the first executable file of folder whose name matches pattern with
// or without a trailing ".exe" ("stat*.exe" finds "statistik" and "Stat2.exe"); "" when
// there is none.
QString findCompanionProgram(const QString& folder, const QString& pattern);

}  // namespace os
