#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "platform/db/base/sql_value.h"

namespace db {

// The kind of a translated statement.
enum class StatementKind {
    Select,
    SelectInto,
    Insert,
    Update,
    Delete,
    CreateTable,
    AlterTable,
    CreateIndex,
    DropIndex,
    DropTable,
    Other,
};

// What the translation tells of a result column that SQLite reports without a declared type
// (an expression): that it yields a date, or that it has the type of the table's column it
// reads - Min, Max, First and Last of a column always, Sum of a Currency column, and Int,
// Fix, "+ n" and "- n" of a Date column.
struct ResultColumnType {
    bool date = false;
    QString table;  // empty when the expression reads no single column
    QString column;
    int onlyType = 0;  // the only column type that counts (a FieldType); 0 for any
};

// CREATE INDEX ... WITH PRIMARY: the index that becomes the table's primary key.
struct PrimaryIndex {
    QString name;
    QStringList fields;
    QList<bool> descending;
};

// A SELECT TOP n with an ORDER BY, written with a plain LIMIT n: TOP also returns the rows
// that tie with the n-th, which only a count of the ranks of all rows finds, but there are
// none when each of `keyColumns` (table, column) is its table's integer key.
struct TopWithoutTies {
    QString sql;
    std::vector<std::pair<QString, QString>> keyColumns;
};

// A Jet SQL statement written for SQLite on a connection prepared with
// registerJetExtensions (sql_functions.h).
struct TranslatedSql {
    QString sql;  // the SQLite statement
    StatementKind kind = StatementKind::Other;
    // The "?" of the statement. The translation writes them as ?1, ?2, ... in the order in
    // which they stand in the Jet text, so values are bound by that position even where the
    // translation moves or repeats an operand.
    int parameterCount = 0;
    // The table the statement works on: the target of INSERT, UPDATE, DELETE, SELECT ... INTO
    // and of the DDL statements; for a SELECT the one table of its FROM clause (empty when
    // it reads a join, a subquery or no table).
    QString table;
    // For a SELECT whose rows are rows of that one table (no join, grouping, aggregate,
    // DISTINCT, UNION or TOP): the same statement with the table's rowid added as a last
    // column named "jet_rowid", so that a dynaset can write its rows back. Empty otherwise.
    QString rowidSql;
    // For a SELECT TOP whose rows cannot tie, depending on its key columns.
    std::optional<TopWithoutTies> topWithoutTies;
    // For SELECT ... INTO: the SELECT alone, so that the new table's columns can be declared
    // with the types of the columns they come from.
    QString intoSelect;
    // For INSERT INTO ... SELECT with a "*" among the result columns: the SELECT alone and
    // the columns named after the table (none: the table's in order). The statement is
    // finished with insertSelectSql once the SELECT's columns are counted; sql is empty.
    QString insertSelect;
    QStringList insertColumns;
    // For a SELECT and SELECT ... INTO: the result columns up to the first "*", in order.
    std::vector<ResultColumnType> resultTypes;
    // Made through the table's definition, which keeps the primary role and names a key
    // on the AutoNumber column.
    std::optional<PrimaryIndex> primaryIndex;
    // A quoted name holds a letter beyond ASCII, which SQLite matches only in the stored
    // case (quoted_names.h).
    bool nonAsciiNames = false;
    // From translateJetSqlBindingLiterals: the values of the literals written as parameters,
    // bound after the "?" of the Jet text (as ?parameterCount+1, ...).
    QList<SqlValue> literals;
};

// The name of the result column that rowidSql adds.
inline constexpr const char* kJetRowidColumn = "jet_rowid";

// Translates one Jet SQL statement (a trailing ";" allowed) for SQLite. Translations are
// cached per statement text. Throws DbError: kErrSyntax for syntax errors, a second
// statement, unbalanced quotes, brackets or # characters; 3085 for an unknown function.
TranslatedSql translateJetSql(const QString& jetSql);

// The same for running the statement, with the date and number literals that the WHERE, ON
// and HAVING conditions of a SELECT, INSERT, UPDATE or DELETE compare columns with taken
// out as parameters: statements that differ only in those (the day plan of another day)
// share one translation and one prepared statement. The translation is cached by the
// statement's form without those literals; their values come with each call.
TranslatedSql translateJetSqlBindingLiterals(const QString& jetSql);

// The SQLite name of a Jet index: the table's name, a dot and the index name.
QString sqliteIndexName(const QString& table, const QString& index);

}  // namespace db
