#pragma once

#include <QString>
#include <optional>

#include "platform/db/base/field_type.h"
#include "platform/db/base/sql_value.h"
#include "platform/db/repair/page_format.h"

namespace db {

// A column of a table of a damaged file, and the values the file may hold in it.
//
// A value is judged by the file, not by the program's habits: it belongs to the column where it
// is of the kind the column's declared type stores (a number in a number or date column, a text
// in a text column, null where the column allows it, anything where it declares no type), as a
// program other than this one may have written it through SQLite. That is the first test. The
// second holds it to what the program itself writes (whole numbers in the range of the column's
// type, dates of whole seconds from the year 100 to 9999, a text no longer than its declared
// length in characters as SQLite counts them): another program may write otherwise, so a value
// that fails it tells of damage only where nothing else vouches for its row.
struct ColumnRule {
    QString name;
    int type = dbUnknownType;
    int size = 0;  // the longest text in characters, where the type names one
    bool notNull = false;
    bool rowIdAlias = false;
    // What a row stored before the column was added reads; none where the default is an
    // expression.
    std::optional<page_format::StoredValue> defaultValue;

    // Whether `value` is of the kind the column stores. A text must be UTF-8 without a NUL: bytes
    // that are not are no text of any program's, but what damage leaves.
    bool holdsKindOf(const page_format::StoredValue& value) const;
    // Whether `value`, of a kind the column holds, is one the program itself could have written.
    bool asTheProgramWrites(const page_format::StoredValue& value) const;
};

// The longest text of a declared type ("TEXT(64)"), 0 where it names none.
int declaredSizeOf(const QString& declaredType);

// The value of a column's default as a row stored before the column was added reads it; none
// where the default is an expression.
std::optional<page_format::StoredValue> storedDefaultOf(const SqlValue& declared);

// The number of characters of a UTF-8 text, as SQLite counts them.
qint64 charactersOf(const QByteArray& utf8);

}  // namespace db
