/*
 * Implements the editable table, field and index definitions on top of shared data objects. A
 * TableDefData holds a table's connection, its name and the FieldDefData and IndexDefData objects
 * of its columns and indexes. FieldDef, IndexDef, FieldDefs, IndexDefs and TableDef are handles
 * onto that shared data, so every handle sees the same state. Before a table is appended, setters
 * and appends change only the in-memory model. Once it is appended, a change runs as a transaction
 * on the connection, updates the schema_store side data and then reloads the definition, and the
 * reload keeps existing objects that it can match by name.
 */
#include "platform/db/table_defs.h"

#include <algorithm>

#include "platform/db/base/db_error.h"
#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "platform/db/schema_store.h"
#include "platform/db/table_model.h"

namespace db {

// Shared by every FieldDef handle of one column. The table is held weakly, so a field never keeps
// its table alive, and appended says whether the model describes a column that exists in the
// database.
struct FieldDefData {
    std::weak_ptr<TableDefData> table;
    ColumnModel model;
    bool appended = false;
};

// Shared by every IndexDef handle of one index, with the same weak table link and the same
// appended flag as FieldDefData.
struct IndexDefData {
    std::weak_ptr<TableDefData> table;
    IndexModel model;
    bool appended = false;
};

// Deriving from enable_shared_from_this lets reload hand each field and index a weak pointer back
// to this object.
struct TableDefData : std::enable_shared_from_this<TableDefData> {
    std::shared_ptr<Connection> connection;
    QString name;
    // The table exists in the database. A table taken from TableDefs starts out appended but not
    // loaded, and a new table starts out as neither.
    bool appended = false;
    // The fields and indexes have been read from the database at least once.
    bool loaded = false;
    std::vector<std::shared_ptr<FieldDefData>> fields;
    std::vector<std::shared_ptr<IndexDefData>> indexes;

    // Reads the definition from the database, keeping the objects of the fields and
    // indexes that still exist so that handles held by callers see the new state.
    void reload() {
        const TableModel model = loadTableModel(*connection, name);
        // The stored spelling replaces the one the caller gave, which may differ from it in case.
        name = model.name;
        std::vector<std::shared_ptr<FieldDefData>> newFields;
        for (const ColumnModel& c : model.columns) {
            auto it = std::find_if(fields.begin(), fields.end(),
                                   [&](const auto& f) { return sameName(f->model.name, c.name); });
            // An object whose name matches the column by sameName is reused, so handles that
            // callers already hold stay live; a column without such an object gets a fresh one.
            auto field = it != fields.end() ? *it : std::make_shared<FieldDefData>();
            field->table = weak_from_this();
            field->model = c;
            field->appended = true;
            newFields.push_back(field);
        }
        // Objects whose column is gone are marked not appended, so their handles then act like
        // new, unappended fields.
        for (const auto& f : fields)
            if (std::find(newFields.begin(), newFields.end(), f) == newFields.end())
                f->appended = false;
        fields = std::move(newFields);

        std::vector<std::shared_ptr<IndexDefData>> newIndexes;
        for (const IndexModel& i : model.indexes) {
            auto it = std::find_if(indexes.begin(), indexes.end(),
                                   [&](const auto& x) { return sameName(x->model.name, i.name); });
            auto index = it != indexes.end() ? *it : std::make_shared<IndexDefData>();
            index->table = weak_from_this();
            index->model = i;
            index->appended = true;
            newIndexes.push_back(index);
        }
        for (const auto& x : indexes)
            if (std::find(newIndexes.begin(), newIndexes.end(), x) == newIndexes.end())
                x->appended = false;
        indexes = std::move(newIndexes);
        loaded = true;
    }

    void ensureLoaded() {
        // Only an appended table that was never read gets loaded. The fields of a new table are
        // the ones appended in memory, and reading them from the database would lose them.
        if (appended && !loaded)
            reload();
    }

    // Builds a TableModel from the in-memory objects in their current order; TableDefs::append
    // creates the table from it.
    TableModel model() const {
        TableModel m;
        m.name = name;
        for (const auto& f : fields)
            m.columns.push_back(f->model);
        for (const auto& i : indexes)
            m.indexes.push_back(i->model);
        return m;
    }

