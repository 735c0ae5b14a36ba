#pragma once

#include <QString>

// Opening documents and addresses with the program the desktop associates with them.
namespace core {

// The documents folder, ending in a separator: where the documents named in the
// database lie. Set at start.
extern QString gDocumentsFolder;

// Opens file with its associated program; nothing for an empty file. A web address
// opens only with an explicit "http://" or "https://". A file that does not exist gives
// the box "Error while opening help file" titled "Error #2"; a program or script is
// never opened and gives the same box titled "Error #5". Other failures are silent.
void ShellOpenFile(const QString& file);

// Opens a document named in the database: a web address with its scheme as it is,
// anything else only inside the documents folder (a relative name is taken from there;
// "..", absolute paths and links that lead out of it are refused with "Error #5").
void OpenDocument(const QString& file);

// The local file that OpenDocument would open for file, or "" when it refuses: outside
// the documents folder or not there at all. Web addresses give "".
QString ResolveDocumentPath(const QString& file, bool* outside = nullptr);

// True when text is a web address with an explicit http or https scheme.
bool IsWebAddress(const QString& text);

}  // namespace core
