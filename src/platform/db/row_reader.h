#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/sql/jet_translator.h"
#include "platform/vb/variant.h"

namespace db {

class Connection;
class Database;
class Statement;

// Steps through the rows of a SELECT (Jet SQL, "?" parameters) one at a time, for reads of
// many rows that use each row once and keep nothing of it: no row is copied, a column is
// read by its position, a text can be looked at in place. Unlike a recordset, the statement
// stays open while the reader lives, and with it the read lock on the file, so a reader
// belongs in a loop that asks the user nothing and writes nothing.
class RowReader {
  public:
    // Database errors are thrown: 3219 for a statement that is no SELECT, 3061 for a wrong
    // number of parameters.
    RowReader(const Database& database, const QString& jetSql,
              const QList<vb::Variant>& params = {});
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Steps to the next row; false at the end.
    bool next();

    // The position of the result column `name` (without regard to case), -1 when there is
    // none: looked up once per query, not per row.
    int column(const QString& name) const;

    // The current row's values by position.
    bool isNull(int column) const;
    double number(int column) const;  // 0 for Null and texts that are no number
    // The number stored (0 for Null) in `number`; false, and `number` untouched, for a text.
    bool storedNumber(int column, double& number) const;
    // The text's UTF-8 bytes, valid until the next step; empty for Null.
    QByteArrayView utf8(int column) const;
    QString text(int column) const;  // "" for Null
    // The value as a recordset's field of the column gives it: typed by the column's
    // declared type, or for an expression by what the statement tells of it.
    vb::Variant value(int column) const;

  private:
    Connection& connection_;
    std::unique_ptr<Statement> statement_;
    TranslatedSql resultTypes_;       // the translation's result column types alone
    mutable std::vector<int> types_;  // a column's field type, once first read; -1 before
};

}  // namespace db
