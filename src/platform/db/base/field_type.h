#pragma once

#include <QList>
#include <QString>

#include "platform/db/base/sql_value.h"
#include "platform/vb/variant.h"

namespace db {

// Field type codes of the engine: Fields(...).Type, CreateField and the program's own
// tables of type codes use these numbers.
enum FieldType : int {
    dbUnknownType = 0,  // an expression whose type the statement does not tell
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,  // 16 bits
    dbLong = 4,     // 32 bits
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10,
    dbMemo = 12,
};

// The field attribute of an AutoNumber column.
inline constexpr int dbAutoIncrField = 16;

// A DAO type with its size, as a declared SQLite column type stands for it.
struct ColumnType {
    int type = dbUnknownType;
    int size = 0;
};

// The DAO type of a declared SQLite type ("TEXT(64)", "DATETIME", "YESNO" ...). Types that
// the program's own declarations do not use fall back on SQLite's affinity rules.
ColumnType columnTypeOfDeclaration(const QString& declaredType);

// The size that Fields(...).Size reports for a type: bytes for numbers and dates, the
// maximal length for Text, 0 for Memo.
int fieldSizeOf(int type, int textSize);

// The value of a stored cell as the program sees a field of that type: Booleans -1/0,
// dates as dates, numbers in their size. A cell whose storage does not fit the type (a
// text in a number column) comes back as stored.
vb::Variant variantFromSql(SqlValue value, int type);
// The same for a cell that holds no text (NULL, an integer or a real), from its parts, so
// that reading a number makes no SqlValue.
vb::Variant variantFromStoredNumber(SqlValue::Kind kind, qint64 integer, double real, int type);

// The value to store in a column of that type. Numbers are rounded to the column's
// precision and checked against its range (3349), texts against the column's size (3163);
// a value that the type can't take raises 3421. Dates are rounded to whole seconds.
SqlValue sqlForColumn(const vb::Variant& value, int type, int textSize);

// A bound parameter: the value as it stands, Booleans as -1/0, dates as OLE days rounded
// to whole seconds, Currency as its decimal value; Empty and Null bind NULL.
SqlValue sqlForParameter(const vb::Variant& value);
// The bound values of a statement's parameters, in their order.
QList<SqlValue> sqlForParameters(const QList<vb::Variant>& params);

}  // namespace db