    std::shared_ptr<FieldDefData> field(const QString& wanted) {
        // The lookup ignores case through sameName and gives null when no field matches.
        ensureLoaded();
        for (const auto& f : fields)
            if (sameName(f->model.name, wanted))
                return f;
        return nullptr;
    }

    std::shared_ptr<IndexDefData> index(const QString& wanted) {
        ensureLoaded();
        for (const auto& i : indexes)
            if (sameName(i->model.name, wanted))
                return i;
        return nullptr;
    }
};

namespace {

// Adds the missing name or index to the engine's "item not found" text, so a caller can tell which
// lookup failed.
[[noreturn]] void notFound(const QString& name) {
    throw DbError(kErrItemNotFound,
                  jetErrorText(kErrItemNotFound) + QStringLiteral(" (%1)").arg(name));
}

[[noreturn]] void appendedAlready() {
    throw DbError(kErrInvalidOperation,
                  QStringLiteral("The property can't be changed once the object is appended."));
}

// A field or index whose table data no longer exists reports the object as closed.
std::shared_ptr<TableDefData> tableOf(const std::weak_ptr<TableDefData>& weak) {
    auto table = weak.lock();
    if (!table)
        throw DbError(kErrObjectClosed);
    return table;
}

// Rebuilds the table with one column changed.
void rebuildWithColumn(TableDefData& table, const ColumnModel& changed) {
    // The current definition is read from the database rather than from memory, so the rebuild
    // starts from the file as it is now. Only the column whose name matches is replaced, and every
    // other column is kept.
    const TableModel current = loadTableModel(*table.connection, table.name);
    TableModel wanted = current;
    for (ColumnModel& c : wanted.columns)
        if (sameName(c.name, changed.name))
            c = changed;
    rebuildTable(*table.connection, current, wanted);
}

}  // namespace

// --- FieldDef --------------------------------------------------------------------------

FieldDefData& FieldDef::data() const {
    // A default-constructed handle has no data, so every access through it throws
    // kErrObjectClosed.
    if (!d_)
        throw DbError(kErrObjectClosed);
    return *d_;
}

QString FieldDef::name() const {
    return data().model.name;
}

void FieldDef::setName(const QString& name) {
    FieldDefData& d = data();
    // A field that is not appended only changes its name in memory.
    if (!d.appended) {
        d.model.name = name;
        return;
    }
    auto table = tableOf(d.table);
    Connection& connection = *table->connection;
    const QString old = d.model.name;
    // The comparison is exact, so a change of case alone still renames the column.
    if (old == name)
        return;
    // The ALTER, the side-table rename and the sync run in one transaction. Any failure rolls all
    // of them back and rethrows the error.
    connection.begin();
    try {
        connection.exec(QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                            .arg(quoteName(table->name), quoteName(old), quoteName(name)));
        connection.schemaChanged();
        schema_store::renameColumn(connection, table->name, old, name);
        schema_store::sync(connection);
        connection.commit();
    } catch (...) {
        connection.rollback();
        throw;
    }
    // The model takes the new name before the reload, so the reload matches this object to the
    // renamed column and keeps it appended; with the old name, the object would be marked
    // unappended and replaced by a fresh one.
    d.model.name = name;
    table->reload();
}

int FieldDef::type() const {
    return data().model.type;
}

void FieldDef::setType(int type) {
    FieldDefData& d = data();
    // Type, Size and the attributes can't change on an existing column, so they are refused once
    // the field is appended.
    if (d.appended)
        appendedAlready();
    d.model.type = type;
}

int FieldDef::size() const {
    const ColumnModel& m = data().model;
    // fieldSizeOf turns the stored size into the engine's size for the type: the character count
    // for Text, the type's own size otherwise.
    return fieldSizeOf(m.type, m.size);
}

void FieldDef::setSize(int size) {
    FieldDefData& d = data();
    if (d.appended)
        appendedAlready();
    d.model.size = size;
}

bool FieldDef::allowZeroLength() const {
    return data().model.allowZeroLength;
}

void FieldDef::setAllowZeroLength(bool allow) {
    FieldDefData& d = data();
    // On an appended field, only the side data is written. The SQLite column definition is left as
    // it is, so no rebuild or reload follows.
    if (d.appended) {
        auto table = tableOf(d.table);
        schema_store::setAllowZeroLength(*table->connection, table->name, d.model.name, allow);
    }
    d.model.allowZeroLength = allow;
}

bool FieldDef::required() const {
    return data().model.required;
}

void FieldDef::setRequired(bool required) {
    FieldDefData& d = data();
    // Changing Required on an appended column rebuilds the table with NOT NULL added or removed,
    // and the reload then updates the model. Setting the value it already has only assigns it in
    // memory.
    if (d.appended && d.model.required != required) {
        auto table = tableOf(d.table);
        ColumnModel changed = d.model;
        changed.required = required;
        rebuildWithColumn(*table, changed);
        table->reload();
        return;
    }
    d.model.required = required;
}

QString FieldDef::defaultValue() const {
    return data().model.defaultValue;
}

void FieldDef::setDefaultValue(const QString& expression) {
    FieldDefData& d = data();
    // Called before anything changes, so a bad expression throws whether or not the field is
    // appended.
    defaultSql(expression);  // refuses an expression that the engine can't read
    if (d.appended) {
        auto table = tableOf(d.table);
        Connection& connection = *table->connection;
        ColumnModel changed = d.model;
        changed.defaultValue = expression;
        connection.begin();
        try {
            // The table is rebuilt only when the SQL default actually differs. For example, going
            // from "Yes" to "True" gives -1 both times, so only the side text is stored.
            if (defaultSql(expression) != defaultSql(d.model.defaultValue))
                rebuildWithColumn(*table, changed);
            // The side table keeps the text as written, and loadTableModel shows it in place of
            // the text derived from SQLite.
            schema_store::setDefaultText(connection, table->name, d.model.name, expression);
            connection.commit();
        } catch (...) {
            connection.rollback();
            throw;
        }
        table->reload();
        return;
    }
    d.model.defaultValue = expression;
}

int FieldDef::attributes() const {
    // Only the AutoNumber flag is reported; no other attribute bit is ever kept.
    return data().model.autoIncrement ? dbAutoIncrField : 0;
}

void FieldDef::setAttributes(int attributes) {
    FieldDefData& d = data();
    if (d.appended)
        appendedAlready();
    // Other attribute bits are dropped. Turning AutoNumber on also forces the type to dbLong,
    // while turning it off leaves the type as it is.
    d.model.autoIncrement = (attributes & dbAutoIncrField) != 0;
    if (d.model.autoIncrement)
        d.model.type = dbLong;
}

int FieldDef::ordinalPosition() const {
    FieldDefData& d = data();
    auto table = d.table.lock();
    if (!table)
        return 0;
    // This is the position in the table's field list as it stands, without loading it. It is also
    // 0 when the table is gone or the field isn't in the list, such as a created field that was
    // never appended.
    for (size_t i = 0; i < table->fields.size(); ++i)
        if (table->fields[i] == d_)
            return static_cast<int>(i);
    return 0;
}

bool FieldDef::isAppended() const {
    return data().appended;
}

// --- IndexDef --------------------------------------------------------------------------

IndexDefData& IndexDef::data() const {
    if (!d_)
        throw DbError(kErrObjectClosed);
    return *d_;
}

QString IndexDef::name() const {
    return data().model.name;
}

void IndexDef::setName(const QString& name) {
    // An index can't be changed in place, so every IndexDef setter refuses once the index is
    // appended.
    if (data().appended)
        appendedAlready();
    data().model.name = name;
}

bool IndexDef::primary() const {
    return data().model.primary;
}

void IndexDef::setPrimary(bool primary) {
    if (data().appended)
        appendedAlready();
    data().model.primary = primary;
}

bool IndexDef::unique() const {
    return data().model.unique;
}

void IndexDef::setUnique(bool unique) {
    if (data().appended)
        appendedAlready();
    data().model.unique = unique;
}

QStringList IndexDef::fields() const {
    return data().model.fields;
}

QString IndexDef::fieldsText() const {
    const IndexModel& m = data().model;
    QStringList parts;
    for (int i = 0; i < m.fields.size(); ++i) {
        // descending may be shorter than fields, and a missing entry counts as ascending. For
        // example, fields Name and Datum with descending {false, true} give "+Name;-Datum".
        const bool desc = i < m.descending.size() && m.descending.at(i);
        parts << (desc ? QLatin1String("-") : QLatin1String("+")) + m.fields.at(i);
    }
    return parts.join(QLatin1Char(';'));
}

void IndexDef::appendField(const QString& column, bool descending) {
    IndexDefData& d = data();
    if (d.appended)
        appendedAlready();
    d.model.fields << column;
    d.model.descending << descending;
}

bool IndexDef::isAppended() const {
    return data().appended;
}

// --- FieldDefs -------------------------------------------------------------------------

int FieldDefs::count() const {
    t_->ensureLoaded();
    return static_cast<int>(t_->fields.size());
}

FieldDef FieldDefs::item(int index) const {
    t_->ensureLoaded();
    // Anything outside 0..count-1 is reported as not found, with the index number in the message.
    if (index < 0 || index >= static_cast<int>(t_->fields.size()))
        notFound(QString::number(index));
    return FieldDef(t_->fields[index]);
}

FieldDef FieldDefs::item(const QString& name) const {
    auto field = t_->field(name);
    if (!field)
        notFound(name);
    return FieldDef(field);
}

bool FieldDefs::contains(const QString& name) const {
    return t_->field(name) != nullptr;
}

QList<FieldDef> FieldDefs::toList() const {
    t_->ensureLoaded();
    QList<FieldDef> list;
    for (const auto& f : t_->fields)
        list << FieldDef(f);
    return list;
}

void FieldDefs::append(const FieldDef& field) {
    FieldDefData& d = field.data();
    if (d.appended)
        throw DbError(kErrInvalidOperation,
                      QStringLiteral("The field is appended to a table already."));
    // A field created without a type is refused before any check of its name.
    if (d.model.type == dbUnknownType)
        throw DbError(kErrInvalidOperation, QStringLiteral("Invalid field data type."));
    if (t_->field(d.model.name))
        throw DbError(kErrDuplicateField, jetErrorText(kErrDuplicateField, d.model.name));
    // A Text field without a size gets 255, and a Text field above 255 is refused; for example,
    // size 0 becomes 255 and size 300 throws.
    if (d.model.type == dbText && d.model.size <= 0)
        d.model.size = 255;
    if (d.model.type == dbText && d.model.size > 255)
        throw DbError(kErrInvalidOperation, QStringLiteral("Invalid field size."));
    // The field is tied to this table even while the table doesn't exist in the database yet.
    d.table = t_;
    // For a new table, the field stays in memory until TableDefs::append creates the table with
    // it.
    if (!t_->appended) {
        t_->fields.push_back(field.d_);
        return;
    }
    Connection& connection = *t_->connection;
    const ColumnModel& column = d.model;
    connection.begin();
    try {
        // A column that SQLite's ADD COLUMN can take is added in place. Otherwise, for example a
        // required column with no literal default, or a default that is an expression, the table
        // is rebuilt with the column added at the end.
        if (canAddColumnInPlace(column)) {
            connection.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                                .arg(quoteName(t_->name), columnDefinitionSql(column)));
            connection.schemaChanged();
            schema_store::sync(connection);
        } else {
            const TableModel current = loadTableModel(connection, t_->name);
            TableModel wanted = current;
            wanted.columns.push_back(column);
            rebuildTable(connection, current, wanted);
        }
        // The side data is written inside the same transaction as the column, so the two fail or
        // succeed together.
        if (column.allowZeroLength)
            schema_store::setAllowZeroLength(connection, t_->name, column.name, true);
        if (!column.defaultValue.isEmpty())
            schema_store::setDefaultText(connection, t_->name, column.name, column.defaultValue);
        connection.commit();
    } catch (...) {
        connection.rollback();
        throw;
    }
    // The object is added before the reload so that the reload finds it by name and marks it
    // appended. Without this, the caller's handle would stay unappended while a fresh object
    // described the column.
    t_->fields.push_back(field.d_);
    t_->reload();
}

