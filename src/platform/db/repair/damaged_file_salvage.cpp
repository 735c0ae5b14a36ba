#include "platform/db/repair/damaged_file_salvage.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>

#include "platform/db/base/db_error.h"
#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/repair/column_rule.h"
#include "platform/db/repair/damaged_pages.h"
#include "platform/db/repair/page_format.h"

namespace db {

namespace {

using namespace page_format;
using Values = std::vector<StoredValue>;
using Kind = StoredValue::Kind;

constexpr qint64 kNoId = 0;
constexpr qint64 kLastId = std::numeric_limits<qint64>::max();
// SQLite's cursors go no deeper into a tree.
constexpr int kDeepestTree = 20;
// No value of a record is longer (SQLite's own limit).
constexpr qint64 kLongestPayload = 1'000'000'000;
// Entries of a tree whose index is not yet told, at most: what it takes to tell it many times over.
constexpr size_t kUntoldEntries = 100'000;
// Entries that agree with the rows of one index, and with none of the others, that tell a tree.
constexpr int kTellingEntries = 8;

[[noreturn]] void unrecognized() {
    throw DbError(kErrUnrecognizedFormat, jetErrorText(kErrUnrecognizedFormat));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

quint8 kindBit(Kind kind) {
    return static_cast<quint8>(1u << static_cast<int>(kind));
}

// A value's fingerprint, the same for an integer and a real of the same number.
quint64 mix(quint64 hash, quint64 word) {
    hash ^= word + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2);
    return hash * 0xFF51AFD7ED558CCDULL;
}
quint64 fingerprint(quint64 hash, const StoredValue& value) {
    switch (value.kind) {
        case Kind::Null:
            return mix(hash, 1);
        case Kind::Integer:
            return mix(mix(hash, 2), static_cast<quint64>(value.integer));
        case Kind::Real: {
            const double whole = std::nearbyint(value.real);
            if (whole == value.real && std::fabs(whole) < 9.2e18)
                return mix(mix(hash, 2), static_cast<quint64>(static_cast<qint64>(whole)));
            quint64 bits = 0;
            std::memcpy(&bits, &value.real, sizeof bits);
            return mix(mix(hash, 3), bits);
        }
        case Kind::Text:
        case Kind::Blob: {
            hash = mix(hash, value.kind == Kind::Text ? 4 : 5);
            for (const char byte : value.bytes)
                hash = mix(hash, static_cast<quint8>(byte));
            return mix(hash, static_cast<quint64>(value.bytes.size()));
        }
    }
    return hash;
}
// 0 stands for "not compared".
quint32 fold(quint64 hash) {
    return static_cast<quint32>(hash ^ (hash >> 32)) | 1u;
}
quint32 keyFingerprint(const Values& key) {
    quint64 hash = 0;
    for (const StoredValue& value : key)
        hash = fingerprint(hash, value);
    return fold(hash);
}

SqlValue sqlValueOf(const StoredValue& value) {
    switch (value.kind) {
        case Kind::Integer:
            return SqlValue::fromInteger(value.integer);
        case Kind::Real:
            return SqlValue::fromReal(value.real);
        case Kind::Text:
            return SqlValue::fromText(QString::fromUtf8(value.bytes));
        default:
            return SqlValue::null();
    }
}

void bindValue(sqlite3_stmt* statement, int at, const StoredValue& value) {
    int rc = SQLITE_OK;
    switch (value.kind) {
        case Kind::Null:
            rc = sqlite3_bind_null(statement, at);
            break;
        case Kind::Integer:
            rc = sqlite3_bind_int64(statement, at, value.integer);
            break;
        case Kind::Real:
            rc = sqlite3_bind_double(statement, at, value.real);
            break;
        case Kind::Text:
            rc = sqlite3_bind_text(statement, at, value.bytes.constData(),
                                   static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
            break;
        case Kind::Blob:
            rc = sqlite3_bind_blob(statement, at, value.bytes.constData(),
                                   static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
            break;
    }
    if (rc != SQLITE_OK)
        throw DbError(kErrGeneral, QString::fromUtf8(sqlite3_errstr(rc)));
}

quint32 pageNumberAt(const QByteArray& bytes, int at) {
    return static_cast<quint32>(quint8(bytes[at])) << 24 |
           static_cast<quint32>(quint8(bytes[at + 1])) << 16 |
           static_cast<quint32>(quint8(bytes[at + 2])) << 8 | quint8(bytes[at + 3]);
}

struct IdRange {
    qint64 after;  // the ids above this
    qint64 last;   // up to this
    bool holds(qint64 id) const { return id > after && id <= last; }
};

struct SchemaRow {
    QString type;
    QString name;
    QString table;
    qint64 root = 0;  // 0 where it is not known
    QString sql;
    bool fromProgram = false;  // taken from the program's own schema
};

bool ownTable(const SchemaRow& row) {
    return row.type == QLatin1String("table") &&
           !row.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// The columns of a table as SQLite reads its definition on `connection`, and whether it has row
// ids; of a table without them, its columns in the order its records hold them (its key first).
struct TableColumns {
    std::vector<ColumnRule> columns;
    bool withoutRowId = false;
    std::vector<int> storedOrder;
};
TableColumns columnsOf(Connection& connection, const QString& table) {
    TableColumns result;
    Statement list(connection, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                              "pragma_table_info(?) ORDER BY cid"));
    list.bind(1, SqlValue::fromText(table));
    int keys = 0;
    int keyColumn = -1;
    while (list.step()) {
        ColumnRule column;
        column.name = list.column(0).text;
        const QString declared = list.column(1).text;
        column.type = columnTypeOfDeclaration(declared).type;
        column.size = declaredSizeOf(declared);
        column.notNull = list.column(2).integer != 0;
        column.defaultValue = storedDefaultOf(list.column(3));
        if (list.column(4).integer > 0) {
            ++keys;
            if (declared.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                keyColumn = int(result.columns.size());
        }
        result.columns.push_back(column);
    }
    Statement kind(connection, QStringLiteral("SELECT wr FROM pragma_table_list WHERE schema = "
                                              "'main' AND name = ?"));
    kind.bind(1, SqlValue::fromText(table));
    result.withoutRowId = kind.step() && kind.column(0).integer != 0;
    if (!result.withoutRowId && keys == 1 && keyColumn >= 0)
        result.columns[size_t(keyColumn)].rowIdAlias = true;
    if (result.withoutRowId) {
        Statement key(connection,
                      QStringLiteral("SELECT x.cid FROM pragma_index_list(?) AS l, "
                                     "pragma_index_xinfo(l.name) AS x WHERE l.origin = 'pk' "
                                     "ORDER BY x.seqno"));
        key.bind(1, SqlValue::fromText(table));
        while (key.step())
            result.storedOrder.push_back(static_cast<int>(key.column(0).integer));
    }
    return result;
}

// The kinds a column holds, as bits of kindBit.
quint8 kindsHeldBy(const ColumnRule& rule) {
    if (rule.rowIdAlias)
        return kindBit(Kind::Null);
    quint8 bits = 0;
    for (const Kind kind : {Kind::Null, Kind::Integer, Kind::Real, Kind::Text, Kind::Blob}) {
        StoredValue probe;
        probe.kind = kind;
        if (rule.holdsKindOf(probe))
            bits |= kindBit(kind);
    }
    return bits;
}

// The shape of the records of a page, or of a tree of pages: how many values they hold, and the
// kinds each place of them holds.
struct Shape {
    int fewest = INT_MAX;
    int most = 0;
    std::vector<quint8> kinds;  // by place: kindBit of each kind held there
    qint64 firstId = kLastId;   // of the rows of a table's leaves
    qint64 lastId = kNoId;
    void add(const std::vector<Kind>& record) {
        fewest = std::min(fewest, int(record.size()));
        most = std::max(most, int(record.size()));
        if (kinds.size() < record.size())
            kinds.resize(record.size(), 0);
        for (size_t i = 0; i < record.size(); ++i)
            kinds[i] |= kindBit(record[i]);
    }
    void addId(qint64 id) {
        firstId = std::min(firstId, id);
        lastId = std::max(lastId, id);
    }
    void merge(const Shape& other) {
        if (other.most == 0)
            return;
        fewest = std::min(fewest, other.fewest);
        most = std::max(most, other.most);
        if (kinds.size() < other.kinds.size())
            kinds.resize(other.kinds.size(), 0);
        for (size_t i = 0; i < other.kinds.size(); ++i)
            kinds[i] |= other.kinds[i];
        firstId = std::min(firstId, other.firstId);
        lastId = std::max(lastId, other.lastId);
    }
};

// Whether records of `shape` can be rows of a table with row ids of these columns: no more
// values than it has columns (a row stored before a column was added holds fewer), each of a
// kind its column holds.
bool rowsFit(const std::vector<ColumnRule>& columns, const Shape& shape) {
    if (shape.most == 0 || size_t(shape.most) > columns.size())
        return false;
    for (size_t i = 0; i < shape.kinds.size(); ++i)
        if ((shape.kinds[i] & ~kindsHeldBy(columns[i])) != 0)
            return false;
    return true;
}

// What the search of the file learnt of a page that no tree had reached: its kind, whether every
// cell of it read as the format has it, its children, and the shape of its records.
struct MappedPage {
    PageType type = PageType::TableLeaf;
    bool whole = false;
    std::vector<quint32> children;
    Shape shape;
    bool schemaLeaf = false;  // a table leaf whose every record reads as a row of the schema
};

// Whether the record of a cell reads as a row of the schema: five values, the first a text
// naming a kind of schema object, within the part of the payload on the page.
bool schemaRecord(const char* local, int localSize, const std::vector<Kind>& kinds) {
    if (kinds.size() != 5 || kinds[0] != Kind::Text || kinds[1] != Kind::Text ||
        kinds[2] != Kind::Text || (kinds[3] != Kind::Integer && kinds[3] != Kind::Null) ||
        (kinds[4] != Kind::Text && kinds[4] != Kind::Null))
        return false;
    const QByteArray bytes = QByteArray::fromRawData(local, localSize);
    const auto headerSize = varintAt(bytes, 0, localSize);
    const auto firstType = headerSize ? varintAt(bytes, headerSize->end, localSize) : std::nullopt;
    if (!firstType)
        return false;
    const qint64 length = (firstType->value - 13) / 2;
    if (headerSize->value + length > localSize)
        return false;
    const QByteArray type = bytes.mid(int(headerSize->value), int(length));
    return type == "table" || type == "index" || type == "view" || type == "trigger";
}

// The schema of a new database of the program as this version makes it, read from such a file.
struct ProgramSchema {
    std::vector<SchemaRow> rows;
    std::map<QString, TableColumns> tables;  // by the name in lower case
    // The layer's side rows of its tables (schema_store.h), by table in lower case.
    std::multimap<QString, std::vector<SqlValue>> sideColumns;
    std::multimap<QString, std::vector<SqlValue>> sideIndexes;

    bool empty() const { return rows.empty(); }
    bool hasTable(const QString& name) const { return tables.contains(name.toLower()); }
};

void readSideRows(Connection& connection, const char* table, int tableColumn,
                  std::multimap<QString, std::vector<SqlValue>>& into) {
    if (connection
            .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"),
                    {SqlValue::fromText(QLatin1String(table))})
            .integer == 0)
        return;
    Statement rows(connection, QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
    while (rows.step()) {
        std::vector<SqlValue> values;
        for (int i = 0; i < rows.columnCount(); ++i)
            values.push_back(rows.column(i));
        into.emplace(values[size_t(tableColumn)].text.toLower(), std::move(values));
    }
}

ProgramSchema readProgramSchema(const QString& path) {
    ProgramSchema schema;
    if (path.isEmpty())
        return schema;
    Database database;
    database.open(path);
    Connection& connection = connectionOf(database);
    Statement rows(connection, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                              "WHERE sql IS NOT NULL ORDER BY rowid"));
    while (rows.step()) {
        SchemaRow row{rows.column(0).text, rows.column(1).text,
                      rows.column(2).text, 0,
                      rows.column(3).text, true};
        if (ownTable(row))
            schema.tables.emplace(row.name.toLower(), columnsOf(connection, row.name));
        schema.rows.push_back(row);
    }
    readSideRows(connection, "vesk_columns", 0, schema.sideColumns);
    readSideRows(connection, "vesk_indexes", 2, schema.sideIndexes);
    return schema;
}

// An index of a table with row ids whose entries can be compared with its rows.
struct IndexState {
    QString name;
    qint64 root = 0;           // 0: its schema row was lost, its tree is looked for
    std::vector<int> columns;  // the table's columns it holds, in its order (-1: the row id)
    bool partial = false;      // holds only the rows of a condition
    bool whole = true;         // every page of its tree read whole
    int trees = 0;             // of a lost root: the trees found that are its
    qint64 entries = 0;        // the entries on pages that read whole
    std::vector<quint32> keptFingerprints;  // of the kept rows, by their place among them
    std::vector<qint64> namedIds;           // the ids its entries name, while its table is read
};

// An entry of an index for a row that the walk of the table did not keep.
struct UnkeptEntry {
    qint64 id;
    int index;
    quint32 fingerprint;
    bool operator<(const UnkeptEntry& other) const {
        return id != other.id ? id < other.id : index < other.index;
    }
};

// A table leaf that no whole part of a tree reaches, given to a table.
struct UnplacedLeaf {
    qint64 page = 0;
    std::vector<qint64> ids;
    bool taken = false;
};

struct TableState {
    SchemaRow schema;
    bool withoutRowId = false;
    std::vector<ColumnRule> columns;
    std::vector<int> storedOrder;  // of a table without row ids: its columns in the record's order
    std::vector<IndexState> indexes;
    bool rootLost = false;  // its schema row was lost: its tree is found by its shape
    // Of a table that lost its schema row: a tree of rows that no schema row names fits its
    // columns, so its rows may be there.
    bool foundRowsFit = false;
    // Its tree was found by its shape where another tree of the same shape, or a page of a free
    // list that can't be trusted, may be taken for it: a row stays only where a whole index
    // vouches for it.
    bool vouchAll = false;
    std::vector<qint64> keptIds;      // ascending: the rows the walk of its tree kept
    std::vector<qint64> laterIds;     // the rows kept from unplaced leaves
    std::vector<IdRange> unreached;   // under pages of its tree that did not read whole
    std::vector<qint64> brokenPages;  // pages its walk reached that did not read as its own
    bool damagedPages = false;        // a page of its tree did not read whole
    qint64 failedCells = 0;           // cells on pages of its tree that gave no row
    qint64 kept = 0;
    // Kept rows taken out again: an index contradicts them, no whole index names them, or they
    // hold a value the program would not have written and no whole index vouches for them.
    std::set<qint64> rejected;
    std::set<qint64> contradicted;  // among them, those an index contradicts
    std::set<qint64> doubtful;      // kept rows with a value the program would not have written
    std::vector<std::pair<qint64, int>> vouches;  // doubtful rows and the indexes that agree
    std::vector<qint64> named;  // ascending: rows that the indexes name and the walk did not keep
    std::vector<UnkeptEntry> unkept;  // sorted
    std::vector<UnplacedLeaf> leaves;
    std::map<qint64, LostRow> readBack;  // rejected rows, as they read before they went
    qint64 highestId = 0;
    std::map<int, std::unique_ptr<Statement>> inserts;  // by the number of values

    bool indexed() const {
        return std::any_of(indexes.begin(), indexes.end(),
                           [](const IndexState& i) { return !i.partial; });
    }
    const IndexState* wholeIndex() const {
        for (const IndexState& index : indexes)
            if (index.whole && !index.partial && (index.root > 0 || index.trees > 0))
                return &index;
        return nullptr;
    }
    bool read(const IndexState& index) const { return index.root > 0; }
};

// The value of column `column` of a row read from a record of `values`.
std::optional<StoredValue> columnValue(const TableState& table, const Values& values, int column,
                                       qint64 id) {
    if (column < 0 || table.columns[static_cast<size_t>(column)].rowIdAlias) {
        StoredValue value;
        value.kind = Kind::Integer;
        value.integer = id;
        return value;
    }
    if (static_cast<size_t>(column) < values.size())
        return values[static_cast<size_t>(column)];
    return table.columns[static_cast<size_t>(column)].defaultValue;
}

// The fingerprint of the columns of `index` of a row; 0 where a column's value can't be told.
quint32 rowFingerprint(const TableState& table, const IndexState& index, const Values& values,
                       qint64 id) {
    quint64 hash = 0;
    for (const int column : index.columns) {
        const std::optional<StoredValue> value = columnValue(table, values, column, id);
        if (!value)
            return 0;
        hash = fingerprint(hash, *value);
    }
    return fold(hash);
}

// Whether an index record holds a value for each of the index's columns of the kind the column
// holds, and a row id above 0 last.
bool entryFits(const TableState& table, const IndexState& index, const Values& values) {
    if (values.size() != index.columns.size() + 1 || values.back().kind != Kind::Integer ||
        values.back().integer <= 0)
        return false;
    for (size_t i = 0; i < index.columns.size(); ++i) {
        const int column = index.columns[i];
        if (column < 0 || table.columns[size_t(column)].rowIdAlias) {
            if (values[i].kind != Kind::Integer || values[i].integer != values.back().integer)
                return false;
        } else if (!table.columns[size_t(column)].holdsKindOf(values[i])) {
            return false;
        }
    }
    return true;
}

// Whether entries of `shape` can be entries of `index`.
bool entriesFit(const TableState& table, const IndexState& index, const Shape& shape) {
    const size_t values = index.columns.size() + 1;
    if (shape.most == 0 || size_t(shape.most) != values || size_t(shape.fewest) != values ||
        shape.kinds.back() != kindBit(Kind::Integer))
        return false;
    for (size_t i = 0; i < index.columns.size(); ++i) {
        const int column = index.columns[i];
        const quint8 held = column < 0 || table.columns[size_t(column)].rowIdAlias
                                ? kindBit(Kind::Integer)
                                : kindsHeldBy(table.columns[size_t(column)]);
        if ((shape.kinds[i] & ~held) != 0)
            return false;
    }
    return true;
}

// What became of a cell of a table leaf.
enum class CellRead { Row, Foreign, Broken };

class Salvage {
  public:
    Salvage(const DamagedFile& file, Connection* to, const QString& programSchema,
            RepairReport* report, const RepairProgress& progress)
        : file_(file),
          to_(to),
          program_(readProgramSchema(programSchema)),
          report_(report),
          progress_(progress) {}

    void run() {
        const std::optional<DamagedPages> opened = openPages();
        if (!opened)
            unrecognized();
        DamagedPages pages = *opened;
        pages_ = &pages;
        readFreeList();
        readSchema();
        if (!schemaWhole_) {
            pages.addReads(pages.count());
            searchFile(false);
        }
        if (!programFile(false))
            unrecognized();
        const qint64 schemaRows = qint64(schema_.size());
        const bool fromProgram = mergeProgramSchema();
        createSchema();
        for (TableState& table : tables_)
            if (table.schema.root > 0)
                walkTable(table);
        if (searched_)
            placeLostTables();
        readCounters();
        for (TableState& table : tables_)
            for (int i = 0; i < int(table.indexes.size()); ++i)
                if (table.read(table.indexes[size_t(i)]))
                    walkIndex(table, i);
        if (searched_) {
            placeLostIndexes();
            placeLostKeyedTables();
        }
        for (TableState& table : tables_)
            indexesRead(table);
        claimOtherTrees();
        sweep();
        if (searched_)
            tellEmptyTables();
        for (TableState& table : tables_) {
            if (table.withoutRowId) {
                tellKeyedTable(table);
                continue;
            }
            placeLeaves(table);
            dropRejected(table);
            tellLost(table);
        }
        keepCounters();
        createRest();
        // A damaged schema: every row of it was read again where nothing had to be taken from the
        // program's own and every tree found has its table; else tables may be lost whole.
        if (!schemaWhole_)
            report_->damagedTables.insert(
                report_->damagedTables.begin(),
                {master_.schema.name, schemaRows,
                 fromProgram || !report_->foundTables.empty() ? -1 : 0, false});
        report_->pages = pages.count();
        report_->pageReads = pages.reads();
        report_->schemaSearched = searched_;
        pages_ = nullptr;
    }

    bool judge() {
        const std::optional<DamagedPages> opened = openPages();
        if (!opened)
            return false;
        DamagedPages pages = *opened;
        pages_ = &pages;
        readFreeList();
        readSchema();
        if (ours_ || namesProgramTable())
            return true;
        if (schemaWhole_ && (program_.empty() || magic_))
            return programFile(true);
        searchFile(true);
        return programFile(true);
    }

  private:
    // --- The file ----------------------------------------------------------------------------

    // The pages of the file, by the page size its header gives, or that its pages show where the
    // header can't be read.
    std::optional<DamagedPages> openPages() {
        QByteArray first(512, '\0');
        if (file_.size < 512 || !file_.read(first.data(), 512, 0))
            return std::nullopt;
        const std::optional<FileHeader> header = fileHeaderOf(first);
        int pageSize = 0;
        int usable = 0;
        qint64 searched = 0;
        if (header) {
            magic_ = true;
            ours_ = header->applicationId == quint32(Database::kApplicationId);
            pageSize = header->pageSize;
            usable = header->usableSize;
            firstFreeTrunk_ = header->firstFreeTrunk;
            freePages_ = header->freePages;
            headerPages_ = header->pageCount;
        } else {
            pageSize = pageSizeFoundIn(file_.read, file_.size, searched);
            usable = pageSize;
        }
        if (pageSize == 0 || file_.size < pageSize)
            return std::nullopt;
        DamagedPages pages(file_, pageSize, usable, progress_);
        pages.countReads(searched);
        return pages;
    }

    // The free list: its trunk pages are read, the pages they list are never read. A list that
    // does not read whole, or counts other than the file's header, can't be trusted: its pages
    // are read as any page that no tree reaches. So is the list of a file whose header can't be
    // read, or whose trunk lies where the disk could not read (a page of zeros, as the copy
    // holds it).
    void readFreeList() {
        if (!magic_)
            return;
        qint64 listed = 0;
        std::vector<qint64> leaves;
        bool sound = true;
        for (quint32 trunk = firstFreeTrunk_; trunk != 0;) {
            if (!pages_->inFile(trunk) || pages_->use(trunk) != PageUse::Unread || trunk == 1) {
                sound = false;
                break;
            }
            pages_->setUse(trunk, PageUse::FreeTrunk);
            const std::optional<FreeTrunk> read =
                freeTrunkOf(pages_->read(trunk), pages_->usable());
            if (!read) {
                sound = false;
                break;
            }
            ++listed;
            for (const quint32 leaf : read->leaves) {
                if (!pages_->inFile(leaf) || leaf == 1 || pages_->use(leaf) != PageUse::Unread) {
                    sound = false;
                    break;
                }
                pages_->setUse(leaf, PageUse::FreeLeaf);
                leaves.push_back(leaf);
                ++listed;
            }
            if (!sound)
                break;
            trunk = read->next;
        }
        freeListSound_ = sound && listed == freePages_;
        if (!freeListSound_) {
            // Pages a damaged trunk lists may be any page: they are read where no tree reaches.
            for (const qint64 leaf : leaves)
                pages_->setUse(leaf, PageUse::Unread);
            return;
        }
        pages_->setUnread(qint64(leaves.size()));
    }

    // --- The schema --------------------------------------------------------------------------

    // The schema: the table at page 1, read as any other.
    void readSchema() {
        master_.schema.name = QStringLiteral("sqlite_master");
        master_.schema.root = 1;
        for (const char* name : {"type", "name", "tbl_name"})
            master_.columns.push_back({QString::fromLatin1(name), dbText, 0, false, false, {}});
        master_.columns.push_back({QStringLiteral("rootpage"), dbLong, 0, false, false, {}});
        master_.columns.push_back({QStringLiteral("sql"), dbText, 0, false, false, {}});
        walk(master_, 1, {kNoId, kLastId}, 0,
             [this](qint64, Values&& values) { addSchemaRow(values); });
        schemaWhole_ = !master_.damagedPages && master_.failedCells == 0;
    }

    void addSchemaRow(const Values& values) {
        if (values.size() != 5 || values[0].kind != Kind::Text || values[1].kind != Kind::Text ||
            values[4].kind != Kind::Text)
            return;  // an index SQLite makes for a key of its own, or damage
        SchemaRow row{QString::fromUtf8(values[0].bytes), QString::fromUtf8(values[1].bytes),
                      QString::fromUtf8(values[2].bytes),
                      values[3].kind == Kind::Integer ? values[3].integer : 0,
                      QString::fromUtf8(values[4].bytes)};
        if (row.sql.isEmpty())
            return;
        // A name given twice with other contents (a leaf of the schema from before a change,
        // found among the pages no tree reaches): neither can be trusted.
        for (SchemaRow& known : schema_) {
            if (!sameName(known.name, row.name))
                continue;
            if (known.type != row.type || known.root != row.root || known.sql != row.sql)
                known.root = -1;
            return;
        }
        schema_.push_back(row);
    }

    bool namesProgramTable() const {
        return std::any_of(schema_.begin(), schema_.end(), [this](const SchemaRow& row) {
            return ownTable(row) && row.root > 0 && program_.hasTable(row.name);
        });
    }

    // Whether the file is one of the program's (readsAsProgramFile); `judging` where the search
    // stopped at the first leaf of the program's.
    bool programFile(bool judging) {
        if (program_.empty())
            return magic_ && !schema_.empty();
        if (ours_ || namesProgramTable())
            return true;
        if (magic_ && schemaWhole_)
            return false;  // a sound file of another program
        return judging ? foundProgramLeaf_ : mapHoldsProgramLeaf();
    }

    bool fitsProgramTable(const Shape& shape) const {
        return std::any_of(program_.tables.begin(), program_.tables.end(),
                           [&shape](const auto& table) {
                               return !table.second.withoutRowId &&
                                      size_t(shape.most) == table.second.columns.size() &&
                                      rowsFit(table.second.columns, shape);
                           });
    }

    bool mapHoldsProgramLeaf() const {
        return std::any_of(map_.begin(), map_.end(), [this](const auto& page) {
            return page.second.type == PageType::TableLeaf && page.second.whole &&
                   fitsProgramTable(page.second.shape);
        });
    }

    // Reads every page no tree has reached once, to find the leaves of the schema by their
    // records' shape, and to map the trees whose schema row is lost. `judging`: only as far as
    // the first leaf that reads as a table of the program.
    void searchFile(bool judging) {
        searched_ = true;
        for (qint64 number = 2; number <= pages_->count(); ++number) {
            if (pages_->use(number) != PageUse::Unread)
                continue;
            const QByteArray page = pages_->read(number);
            MappedPage mapped = mapPage(number, page);
            if (judging) {
                if (mapped.type == PageType::TableLeaf && mapped.whole &&
                    fitsProgramTable(mapped.shape)) {
                    foundProgramLeaf_ = true;
                    return;
                }
                continue;
            }
            if (mapped.schemaLeaf)
                pages_->keep(number, page);
            for (const quint32 child : mapped.children)
                referenced_.insert(child);
            map_.emplace(number, std::move(mapped));
        }
        // The schema's leaves that no tree reached, found by their shape.
        for (const auto& [number, mapped] : map_)
            if (mapped.schemaLeaf && pages_->use(number) == PageUse::Unread)
                walk(master_, number, {kNoId, kLastId}, 1,
                     [this](qint64, Values&& values) { addSchemaRow(values); });
        std::erase_if(schema_, [](const SchemaRow& row) { return row.root < 0; });
    }

    MappedPage mapPage(qint64 number, const QByteArray& page) const {
        MappedPage mapped;
        const std::optional<PageHeader> header = pageHeaderOf(page, number, pages_->usable());
        if (!header)
            return mapped;
        mapped.type = header->type;
        mapped.whole = true;
        bool schemaLeaf = header->type == PageType::TableLeaf && header->cellCount > 0;
        qint64 lastKey = kNoId;
        for (int i = 0; i < header->cellCount && mapped.whole; ++i) {
            const std::optional<int> start = cellStart(page, *header, i);
            if (!start) {
                mapped.whole = false;
                break;
            }
            if (header->type == PageType::TableInterior) {
                const std::optional<InteriorCell> cell = interiorCellAt(page, *header, *start);
                if (!cell || cell->key <= lastKey || !pages_->inFile(cell->child)) {
                    mapped.whole = false;
                    break;
                }
                lastKey = cell->key;
                mapped.children.push_back(cell->child);
                continue;
            }
            const std::optional<PayloadCell> cell =
                payloadCellAt(page, *header, *start, pages_->usable());
            const std::optional<std::vector<Kind>> kinds =
                cell ? recordKindsOf(page.constData() + cell->localStart, cell->localSize,
                                     cell->payloadSize)
                     : std::nullopt;
            if (!kinds || (header->type == PageType::TableLeaf && cell->rowId <= 0) ||
                (header->type == PageType::IndexInterior && !pages_->inFile(cell->child))) {
                mapped.whole = false;
                break;
            }
            mapped.shape.add(*kinds);
            if (header->type == PageType::TableLeaf) {
                mapped.shape.addId(cell->rowId);
                schemaLeaf = schemaLeaf && schemaRecord(page.constData() + cell->localStart,
                                                        cell->localSize, *kinds);
            }
            if (header->type == PageType::IndexInterior)
                mapped.children.push_back(cell->child);
        }
        if (header->interior()) {
            if (mapped.whole && pages_->inFile(header->rightChild))
                mapped.children.push_back(header->rightChild);
            else
                mapped.whole = false;
        }
        if (!mapped.whole)
            mapped.children.clear();
        mapped.schemaLeaf = mapped.whole && schemaLeaf;
        return mapped;
    }

    // Adds the program's own schema objects that the file's schema does not name: each table,
    // index, view and trigger of the program is in the new file. Where the file's schema did not
    // read whole, a table of the program it does not name may have lost its schema row: its tree
    // is looked for.
    // Whether a table or index of the program had to be taken so.
    bool mergeProgramSchema() {
        bool taken = false;
        for (const SchemaRow& row : program_.rows) {
            const bool named =
                std::any_of(schema_.begin(), schema_.end(),
                            [&row](const SchemaRow& s) { return sameName(s.name, row.name); });
            if (named)
                continue;
            schema_.push_back(row);
            taken =
                taken || row.type == QLatin1String("table") || row.type == QLatin1String("index");
        }
        return taken;
    }

    // Creates the tables and their indexes in the new file, to learn their columns and keys as
    // SQLite reads them; the indexes go again until the rows are in.
    void createSchema() {
        std::vector<SchemaRow> made;
        for (const SchemaRow& row : schema_) {
            if (ownTable(row) && !runSchemaSql(row.sql))
                continue;  // a statement that damage changed: the table can't be made
            made.push_back(row);
        }
        schema_ = std::move(made);
        for (const SchemaRow& row : schema_)
            if (row.type == QLatin1String("index"))
                runSchemaSql(row.sql);  // fails for an index of a table the file no longer names
        for (const SchemaRow& row : schema_) {
            if (!ownTable(row))
                continue;
            TableState table;
            table.schema = row;
            TableColumns columns = columnsOf(*to_, row.name);
            table.columns = std::move(columns.columns);
            table.withoutRowId = columns.withoutRowId;
            table.storedOrder = std::move(columns.storedOrder);
            readIndexes(table);
            if (row.fromProgram && !schemaWhole_) {
                table.rootLost = true;
                table.damagedPages = true;
                table.unreached.push_back({kNoId, kLastId});
            }
            tables_.push_back(std::move(table));
        }
        for (const SchemaRow& row : schema_)
            if (row.type == QLatin1String("index"))
                to_->exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoteName(row.name)));
    }

    void readIndexes(TableState& table) {
        if (table.withoutRowId)
            return;
        for (const SchemaRow& row : schema_) {
            if (row.type != QLatin1String("index") || !sameName(row.table, table.schema.name) ||
                (row.root < 2 && !row.fromProgram))
                continue;
            IndexState index;
            index.name = row.name;
            index.root = row.fromProgram ? 0 : row.root;
            Statement info(*to_,
                           QStringLiteral("SELECT cid FROM pragma_index_xinfo(?) WHERE key = 1 "
                                          "ORDER BY seqno"));
            info.bind(1, SqlValue::fromText(row.name));
            bool expression = false;
            while (info.step()) {
                const qint64 column = info.column(0).integer;
                expression = expression || column == -2;
                index.columns.push_back(static_cast<int>(column));
            }
            Statement kind(*to_, QStringLiteral("SELECT partial FROM pragma_index_list(?) WHERE "
                                                "name = ?"));
            kind.bind(1, SqlValue::fromText(table.schema.name));
            kind.bind(2, SqlValue::fromText(row.name));
            if (expression || index.columns.empty() || !kind.step())
                continue;  // an index on expressions holds no column to compare
            index.partial = kind.column(0).integer != 0;
            // An index whose tree is not found is no whole one.
            index.whole = index.root > 0;
            table.indexes.push_back(std::move(index));
        }
    }

    // --- Cells -------------------------------------------------------------------------------

    // The overflow pages a cell claimed, with their bytes: given back where its row is not kept.
    using Claimed = std::vector<std::pair<qint64, QByteArray>>;

    void giveBack(Claimed& claimed) {
        for (const auto& [number, bytes] : claimed)
            pages_->giveBack(number, bytes);
        claimed.clear();
    }

    // The payload of a cell (whose own bytes the caller has checked), its overflow pages read and
    // claimed; none where a page of it is no page of the file, is used otherwise, or holds a
    // sector of zeros in its part. It grows with the pages read: a size that damage changed
    // reserves nothing, and no payload grows beyond what the file holds.
    std::optional<QByteArray> payloadOf(const QByteArray& page, const PayloadCell& cell,
                                        Claimed& claimed) {
        if (cell.payloadSize > kLongestPayload)
            return std::nullopt;
        QByteArray payload = page.mid(cell.localStart, cell.localSize);
        if (!cell.firstOverflow)
            return payload;
        const qint64 pagesNeeded = overflowPagesOf(cell, pages_->usable());
        if (pagesNeeded > pages_->count())
            return std::nullopt;
        quint32 next = cell.firstOverflow;
        const int capacity = overflowCapacity(pages_->usable());
        for (qint64 i = 0; i < pagesNeeded; ++i) {
            if (!pages_->claim(next, PageUse::Overflow, freeListSound_))
                return std::nullopt;
            const QByteArray overflow = pages_->read(next);
            claimed.emplace_back(next, overflow);
            const int take = static_cast<int>(
                std::min<qint64>(capacity, cell.payloadSize - qint64(payload.size())));
            if (meetsZeroedSector(overflow, 4, 4 + take))
                return std::nullopt;
            payload.append(overflow.constData() + 4, take);
            next = pageNumberAt(overflow, 0);
            if ((i + 1 == pagesNeeded) != (next == 0))
                return std::nullopt;
        }
        return payload;
    }

    // The row a record holds, where each value is of the kind its column holds.
    static bool fitsTable(const TableState& table, const Values& values) {
        if (values.empty() || values.size() > table.columns.size())
            return false;
        for (size_t i = 0; i < values.size(); ++i) {
            const size_t column = table.withoutRowId ? size_t(table.storedOrder[i]) : i;
            if (column >= table.columns.size())
                return false;
            const ColumnRule& rule = table.columns[column];
            if (rule.rowIdAlias) {
                if (values[i].kind != Kind::Null)
                    return false;
                continue;
            }
            if (!rule.holdsKindOf(values[i]))
                return false;
        }
        if (table.withoutRowId && values.size() != table.storedOrder.size())
            return false;
        return true;
    }

    // Whether every value of a row is one the program itself could have written.
    static bool asTheProgramWrote(const TableState& table, const Values& values) {
        for (size_t i = 0; i < values.size(); ++i) {
            const size_t column = table.withoutRowId ? size_t(table.storedOrder[i]) : i;
            if (!table.columns[column].asTheProgramWrites(values[i]))
                return false;
        }
        return true;
    }

    // The row of the table leaf cell `index` of `page`: its id within `bounds` and its record,
    // which fits `table`. A cell whose record reads whole but is no row of `table` (or lies out
    // of its bounds) is Foreign: a page of another tree.
    CellRead rowOfCell(const QByteArray& page, const PageHeader& header, int index,
                       const IdRange& bounds, const TableState* table,
                       std::pair<qint64, Values>& row) {
        const std::optional<int> start = cellStart(page, header, index);
        if (!start)
            return CellRead::Broken;
        const std::optional<PayloadCell> cell =
            payloadCellAt(page, header, *start, pages_->usable());
        if (!cell || cell->rowId <= 0 || meetsZeroedSector(page, *start, cell->end))
            return CellRead::Broken;
        Claimed claimed;
        const std::optional<QByteArray> payload = payloadOf(page, *cell, claimed);
        std::optional<Values> values = payload ? recordOf(*payload) : std::nullopt;
        if (!values) {
            giveBack(claimed);
            return CellRead::Broken;
        }
        if (!bounds.holds(cell->rowId) || (table && !fitsTable(*table, *values))) {
            giveBack(claimed);
            return CellRead::Foreign;
        }
        row = {cell->rowId, std::move(*values)};
        return CellRead::Row;
    }

    // --- Tables ------------------------------------------------------------------------------

    using RowSink = std::function<void(qint64 id, Values&& values)>;

    bool claimTreePage(qint64 number, int depth) {
        if (number == 1 && depth == 0) {
            if (pages_->use(1) != PageUse::Unread)
                return false;
            pages_->setUse(1, PageUse::Tree);
            return true;
        }
        return number != 1 && pages_->claim(number, PageUse::Tree, freeListSound_);
    }

    // Walks the tree of `table` under `number`, whose ids lie in `bounds`, and gives each row
    // that checks to `sink`; the rows it gave. A page that does not read whole (or is reached
    // twice, or lies on a free list that can be trusted) keeps its range for the leaves no tree
    // reaches; one that gave the tree no row of it is given back.
    qint64 walk(TableState& table, qint64 number, const IdRange& bounds, int depth,
                const RowSink& sink) {
        const auto damaged = [&] {
            table.damagedPages = true;
            table.unreached.push_back(bounds);
            table.brokenPages.push_back(number);
        };
        if (depth > kDeepestTree || !claimTreePage(number, depth)) {
            damaged();
            return 0;
        }
        const QByteArray page = pages_->read(number);
        const std::optional<PageHeader> header = pageHeaderOf(page, number, pages_->usable());
        if (!header || !header->table()) {
            damaged();
            pages_->giveBack(number, page);
            return 0;
        }
        if (header->interior()) {
            std::vector<InteriorCell> cells;
            qint64 after = bounds.after;
            for (int i = 0; i < header->cellCount; ++i) {
                const std::optional<int> start = cellStart(page, *header, i);
                const std::optional<InteriorCell> cell =
                    start ? interiorCellAt(page, *header, *start) : std::nullopt;
                if (!cell || cell->key <= after || cell->key > bounds.last) {
                    damaged();
                    pages_->giveBack(number, page);
                    return 0;
                }
                after = cell->key;
                cells.push_back(*cell);
            }
            // A child outside the file (a file cut short) or at page 1 is damage below this page:
            // its range alone is not reached.
            qint64 given = 0;
            qint64 lowest = bounds.after;
            for (const InteriorCell& cell : cells) {
                given += walk(table, cell.child, {lowest, cell.key}, depth + 1, sink);
                lowest = cell.key;
            }
            if (lowest < bounds.last)
                given += walk(table, header->rightChild, {lowest, bounds.last}, depth + 1, sink);
            if (given == 0 && number != 1)
                pages_->giveBack(number, page);
            return given;
        }
        qint64 given = 0;
        qint64 failed = 0;
        bool foreign = false;
        for (int i = 0; i < header->cellCount; ++i) {
            std::pair<qint64, Values> row;
            const CellRead read = rowOfCell(page, *header, i, bounds, &table, row);
            if (read != CellRead::Row) {
                foreign = foreign || read == CellRead::Foreign;
                ++failed;
                continue;
            }
            ++given;
            sink(row.first, std::move(row.second));
        }
        if (given == 0 && foreign && number != 1) {
            // A page of another tree that a pointer damage changed led to.
            damaged();
            pages_->giveBack(number, page);
            return 0;
        }
        table.failedCells += failed;
        return given;
    }

    // The rows of a table with row ids: each one that checks goes into the new file, with the
    // fingerprints of its indexed columns, in the order of its id.
    void walkTable(TableState& table) {
        if (table.withoutRowId) {
            walkKeyed(table, table.schema.root, 0);
            return;
        }
        walk(table, table.schema.root, {kNoId, kLastId}, 0,
             [&table, this](qint64 id, Values&& values) {
                 if (!table.keptIds.empty() && id <= table.keptIds.back()) {
                     ++table.failedCells;  // an id the walk had: a cell pointer that points twice
                     return;
                 }
                 insertRow(table, id, values);
                 table.keptIds.push_back(id);
                 for (IndexState& index : table.indexes)
                     index.keptFingerprints.push_back(rowFingerprint(table, index, values, id));
                 if (table.vouchAll || !asTheProgramWrote(table, values))
                     table.doubtful.insert(id);
             });
        table.highestId =
            std::max(table.highestId, table.keptIds.empty() ? 0 : table.keptIds.back());
    }

    void insertRow(TableState& table, qint64 id, const Values& values) {
        Statement& insert = insertOf(table, int(values.size()));
        sqlite3_stmt* handle = insert.handle();
        int at = 1;
        if (!table.withoutRowId)
            sqlite3_bind_int64(handle, at++, id);
        for (size_t i = 0; i < values.size(); ++i)
            if (table.withoutRowId || !table.columns[i].rowIdAlias)
                bindValue(handle, at++, values[i]);
        table.kept += insert.run();
        insert.reset();
    }

    Statement& insertOf(TableState& table, int count) {
        std::unique_ptr<Statement>& insert = table.inserts[count];
        if (!insert) {
            QStringList columns;
            QStringList marks;
            if (!table.withoutRowId) {
                columns << QStringLiteral("rowid");
                marks << QStringLiteral("?");
            }
            for (int i = 0; i < count; ++i) {
                const size_t column =
                    table.withoutRowId ? size_t(table.storedOrder[size_t(i)]) : size_t(i);
                if (!table.withoutRowId && table.columns[column].rowIdAlias)
                    continue;
                columns << quoteName(table.columns[column].name);
                marks << QStringLiteral("?");
            }
            insert = std::make_unique<Statement>(
                *to_, QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                          .arg(quoteName(table.schema.name), columns.join(QLatin1String(", ")),
                               marks.join(QLatin1String(", "))));
        }
        return *insert;
    }

    // A table without row ids: every cell of its tree holds a row, also those of its interior
    // pages. A page that does not read whole gives the cells that check; below it no row can be
    // reached. Its values are held to what the program writes: no index vouches for them.
    void walkKeyed(TableState& table, qint64 number, int depth) {
        const auto damaged = [&table] {
            table.damagedPages = true;
            table.unreached.push_back({kNoId, kLastId});
        };
        if (depth > kDeepestTree || !pages_->claim(number, PageUse::Tree, freeListSound_)) {
            damaged();
            return;
        }
        const QByteArray page = pages_->read(number);
        const std::optional<PageHeader> header = pageHeaderOf(page, number, pages_->usable());
        if (!header || header->table()) {
            damaged();
            pages_->giveBack(number, page);
            return;
        }
        std::vector<quint32> children;
        bool whole = true;
        for (int i = 0; i < header->cellCount; ++i) {
            const std::optional<int> start = cellStart(page, *header, i);
            const std::optional<PayloadCell> cell =
                start ? payloadCellAt(page, *header, *start, pages_->usable()) : std::nullopt;
            std::optional<Values> values;
            Claimed claimed;
            if (cell && !meetsZeroedSector(page, *start, cell->end))
                if (const std::optional<QByteArray> payload = payloadOf(page, *cell, claimed))
                    values = recordOf(*payload);
            if (!values || !fitsTable(table, *values) || !asTheProgramWrote(table, *values)) {
                giveBack(claimed);
                whole = false;
                ++table.failedCells;
                continue;
            }
            insertRow(table, 0, *values);
            if (header->interior())
                children.push_back(cell->child);
        }
        if (!header->interior())
            return;
        if (!whole) {
            damaged();
            return;
        }
        for (const quint32 child : children)
            walkKeyed(table, child, depth + 1);
        walkKeyed(table, header->rightChild, depth + 1);
    }

    // --- Trees whose schema row is lost ------------------------------------------------------

    // A tree of pages that no tree of the schema reached: a page that no page of the file's map
    // names as its child, and those below it.
    struct LostTree {
        qint64 root = 0;
        bool table = true;
        bool whole = true;
        bool interiorRoot = false;  // a tree of more than one level
        qint64 pages = 0;
        Shape shape;
    };

    std::vector<LostTree> lostTrees(bool tables) const {
        std::unordered_set<qint64> named;
        for (const SchemaRow& row : schema_)
            named.insert(row.root);
        std::vector<LostTree> trees;
        for (const auto& [number, mapped] : map_) {
            if (pages_->use(number) != PageUse::Unread || referenced_.contains(number) ||
                named.contains(number) ||
                (mapped.type == PageType::TableInterior || mapped.type == PageType::TableLeaf) !=
                    tables)
                continue;
            LostTree tree;
            tree.root = number;
            tree.table = tables;
            tree.interiorRoot =
                mapped.type == PageType::TableInterior || mapped.type == PageType::IndexInterior;
            std::vector<qint64> stack{number};
            std::unordered_set<qint64> seen;
            while (!stack.empty()) {
                const qint64 at = stack.back();
                stack.pop_back();
                const auto page = map_.find(at);
                if (page == map_.end() || !seen.insert(at).second ||
                    pages_->use(at) != PageUse::Unread) {
                    tree.whole = false;
                    continue;
                }
                tree.whole = tree.whole && page->second.whole;
                ++tree.pages;
                tree.shape.merge(page->second.shape);
                for (const quint32 child : page->second.children)
                    stack.push_back(child);
            }
            if (tree.shape.most > 0)
                trees.push_back(std::move(tree));
        }
        return trees;
    }

    // The tables whose rows a lost tree's records can be: tables with row ids that lost their
    // schema row. Of those, the ones whose columns its records' shape matches most closely: as
    // many columns as its records hold values, and where every record holds null, the table's
    // own row id (which a record holds as null), where no record does, another column.
    std::vector<TableState*> lostTablesFitting(const Shape& shape) {
        std::vector<std::pair<TableState*, int>> fitting;
        for (TableState& table : tables_) {
            if (!table.rootLost || table.withoutRowId || !rowsFit(table.columns, shape))
                continue;
            int misses = size_t(shape.most) == table.columns.size() ? 0 : 1;
            for (size_t i = 0; i < shape.kinds.size(); ++i)
                misses += table.columns[i].rowIdAlias != (shape.kinds[i] == kindBit(Kind::Null));
            fitting.emplace_back(&table, misses);
        }
        int fewest = INT_MAX;
        for (const auto& [table, misses] : fitting)
            fewest = std::min(fewest, misses);
        std::vector<TableState*> closest;
        for (const auto& [table, misses] : fitting)
            if (misses == fewest)
                closest.push_back(table);
        return closest;
    }

    // Whether a lost tree's rows may be those of a table whose root is known, below a page of its
    // tree that did not read whole: the sweep tells them leaf by leaf.
    bool mayBeReachedRows(const Shape& shape) const {
        return std::any_of(tables_.begin(), tables_.end(), [&shape](const TableState& table) {
            return !table.rootLost && !table.withoutRowId && rowsFit(table.columns, shape) &&
                   std::any_of(table.unreached.begin(), table.unreached.end(),
                               [&shape](const IdRange& r) {
                                   return r.holds(shape.firstId) || r.holds(shape.lastId);
                               });
        });
    }

    // The trees of tables whose schema row is lost. A table takes the largest tree that fits it
    // alone as its own, as if its schema row had named it. Its rows are kept as those of any tree
    // where nothing else can be taken for it: it is the only tree that fits the table and the free
    // list can be trusted (no page of deleted rows lies outside it), or it is the only one of more
    // than one level (a page freed when rows were deleted is a leaf alone). Else they are kept
    // only where a whole index vouches for them. The leaves of every other tree are told to their
    // table by the sweep, as leaves that no tree reaches; where the free list can be trusted, a
    // tree that fits no table, or more than one, is kept as a table of its own.
    void placeLostTables() {
        std::vector<LostTree> trees = lostTrees(true);
        for (TableState& table : tables_)
            table.foundRowsFit =
                table.rootLost && std::any_of(trees.begin(), trees.end(), [&table](const auto& t) {
                    return rowsFit(table.columns, t.shape);
                });
        std::map<TableState*, std::vector<const LostTree*>> fitting;
        for (const LostTree& tree : trees) {
            if (mayBeReachedRows(tree.shape))
                continue;
            const std::vector<TableState*> tables = lostTablesFitting(tree.shape);
            if (tables.size() == 1)
                fitting[tables.front()].push_back(&tree);
            else if (freeListSound_)
                keepFoundTree(tree, tables);
        }
        for (auto& [table, candidates] : fitting) {
            const LostTree* largest = *std::max_element(
                candidates.begin(), candidates.end(),
                [](const LostTree* a, const LostTree* b) { return a->pages < b->pages; });
            const auto levels = std::count_if(candidates.begin(), candidates.end(),
                                              [](const LostTree* t) { return t->interiorRoot; });
            table->rootLost = false;
            table->vouchAll = !(freeListSound_ && candidates.size() == 1) &&
                              !(largest->interiorRoot && levels == 1);
            // Rows a tree that may be another's gave can't be counted as the table's.
            if (candidates.size() == 1 && !table->vouchAll) {
                table->damagedPages = false;
                table->unreached.clear();
            }
            table->schema.root = largest->root;
            walkTable(*table);
        }
    }

    // The rows of a lost tree whose table is not known, each with as many values as it holds.
    std::vector<std::pair<qint64, Values>> rowsOfTree(const LostTree& tree) {
        TableState any;
        any.schema.root = tree.root;
        for (int i = 1; i <= tree.shape.most; ++i)
            any.columns.push_back(
                {QStringLiteral("c%1").arg(i), dbUnknownType, 0, false, false, {}});
        std::vector<std::pair<qint64, Values>> rows;
        walk(any, tree.root, {kNoId, kLastId}, 0,
             [&rows](qint64 id, Values&& values) { rows.emplace_back(id, std::move(values)); });
        return rows;
    }

    // Whether the rows of a tree that fits no table are SQLite's own counters of the AutoNumber
    // columns, whose schema row is lost: each a name of a table of the schema and a number. They
    // are read as the counters.
    bool readAsCounters(const std::vector<std::pair<qint64, Values>>& rows) {
        const bool named = std::any_of(schema_.begin(), schema_.end(), [](const SchemaRow& row) {
            return sameName(row.name, QLatin1String("sqlite_sequence")) && row.root > 1;
        });
        const bool counters =
            !named && !rows.empty() &&
            std::all_of(rows.begin(), rows.end(), [this](const auto& row) {
                const Values& values = row.second;
                if (values.size() != 2 || values[0].kind != Kind::Text ||
                    values[1].kind != Kind::Integer)
                    return false;
                const QString table = QString::fromUtf8(values[0].bytes);
                return std::any_of(tables_.begin(), tables_.end(), [&table](const TableState& t) {
                    return sameName(t.schema.name, table);
                });
            });
        if (counters)
            for (const auto& [id, values] : rows)
                counters_[QString::fromUtf8(values[0].bytes)] = values[1].integer;
        return counters;
    }

    // Keeps the rows of a tree that fits no table, or more than one, as a table of its own.
    void keepFoundTree(const LostTree& tree, const std::vector<TableState*>& fitting) {
        const std::vector<std::pair<qint64, Values>> rows = rowsOfTree(tree);
        if (fitting.empty() && readAsCounters(rows))
            return;
        const QString name = foundTableName(tree.root);
        QStringList columns{QStringLiteral("\"id\" INTEGER PRIMARY KEY")};
        for (int i = 1; i <= tree.shape.most; ++i)
            columns << QStringLiteral("\"c%1\"").arg(i);
        to_->exec(QStringLiteral("CREATE TABLE %1 (%2)")
                      .arg(quoteName(name), columns.join(QLatin1String(", "))));
        Statement insert(
            *to_, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                      .arg(quoteName(name), QStringList(tree.shape.most + 1, QStringLiteral("?"))
                                                .join(QLatin1String(", "))));
        FoundTable told{name, 0, {}};
        for (const TableState* table : fitting)
            told.fits << table->schema.name;
        for (const auto& [id, values] : rows) {
            sqlite3_stmt* handle = insert.handle();
            sqlite3_bind_int64(handle, 1, id);
            for (int i = 0; i < tree.shape.most; ++i)
                bindValue(handle, i + 2,
                          size_t(i) < values.size() ? values[size_t(i)] : StoredValue{});
            told.rows += insert.run();
            insert.reset();
        }
        report_->foundTables.push_back(std::move(told));
    }

    // The trees of indexes whose schema row is lost: an index takes a tree whose entries have the
    // shape of its own and agree with the rows kept of its table, where no other index's do. An
    // index that takes one tree, which reads whole, is a whole index.
    void placeLostIndexes() {
        std::vector<LostTree> trees = lostTrees(false);
        for (const LostTree& tree : trees) {
            std::vector<Candidate> candidates;
            for (TableState& table : tables_) {
                if (table.withoutRowId)
                    continue;
                for (int i = 0; i < int(table.indexes.size()); ++i) {
                    const IndexState& index = table.indexes[size_t(i)];
                    if (index.root == 0 && !index.partial && entriesFit(table, index, tree.shape))
                        candidates.emplace_back(&table, i);
                }
            }
            if (!candidates.empty())
                placeLostIndex(tree, candidates);
        }
    }

    // Whether records of `shape` can be rows of `table`, which has no row ids: as many values as
    // it has columns, in the order its records hold them, each of a kind its column holds.
    static bool keyedRowsFit(const TableState& table, const Shape& shape) {
        if (shape.most == 0 || size_t(shape.most) != table.storedOrder.size() ||
            shape.fewest != shape.most)
            return false;
        for (size_t i = 0; i < shape.kinds.size(); ++i)
            if ((shape.kinds[i] & ~kindsHeldBy(table.columns[size_t(table.storedOrder[i])])) != 0)
                return false;
        return true;
    }

    // The trees of tables without row ids whose schema row is lost: their rows lie in pages of
    // an index's kind, each record a whole row. A table takes a tree left once the indexes took
    // theirs whose records fit its columns and those of no other table or index that lost its
    // schema row, as the tables with row ids take theirs. Nothing vouches for a row of such a
    // table: where another tree fits it too, or a page of deleted rows may be taken for it (the
    // free list can't be trusted and the tree is a leaf alone), none is taken, and its losses
    // stay uncounted.
    void placeLostKeyedTables() {
        const std::vector<LostTree> trees = lostTrees(false);
        std::map<TableState*, std::vector<const LostTree*>> fitting;
        for (const LostTree& tree : trees) {
            std::vector<TableState*> tables;
            bool anIndexFits = false;
            for (TableState& table : tables_) {
                if (table.rootLost && table.withoutRowId && keyedRowsFit(table, tree.shape))
                    tables.push_back(&table);
                for (const IndexState& index : table.indexes)
                    anIndexFits = anIndexFits || (index.root == 0 && index.trees == 0 &&
                                                  entriesFit(table, index, tree.shape));
            }
            for (TableState* table : tables)
                table->foundRowsFit = true;
            if (tables.size() == 1 && !anIndexFits)
                fitting[tables.front()].push_back(&tree);
        }
        for (auto& [table, candidates] : fitting) {
            const LostTree& tree = *candidates.front();
            if (candidates.size() != 1 || !(freeListSound_ || tree.interiorRoot))
                continue;
            table->rootLost = false;
            table->damagedPages = false;
            table->unreached.clear();
            table->schema.root = tree.root;
            walkKeyed(*table, tree.root, 0);
        }
        if (!freeListSound_)
            return;
        for (const LostTree& tree : lostTrees(false))
            if (tree.shape.kinds.back() != kindBit(Kind::Integer))
                keepFoundKeyedTree(tree);
    }

    // A name for a table of rows whose table could not be told, by the root of their tree.
    QString foundTableName(qint64 root) const {
        for (int n = 1;; ++n) {
            const QString name = QStringLiteral("lost_and_found_%1").arg(root) +
                                 (n > 1 ? QStringLiteral("_%1").arg(n) : QString());
            if (std::none_of(schema_.begin(), schema_.end(),
                             [&name](const SchemaRow& r) { return sameName(r.name, name); }))
                return name;
        }
    }

    // Keeps the rows of a tree of an index's kind that no index or table took, and that is no
    // index of a table with row ids (a record of it ends with no row id): the tree of another
    // program's table without row ids whose schema row is lost, as a table of its own, each
    // record that reads whole a row of as many columns as it holds values.
    void keepFoundKeyedTree(const LostTree& tree) {
        TableState found;
        found.schema.name = foundTableName(tree.root);
        found.withoutRowId = true;
        QStringList columns;
        for (int i = 1; i <= tree.shape.most; ++i) {
            found.columns.push_back(
                {QStringLiteral("c%1").arg(i), dbUnknownType, 0, false, false, {}});
            found.storedOrder.push_back(i - 1);
            columns << QStringLiteral("\"c%1\"").arg(i);
        }
        to_->exec(QStringLiteral("CREATE TABLE %1 (%2)")
                      .arg(quoteName(found.schema.name), columns.join(QLatin1String(", "))));
        walkKeyed(found, tree.root, 0);
        report_->foundTables.push_back({found.schema.name, found.kept, {}});
    }

    struct Entry {
        qint64 id;
        Values key;
    };
    using Candidate = std::pair<TableState*, int>;  // a table, and the place of its index

    // Reads a lost index tree and gives its entries to the one candidate index they agree with:
    // told once kTellingEntries entries agree with its table's rows and every other candidate's
    // disagree, or at the tree's end by one agreement and no disagreement. Entries are held until
    // then, kUntoldEntries at most.
    void placeLostIndex(const LostTree& tree, const std::vector<Candidate>& candidates) {
        constexpr int kUntold = -1;
        constexpr int kNone = -2;
        std::vector<int> agree(candidates.size(), 0);
        std::vector<int> disagree(candidates.size(), 0);
        std::vector<Entry> untold;
        int told = kUntold;
        bool whole = tree.whole;
        const auto tell = [&](int least) {
            int found = kNone;
            for (size_t c = 0; c < candidates.size(); ++c) {
                if (disagree[c] > 0 || agree[c] == 0)
                    continue;
                if (found != kNone || agree[c] < least)
                    return kNone;  // the entries agree with two indexes alike, or not yet enough
                found = int(c);
            }
            return found;
        };
        const auto take = [&](Entry& entry) {
            const auto& [table, which] = candidates[size_t(told)];
            Values key = std::move(entry.key);
            key.push_back(StoredValue{Kind::Integer, entry.id, 0, {}});
            if (!entryFits(*table, table->indexes[size_t(which)], key)) {
                whole = false;
                return;
            }
            key.pop_back();
            noteEntry(*table, which, entry.id, key);
        };
        const auto compare = [&](const Entry& entry) {
            const quint32 print = keyFingerprint(entry.key);
            for (size_t c = 0; c < candidates.size(); ++c) {
                const auto& [table, which] = candidates[c];
                const auto kept =
                    std::lower_bound(table->keptIds.begin(), table->keptIds.end(), entry.id);
                if (kept == table->keptIds.end() || *kept != entry.id)
                    continue;
                const quint32 rowPrint =
                    table->indexes[size_t(which)]
                        .keptFingerprints[size_t(kept - table->keptIds.begin())];
                if (rowPrint != 0)
                    ++(rowPrint == print ? agree[c] : disagree[c]);
            }
        };
        const auto takeUntold = [&] {
            for (Entry& entry : untold)
                take(entry);
            untold.clear();
        };
        walkEntries(tree.root, 0, whole, [&](qint64 id, Values&& key) {
            Entry entry{id, std::move(key)};
            if (told >= 0) {
                take(entry);
                return;
            }
            if (told == kNone)
                return;
            compare(entry);
            untold.push_back(std::move(entry));
            if (const int found = tell(kTellingEntries); found >= 0) {
                told = found;
                takeUntold();
            } else if (untold.size() > kUntoldEntries) {
                told = kNone;
                untold.clear();
            }
        });
        if (told == kUntold) {
            told = tell(1);
            if (told >= 0)
                takeUntold();
        }
        if (told < 0)
            return;
        IndexState& index =
            candidates[size_t(told)].first->indexes[size_t(candidates[size_t(told)].second)];
        ++index.trees;
        index.whole = whole && index.trees == 1;
    }

    // Reads the entries of an index tree whose index is not known yet: every page that reads as
    // a page of an index with entries whose record reads whole and ends with a row id.
    void walkEntries(qint64 number, int depth, bool& whole,
                     const std::function<void(qint64 id, Values&& key)>& sink) {
        if (depth > kDeepestTree || !pages_->claim(number, PageUse::Tree, freeListSound_)) {
            whole = false;
            return;
        }
        const QByteArray page = pages_->read(number);
        const std::optional<PageHeader> header = pageHeaderOf(page, number, pages_->usable());
        if (!header || header->table()) {
            whole = false;
            pages_->giveBack(number, page);
            return;
        }
        std::vector<Entry> entries;
        std::vector<quint32> children;
        if (!readEntries(page, *header, nullptr, nullptr, entries, children)) {
            whole = false;
            return;
        }
        for (Entry& entry : entries)
            sink(entry.id, std::move(entry.key));
        if (!header->interior())
            return;
        for (const quint32 child : children)
            walkEntries(child, depth + 1, whole, sink);
        walkEntries(header->rightChild, depth + 1, whole, sink);
    }

    // The entries of an index page, each a key and the row id after it (of `index`, where it is
    // known, of the kinds its columns hold), and the children of an interior page; false where a
    // cell does not read so.
    bool readEntries(const QByteArray& page, const PageHeader& header, const TableState* table,
                     const IndexState* index, std::vector<Entry>& entries,
                     std::vector<quint32>& children) {
        for (int i = 0; i < header.cellCount; ++i) {
            const std::optional<int> start = cellStart(page, header, i);
            const std::optional<PayloadCell> cell =
                start ? payloadCellAt(page, header, *start, pages_->usable()) : std::nullopt;
            std::optional<Values> values;
            Claimed claimed;
            if (cell && !meetsZeroedSector(page, *start, cell->end))
                if (const std::optional<QByteArray> payload = payloadOf(page, *cell, claimed))
                    values = recordOf(*payload);
            const bool fits =
                values && (index ? entryFits(*table, *index, *values)
                                 : !values->empty() && values->back().kind == Kind::Integer &&
                                       values->back().integer > 0);
            if (!fits) {
                giveBack(claimed);
                return false;
            }
            const qint64 id = values->back().integer;
            values->pop_back();
            entries.push_back({id, std::move(*values)});
            if (header.interior())
                children.push_back(cell->child);
        }
        return true;
    }

    // --- Indexes -----------------------------------------------------------------------------

    // Reads the entries of an index: each is compared with the row the walk of the table kept
    // under its id, or noted for a row it did not. Only pages that read whole tell anything.
    void walkIndex(TableState& table, int which) {
        walkIndexPage(table, which, table.indexes[size_t(which)].root, 0);
    }

    void walkIndexPage(TableState& table, int which, qint64 number, int depth) {
        IndexState& index = table.indexes[size_t(which)];
        if (depth > kDeepestTree || !pages_->claim(number, PageUse::Tree, freeListSound_)) {
            index.whole = false;
            return;
        }
        const QByteArray page = pages_->read(number);
        const std::optional<PageHeader> header = pageHeaderOf(page, number, pages_->usable());
        if (!header || header->table()) {
            index.whole = false;
            pages_->giveBack(number, page);
            return;
        }
        std::vector<Entry> entries;
        std::vector<quint32> children;
        if (!readEntries(page, *header, &table, &index, entries, children)) {
            index.whole = false;
            return;  // a page that does not read whole tells nothing, nor do its children
        }
        for (const Entry& entry : entries)
            noteEntry(table, which, entry.id, entry.key);
        if (!header->interior())
            return;
        for (const quint32 child : children)
            walkIndexPage(table, which, child, depth + 1);
        walkIndexPage(table, which, header->rightChild, depth + 1);
    }

    void noteEntry(TableState& table, int which, qint64 id, const Values& key) {
        IndexState& index = table.indexes[size_t(which)];
        ++index.entries;
        table.highestId = std::max(table.highestId, id);
        if (!index.partial)
            index.namedIds.push_back(id);
        const quint32 entryPrint = keyFingerprint(key);
        const auto kept = std::lower_bound(table.keptIds.begin(), table.keptIds.end(), id);
        if (kept != table.keptIds.end() && *kept == id) {
            const quint32 rowPrint = index.keptFingerprints[size_t(kept - table.keptIds.begin())];
            if (rowPrint != 0 && rowPrint != entryPrint) {
                table.rejected.insert(id);
                table.contradicted.insert(id);
                keepEntry(table, which, id, key);
            } else if (!index.partial && table.doubtful.contains(id)) {
                table.vouches.emplace_back(id, which);
            }
            return;
        }
        table.unkept.push_back({id, which, entryPrint});
        if (!index.partial) {
            table.named.push_back(id);
            keepEntry(table, which, id, key);
        }
    }

    // Once every index of a table is read: a row that an index read whole does not name is no
    // row of the table, and a row with a value the program would not have written stays only
    // where an entry of a whole index vouches for it.
    void indexesRead(TableState& table) {
        for (IndexState& index : table.indexes) {
            if (index.whole && !index.partial && (index.root > 0 || index.trees > 0)) {
                std::vector<qint64>& ids = index.namedIds;
                std::sort(ids.begin(), ids.end());
                for (const qint64 id : table.keptIds)
                    if (!std::binary_search(ids.begin(), ids.end(), id))
                        table.rejected.insert(id);
            }
            index.namedIds = {};
        }
        std::sort(table.vouches.begin(), table.vouches.end());
        for (const qint64 id : table.doubtful) {
            const auto [first, last] =
                std::equal_range(table.vouches.begin(), table.vouches.end(), std::pair(id, -1),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
            const bool vouched = std::any_of(first, last, [&table](const auto& vouch) {
                const IndexState& index = table.indexes[size_t(vouch.second)];
                return index.whole && (index.root > 0 || index.trees > 0);
            });
            if (!vouched) {
                table.rejected.insert(id);
                table.contradicted.insert(id);  // listed with the values it holds
            }
        }
        table.vouches = {};
        std::sort(table.named.begin(), table.named.end());
        table.named.erase(std::unique(table.named.begin(), table.named.end()), table.named.end());
        std::sort(table.unkept.begin(), table.unkept.end());
    }

    // What an index holds for a row that may be lost.
    void keepEntry(TableState& table, int which, qint64 id, const Values& key) {
        if (!keepEntry_) {
            to_->exec(QStringLiteral(
                "CREATE TEMP TABLE IF NOT EXISTS salvage_entries (tbl INTEGER, id INTEGER, idx "
                "INTEGER, v INTEGER, value, PRIMARY KEY (tbl, id, idx, v)) WITHOUT ROWID"));
            keepEntry_ = std::make_unique<Statement>(
                *to_, QStringLiteral(
                          "INSERT OR REPLACE INTO temp.salvage_entries VALUES (?, ?, ?, ?, ?)"));
        }
        const qint64 tableNumber = &table - tables_.data();
        for (size_t i = 0; i < key.size(); ++i) {
            sqlite3_stmt* handle = keepEntry_->handle();
            sqlite3_bind_int64(handle, 1, tableNumber);
            sqlite3_bind_int64(handle, 2, id);
            sqlite3_bind_int64(handle, 3, which);
            sqlite3_bind_int64(handle, 4, qint64(i));
            bindValue(handle, 5, key[i]);
            keepEntry_->run();
            keepEntry_->reset();
        }
    }

    // Claims the pages of the trees the schema names that the salvage reads nothing of (SQLite's
    // own tables, indexes of tables without row ids or on expressions), so that no leaf of them
    // is taken for a leaf of a table that lost its own. A page that is no page of such a tree is
    // given back.
    void claimOtherTrees() {
        for (const SchemaRow& row : schema_) {
            const bool read =
                std::any_of(tables_.begin(), tables_.end(), [&row](const TableState& table) {
                    return table.schema.root == row.root ||
                           std::any_of(table.indexes.begin(), table.indexes.end(),
                                       [&row](const IndexState& i) { return i.root == row.root; });
                });
            if (!read && row.root >= 2 && !sameName(row.name, QLatin1String("sqlite_sequence")))
                claimTree(row.root, 0, row.type == QLatin1String("table"));
        }
    }

    void claimTree(qint64 number, int depth, bool table) {
        if (depth > kDeepestTree || !pages_->claim(number, PageUse::Tree, freeListSound_))
            return;
        const QByteArray page = pages_->read(number);
        const std::optional<PageHeader> header = pageHeaderOf(page, number, pages_->usable());
        if (!header || header->table() != table) {
            pages_->giveBack(number, page);
            return;
        }
        if (!header->interior())
            return;
        for (int i = 0; i < header->cellCount; ++i) {
            const std::optional<int> start = cellStart(page, *header, i);
            if (!start)
                continue;
            if (header->type == PageType::TableInterior) {
                if (const auto cell = interiorCellAt(page, *header, *start))
                    claimTree(cell->child, depth + 1, table);
            } else if (const auto cell = payloadCellAt(page, *header, *start, pages_->usable())) {
                claimTree(cell->child, depth + 1, table);
            }
        }
        claimTree(header->rightChild, depth + 1, table);
    }

    // --- Leaves no tree reaches --------------------------------------------------------------

    // Reads every page that no tree, overflow chain or free list that can be trusted claimed, and
    // gives each table leaf among them to the one table whose rows it holds: every cell that
    // checks reads as a row of that table and lies in a range of it that no tree reached.
    void sweep() {
        for (qint64 number = 2; number <= pages_->count(); ++number) {
            if (pages_->use(number) != PageUse::Unread)
                continue;
            pages_->setUse(number, PageUse::Swept);
            const QByteArray page = pages_->read(number);
            const std::optional<PageHeader> header = pageHeaderOf(page, number, pages_->usable());
            if (!header || header->type != PageType::TableLeaf)
                continue;
            std::vector<std::pair<qint64, Values>> rows;
            for (int i = 0; i < header->cellCount; ++i) {
                std::pair<qint64, Values> row;
                if (rowOfCell(page, *header, i, {kNoId, kLastId}, nullptr, row) == CellRead::Row)
                    rows.push_back(std::move(row));
            }
            if (!rows.empty())
                placeOnLeaf(number, rows);
        }
    }

    // A table that lost its schema row and whose tree was not found held no row where the file
    // shows it: the file is as long as its header counts, every page that no tree, overflow chain
    // or free list took reads whole as a page of a tree but those of the schema's own tree, and
    // no tree of rows that no schema row names fits its columns. So an empty table is told as
    // one whose every row was kept, not as one whose losses can't be counted. Where any page
    // else did not read whole, it may have been the table's, and its losses stay uncounted.
    void tellEmptyTables() {
        if (headerPages_ != pages_->count())
            return;
        for (const auto& [number, mapped] : map_) {
            const PageUse use = pages_->use(number);
            if (!mapped.whole && (use == PageUse::Unread || use == PageUse::Swept) &&
                std::find(master_.brokenPages.begin(), master_.brokenPages.end(), number) ==
                    master_.brokenPages.end())
                return;
        }
        for (TableState& table : tables_) {
            if (!table.rootLost || table.foundRowsFit || table.withoutRowId)
                continue;
            table.rootLost = false;
            table.damagedPages = false;
            table.unreached.clear();
        }
    }

    // Whether a whole index of `table` names `id` among the rows its walk did not keep.
    bool namedByWholeIndex(const TableState& table, qint64 id) const {
        auto entry =
            std::lower_bound(table.unkept.begin(), table.unkept.end(), UnkeptEntry{id, -1, 0});
        for (; entry != table.unkept.end() && entry->id == id; ++entry) {
            const IndexState& index = table.indexes[size_t(entry->index)];
            if (index.whole && !index.partial && (index.root > 0 || index.trees > 0))
                return true;
        }
        return false;
    }

    void placeOnLeaf(qint64 number, std::vector<std::pair<qint64, Values>>& rows) {
        TableState* owner = nullptr;
        for (TableState& table : tables_) {
            if (table.withoutRowId || table.unreached.empty())
                continue;
            const bool fits = std::all_of(rows.begin(), rows.end(), [&table](const auto& row) {
                return fitsTable(table, row.second) &&
                       std::any_of(table.unreached.begin(), table.unreached.end(),
                                   [&row](const IdRange& r) { return r.holds(row.first); });
            });
            if (!fits)
                continue;
            if (owner)
                return;  // the rows of two tables alike: the leaf can't be told to either
            owner = &table;
        }
        if (!owner)
            return;  // no table misses rows like these: a page of no table
        TableState& table = *owner;
        UnplacedLeaf leaf{number, {}, false};
        // No id the tree holds, each named by a whole index (a deleted row stands in none), and
        // each as every index holds it; in a table without an index nothing tells a row of it
        // from one deleted long ago.
        bool sound = table.indexed();
        for (const auto& [id, values] : rows) {
            leaf.ids.push_back(id);
            table.highestId = std::max(table.highestId, id);
            if (std::binary_search(table.keptIds.begin(), table.keptIds.end(), id) ||
                !namedByWholeIndex(table, id) || !agreesWithIndexes(table, id, values))
                sound = false;
        }
        if (sound) {
            for (const auto& [id, values] : rows) {
                insertRow(table, id, values);
                table.laterIds.push_back(id);
            }
            leaf.taken = true;
        } else {
            for (const auto& [id, values] : rows)
                lostFromLeaf(table, id, values);
        }
        table.leaves.push_back(std::move(leaf));
    }

    bool agreesWithIndexes(const TableState& table, qint64 id, const Values& values) const {
        auto entry =
            std::lower_bound(table.unkept.begin(), table.unkept.end(), UnkeptEntry{id, -1, 0});
        for (; entry != table.unkept.end() && entry->id == id; ++entry) {
            const quint32 rowPrint =
                rowFingerprint(table, table.indexes[size_t(entry->index)], values, id);
            if (rowPrint != 0 && rowPrint != entry->fingerprint)
                return false;
        }
        return true;
    }

    LostRow lostRowOf(const TableState& table, qint64 id, const Values& values) const {
        LostRow row;
        row.table = table.schema.name;
        row.id = id;
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const std::optional<StoredValue> value = columnValue(table, values, int(i), id);
            row.columns << table.columns[i].name;
            row.values.push_back(value ? sqlValueOf(*value) : SqlValue::null());
        }
        return row;
    }

    void lostFromLeaf(const TableState& table, qint64 id, const Values& values) {
        LostRow row = lostRowOf(table, id, values);
        row.fromUnplacedLeaf = true;
        leafRows_.push_back(std::move(row));
    }

    // Two leaves that hold the same id can't both be the table's: neither is kept.
    void placeLeaves(TableState& table) {
        std::map<qint64, int> holders;
        for (const UnplacedLeaf& leaf : table.leaves)
            for (const qint64 id : leaf.ids)
                ++holders[id];
        for (UnplacedLeaf& leaf : table.leaves) {
            if (!leaf.taken || std::all_of(leaf.ids.begin(), leaf.ids.end(),
                                           [&holders](qint64 id) { return holders[id] == 1; }))
                continue;
            leaf.taken = false;
            for (const qint64 id : leaf.ids) {
                LostRow lost = readBack(table, id);
                lost.fromUnplacedLeaf = true;
                leafRows_.push_back(std::move(lost));
                removeRow(table, id);
                table.laterIds.erase(std::remove(table.laterIds.begin(), table.laterIds.end(), id),
                                     table.laterIds.end());
            }
        }
    }

    // A row put into the new file, as it reads there.
    LostRow readBack(const TableState& table, qint64 id) {
        Statement row(
            *to_,
            QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteName(table.schema.name)));
        row.bind(1, SqlValue::fromInteger(id));
        LostRow lost;
        lost.table = table.schema.name;
        lost.id = id;
        if (!row.step())
            return lost;
        for (int i = 0; i < row.columnCount(); ++i) {
            lost.columns << row.columnName(i);
            lost.values.push_back(row.column(i));
        }
        return lost;
    }

