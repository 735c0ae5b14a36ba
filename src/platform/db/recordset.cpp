#include "platform/db/recordset.h"

#include <sqlite3.h>

#include <QSet>
#include <atomic>

#include "platform/db/base/db_error.h"
#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "platform/db/expression_type.h"
#include "platform/db/sql/jet_translator.h"
#include "platform/db/table_model.h"

namespace db {

// What a recordset knows of one of its columns, and below how it keeps a value: outside the
// anonymous namespace because RecordsetData, which the header declares, holds both.
struct FieldInfo {
    QString name;
    int type = dbUnknownType;
    int textSize = 0;
    QString table;   // the table the column comes from
    QString origin;  // the column's name there
    bool updatable = false;
    bool autoIncrement = false;
    QString sqlDefault;
};

// One value of a row as it was read: a number in place, a text as its UTF-8 bytes in the
// recordset's text buffer. The text becomes a QString only when it is asked for, so that
// reading the rows allocates nothing per cell.
struct StoredCell {
    union {
        qint64 integer;
        double real;
        qint64 textOffset;
    };
    quint32 textSize;
    SqlValue::Kind kind;
};

namespace {

constexpr int kErrFieldNotUpdatable = 3164;
constexpr size_t kRowsReserved = 512;
// The most cells and text bytes a closed recordset hands on to the next one (1 MB each).
constexpr size_t kSpareCellsLimit = size_t(1) << 16;
constexpr size_t kSpareTextLimit = size_t(1) << 20;

// The buffers of the last recordset of this thread that was closed, emptied, for the next
// one: a day's rows take a few hundred kilobytes, and a buffer allocated anew for every
// query comes as fresh pages from the system each time.
thread_local std::vector<StoredCell> spareCells;
thread_local std::vector<char> spareTexts;

template <typename T>
void takeSpare(std::vector<T>& buffer, std::vector<T>& spare) {
    buffer.clear();
    if (buffer.capacity() < spare.capacity())
        buffer.swap(spare);
}

template <typename T>
void leaveSpare(std::vector<T>& buffer, std::vector<T>& spare, size_t limit) {
    if (buffer.capacity() > spare.capacity() && buffer.capacity() <= limit) {
        buffer.clear();
        spare.swap(buffer);
    }
}

// The current row's value of a column. The value of sqlite3_column_value is read with
// sqlite3_value_* directly, which the connection's one thread may do: one call fewer per
// value than sqlite3_column_type with sqlite3_column_int64 and the like.
StoredCell readCell(sqlite3_stmt* statement, int column, std::vector<char>& texts) {
    sqlite3_value* value = sqlite3_column_value(statement, column);
    StoredCell cell;
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            cell.integer = sqlite3_value_int64(value);
            cell.kind = SqlValue::Kind::Integer;
            break;
        case SQLITE_FLOAT:
            cell.real = sqlite3_value_double(value);
            cell.kind = SqlValue::Kind::Real;
            break;
        case SQLITE_NULL:
            cell.integer = 0;
            cell.kind = SqlValue::Kind::Null;
            break;
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            const int bytes = sqlite3_value_bytes(value);
            cell.textOffset = static_cast<qint64>(texts.size());
            cell.textSize = static_cast<quint32>(bytes);
            cell.kind = SqlValue::Kind::Text;
            texts.insert(texts.end(), text, text + bytes);
            break;
        }
    }
    return cell;
}

// The errors of the checks that every value read makes, kept out of the way of the reads.
[[noreturn]] Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void throwClosed() {
    throw DbError(kErrObjectClosed);
}

[[noreturn]] Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void throwNoSuchField(const QString& field) {
    throw DbError(kErrItemNotFound,
                  jetErrorText(kErrItemNotFound) + QStringLiteral(" (%1)").arg(field));
}

std::atomic<quint64> nextRecordsetId{1};

