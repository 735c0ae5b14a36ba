#pragma once

#include <QString>
#include <QStringList>

// The string literals of one source file, adjacent literals joined as the compiler joins
// them, with their escapes read.
QStringList literalsOf(const QString& code);

// The string literals of the sources below a folder of the tree ("src", "tools").
const QStringList& literalsBelow(const QString& folder);

// Whether a literal is a statement of the database's language (a query, a table's
// definition), which the program never shows as a text of its own.
bool isStatement(const QString& literal);