    void removeRow(TableState& table, qint64 id) {
        Statement remove(
            *to_,
            QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(table.schema.name)));
        remove.bind(1, SqlValue::fromInteger(id));
        table.kept -= remove.run();
    }

    // Takes the rejected rows out again; those an index contradicts, or that nothing vouches for,
    // are listed as they read.
    void dropRejected(TableState& table) {
        for (const qint64 id : table.rejected) {
            if (table.contradicted.contains(id)) {
                LostRow row = readBack(table, id);
                // A row of a tree found by its shape that nothing vouches for may be one deleted
                // long ago.
                row.fromUnplacedLeaf = table.vouchAll;
                table.readBack[id] = std::move(row);
            }
            removeRow(table, id);
        }
    }

    // A table without row ids: the rows lost are the cells that did not check, where every page
    // of its tree read; below a page that did not, they can't be counted nor reached.
    void tellKeyedTable(const TableState& table) {
        const qint64 lost = table.damagedPages ? -1 : table.failedCells;
        if (lost != 0)
            report_->damagedTables.push_back(
                {table.schema.name, table.kept, lost, table.damagedPages});
    }

    // The count of lost rows, and what the file still tells of each.
    void tellLost(TableState& table) {
        std::vector<qint64> kept;
        for (const qint64 id : table.keptIds)
            if (!table.rejected.contains(id))
                kept.push_back(id);
        kept.insert(kept.end(), table.laterIds.begin(), table.laterIds.end());
        std::sort(kept.begin(), kept.end());
        qint64 lost = -1;
        if (const IndexState* whole = table.wholeIndex())
            lost = std::max<qint64>(whole->entries - qint64(kept.size()), 0);
        else if (!table.damagedPages)
            lost = table.failedCells + qint64(table.rejected.size());
        const bool unreached = std::any_of(table.leaves.begin(), table.leaves.end(),
                                           [](const UnplacedLeaf& l) { return !l.taken; });
        if (lost != 0 || unreached)
            report_->damagedTables.push_back({table.schema.name, table.kept, lost, unreached});
        listLost(table, kept);
    }