// Renumbers the "?N" parameters of a translated statement by an offset, so that it can
// follow another statement's parameters in one text. Quoted texts and names are passed over.
QString shiftParameters(const QString& sql, int offset) {
    QString result;
    result.reserve(sql.size() + 8);
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            result += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            result += c;
            continue;
        }
        if (c == QLatin1Char('?')) {
            qsizetype end = i + 1;
            while (end < sql.size() && sql.at(end).isDigit())
                ++end;
            const int number = end > i + 1 ? sql.mid(i + 1, end - i - 1).toInt() : 1;
            result += QLatin1Char('?') + QString::number(number + offset);
            i = end - 1;
            continue;
        }
        result += c;
    }
    return result;
}

void checkParameterCount(int expected, int given) {
    if (expected != given)
        throw DbError(kErrUnknownColumn,
                      QStringLiteral("Too few parameters. Expected %1.").arg(expected));
}

// Takes a new AutoNumber for a row of the table: the next number after the highest ever
// given, noted at once so that other connections continue after it. A row that is then not
// saved leaves a gap, as the engine's own AutoNumbers do.
qint64 reserveAutoNumber(Connection& connection, const QString& table) {
    connection.begin();
    try {
        const SqlValue highest =
            connection.scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(quoteName(table)));
        const SqlValue sequence =
            connection.scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"),
                              {SqlValue::fromText(table)});
        const qint64 next =
            qMax(highest.isNull() ? 0 : highest.integer, sequence.isNull() ? 0 : sequence.integer) +
            1;
        if (sequence.isNull())
            connection.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                            {SqlValue::fromText(table), SqlValue::fromInteger(next)});
        else
            connection.exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"),
                            {SqlValue::fromInteger(next), SqlValue::fromText(table)});
        connection.commit();
        return next;
    } catch (...) {
        connection.rollback();
        throw;
    }
}

}  // namespace

struct RecordsetData : ThreadShared {
    ~RecordsetData() {
        leaveSpare(cells, spareCells, kSpareCellsLimit);
        leaveSpare(texts, spareTexts, kSpareTextLimit);
    }

    std::shared_ptr<Connection> connection;
    RecordsetType type = RecordsetType::Snapshot;
    quint64 id = nextRecordsetId++;
    bool open = true;

    QString sql;  // the statement that reads the rows (with the rowid column when keyed)
    QList<SqlValue> params;
    bool keyed = false;    // rows are read and written by their rowid
    bool console = false;  // typed in the SQL console: prepared under its authorizer
    QString baseTable;
    std::vector<FieldInfo> fields;
    QString fetchSql;             // reads one row of a keyed recordset by its rowid
    bool fetchFromTable = false;  // fetchSql reads the table itself (no extra parameters)
    QString keysSql;              // keyed: reads the rowids of the rows, nothing else

    // A keyed recordset reads its keys when it is first moved or read, so that one opened
    // only to add rows reads none. Rows added before that stand at its end.
    bool loaded = true;
    std::vector<qint64> addedBeforeLoad;
    // The highest rowid of the table when the recordset was opened: rows that others add
    // later are not among its rows, whenever it reads its keys.
    qint64 lastKeyAtOpen = 0;

    std::vector<qint64> keys;       // keyed: the rowid of each row
    std::vector<StoredCell> cells;  // not keyed: the values, row after row
    std::vector<char> texts;        // the bytes of the text cells
    std::vector<char> deleted;
    int rows = 0;
    int deletedRows = 0;
    int position = -1;
    quint64 generation = 0;

    int cachedRow = -1;  // keyed: the row whose values cachedValues hold
    bool cachedMissing = false;
    std::vector<SqlValue> cachedValues;

    EditMode mode = EditMode::None;
    std::vector<vb::Variant> buffer;
    std::vector<char> dirty;
    std::vector<SqlValue> original;  // Edit: the row's values as Edit read them
    int positionBeforeAdd = -1;

    bool noMatch = false;
    int lastModified = -1;

    int fieldCount() const { return static_cast<int>(fields.size()); }

    Connection& db() const {
        if (!open)
            throwClosed();
        return *connection;
    }

    bool liveRow(int row) const { return row >= 0 && row < rows && !deleted[row]; }

