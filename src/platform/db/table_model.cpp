#include "platform/db/table_model.h"

#include <QHash>

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "platform/db/base/db_error.h"
#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "platform/db/schema_store.h"
#include "platform/db/sql/jet_translator.h"

namespace db {

namespace {

// The name shown for the rowid key and for a PRIMARY KEY constraint index.
const QString kPrimaryKeyName = QStringLiteral("PrimaryKey");

bool isNumberLiteral(const QString& text) {
    // Accepts an optional sign, digits with an optional fraction or a fraction after a leading
    // dot, and an optional exponent: "-1", "2.", ".5" and "1e3" match, while "1.2.3" and "0x10"
    // don't.
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return number.match(text).hasMatch();
}

// A constant that ADD COLUMN accepts as a default.
bool isLiteralSql(const QString& sql) {
    // Anything else, such as a parenthesized call, counts as an expression; canAddColumnInPlace
    // then sends the column through a rebuild.
    return sql.isEmpty() || isNumberLiteral(sql) || sql.startsWith(QLatin1Char('\'')) ||
           sql.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
}

// The engine's default text of an SQLite default clause.
QString defaultTextOf(const SqlValue& sqlDefault) {
    // A column with no default gives an empty text.
    if (sqlDefault.isNull())
        return QString();
    QString text = sqlDefault.text.trimmed();
    // An SQL string becomes the engine's double-quoted form: 'it''s' gives "it's", and any double
    // quote inside is doubled.
    if (text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')) &&
        text.size() >= 2) {
        QString inner =
            text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
               QLatin1Char('"');
    }
    // One pair of outer parentheses is removed, so (x + 1) shows as x + 1.
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')))
        return text.mid(1, text.size() - 2);
    return text;
}

QString typeDeclaration(const ColumnModel& column) {
    // AutoNumber is checked before integerKey, so such a column always gets AUTOINCREMENT,
    // whatever its type.
    if (column.autoIncrement)
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    if (column.integerKey)
        return QStringLiteral("INTEGER PRIMARY KEY");
    switch (column.type) {
        case dbBoolean:
            return QStringLiteral("YESNO");
        case dbByte:
            return QStringLiteral("TINYINT");
        case dbInteger:
            return QStringLiteral("SMALLINT");
        case dbLong:
            return QStringLiteral("INTEGER");
        case dbCurrency:
            return QStringLiteral("CURRENCY");
        case dbSingle:
            return QStringLiteral("FLOAT");
        case dbDouble:
            return QStringLiteral("DOUBLE");
        case dbDate:
            return QStringLiteral("DATETIME");
        case dbText:
            // The size is limited to 1..255: 300 gives TEXT(255), and 0 or less gives 255 as well.
            return QStringLiteral("TEXT(%1) COLLATE JETNOCASE")
                .arg(column.size > 0 ? qMin(column.size, 255) : 255);
        case dbMemo:
            return QStringLiteral("LONGTEXT COLLATE JETNOCASE");
        default:
            // A type with no declaration here, such as an unknown type, is refused.
            throw DbError(kErrInvalidOperation,
                          QStringLiteral("Invalid field data type (%1).").arg(column.type));
    }
}

// The name under which an SQLite index is shown: the part after "table.".
QString shownIndexName(const QString& sqliteName) {
    const qsizetype dot = sqliteName.indexOf(QLatin1Char('.'));
    // Cut at the first dot: "Kunden.Name" gives "Name", and a name without a dot is kept whole.
    return dot >= 0 ? sqliteName.mid(dot + 1) : sqliteName;
}

void checkColumnNames(const TableModel& model) {
    QSet<QString> seen;
    for (const ColumnModel& c : model.columns) {
        // A name that is empty or only spaces is refused.
        if (c.name.trimmed().isEmpty())
            throw DbError(kErrInvalidOperation, QStringLiteral("Invalid field name."));
        // Names are compared case-folded, so "Name" and "NAME" clash.
        const QString k = c.name.toCaseFolded();
        if (seen.contains(k))
            throw DbError(kErrDuplicateField, jetErrorText(kErrDuplicateField, c.name));
        seen.insert(k);
    }
}

void saveColumnExtras(Connection& connection, const QString& table, const ColumnModel& c) {
    // Only values that differ from the defaults are written: an allowed zero length, or a
    // non-empty default text.
    if (c.allowZeroLength)
        schema_store::setAllowZeroLength(connection, table, c.name, true);
    if (!c.defaultValue.isEmpty())
        schema_store::setDefaultText(connection, table, c.name, c.defaultValue);
}

// Runs work inside one savepoint of the connection. A commit that fails is rolled back as
// well: outside a transaction it is the real one, which a network drop at the journal's
// deletion fails, and its end (the turn to write given on, the handle replaced) comes with the
// rollback.
template <typename Work>
void atomically(Connection& connection, Work work) {
    connection.begin();
    try {
        work();
        connection.commit();
    } catch (...) {
        // A failing rollback is swallowed so that the original exception reaches the caller.
        try {
            connection.rollback();
        } catch (const DbError&) {
        }
        throw;
    }
}

}  // namespace

const ColumnModel* TableModel::column(const QString& wanted) const {
    // The pointer points into columns and stays valid only while the model is not changed.
    for (const ColumnModel& c : columns)
        if (sameName(c.name, wanted))
            return &c;
    return nullptr;
}

const IndexModel* TableModel::index(const QString& wanted) const {
    for (const IndexModel& i : indexes)
        if (sameName(i.name, wanted))
            return &i;
    return nullptr;
}

bool isHiddenTableName(const QString& name) {
    // SQLite's own tables are matched by prefix, and this layer's side tables by name without
    // regard to case.
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
           sameName(name, QLatin1String(schema_store::kColumnsTable)) ||
           sameName(name, QLatin1String(schema_store::kIndexesTable)) ||
           sameName(name, QLatin1String(schema_store::kChangesTable));
}

namespace {

// The names of all tables in the file, SQLite's and this layer's own included, read once
// per schema version; `reread` makes sure of the version first.
std::shared_ptr<const QStringList> storedTableNames(Connection& connection, bool reread = false) {
    // The list is cached on the connection for one schema version, and a new version makes the
    // connection read the names again.
    const qint64 version = connection.schemaVersion(reread);
    if (auto names = connection.cachedTableNames(version))
        return names;
    auto names = std::make_shared<QStringList>();
    Statement statement(connection,
                        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    while (statement.step())
        names->append(statement.column(0).text);
    connection.storeTableNames(version, names);
    return names;
}

}  // namespace

QStringList userTableNames(Connection& connection) {
    // The list of a database's tables shows the file as it is now.
    QStringList names;
    // reread is true here, so the version is checked against the file before the cached list is
    // used.
    for (const QString& name : *storedTableNames(connection, true)) {
        if (!isHiddenTableName(name))
            names << name;
    }
    // Sorted without regard to case, with ties broken by exact comparison so the order is fixed:
    // "A" comes before "a".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

std::optional<QString> findTableName(Connection& connection, const QString& name) {
    // A name not found among the names known may belong to a table that another
    // workstation has just made: the file is asked once more.
    for (const bool reread : {false, true}) {
        // The second pass runs only when the first one finds nothing; when the version hasn't
        // moved, it returns the same cached list.
        for (const QString& stored : *storedTableNames(connection, reread)) {
            // Hidden tables are never found, even when the name matches exactly.
            if (sameName(stored, name) && !isHiddenTableName(stored))
                return stored;
        }
    }
    return std::nullopt;
}

namespace {

// A table's columns and indexes as SQLite describes them, before this layer's side data
// (zero-length flags, default texts, primary flags and key names) is applied.
TableModel readEngineModel(Connection& connection, const QString& storedName) {
    TableModel model;
    model.name = storedName;
    const QString tableSql =
        connection
            .scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND "
                                   "name = ?"),
                    {SqlValue::fromText(model.name)})
            .text;
    static const QRegularExpression autoIncrementWord(QStringLiteral("\\bAUTOINCREMENT\\b"),
                                                      QRegularExpression::CaseInsensitiveOption);
    // The word must stand alone in the table's SQL, so a column named, for example,
    // AutoIncrementNr doesn't count.
    const bool tableAutoIncrement = tableSql.contains(autoIncrementWord);

    int keyColumns = 0;
    int integerKeyColumn = -1;
    {
        Statement statement(connection,
                            QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                           "pragma_table_xinfo(?) WHERE hidden = 0 ORDER BY cid"));
        statement.bind(1, SqlValue::fromText(model.name));
        while (statement.step()) {
            ColumnModel c;
            c.name = statement.column(0).text;
            const QString declared = statement.column(1).text;
            const ColumnType type = columnTypeOfDeclaration(declared);
            c.type = type.type;
            // A size is kept only for Text, so every other type has 0.
            c.size = type.type == dbText ? type.size : 0;
            c.required = statement.column(2).integer != 0;
            c.defaultValue = defaultTextOf(statement.column(3));
            // The raw SQLite default is kept next to the engine's text.
            c.sqlDefault = statement.column(3).text;
            if (statement.column(4).integer > 0) {
                ++keyColumns;
                // Only a declaration of exactly INTEGER, in any case, marks the rowid column;
                // "INT" doesn't.
                if (declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    integerKeyColumn = static_cast<int>(model.columns.size());
            }
            model.columns.push_back(c);
        }
    }
    // Only a key of one column declared INTEGER is the rowid. "id INTEGER PRIMARY KEY" qualifies,
    // while a two-column key or "id INT PRIMARY KEY" doesn't.
    if (keyColumns == 1 && integerKeyColumn >= 0) {
        ColumnModel& key = model.columns[integerKeyColumn];
        key.integerKey = true;
        key.autoIncrement = tableAutoIncrement;
        key.type = dbLong;
        // The rowid fills itself in, so the column is never reported as required.
        key.required = false;
    }

    if (integerKeyColumn >= 0 && keyColumns == 1) {
        IndexModel key;
        key.name = kPrimaryKeyName;
        key.primary = true;
        key.unique = true;
        key.rowidKey = true;
        key.fields << model.columns[integerKeyColumn].name;
        key.descending << false;
        model.indexes.push_back(key);
    }
    {
        // Indexes in the order in which they were made.
        Statement statement(
            connection,
            QStringLiteral("SELECT m.name, l.\"unique\", l.origin FROM sqlite_master AS m JOIN "
                           "pragma_index_list(?) AS l ON l.name = m.name WHERE m.type = 'index' "
                           "ORDER BY m.rowid"));
        // Ordering by the sqlite_master rowid gives the order in which the indexes were made.
        statement.bind(1, SqlValue::fromText(model.name));
        std::vector<IndexModel> found;
        while (statement.step()) {
            IndexModel index;
            index.sqliteName = statement.column(0).text;
            index.unique = statement.column(1).integer != 0;
            const QString origin = statement.column(2).text;
            // Origin "c" is an index made by CREATE INDEX, while "u" and "pk" come from UNIQUE and
            // PRIMARY KEY in the table SQL.
            index.constraint = origin != QLatin1String("c");
            if (origin == QLatin1String("pk")) {
                index.name = kPrimaryKeyName;
                index.primary = true;
            } else {
                // Constraint indexes keep SQLite's own name, and made indexes show the part after
                // the dot.
                index.name = index.constraint ? index.sqliteName : shownIndexName(index.sqliteName);
            }
            found.push_back(index);
        }
        for (IndexModel& index : found) {
            Statement columns(connection,
                              QStringLiteral("SELECT name, \"desc\" FROM pragma_index_xinfo(?) "
                                             "WHERE key = 1 ORDER BY seqno"));
            columns.bind(1, SqlValue::fromText(index.sqliteName));
            while (columns.step()) {
                index.fields << columns.column(0).text;
                index.descending << (columns.column(1).integer != 0);
            }
            model.indexes.push_back(index);
        }
    }
    return model;
}

// The SQLite part of a table's definition, read once per schema version of the file.
std::shared_ptr<const TableModel> engineModel(Connection& connection, const QString& table) {
    const std::optional<QString> stored = findTableName(connection, table);
    // A table that is missing or hidden throws kErrNoSuchTable.
    if (!stored)
        throw DbError(kErrNoSuchTable, jetErrorText(kErrNoSuchTable, table));
    const qint64 version = connection.schemaVersion();
    // A leading NUL keeps these entries apart from the whole models of cachedTableModel.
    const QString key = QLatin1Char('\0') + stored->toCaseFolded();
    if (auto model = connection.cachedModel(key, version))
        return model;
    // The entry is stored as const, so each caller gets a copy to change.
    auto model = std::make_shared<const TableModel>(readEngineModel(connection, *stored));
    connection.storeModel(key, version, model);
    return model;
}

}  // namespace

TableModel loadTableModel(Connection& connection, const QString& table) {
    // The side data is ordinary rows that another workstation may change without a schema
    // change: it is read anew, in one statement for the columns and one for the indexes.
    // It is read first: that read also tells the connection whether the file has changed
    // since it last looked, so that a definition kept from before a schema change made by
    // another workstation is not taken.
    const schema_store::TableExtras extras = schema_store::tableExtras(connection, table);
    // A copy of the cached engine model, which the side data then adjusts.
    TableModel model = *engineModel(connection, table);
    for (ColumnModel& c : model.columns) {
        const schema_store::ColumnExtras column = extras.column(c.name);
        // Only columns with a side row are changed, and an empty side default keeps the text
        // derived from SQLite.
        if (column.known) {
            c.allowZeroLength = column.allowZeroLength;
            if (!column.defaultValue.isEmpty())
                c.defaultValue = column.defaultValue;
        }
    }
    for (IndexModel& index : model.indexes) {
        if (index.rowidKey) {
            // The name and primary flag of the rowid key come from the side data when it has a row
            // for them.
            if (extras.rowidKey.known) {
                index.name = shownIndexName(extras.rowidKey.name);
                index.primary = extras.rowidKey.primary;
            }
        } else if (!index.constraint) {
            // A made index gets its primary flag from the side data, while constraint indexes keep
            // the flag from their origin.
            index.primary = extras.index(index.sqliteName).primary;
        }
    }
    return model;
}

std::shared_ptr<const TableModel> cachedTableModel(Connection& connection, const QString& table) {
    // The whole model is cached per schema version, so the side data is taken as it was when the
    // entry was stored.
    const qint64 version = connection.schemaVersion();
    const QString key = table.toCaseFolded();
    if (auto model = connection.cachedModel(key, version))
        return model;
    auto model = std::make_shared<const TableModel>(loadTableModel(connection, table));
    connection.storeModel(key, version, model);
    return model;
}

QString defaultSql(const QString& defaultValue) {
    QString text = defaultValue.trimmed();
    // A leading "=" is dropped, so "=0" and "0" give the same default.
    if (text.startsWith(QLatin1Char('=')))
        text = text.mid(1).trimmed();
    if (text.isEmpty())
        return QString();
    if (isNumberLiteral(text))
        return text;
    const QChar first = text.front();
    // A quoted text, in either kind of quote, has its doubled quotes collapsed; the result is
    // passed to quoteText. For example, "a""b" gives the inner text a"b.
    if (text.size() >= 2 && (first == QLatin1Char('"') || first == QLatin1Char('\'')) &&
        text.back() == first) {
        QString inner = text.mid(1, text.size() - 2);
        inner.replace(QString(2, first), QString(first));
        return quoteText(inner);
    }
    static const QStringList trueWords = {QStringLiteral("True"), QStringLiteral("Yes"),
                                          QStringLiteral("On")};
    static const QStringList falseWords = {QStringLiteral("False"), QStringLiteral("No"),
                                           QStringLiteral("Off")};
    // The engine's true is -1; the words are matched without regard to case.
    if (trueWords.contains(text, Qt::CaseInsensitive))
        return QStringLiteral("-1");
    if (falseWords.contains(text, Qt::CaseInsensitive))
        return QStringLiteral("0");
    if (text.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("NULL");
    // An expression (a date literal, Now(), Date() ...) in the engine's SQL.
    const QString sql = translateJetSql(QStringLiteral("SELECT ") + text).sql.trimmed();
    static const QRegularExpression select(QStringLiteral("^SELECT\\s+"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString expression = sql;
    expression.remove(select);
    // A trailing semicolon from the translation is dropped.
    if (expression.endsWith(QLatin1Char(';')))
        expression.chop(1);
    // The translator names an unnamed expression of a SELECT ("... AS "Expr1000""); a
    // default is the bare expression.
    static const QRegularExpression alias(QStringLiteral("\\s+AS\\s+\"Expr\\d+\"$"));
    expression.remove(alias);
    if (isLiteralSql(expression))
        return expression;
    // SQLite needs an expression default inside parentheses, while literals stay bare.
    return QLatin1Char('(') + expression + QLatin1Char(')');
}

QString columnDefinitionSql(const ColumnModel& column) {
    QString sql = quoteName(column.name) + QLatin1Char(' ') + typeDeclaration(column);
    // NOT NULL is left out for rowid columns, which fill themselves in.
    if (column.required && !column.integerKey && !column.autoIncrement)
        sql += QLatin1String(" NOT NULL");
    const QString dflt = defaultSql(column.defaultValue);
    if (!dflt.isEmpty())
        sql += QLatin1String(" DEFAULT ") + dflt;
    return sql;
}

bool canAddColumnInPlace(const ColumnModel& column) {
    // SQLite's ADD COLUMN can't add a primary key or a non-constant default, nor a NOT NULL column
    // whose default is NULL. For example, a required column with default "0" is added in place,
    // while one with no default needs a rebuild.
    if (column.autoIncrement || column.integerKey)
        return false;
    const QString dflt = defaultSql(column.defaultValue);
    if (!isLiteralSql(dflt))
        return false;
    if (column.required &&
        (dflt.isEmpty() || dflt.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0))
        return false;
    return true;
}

void createIndex(Connection& connection, const QString& table, const IndexModel& index) {
    if (index.fields.isEmpty())
        throw DbError(kErrNoFieldDefined);
    if (index.name.trimmed().isEmpty())
        throw DbError(kErrInvalidOperation, QStringLiteral("Invalid index name."));
    // The definition is read fresh from the database, so the columns are checked against the
    // stored table.
    const TableModel model = loadTableModel(connection, table);
    QStringList columns;
    for (int i = 0; i < index.fields.size(); ++i) {
        const ColumnModel* c = model.column(index.fields.at(i));
        if (!c)
            throw DbError(kErrItemNotFound, jetErrorText(kErrItemNotFound) +
                                                QStringLiteral(" (%1)").arg(index.fields.at(i)));
        const bool desc = i < index.descending.size() && index.descending.at(i);
        // The stored spelling of each column is used, whatever case the caller gave.
        columns << quoteName(c->name) + (desc ? QLatin1String(" DESC") : QLatin1String(""));
    }
    if (model.index(index.name))
        throw DbError(kErrIndexExists, jetErrorText(kErrIndexExists, index.name));

    // When several indexes are primary, the last one found counts.
    const IndexModel* existingPrimary = nullptr;
    for (const IndexModel& i : model.indexes)
        if (i.primary)
            existingPrimary = &i;
    const QString sqliteName = sqliteIndexName(model.name, index.name);
    // A rowid key with no side row has never been named as the primary index, so it may give up
    // the primary role; a named key can't.
    const bool defaultKey = existingPrimary && existingPrimary->rowidKey &&
                            !schema_store::rowidKeyIndex(connection, model.name).known;
    // The index covers the rowid key when it has exactly one column and that column is the integer
    // key.
    const bool onRowidKey = index.fields.size() == 1 && model.column(index.fields.first()) &&
                            model.column(index.fields.first())->integerKey;

    atomically(connection, [&] {
        // A primary index on the rowid column creates no SQLite index; it only records the side
        // data.
        if (index.primary && onRowidKey) {
            // The rowid is the key already: the index only names it.
            if (existingPrimary && !defaultKey)
                throw DbError(kErrPrimaryKeyExists);
            schema_store::setIndexExtras(connection, sqliteName, model.name, true, true);
            return;
        }
        // A new primary index elsewhere takes the role from a default rowid key and leaves that
        // key unique.
        if (index.primary && existingPrimary) {
            if (!defaultKey)
                throw DbError(kErrPrimaryKeyExists);
            // The rowid key stays unique but gives the primary role to the new index.
            schema_store::setIndexExtras(connection, sqliteIndexName(model.name, kPrimaryKeyName),
                                         model.name, false, true);
        }
        // A primary index is always created UNIQUE.
        const bool unique = index.unique || index.primary;
        connection.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                            .arg(unique ? QStringLiteral("UNIQUE ") : QString(),
                                 quoteName(sqliteName), quoteName(model.name),
                                 columns.join(QLatin1String(", "))));
        if (index.primary)
            schema_store::setIndexExtras(connection, sqliteName, model.name, true, false);
    });
    connection.schemaChanged();
}

void createTable(Connection& connection, const TableModel& model) {
    if (model.columns.empty())
        throw DbError(kErrNoFieldDefined);
    if (model.name.trimmed().isEmpty())
        throw DbError(kErrInvalidOperation, QStringLiteral("Invalid table name."));
    checkColumnNames(model);
    // The lookup ignores case, so "KUNDEN" clashes with an existing "Kunden".
    if (findTableName(connection, model.name))
        throw DbError(kErrTableExists, jetErrorText(kErrTableExists, model.name));
    QStringList definitions;
    for (const ColumnModel& c : model.columns)
        definitions << columnDefinitionSql(c);
    atomically(connection, [&] {
        connection.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                            .arg(quoteName(model.name), definitions.join(QLatin1String(", "))));
        // This comes before the indexes, because createIndex reads the new table's definition
        // through the caches that are keyed by schema version.
        connection.schemaChanged();
        for (const ColumnModel& c : model.columns)
            saveColumnExtras(connection, model.name, c);
        // The indexes are made inside the same savepoint, so if any of them fails, the whole table
        // goes.
        for (const IndexModel& index : model.indexes)
            createIndex(connection, model.name, index);
        schema_store::sync(connection);
    });
}

void rebuildTable(Connection& connection, const TableModel& current, const TableModel& wanted) {
    checkColumnNames(wanted);
    QStringList definitions;
    for (const ColumnModel& c : wanted.columns)
        definitions << columnDefinitionSql(c);
    QStringList copied;
    // Only columns that exist in both the old and the new table are copied; a new column gets its
    // default or NULL.
    for (const ColumnModel& c : wanted.columns)
        if (current.column(c.name))
            copied << quoteName(c.name);
    const QString temporary = QStringLiteral("vesk_rebuild_") + current.name;

    atomically(connection, [&] {
        // sqlite_sequence exists only once an AUTOINCREMENT table has existed, so the query checks
        // for it first.
        const bool hasSequences =
            !connection
                 .scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = "
                                        "'sqlite_sequence'"))
                 .isNull();
        const SqlValue sequence =
            hasSequences ? connection.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence "
                                                            "WHERE name = ?"),
                                             {SqlValue::fromText(current.name)})
                         : SqlValue::null();
        // Partial indexes carry a condition that the index model doesn't hold: they are
        // made again from their own statement.
        QHash<QString, QString> partialIndexSql;
        {
            Statement statement(connection,
                                QStringLiteral("SELECT m.name, m.sql FROM sqlite_master AS m JOIN "
                                               "pragma_index_list(?) AS l ON l.name = m.name WHERE "
                                               "m.type = 'index' AND l.partial = 1"));
            statement.bind(1, SqlValue::fromText(current.name));
            while (statement.step())
                partialIndexSql.insert(statement.column(0).text.toCaseFolded(),
                                       statement.column(1).text);
        }
        schema_store::dropLengthTriggers(connection, current.name);
        // Other triggers on the table (kept by the schema, not by this layer) go with the
        // old table and are made again on the new one.
        QStringList triggerSql;
        {
            Statement statement(connection,
                                QStringLiteral("SELECT sql FROM sqlite_master WHERE type = "
                                               "'trigger' AND tbl_name = ? COLLATE NOCASE"));
            statement.bind(1, SqlValue::fromText(current.name));
            while (statement.step())
                triggerSql << statement.column(0).text;
        }
        connection.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                            .arg(quoteName(temporary), definitions.join(QLatin1String(", "))));
        // When the tables have no columns in common, no rows are copied.
        if (!copied.isEmpty())
            connection.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                                .arg(quoteName(temporary), copied.join(QLatin1String(", ")),
                                     quoteName(current.name)));
        // The old table is dropped before the rename so that its name is free for the new one.
        connection.exec(QStringLiteral("DROP TABLE %1").arg(quoteName(current.name)));
        connection.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                            .arg(quoteName(temporary), quoteName(current.name)));
        connection.schemaChanged();
        for (const IndexModel& index : wanted.indexes) {
            // The rowid key comes from the INTEGER PRIMARY KEY in the new column definitions, so
            // it needs no index.
            if (index.rowidKey)
                continue;
            // A partial index is made again from its saved SQL, looked up by its case-folded
            // SQLite name.
            const auto partial = partialIndexSql.constFind(index.sqliteName.toCaseFolded());
            if (partial != partialIndexSql.constEnd()) {
                connection.exec(*partial);
                continue;
            }
            IndexModel plain = index;
            // Constraints are not part of the new definition, so a constraint index becomes a
            // plain index: the PRIMARY KEY one is named PrimaryKey, and any other keeps its name.
            if (index.constraint)
                plain.name = index.primary ? kPrimaryKeyName : index.name;
            createIndex(connection, current.name, plain);
        }
        // Triggers are made after the indexes, on the renamed table.
        for (const QString& sql : std::as_const(triggerSql))
            connection.exec(sql);
        if (!sequence.isNull()) {
            // Any row under the name is replaced by the saved counter, so AutoNumber goes on from
            // the old table. For example, a saved 57 after the rows above 40 were deleted gives 58
            // next, rather than 41.
            connection.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"),
                            {SqlValue::fromText(current.name)});
            connection.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                            {SqlValue::fromText(current.name), sequence});
        }
        // The side data is synced inside the same savepoint as the rebuild.
        schema_store::sync(connection);
    });
}

}  // namespace db