void FieldDefs::remove(const QString& name) {
    auto field = t_->field(name);
    if (!field)
        notFound(name);
    if (!t_->appended) {
        // For a new table, the field is simply taken out of the in-memory list.
        t_->fields.erase(std::find(t_->fields.begin(), t_->fields.end(), field));
        field->appended = false;
        return;
    }
    // A column that any index uses is refused before anything is dropped.
    for (const auto& index : t_->indexes)
        for (const QString& column : index->model.fields)
            if (sameName(column, field->model.name))
                throw DbError(kErrFieldInIndex, jetErrorText(kErrFieldInIndex, field->model.name));
    Connection& connection = *t_->connection;
    connection.begin();
    try {
        // The table's length triggers are dropped before the column goes, inside the same
        // transaction.
        schema_store::dropLengthTriggers(connection, t_->name);
        connection.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                            .arg(quoteName(t_->name), quoteName(field->model.name)));
        connection.schemaChanged();
        schema_store::sync(connection);
        connection.commit();
    } catch (...) {
        connection.rollback();
        throw;
    }
    // The dropped column's object is not in the reloaded list, so the reload marks it unappended.
    t_->reload();
}

void FieldDefs::refresh() {
    if (t_->appended)
        t_->reload();
}

// --- IndexDefs -------------------------------------------------------------------------