    // Reads the rows again (Requery) and goes to the first one.
    void load() {
        if (keyed) {
            loaded = false;
            addedBeforeLoad.clear();
            noteLastKey();
            ensureRows();
        } else {
            Statement statement(db(), sql, console);
            statement.bindAll(params);
            readCells(statement, statement.step());
        }
        mode = EditMode::None;
        noMatch = false;
        lastModified = -1;
    }

    // Takes the values of a statement that has made its first step.
    void readCells(Statement& statement, bool hasRow) {
        takeSpare(cells, spareCells);
        takeSpare(texts, spareTexts);
        const int n = fieldCount();
        // Room for the rows of a day's view at once, instead of growing it row by row.
        if (hasRow)
            cells.reserve(static_cast<size_t>(n) * kRowsReserved);
        sqlite3_stmt* handle = statement.handle();
        for (; hasRow; hasRow = statement.step())
            for (int i = 0; i < n; ++i)
                cells.push_back(readCell(handle, i, texts));
        takeRows(n > 0 ? static_cast<int>(cells.size()) / n : 0, 0);
    }

    // A value read into the rows, as the database gave it.
    SqlValue cellValue(int row, int field) const {
        const StoredCell& cell = cells[static_cast<size_t>(row) * fields.size() + field];
        switch (cell.kind) {
            case SqlValue::Kind::Integer:
                return SqlValue::fromInteger(cell.integer);
            case SqlValue::Kind::Real:
                return SqlValue::fromReal(cell.real);
            case SqlValue::Kind::Text:
                // Never a null QString, also for an empty text.
                return SqlValue::fromText(
                    cell.textSize == 0
                        ? QString(QLatin1String(""))
                        : QString::fromUtf8(texts.data() + cell.textOffset, cell.textSize));
            case SqlValue::Kind::Null:
                break;
        }
        return SqlValue::null();
    }

    // A value read into the rows as the program sees it, straight from its cell.
    vb::Variant storedValue(int row, int field) const {
        const StoredCell& cell = cells[static_cast<size_t>(row) * fields.size() + field];
        switch (cell.kind) {
            case SqlValue::Kind::Text:
                return vb::Variant(
                    cell.textSize == 0
                        ? QString(QLatin1String(""))
                        : QString::fromUtf8(texts.data() + cell.textOffset, cell.textSize));
            case SqlValue::Kind::Integer:
                return variantFromStoredNumber(cell.kind, cell.integer, 0.0, fields[field].type);
            case SqlValue::Kind::Real:
                return variantFromStoredNumber(cell.kind, 0, cell.real, fields[field].type);
            case SqlValue::Kind::Null:
                break;
        }
        return vb::Variant::null();
    }

    void takeRows(int count, int current) {
        rows = count;
        deleted.assign(rows, 0);
        deletedRows = 0;
        position = rows > 0 ? current : -1;
        cachedRow = -1;
        ++generation;
    }

