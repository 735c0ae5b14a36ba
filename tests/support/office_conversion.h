#pragma once

#include <QByteArray>
#include <QString>

// Reading exported files back with LibreOffice, as a user's office program would open
// them. Tests skip these checks when LibreOffice is not installed.

// The path of LibreOffice's soffice program; "" when it is not installed.
QString sofficeProgram();

// Converts file with soffice in headless mode and gives the converted text: "csv" gives
// the active sheet as UTF-8 comma-separated values, "txt" a document's text in UTF-8.
// Gives "" when the conversion fails. Each call uses a profile of its own, so that tests
// running at the same time do not share one.
QString convertWithOffice(const QString& file, const QString& kind);

// The SHA-256 of a file's bytes, to see that a template was left as it was.
QByteArray fileHash(const QString& path);
