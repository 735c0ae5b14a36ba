#pragma once

#include <QString>
#include <optional>

#include "platform/db/base/field_type.h"

namespace db {

// How a column type of Jet DDL is declared in SQLite. The declared type keeps the DAO type
// and the size so that the table's definition can be read back:
//   YESNO, BIT, LOGICAL, LOGICAL1, BOOLEAN           -> YESNO (values -1 / 0)
//   BYTE, TINYINT, INTEGER1                           -> TINYINT
//   SMALLINT, SHORT, INTEGER2                         -> SMALLINT
//   LONG, INT, INTEGER, INTEGER4                      -> INTEGER
//   CURRENCY, MONEY                                   -> CURRENCY
//   SINGLE, REAL, FLOAT4, IEEESINGLE                  -> FLOAT
//   DOUBLE, FLOAT, FLOAT8, NUMBER, IEEEDOUBLE         -> DOUBLE
//   DATETIME, DATE, TIME, TIMESTAMP                   -> DATETIME (OLE days)
//   TEXT(n), CHAR(n), VARCHAR(n), ALPHANUMERIC(n), STRING(n), CHARACTER(n)
//                                                     -> TEXT(n) COLLATE JETNOCASE (n 1..255,
//                                                        255 without a size)
//   MEMO, LONGTEXT, LONGCHAR, NOTE, NTEXT             -> LONGTEXT COLLATE JETNOCASE
//   COUNTER, AUTOINCREMENT                            -> INTEGER PRIMARY KEY AUTOINCREMENT
struct JetColumnType {
    QString declaration;         // the SQLite type with its collation or key clause
    bool autoIncrement = false;  // the declaration already makes the column the primary key
};

// The declaration of a Jet type name with its optional size; nothing for an unknown type or
// a size that the type does not take (a text of more than 255 characters).
std::optional<JetColumnType> jetColumnType(const QString& typeName, std::optional<int> size);

// The declaration of a column of a DAO type and size ("TEXT(50) COLLATE JETNOCASE",
// "DATETIME"); empty for dbUnknownType, so that the column takes any value.
QString declarationOfType(const ColumnType& type);

}  // namespace db