    void noteLastKey() {
        lastKeyAtOpen =
            db().scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(quoteName(baseTable)))
                .integer;
    }

    // Reads the keys of a keyed recordset, once. Rows added through it before then come
    // last, and the first row is current unless there was none before them.
    void ensureRows() {
        if (loaded)
            return;
        Statement statement(db(), keysSql);
        statement.bindAll(params);
        const QSet<qint64> added(addedBeforeLoad.begin(), addedBeforeLoad.end());
        keys.clear();
        while (statement.step()) {
            const qint64 key = statement.column(0).integer;
            if (key <= lastKeyAtOpen && !added.contains(key))
                keys.push_back(key);
        }
        const int queried = static_cast<int>(keys.size());
        keys.insert(keys.end(), addedBeforeLoad.begin(), addedBeforeLoad.end());
        takeRows(static_cast<int>(keys.size()), queried > 0 ? 0 : queried);
        lastModified = addedBeforeLoad.empty() ? -1 : rows - 1;
        addedBeforeLoad.clear();
        loaded = true;
    }

    // Reads the values of a keyed row from the database.
    void fetch(int row) {
        if (cachedRow == row)
            return;
        Statement statement(db(), fetchSql);
        if (fetchFromTable) {
            statement.bind(1, SqlValue::fromInteger(keys[row]));
        } else {
            statement.bindAll(params);
            statement.bind(static_cast<int>(params.size()) + 1, SqlValue::fromInteger(keys[row]));
        }
        cachedValues.clear();
        cachedMissing = !statement.step();
        if (!cachedMissing)
            for (int i = 0; i < fieldCount(); ++i)
                cachedValues.push_back(statement.column(i));
        cachedRow = row;
    }

    void requireCurrent() const {
        if (position < 0 || position >= rows)
            throw DbError(kErrNoCurrentRecord);
        if (deleted[position])
            throw DbError(kErrRecordDeleted);
    }

    // A keyed row's value as the database holds it now.
    const SqlValue& keyedValue(int row, int field) {
        fetch(row);
        if (cachedMissing)
            throw DbError(kErrRecordDeleted);
        return cachedValues[field];
    }

    vb::Variant value(int field) {
        // A value of a read-only recordset's current row: nearly every value read.
        if (mode == EditMode::None && !keyed && liveRow(position))
            return storedValue(position, field);
        return bufferedOrKeyedValue(field);
    }

    vb::Variant bufferedOrKeyedValue(int field) {
        if (mode == EditMode::AddNew && fields[field].autoIncrement && !dirty[field]) {
            // The new row's AutoNumber, taken when it is first asked for.
            buffer[field] =
                vb::Variant::fromLong(static_cast<qint32>(reserveAutoNumber(db(), baseTable)));
            dirty[field] = 1;
        }
        if (mode != EditMode::None)
            return buffer[field];
        ensureRows();
        requireCurrent();
        return variantFromSql(keyedValue(position, field), fields[field].type);
    }

    void requireUpdatable() const {
        if (!keyed || type == RecordsetType::Snapshot || type == RecordsetType::ForwardOnly)
            throw DbError(kErrReadOnly);
    }

    void cancelEdit() {
        mode = EditMode::None;
        buffer.clear();
        dirty.clear();
        original.clear();
    }

    void moveTo(int row) {
        cancelEdit();
        position = row;
    }

    int firstLive(int from, int step) const {
        for (int row = from; row >= 0 && row < rows; row += step)
            if (!deleted[row])
                return row;
        return -1;
    }

    QByteArray bookmarkOf(int row) const {
        return QByteArray::number(id) + ':' + QByteArray::number(generation) + ':' +
               QByteArray::number(row);
    }

    int rowOfBookmark(const QByteArray& bookmark) const {
        const QList<QByteArray> parts = bookmark.split(':');
        if (parts.size() != 3 || parts[0].toULongLong() != id ||
            parts[1].toULongLong() != generation)
            throw DbError(kErrInvalidBookmark);
        bool ok = false;
        const int row = parts[2].toInt(&ok);
        if (!ok || row < 0 || row >= rows)
            throw DbError(kErrInvalidBookmark);
        return row;
    }

    // Rows that meet a condition, in the order of the search; the first one found wins.
    int find(const QString& criteria, const QList<vb::Variant>& params, int start, int step);
};

