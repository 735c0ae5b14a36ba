#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace core {

// One language's string table: text ids and their texts.
using StringTable = QHash<int, QString>;

// Reads a table in the program's table format: one entry per line, the id, a tab and the
// text, UTF-8. In the text "\n" stands for a line break, "\t" for a tab and "\\" for a
// backslash. Empty lines and lines starting with "#" are skipped. Lines that do not
// follow the format are reported in `problems` (when given) and skipped; a repeated id
// is reported and the first entry kept.
StringTable parseStringTable(const QByteArray& data, QStringList* problems = nullptr);

// The language codes of the tables compiled into the program: "DE", "EN", "SP".
QStringList stringTableLanguages();

// The compiled-in table of a language code (empty for an unknown code). Loaded once.
const StringTable& stringTable(const QString& languageCode);

// The raw contents of a compiled-in table, for checks of the file itself.
QByteArray stringTableData(const QString& languageCode);

}  // namespace core
