#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/vb/variant.h"

namespace core {

// "column Like ?" for a typed pattern, its value appended to `params`. When the pattern
// starts with letters, the range of the column's order that holds every text it matches
// goes before it, so that the index on the column serves the search and a search that
// reads the whole table tries the pattern only within the range; the LIKE still decides
// which rows count.
QString NameLike(const QString& column, const QString& pattern, QList<vb::Variant>& params);

// A name in each Unicode form a stored name may have: composed ("ü"), as the program
// stores a name, and decomposed ("u" and U+0308), as earlier versions stored a name handed
// over so; the form alone where both are alike. Every comparison of names goes through it,
// so that the one person is found whichever form was stored or typed.
QStringList NameForms(const QString& name);

// The column holds the name, in either form ("(column = ? OR column = ?)"); the values are
// appended to `params`.
QString NameIs(const QString& column, const QString& name, QList<vb::Variant>& params);

// The column matches the typed pattern (NameLike) in either form of its letters.
QString NameLikeInEitherForm(const QString& column, const QString& pattern,
                             QList<vb::Variant>& params);

}  // namespace core