    // Each lost row an index names, or that was read whole and could not be kept, with what
    // every index tells of it (over what it held itself, where it was read).
    void listLost(TableState& table, const std::vector<qint64>& kept) {
        std::set<qint64> lost;
        for (const qint64 id : table.named)
            if (!std::binary_search(kept.begin(), kept.end(), id))
                lost.insert(id);
        for (const qint64 id : table.contradicted)
            lost.insert(id);
        std::set<qint64> fromLeaves;
        for (const LostRow& row : leafRows_)
            if (sameName(row.table, table.schema.name) &&
                !std::binary_search(kept.begin(), kept.end(), row.id))
                fromLeaves.insert(row.id);
        std::map<qint64, LostRow> rows;
        for (const qint64 id : lost) {
            if (fromLeaves.contains(id))
                continue;
            LostRow row = table.readBack.contains(id) ? table.readBack.at(id) : LostRow{};
            row.table = table.schema.name;
            row.id = id;
            rows[id] = std::move(row);
        }
        if (keepEntry_ && !rows.empty()) {
            Statement entries(*to_, QStringLiteral("SELECT id, idx, v, value FROM "
                                                   "temp.salvage_entries WHERE tbl = ? ORDER BY "
                                                   "id, idx, v"));
            entries.bind(1, SqlValue::fromInteger(&table - tables_.data()));
            std::set<std::pair<qint64, QString>> fromIndexes;
            while (entries.step()) {
                const auto row = rows.find(entries.column(0).integer);
                if (row == rows.end())
                    continue;
                const IndexState& index = table.indexes[size_t(entries.column(1).integer)];
                const int column = index.columns[size_t(entries.column(2).integer)];
                const QString name =
                    column < 0 ? QStringLiteral("rowid") : table.columns[size_t(column)].name;
                if (!fromIndexes.emplace(row->first, name.toLower()).second)
                    continue;  // the first index that names the column tells it
                row->second.indexed << name;
                const qsizetype at = row->second.columns.indexOf(name);
                if (at >= 0) {
                    row->second.values[size_t(at)] = entries.column(3);
                } else {
                    row->second.columns << name;
                    row->second.values.push_back(entries.column(3));
                }
            }
        }
        for (LostRow& row : leafRows_)
            if (sameName(row.table, table.schema.name) && fromLeaves.contains(row.id))
                rows[row.id] = std::move(row);
        for (auto& [id, row] : rows)
            report_->lostRows.push_back(std::move(row));
    }