int IndexDefs::count() const {
    t_->ensureLoaded();
    return static_cast<int>(t_->indexes.size());
}

IndexDef IndexDefs::item(int index) const {
    t_->ensureLoaded();
    if (index < 0 || index >= static_cast<int>(t_->indexes.size()))
        notFound(QString::number(index));
    return IndexDef(t_->indexes[index]);
}

IndexDef IndexDefs::item(const QString& name) const {
    auto index = t_->index(name);
    if (!index)
        notFound(name);
    return IndexDef(index);
}

bool IndexDefs::contains(const QString& name) const {
    return t_->index(name) != nullptr;
}

QList<IndexDef> IndexDefs::toList() const {
    t_->ensureLoaded();
    QList<IndexDef> list;
    for (const auto& i : t_->indexes)
        list << IndexDef(i);
    return list;
}

void IndexDefs::append(const IndexDef& index) {
    IndexDefData& d = index.data();
    if (d.appended)
        throw DbError(kErrInvalidOperation,
                      QStringLiteral("The index is appended to a table already."));
    // An index needs at least one column.
    if (d.model.fields.isEmpty())
        throw DbError(kErrNoFieldDefined);
    // The name check ignores case, and for an appended table it uses the loaded list of indexes.
    if (t_->index(d.model.name))
        throw DbError(kErrIndexExists, jetErrorText(kErrIndexExists, d.model.name));
    d.table = t_;
    if (!t_->appended) {
        t_->indexes.push_back(index.d_);
        return;
    }
    // createIndex checks the columns and the primary key against the database and writes the
    // index; then, as with fields, the object is added before the reload so that it is kept.
    createIndex(*t_->connection, t_->name, d.model);
    t_->indexes.push_back(index.d_);
    t_->reload();
}

