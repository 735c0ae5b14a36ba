/*
 * Maps Jet DDL type names onto the SQLite declaration that stores them, in two steps: a table of
 * aliases collapses each name, in any case, into a family, and a switch gives each family one
 * declaration text. jetColumnType refuses unknown names, a size on any family but Text, and text
 * sizes outside 1..255. declarationOfType turns a DAO ColumnType into one of those names and sends
 * it through jetColumnType, so both paths give the same declarations, and a DAO text of size 0 or
 * above 255 gets an empty declaration.
 */
#include "platform/db/sql/jet_column_types.h"

#include <QHash>

namespace db {

namespace {

// The families into which the aliases collapse; each has exactly one case in jetColumnType's
// switch, which sets the declaration.
enum class Family {
    YesNo,
    Byte,
    Integer,
    Long,
    Currency,
    Single,
    Double,
    Date,
    Text,
    Memo,
    Counter
};

// A function-local static, so the table is built once on first use; its keys are uppercase, so a
// lookup must uppercase the name first.
const QHash<QString, Family>& families() {
    static const QHash<QString, Family> kFamilies = {
        {QStringLiteral("YESNO"), Family::YesNo},
        {QStringLiteral("BIT"), Family::YesNo},
        {QStringLiteral("LOGICAL"), Family::YesNo},
        {QStringLiteral("LOGICAL1"), Family::YesNo},
        {QStringLiteral("BOOLEAN"), Family::YesNo},
        {QStringLiteral("BYTE"), Family::Byte},
        {QStringLiteral("TINYINT"), Family::Byte},
        {QStringLiteral("INTEGER1"), Family::Byte},
        {QStringLiteral("SMALLINT"), Family::Integer},
        {QStringLiteral("SHORT"), Family::Integer},
        {QStringLiteral("INTEGER2"), Family::Integer},
        {QStringLiteral("LONG"), Family::Long},
        {QStringLiteral("INT"), Family::Long},
        {QStringLiteral("INTEGER"), Family::Long},
        {QStringLiteral("INTEGER4"), Family::Long},
        {QStringLiteral("CURRENCY"), Family::Currency},
        {QStringLiteral("MONEY"), Family::Currency},
        {QStringLiteral("SINGLE"), Family::Single},
        {QStringLiteral("REAL"), Family::Single},
        {QStringLiteral("FLOAT4"), Family::Single},
        {QStringLiteral("IEEESINGLE"), Family::Single},
        {QStringLiteral("DOUBLE"), Family::Double},
        {QStringLiteral("FLOAT"), Family::Double},
        {QStringLiteral("FLOAT8"), Family::Double},
        {QStringLiteral("NUMBER"), Family::Double},
        {QStringLiteral("IEEEDOUBLE"), Family::Double},
        {QStringLiteral("DATETIME"), Family::Date},
        {QStringLiteral("DATE"), Family::Date},
        {QStringLiteral("TIME"), Family::Date},
        {QStringLiteral("TIMESTAMP"), Family::Date},
        {QStringLiteral("TEXT"), Family::Text},
        {QStringLiteral("CHAR"), Family::Text},
        {QStringLiteral("VARCHAR"), Family::Text},
        {QStringLiteral("ALPHANUMERIC"), Family::Text},
        {QStringLiteral("STRING"), Family::Text},
        {QStringLiteral("CHARACTER"), Family::Text},
        {QStringLiteral("MEMO"), Family::Memo},
        {QStringLiteral("LONGTEXT"), Family::Memo},
        {QStringLiteral("LONGCHAR"), Family::Memo},
        {QStringLiteral("NOTE"), Family::Memo},
        {QStringLiteral("NTEXT"), Family::Memo},
        {QStringLiteral("COUNTER"), Family::Counter},
        {QStringLiteral("AUTOINCREMENT"), Family::Counter},
    };
    return kFamilies;
}

}  // namespace

std::optional<JetColumnType> jetColumnType(const QString& typeName, std::optional<int> size) {
    // The size is not part of the name: a caller passes "TEXT" and 50, not "TEXT(50)"; "varchar"
    // and "VarChar" both find Text.
    const auto it = families().constFind(typeName.toUpper());
    if (it == families().constEnd())
        return std::nullopt;
    const Family family = *it;
    // Checked before the switch, so ("LONG", 4) gives nothing instead of a LONG with the size
    // ignored.
    if (size && family != Family::Text)
        return std::nullopt;  // only texts take a size
    JetColumnType type;
    switch (family) {
        case Family::YesNo:
            type.declaration = QStringLiteral("YESNO");
            break;
        case Family::Byte:
            type.declaration = QStringLiteral("TINYINT");
            break;
        case Family::Integer:
            type.declaration = QStringLiteral("SMALLINT");
            break;
        case Family::Long:
            type.declaration = QStringLiteral("INTEGER");
            break;
        case Family::Currency:
            type.declaration = QStringLiteral("CURRENCY");
            break;
        case Family::Single:
            type.declaration = QStringLiteral("FLOAT");
            break;
        case Family::Double:
            type.declaration = QStringLiteral("DOUBLE");
            break;
        case Family::Date:
            type.declaration = QStringLiteral("DATETIME");
            break;
        case Family::Text: {
            // Without a size a text takes 255; ("CHAR", 50) gives "TEXT(50) COLLATE JETNOCASE",
            // while ("CHAR", 0) and ("CHAR", 300) give nothing.
            const int n = size.value_or(255);
            if (n < 1 || n > 255)
                return std::nullopt;
            type.declaration = QStringLiteral("TEXT(%1) COLLATE JETNOCASE").arg(n);
            break;
        }
        case Family::Memo:
            type.declaration = QStringLiteral("LONGTEXT COLLATE JETNOCASE");
            break;
        case Family::Counter:
            type.declaration = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
            // Tells the caller that PRIMARY KEY is already in the declaration, so the column must
            // not be declared a key a second time.
            type.autoIncrement = true;
            break;
    }
    return type;
}

// Each listed DAO type becomes a name that jetColumnType knows; any other value leaves at the
// default case with an empty text.
QString declarationOfType(const ColumnType& type) {
    const char* name = nullptr;
    switch (type.type) {
        case dbBoolean:
            name = "YESNO";
            break;
        case dbByte:
            name = "BYTE";
            break;
        case dbInteger:
            name = "SMALLINT";
            break;
        case dbLong:
            name = "LONG";
            break;
        case dbCurrency:
            name = "CURRENCY";
            break;
        case dbSingle:
            name = "SINGLE";
            break;
        case dbDouble:
            name = "DOUBLE";
            break;
        case dbDate:
            name = "DATETIME";
            break;
        case dbText:
            name = "TEXT";
            break;
        case dbMemo:
            name = "MEMO";
            break;
        default:
            return QString();
    }
    // Only dbText passes its size, since jetColumnType refuses a size on any other family; dbLong
    // goes "LONG" to "INTEGER", dbText of size 50 to "TEXT(50) COLLATE JETNOCASE".
    const auto declared = jetColumnType(
        QLatin1String(name), type.type == dbText ? std::optional<int>(type.size) : std::nullopt);
    // A text size outside 1..255 makes jetColumnType return nothing, which ends here as an empty
    // declaration.
    return declared ? declared->declaration : QString();
}

}  // namespace db