    // The counters of AutoNumber columns as the file holds them.
    void readCounters() {
        for (const SchemaRow& row : schema_) {
            if (row.type != QLatin1String("table") || row.root < 2 ||
                !sameName(row.name, QLatin1String("sqlite_sequence")))
                continue;
            TableState sequence;
            sequence.schema = row;
            sequence.columns.push_back(
                {QStringLiteral("name"), dbUnknownType, 0, false, false, {}});
            sequence.columns.push_back({QStringLiteral("seq"), dbUnknownType, 0, false, false, {}});
            walk(sequence, row.root, {kNoId, kLastId}, 0, [this](qint64, Values&& values) {
                if (values.size() == 2 && values[0].kind == Kind::Text &&
                    values[1].kind == Kind::Integer)
                    counters_[QString::fromUtf8(values[0].bytes)] = values[1].integer;
            });
        }
    }

    // The counters of AutoNumber columns: never below an id the file held, kept or lost, so that
    // no id is given again.
    void keepCounters() {
        const std::map<QString, qint64>& counters = counters_;
        for (const TableState& table : tables_) {
            if (!table.schema.sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
                continue;
            qint64 highest = table.highestId;
            if (const auto counter = counters.find(table.schema.name); counter != counters.end())
                highest = std::max(highest, counter->second);
            for (const LostRow& row : report_->lostRows)
                if (sameName(row.table, table.schema.name))
                    highest = std::max(highest, row.id);
            if (highest <= 0)
                continue;
            Statement now(*to_, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
            now.bind(1, SqlValue::fromText(table.schema.name));
            const qint64 stored = now.step() ? now.column(0).integer : 0;
            if (stored >= highest)
                continue;
            to_->exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"),
                      {SqlValue::fromText(table.schema.name)});
            to_->exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                      {SqlValue::fromText(table.schema.name), SqlValue::fromInteger(highest)});
        }
    }