int RecordsetData::find(const QString& criteria, const QList<vb::Variant>& criteriaParams,
                        int start, int step) {
    Connection& connection = db();
    ensureRows();
    const QList<SqlValue> extra = sqlForParameters(criteriaParams);
    if (keyed) {
        const TranslatedSql condition =
            translateJetSql(QStringLiteral("SELECT %1 FROM vesk_find_rows WHERE ")
                                .arg(QLatin1String(kJetRowidColumn)) +
                            criteria);
        checkParameterCount(condition.parameterCount, static_cast<int>(extra.size()));
        Statement statement(
            connection, QStringLiteral("WITH vesk_find_rows AS (") + sql + QStringLiteral(") ") +
                            shiftParameters(condition.sql, static_cast<int>(params.size())));
        statement.bindAll(params);
        statement.bindAll(extra, static_cast<int>(params.size()) + 1);
        QSet<qint64> matching;
        while (statement.step())
            matching.insert(statement.column(0).integer);
        for (int row = start; row >= 0 && row < rows; row += step)
            if (!deleted[row] && matching.contains(keys[row]))
                return row;
        return -1;
    }
    // A copy of the rows: each row's values are put to the condition in turn.
    const TranslatedSql condition =
        translateJetSql(QStringLiteral("SELECT 1 FROM vesk_find_rows WHERE ") + criteria);
    checkParameterCount(condition.parameterCount, static_cast<int>(extra.size()));
    QStringList columns;
    for (int i = 0; i < fieldCount(); ++i) {
        const FieldInfo& f = fields[i];
        const bool text = f.type == dbText || f.type == dbMemo;
        columns << QStringLiteral("?%1%2 AS %3")
                       .arg(i + 1)
                       .arg(text ? QStringLiteral(" COLLATE JETNOCASE") : QString(),
                            quoteName(f.name));
    }
    Statement statement(connection, QStringLiteral("WITH vesk_find_rows AS (SELECT ") +
                                        columns.join(QLatin1String(", ")) + QStringLiteral(") ") +
                                        shiftParameters(condition.sql, fieldCount()));
    for (int row = start; row >= 0 && row < rows; row += step) {
        if (deleted[row])
            continue;
        statement.reset();
        for (int i = 0; i < fieldCount(); ++i)
            statement.bind(i + 1, cellValue(row, i));
        statement.bindAll(extra, fieldCount() + 1);
        if (statement.step())
            return row;
    }
    return -1;
}

Recordset Recordset::open(const std::shared_ptr<Connection>& connection,
                          const TranslatedSql& translated, RecordsetType type,
                          const QList<SqlValue>& params, bool console) {
    checkParameterCount(translated.parameterCount, static_cast<int>(params.size()));
    const ThreadSharedRef<RecordsetData> d(new RecordsetData);
    d->connection = connection;
    d->type = type;
    d->params = params + translated.literals;
    d->console = console;
    const bool wantsKeys = type == RecordsetType::Dynaset || type == RecordsetType::Table;
    if (wantsKeys && !translated.rowidSql.isEmpty() && !translated.table.isEmpty()) {
        if (const auto stored = findTableName(*connection, translated.table)) {
            d->keyed = true;
            d->baseTable = *stored;
        }
    }
    d->sql = d->keyed ? translated.rowidSql : translated.sql;

    // The columns are read after the first step: a statement from the cache is prepared
    // again on that step when the table's columns have changed meanwhile. A keyed
    // recordset's columns come from a statement that reads no row; its keys are read later.
    Statement statement(
        *connection, d->keyed ? QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(d->sql) : d->sql,
        console);
    statement.bindAll(d->params);
    const bool hasRow = statement.step();
    // The table's definition as of that step, which noticed any change of the file.
    const std::shared_ptr<const TableModel> base =
        d->keyed ? cachedTableModel(*connection, d->baseTable) : nullptr;
    const int columns = statement.columnCount() - (d->keyed ? 1 : 0);
    for (int i = 0; i < columns; ++i) {
        FieldInfo f;
        f.name = statement.columnName(i);
        ColumnType t = columnTypeOfDeclaration(statement.columnDeclaredType(i));
        if (t.type == dbUnknownType)
            t = expressionColumnType(*connection, translated, i);
        f.type = t.type;
        f.textSize = t.type == dbText ? t.size : 0;
        f.table = statement.columnTable(i);
        f.origin = statement.columnOrigin(i);
        if (d->keyed && !f.origin.isEmpty() && sameName(f.table, d->baseTable)) {
            if (const ColumnModel* c = base->column(f.origin)) {
                f.updatable = true;
                f.autoIncrement = c->autoIncrement;
                f.sqlDefault = c->sqlDefault;
            }
        }
        d->fields.push_back(f);
    }
    if (d->keyed) {
        bool allColumns = true;
        QStringList names;
        for (const FieldInfo& f : d->fields) {
            allColumns = allColumns && f.updatable;
            names << quoteName(f.origin);
        }
        d->fetchFromTable = allColumns && !names.isEmpty();
        d->fetchSql = d->fetchFromTable
                          ? QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                .arg(names.join(QLatin1String(", ")), quoteName(d->baseTable))
                          : QStringLiteral("SELECT * FROM (%1) WHERE %2 = ?")
                                .arg(d->sql, QLatin1String(kJetRowidColumn));
        d->keysSql = QStringLiteral("SELECT %2 FROM (%1)")
                         .arg(d->sql, quoteName(QLatin1String(kJetRowidColumn)));
        d->loaded = false;
        d->noteLastKey();
    } else {
        d->readCells(statement, hasRow);
    }
    return Recordset(d);
}

