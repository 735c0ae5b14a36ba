/*
 * Translates one Jet SELECT, binds it and steps the single prepared statement, reading each column
 * straight from the SQLite statement handle, so nothing of a row is copied. The constructor throws
 * before anything is prepared when the statement is no SELECT or the parameter count is wrong.
 * value() works out a column's field type on its first read and keeps it in types_, so later rows
 * reuse it without asking again.
 */
#include "platform/db/row_reader.h"

#include <sqlite3.h>

#include "platform/db/base/db_error.h"
#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/expression_type.h"
#include "platform/db/sql/jet_translator.h"
#include "platform/db/stored_names.h"
#include "platform/db/top_without_ties.h"

namespace db {

RowReader::RowReader(const Database& database, const QString& jetSql,
                     const QList<vb::Variant>& params)
    : connection_(connectionOf(database)) {
    TranslatedSql translated = translateJetSqlBindingLiterals(jetSql);
    if (translated.kind != StatementKind::Select)
        throw DbError(kErrInvalidOperation);
    useLimitWithoutTies(connection_, translated);
    useStoredNames(connection_, translated);
    // The count compared is the translation's count of "?" places alone; literals the translation
    // pulled out of the text are not among them and are bound after them.
    if (translated.parameterCount != params.size())
        throw DbError(
            kErrUnknownColumn,
            QStringLiteral("Too few parameters. Expected %1.").arg(translated.parameterCount));
    statement_ = std::make_unique<Statement>(connection_, translated.sql);
    // Places are numbered from 1. bindAll carries on from the index after the last parameter, so
    // with two parameters bound at 1 and 2 the literals take 3 onward.
    int index = 1;
    for (const vb::Variant& value : params)
        statement_->bind(index++, sqlForParameter(value));
    statement_->bindAll(translated.literals, index);
    resultTypes_.resultTypes = std::move(translated.resultTypes);
    // One slot per result column, each -1 until value() first types it.
    types_.assign(static_cast<size_t>(statement_->columnCount()), -1);
}

RowReader::~RowReader() = default;

bool RowReader::next() {
    return statement_->step();
}

int RowReader::column(const QString& name) const {
    for (int c = 0; c < statement_->columnCount(); ++c) {
        if (statement_->columnName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

bool RowReader::isNull(int column) const {
    return sqlite3_column_type(statement_->handle(), column) == SQLITE_NULL;
}

bool RowReader::storedNumber(int column, double& number) const {
    // One look at the value for both questions.
    sqlite3_value* value = sqlite3_column_value(statement_->handle(), column);
    // A text reports false without being converted, where sqlite3_value_double would parse it.
    if (sqlite3_value_type(value) == SQLITE_TEXT)
        return false;
    number = sqlite3_value_double(value);
    return true;
}

double RowReader::number(int column) const {
    return sqlite3_column_double(statement_->handle(), column);
}

QByteArrayView RowReader::utf8(int column) const {
    const auto* text =
        reinterpret_cast<const char*>(sqlite3_column_text(statement_->handle(), column));
    return QByteArrayView(text, sqlite3_column_bytes(statement_->handle(), column));
}

QString RowReader::text(int column) const {
    const QByteArrayView bytes = utf8(column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

vb::Variant RowReader::value(int column) const {
    // at() throws std::out_of_range for a column outside the result.
    int& type = types_.at(static_cast<size_t>(column));
    if (type < 0) {
        ColumnType declared = columnTypeOfDeclaration(statement_->columnDeclaredType(column));
        // A declared type that maps to no known field type, as for an expression, is looked up
        // from the translation's result types instead.
        if (declared.type == dbUnknownType)
            declared = expressionColumnType(connection_, resultTypes_, column);
        type = declared.type;
    }
    return variantFromSql(statement_->column(column), type);
}

}  // namespace db