void IndexDefs::remove(const QString& name) {
    auto index = t_->index(name);
    if (!index)
        notFound(name);
    if (!t_->appended) {
        t_->indexes.erase(std::find(t_->indexes.begin(), t_->indexes.end(), index));
        index->appended = false;
        return;
    }
    // The rowid key and the indexes that come from PRIMARY KEY or UNIQUE in the table's own SQL
    // can't be dropped with DROP INDEX, so they are refused.
    if (index->model.rowidKey || index->model.constraint)
        throw DbError(
            kErrInvalidOperation,
            QStringLiteral("The key of the table can't be removed (%1).").arg(index->model.name));
    Connection& connection = *t_->connection;
    connection.begin();
    try {
        // The index is dropped under its SQLite name, not under the name that is shown.
        connection.exec(QStringLiteral("DROP INDEX %1").arg(quoteName(index->model.sqliteName)));
        connection.schemaChanged();
        schema_store::removeIndexExtras(connection, index->model.sqliteName);
        connection.commit();
    } catch (...) {
        connection.rollback();
        throw;
    }
    t_->reload();
}

void IndexDefs::refresh() {
    if (t_->appended)
        t_->reload();
}

// --- TableDef --------------------------------------------------------------------------

TableDef TableDef::newTable(std::shared_ptr<Connection> connection, const QString& name) {
    // The new data is neither appended nor loaded, so fields and indexes gather in memory until
    // the table is appended.
    auto d = std::make_shared<TableDefData>();
    d->connection = std::move(connection);
    d->name = name;
    return TableDef(d);
}

TableDefData& TableDef::data() const {
    if (!d_)
        throw DbError(kErrObjectClosed);
    return *d_;
}

QString TableDef::name() const {
    return data().name;
}