// --- Field -----------------------------------------------------------------------------

QString Field::name() const {
    return d_->fields[index_].name;
}

int Field::type() const {
    return d_->fields[index_].type;
}

int Field::size() const {
    const FieldInfo& f = d_->fields[index_];
    return fieldSizeOf(f.type, f.textSize);
}

vb::Variant Field::value() const {
    d_->db();
    return d_->value(index_);
}

void Field::setValue(const vb::Variant& value) {
    RecordsetData& d = *d_;
    d.db();
    if (d.mode == EditMode::None)
        throw DbError(kErrUpdateWithoutEdit);
    const FieldInfo& f = d.fields[index_];
    if (!f.updatable || (f.autoIncrement && d.mode == EditMode::Edit))
        throw DbError(kErrFieldNotUpdatable,
                      QStringLiteral("Field cannot be updated. (%1)").arg(f.name));
    const SqlValue stored = sqlForColumn(value, f.type, f.textSize);
    d.buffer[index_] = variantFromSql(stored, f.type);
    d.dirty[index_] = 1;
}

QString Field::sourceTable() const {
    return d_->fields[index_].table;
}

QString Field::sourceField() const {
    return d_->fields[index_].origin;
}

bool Field::updatable() const {
    return d_->fields[index_].updatable;
}

// --- Recordset -------------------------------------------------------------------------

RecordsetData& Recordset::data() const {
    if (!d_)
        throwClosed();
    d_->db();
    return *d_;
}

RecordsetData& Recordset::rowData() const {
    RecordsetData& d = data();
    d.ensureRows();
    return d;
}

bool Recordset::isOpen() const {
    return d_ && d_->open && d_->connection->isOpen();
}

RecordsetType Recordset::type() const {
    return data().type;
}

bool Recordset::updatable() const {
    const RecordsetData& d = data();
    return d.keyed && d.type != RecordsetType::Snapshot && d.type != RecordsetType::ForwardOnly;
}

bool Recordset::eof() const {
    const RecordsetData& d = rowData();
    return d.rows == d.deletedRows || d.position >= d.rows;
}

bool Recordset::bof() const {
    const RecordsetData& d = rowData();
    return d.rows == d.deletedRows || d.position < 0;
}

void Recordset::moveNext() {
    RecordsetData& d = rowData();
    if (eof())
        throw DbError(kErrNoCurrentRecord);
    const int next = d.firstLive(d.position + 1, 1);
    d.moveTo(next < 0 ? d.rows : next);
}

void Recordset::movePrevious() {
    RecordsetData& d = rowData();
    if (bof())
        throw DbError(kErrNoCurrentRecord);
    const int previous = d.firstLive(qMin(d.position, d.rows) - 1, -1);
    d.moveTo(previous);
}

void Recordset::moveFirst() {
    RecordsetData& d = rowData();
    d.moveTo(d.firstLive(0, 1));
}

void Recordset::moveLast() {
    RecordsetData& d = rowData();
    d.moveTo(d.firstLive(d.rows - 1, -1));
}

int Recordset::recordCount() const {
    const RecordsetData& d = rowData();
    return d.rows - d.deletedRows;
}

int Recordset::absolutePosition() const {
    const RecordsetData& d = rowData();
    if (!d.liveRow(d.position))
        return -1;
    int live = 0;
    for (int row = 0; row < d.position; ++row)
        live += d.deleted[row] ? 0 : 1;
    return live;
}