    // The layer's side rows (what a declared type can't hold) of the tables made from the
    // program's own definition, as a new database of the program has them; where the file's
    // own side rows of such a table were kept, they stay.
    void keepProgramSideRows() {
        for (const TableState& table : tables_) {
            if (!table.schema.fromProgram)
                continue;
            const QString key = table.schema.name.toLower();
            for (const auto& [into, rows] : {std::pair("vesk_columns", &program_.sideColumns),
                                             std::pair("vesk_indexes", &program_.sideIndexes)}) {
                const auto [first, last] = rows->equal_range(key);
                for (auto row = first; row != last; ++row) {
                    QList<SqlValue> values(row->second.begin(), row->second.end());
                    runSchemaSql(QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (%2)")
                                     .arg(QLatin1String(into),
                                          QStringList(values.size(), QStringLiteral("?"))
                                              .join(QLatin1String(", "))),
                                 values);
                }
            }
        }
    }

    // Indexes, built from the rows kept, then views and triggers, as the schema names them. An
    // index that the rows no longer allow (a unique one) is left out.
    void createRest() {
        keepEntry_.reset();
        to_->exec(QStringLiteral("DROP TABLE IF EXISTS temp.salvage_entries"));
        keepProgramSideRows();
        for (const char* type : {"index", "view", "trigger"}) {
            for (const SchemaRow& row : schema_) {
                if (row.type != QLatin1String(type))
                    continue;
                runSchemaSql(row.sql);
            }
        }
    }