void TableDef::setName(const QString& name) {
    TableDefData& d = data();
    if (!d.appended) {
        d.name = name;
        return;
    }
    if (d.name == name)
        return;
    Connection& connection = *d.connection;
    const QString old = d.name;
    connection.begin();
    try {
        connection.exec(
            QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteName(old), quoteName(name)));
        connection.schemaChanged();
        schema_store::renameTable(connection, old, name);
        schema_store::sync(connection);
        connection.commit();
    } catch (...) {
        connection.rollback();
        throw;
    }
    d.name = name;
    d.reload();
}

FieldDefs TableDef::fields() const {
    // data() is called only so that an empty handle throws; the collection shares the same table
    // data.
    data();
    return FieldDefs(d_);
}

IndexDefs TableDef::indexes() const {
    data();
    return IndexDefs(d_);
}

FieldDef TableDef::createField(const QString& name, int type, int size) const {
    auto field = std::make_shared<FieldDefData>();
    // The field knows its table from the start, but it stays unappended until it is passed to
    // FieldDefs::append.
    field->table = d_;
    field->model.name = name;
    field->model.type = type;
    // Text keeps its size, or 255 when none is given, and every other type gets 0. For example,
    // ("Name", dbText) gives 255 and ("Nr", dbLong, 10) gives 0.
    field->model.size = type == dbText ? (size > 0 ? size : 255) : 0;
    return FieldDef(field);
}

IndexDef TableDef::createIndex(const QString& name) const {
    auto index = std::make_shared<IndexDefData>();
    index->table = d_;
    index->model.name = name;
    return IndexDef(index);
}

bool TableDef::isAppended() const {
    return data().appended;
}

void TableDef::refresh() {
    TableDefData& d = data();
    if (d.appended)
        d.reload();
}

// --- TableDefs -------------------------------------------------------------------------

TableDefs::TableDefs(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {
    // The names are read once here and again only by refresh, append or remove.
    refresh();
}

int TableDefs::count() const {
    return static_cast<int>(names_.size());
}

TableDef TableDefs::item(int index) const {
    if (index < 0 || index >= names_.size())
        notFound(QString::number(index));
    // Each call makes fresh table data, appended and not loaded, so two items for the same table
    // never share state.
    auto d = std::make_shared<TableDefData>();
    d->connection = connection_;
    d->name = names_.at(index);
    d->appended = true;
    return TableDef(d);
}

TableDef TableDefs::item(const QString& name) const {
    for (int i = 0; i < names_.size(); ++i)
        if (sameName(names_.at(i), name))
            return item(i);
    // notFound never returns, so nothing is needed after this call.
    notFound(name);
}

bool TableDefs::contains(const QString& name) const {
    return std::any_of(names_.begin(), names_.end(),
                       [&](const QString& n) { return sameName(n, name); });
}

QList<TableDef> TableDefs::toList() const {
    QList<TableDef> list;
    for (int i = 0; i < names_.size(); ++i)
        list << item(i);
    return list;
}

void TableDefs::append(const TableDef& table) {
    TableDefData& d = table.data();
    if (d.appended)
        throw DbError(kErrInvalidOperation,
                      QStringLiteral("The table is appended to the database already."));
    // The table takes this collection's connection, whichever one it was created with.
    d.connection = connection_;
    // createTable checks the names and creates the columns and indexes inside one savepoint; if it
    // throws, the table stays unappended.
    createTable(*connection_, d.model());
    d.appended = true;
    // The reload matches the in-memory objects to the stored columns and indexes by name, so the
    // caller's handles become appended.
    d.reload();
    refresh();
}

void TableDefs::remove(const QString& name) {
    // The stored spelling is used so that DROP names the table exactly as stored; findTableName
    // reads the file once more when the name isn't known.
    const std::optional<QString> stored = findTableName(*connection_, name);
    if (!stored)
        notFound(name);
    connection_->begin();
    try {
        schema_store::dropLengthTriggers(*connection_, *stored);
        connection_->exec(QStringLiteral("DROP TABLE %1").arg(quoteName(*stored)));
        connection_->schemaChanged();
        schema_store::sync(*connection_);
        connection_->commit();
    } catch (...) {
        connection_->rollback();
        throw;
    }
    refresh();
}

void TableDefs::refresh() {
    // The names come sorted and without hidden tables.
    names_ = userTableNames(*connection_);
}

}  // namespace db