int Recordset::fieldCount() const {
    return data().fieldCount();
}

Field Recordset::fields(int index) const {
    RecordsetData& d = data();
    if (index < 0 || index >= d.fieldCount())
        throwNoSuchField(QString::number(index));
    return Field(d_, index);
}

Field Recordset::fields(const QString& name) const {
    RecordsetData& d = data();
    // Names are mostly asked for as the query wrote them: an exact match first is far
    // cheaper than comparing every name without regard to case.
    for (int i = 0; i < d.fieldCount(); ++i)
        if (d.fields[i].name == name)
            return Field(d_, i);
    for (int i = 0; i < d.fieldCount(); ++i)
        if (sameName(d.fields[i].name, name))
            return Field(d_, i);
    // "Table.Column" names a column of a query that reads several tables.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString table = name.left(dot);
        const QString column = name.mid(dot + 1);
        for (int i = 0; i < d.fieldCount(); ++i)
            if (sameName(d.fields[i].table, table) && sameName(d.fields[i].origin, column))
                return Field(d_, i);
    }
    throwNoSuchField(name);
}

vb::Variant Recordset::value(const QString& name) const {
    return fields(name).value();
}

void Recordset::setValue(const QString& name, const vb::Variant& value) {
    fields(name).setValue(value);
}

void Recordset::addNew() {
    RecordsetData& d = data();
    d.requireUpdatable();
    d.cancelEdit();
    Connection& connection = d.db();
    d.buffer.assign(d.fields.size(), vb::Variant::null());
    d.dirty.assign(d.fields.size(), 0);
    for (int i = 0; i < d.fieldCount(); ++i) {
        const FieldInfo& f = d.fields[i];
        if (f.updatable && !f.autoIncrement && !f.sqlDefault.isEmpty()) {
            d.buffer[i] =
                variantFromSql(connection.scalar(QStringLiteral("SELECT ") + f.sqlDefault), f.type);
        }
    }
    d.positionBeforeAdd = d.position;
    d.mode = EditMode::AddNew;
}

void Recordset::edit() {
    RecordsetData& d = rowData();
    d.requireUpdatable();
    d.cancelEdit();
    d.requireCurrent();
    d.cachedRow = -1;  // the values as they stand now
    d.buffer.clear();
    for (int i = 0; i < d.fieldCount(); ++i) {
        d.original.push_back(d.keyedValue(d.position, i));
        d.buffer.push_back(variantFromSql(d.original.back(), d.fields[i].type));
    }
    d.dirty.assign(d.fields.size(), 0);
    d.mode = EditMode::Edit;
}

void Recordset::update() {
    RecordsetData& d = data();
    Connection& connection = d.db();
    if (d.mode == EditMode::None)
        throw DbError(kErrUpdateWithoutEdit);
    QStringList columns;
    QList<SqlValue> values;
    for (int i = 0; i < d.fieldCount(); ++i) {
        if (!d.dirty[i])
            continue;
        const FieldInfo& f = d.fields[i];
        columns << quoteName(f.origin);
        values << sqlForColumn(d.buffer[i], f.type, f.textSize);
    }
    if (d.mode == EditMode::AddNew) {
        if (columns.isEmpty()) {
            connection.exec(
                QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(d.baseTable)));
        } else {
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i)
                marks << QStringLiteral("?");
            connection.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(quoteName(d.baseTable), columns.join(QLatin1String(", ")),
                                     marks.join(QLatin1String(", "))),
                            values);
        }
        if (!d.loaded) {
            d.addedBeforeLoad.push_back(connection.lastInsertRowid());
        } else {
            d.keys.push_back(connection.lastInsertRowid());
            d.deleted.push_back(0);
            ++d.rows;
            d.lastModified = d.rows - 1;
            d.position = d.liveRow(d.positionBeforeAdd) ? d.positionBeforeAdd : d.rows - 1;
        }
    } else {
        if (!columns.isEmpty()) {
            QStringList assignments;
            for (const QString& c : std::as_const(columns))
                assignments << c + QStringLiteral(" = ?");
            // The row is written only while it still holds the values that Edit read: a row
            // that another workstation changed meanwhile is not overwritten.
            const qint64 key = d.keys[d.position];
            values << SqlValue::fromInteger(key);
            QString unchanged;
            for (int i = 0; i < d.fieldCount(); ++i) {
                const FieldInfo& f = d.fields[i];
                if (!f.updatable)
                    continue;
                const bool text = f.type == dbText || f.type == dbMemo;
                unchanged += QStringLiteral(" AND %1 IS ?%2")
                                 .arg(quoteName(f.origin),
                                      text ? QStringLiteral(" COLLATE BINARY") : QString());
                values << d.original[i];
            }
            const int changed = connection.exec(
                QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                    .arg(quoteName(d.baseTable), assignments.join(QLatin1String(", ")), unchanged),
                values);
            if (changed == 0) {
                d.cachedRow = -1;
                const bool exists = !connection
                                         .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?")
                                                     .arg(quoteName(d.baseTable)),
                                                 {SqlValue::fromInteger(key)})
                                         .isNull();
                throw DbError(exists ? kErrDataChanged : kErrRecordDeleted);
            }
        }
        d.lastModified = d.position;
    }
    d.cachedRow = -1;
    d.cancelEdit();
}