    // Runs a statement of the schema in the new file; false where it fails, which fails the
    // salvage only where the new file's transaction failed with it.
    bool runSchemaSql(const QString& sql, const QList<SqlValue>& values = {}) {
        try {
            to_->exec(sql, values);
            return true;
        } catch (const DbError&) {
            if (to_->transactionFailed())
                throw;
            return false;
        }
    }

    const DamagedFile& file_;
    Connection* to_;
    ProgramSchema program_;
    RepairReport* report_;
    const RepairProgress& progress_;
    DamagedPages* pages_ = nullptr;
    bool magic_ = false;  // the header begins as the format's and gives a page size
    bool ours_ = false;   // the header names the program's application id
    quint32 firstFreeTrunk_ = 0;
    quint32 freePages_ = 0;
    quint32 headerPages_ = 0;  // the pages the header counts, 0 where it does not tell
    bool freeListSound_ = false;
    TableState master_;
    bool schemaWhole_ = true;
    bool searched_ = false;
    bool foundProgramLeaf_ = false;
    std::map<qint64, MappedPage> map_;
    std::unordered_set<qint64> referenced_;
    std::vector<SchemaRow> schema_;
    std::vector<TableState> tables_;
    std::map<QString, qint64> counters_;
    std::vector<LostRow> leafRows_;
    std::unique_ptr<Statement> keepEntry_;
};

}  // namespace

void salvageDamagedFile(const DamagedFile& file, Connection& to, const QString& programSchema,
                        RepairReport& report, const RepairProgress& progress) {
    Salvage(file, &to, programSchema, &report, progress).run();
}

bool readsAsProgramFile(const DamagedFile& file, const QString& programSchema) {
    return Salvage(file, nullptr, programSchema, nullptr, {}).judge();
}

}  // namespace db