void Recordset::cancelUpdate() {
    RecordsetData& d = data();
    if (d.mode == EditMode::None)
        throw DbError(kErrUpdateWithoutEdit);
    d.cancelEdit();
}

EditMode Recordset::editMode() const {
    return data().mode;
}

void Recordset::remove() {
    RecordsetData& d = rowData();
    d.requireUpdatable();
    d.cancelEdit();
    d.requireCurrent();
    const int changed =
        d.db().exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(d.baseTable)),
                    {SqlValue::fromInteger(d.keys[d.position])});
    d.deleted[d.position] = 1;
    ++d.deletedRows;
    d.cachedRow = -1;
    if (changed == 0)
        throw DbError(kErrRecordDeleted);
}

void Recordset::findFirst(const QString& criteria, const QList<vb::Variant>& params) {
    RecordsetData& d = data();
    const int row = d.find(criteria, params, 0, 1);
    d.noMatch = row < 0;
    if (row >= 0)
        d.moveTo(row);
}

void Recordset::findLast(const QString& criteria, const QList<vb::Variant>& params) {
    RecordsetData& d = data();
    const int row = d.find(criteria, params, d.rows - 1, -1);
    d.noMatch = row < 0;
    if (row >= 0)
        d.moveTo(row);
}

void Recordset::findNext(const QString& criteria, const QList<vb::Variant>& params) {
    RecordsetData& d = data();
    const int row = d.find(criteria, params, qMax(d.position + 1, 0), 1);
    d.noMatch = row < 0;
    if (row >= 0)
        d.moveTo(row);
}

void Recordset::findPrevious(const QString& criteria, const QList<vb::Variant>& params) {
    RecordsetData& d = data();
    const int row = d.find(criteria, params, qMin(d.position, d.rows) - 1, -1);
    d.noMatch = row < 0;
    if (row >= 0)
        d.moveTo(row);
}

bool Recordset::noMatch() const {
    return data().noMatch;
}

QByteArray Recordset::bookmark() const {
    RecordsetData& d = rowData();
    d.requireCurrent();
    return d.bookmarkOf(d.position);
}

void Recordset::setBookmark(const QByteArray& bookmark) {
    RecordsetData& d = rowData();
    const int row = d.rowOfBookmark(bookmark);
    d.moveTo(row);
}

QByteArray Recordset::lastModified() const {
    RecordsetData& d = rowData();
    if (d.lastModified < 0)
        throw DbError(kErrInvalidBookmark);
    return d.bookmarkOf(d.lastModified);
}

void Recordset::requery() {
    data().load();
}

void Recordset::close() {
    if (!d_)
        return;
    d_->open = false;
    d_->keys.clear();
    d_->cells.clear();
    d_->texts.clear();
    d_->buffer.clear();
}

}  // namespace db
