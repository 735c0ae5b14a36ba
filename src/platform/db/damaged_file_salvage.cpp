#include "platform/db/damaged_file_salvage.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/db/base/db_error.h"
#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "platform/db/page_format.h"

namespace db {

namespace {

using namespace page_format;
using Values = std::vector<StoredValue>;

constexpr qint64 kNoId = 0;
constexpr qint64 kLastId = std::numeric_limits<qint64>::max();
// SQLite's cursors go no deeper into a tree.
constexpr int kDeepestTree = 20;
// No value of a record is longer (SQLite's own limit).
constexpr qint64 kLongestPayload = 1'000'000'000;
// The OLE dates the program can hold: 1 January 100 to 31 December 9999.
constexpr double kFirstDate = -657434.0;
constexpr double kAfterLastDate = 2958466.0;
constexpr double kSecondsPerDay = 86400.0;

[[noreturn]] void unrecognized() {
    throw DbError(kErrUnrecognizedFormat, jetErrorText(kErrUnrecognizedFormat));
}

// What each page of the file was found to be, as far as the salvage has read it.
enum class PageUse : quint8 { Unread, FreeTrunk, FreeLeaf, Tree, Overflow, Swept };

// The pages of the damaged file, each read once.
class Pages {
  public:
    Pages(const DamagedFile& file, const FileHeader& header, const RepairProgress& progress)
        : file_(file),
          pageSize_(header.pageSize),
          usable_(header.usableSize),
          count_(file.size / header.pageSize),
          use_(static_cast<size_t>(count_ + 1), PageUse::Unread),
          progress_(progress) {
        const qint64 lock = lockBytePage(pageSize_);
        if (lock <= count_)
            use_[static_cast<size_t>(lock)] = PageUse::Swept;
    }

    qint64 count() const { return count_; }
    int usable() const { return usable_; }
    qint64 reads() const { return reads_; }
    bool inFile(qint64 number) const { return number >= 1 && number <= count_; }
    PageUse use(qint64 number) const { return use_[static_cast<size_t>(number)]; }
    void setUse(qint64 number, PageUse use) { use_[static_cast<size_t>(number)] = use; }
    // Pages the salvage will not read: those on a free list it can trust.
    void setUnread(qint64 pages) { unread_ = pages; }

    // The page `number`, with zeros in the sectors the disk could not read (as the copy holds
    // them): no cell that meets them checks. Each page is read once: the caller has marked it
    // as used before.
    QByteArray read(qint64 number) {
        ++reads_;
        tell();
        const qint64 offset = (number - 1) * pageSize_;
        QByteArray bytes(pageSize_, Qt::Uninitialized);
        if (!file_.read(bytes.data(), pageSize_, offset))
            throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, file_.name));
        return bytes;
    }

    // Claims a page as a page of a tree or an overflow chain: false where it is no page of
    // the file, the file's first page (the schema's root, claimed by itself), or one that is
    // used already (a page reached twice is damage), or on a free list that can be trusted.
    bool claim(qint64 number, PageUse as, bool trustFreeList) {
        if (!inFile(number))
            return false;
        const PageUse now = use(number);
        const bool free = now == PageUse::FreeLeaf || now == PageUse::FreeTrunk;
        if (now != PageUse::Unread && !(free && !trustFreeList))
            return false;
        setUse(number, as);
        return true;
    }

  private:
    void tell() {
        if (!progress_)
            return;
        const qint64 total = std::max<qint64>(count_ - unread_, 1);
        const int percent = static_cast<int>(std::min<qint64>(reads_ * 100 / total, 100));
        if (percent != told_) {
            told_ = percent;
            progress_(percent);
        }
    }

    const DamagedFile& file_;
    int pageSize_;
    int usable_;
    qint64 count_;
    std::vector<PageUse> use_;
    const RepairProgress& progress_;
    qint64 reads_ = 0;
    qint64 unread_ = 0;
    int told_ = -1;
};

bool validUtf8(const QByteArray& bytes) {
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = at + bytes.size();
    while (at < end) {
        const unsigned char lead = *at;
        int follow = 0;
        char32_t code = 0;
        if (lead == 0)
            return false;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (end - at <= follow)
            return false;
        for (int i = 1; i <= follow; ++i) {
            if ((at[i] & 0xC0) != 0x80)
                return false;
            code = code << 6 | (at[i] & 0x3F);
        }
        const char32_t least = follow == 1 ? 0x80 : (follow == 2 ? 0x800 : 0x10000);
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        at += follow + 1;
    }
    return true;
}

// The size a declared type names in parentheses ("TEXT(64)"), 0 where it names none.
int declaredSize(const QString& declaredType) {
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const QRegularExpressionMatch match = size.match(declaredType);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// A column of a table and the values the program could have written to it.
struct ColumnRule {
    QString name;
    int type = dbUnknownType;
    int size = 0;  // the longest text, where the type names one
    bool notNull = false;
    bool rowIdAlias = false;
    std::optional<StoredValue> defaultValue;  // a row stored before the column was added holds it

    bool accepts(const StoredValue& value) const {
        using Kind = StoredValue::Kind;
        switch (value.kind) {
            case Kind::Null:
                return !notNull;
            case Kind::Text:
                if (!validUtf8(value.bytes))
                    return false;
                if (type == dbText || type == dbMemo)
                    return size == 0 || QString::fromUtf8(value.bytes).size() <= size;
                return type == dbUnknownType;
            case Kind::Blob:
                return type == dbUnknownType;
            case Kind::Integer:
                return acceptsNumber(static_cast<double>(value.integer), true);
            case Kind::Real:
                return std::isfinite(value.real) && acceptsNumber(value.real, false);
        }
        return false;
    }

  private:
    bool acceptsNumber(double number, bool whole) const {
        switch (type) {
            case dbBoolean:
                return whole && number >= -1 && number <= 1;
            case dbByte:
                return whole && number >= 0 && number <= 255;
            case dbInteger:
                return whole && number >= -32768 && number <= 32767;
            case dbLong:
                return whole && number >= std::numeric_limits<qint32>::min() &&
                       number <= std::numeric_limits<qint32>::max();
            case dbDate: {
                // Every date the program writes is rounded to whole seconds.
                if (number < kFirstDate || number >= kAfterLastDate)
                    return false;
                const double seconds = number * kSecondsPerDay;
                return std::fabs(seconds - std::nearbyint(seconds)) < 1e-3;
            }
            case dbText:
            case dbMemo:
                return false;  // a column of texts turns every number into a text
            default:
                return true;
        }
    }
};

// The value of a column's default, as a row stored before the column was added reads it; none
// where the default is an expression.
std::optional<StoredValue> defaultOf(const SqlValue& declared) {
    StoredValue value;
    if (declared.isNull())
        return value;
    const QString text = declared.text.trimmed();
    if (text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return value;
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) &&
        text.endsWith(QLatin1Char('\''))) {
        value.kind = StoredValue::Kind::Text;
        value.bytes =
            text.mid(1, text.size() - 2).replace(QLatin1String("''"), QLatin1String("'")).toUtf8();
        return value;
    }
    bool whole = false;
    const qint64 integer = text.toLongLong(&whole);
    if (whole) {
        value.kind = StoredValue::Kind::Integer;
        value.integer = integer;
        return value;
    }
    bool number = false;
    const double real = text.toDouble(&number);
    if (number) {
        value.kind = StoredValue::Kind::Real;
        value.real = real;
        return value;
    }
    return std::nullopt;
}

// A value's fingerprint, the same for an integer and a real of the same number.
quint64 mix(quint64 hash, quint64 word) {
    hash ^= word + 0x9E3779B97F4A7C15ULL + (hash << 6) + (hash >> 2);
    return hash * 0xFF51AFD7ED558CCDULL;
}
quint64 fingerprint(quint64 hash, const StoredValue& value) {
    using Kind = StoredValue::Kind;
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

SqlValue sqlValueOf(const StoredValue& value) {
    switch (value.kind) {
        case StoredValue::Kind::Integer:
            return SqlValue::fromInteger(value.integer);
        case StoredValue::Kind::Real:
            return SqlValue::fromReal(value.real);
        case StoredValue::Kind::Text:
            return SqlValue::fromText(QString::fromUtf8(value.bytes));
        default:
            return SqlValue::null();
    }
}

void bindValue(sqlite3_stmt* statement, int at, const StoredValue& value) {
    int rc = SQLITE_OK;
    switch (value.kind) {
        case StoredValue::Kind::Null:
            rc = sqlite3_bind_null(statement, at);
            break;
        case StoredValue::Kind::Integer:
            rc = sqlite3_bind_int64(statement, at, value.integer);
            break;
        case StoredValue::Kind::Real:
            rc = sqlite3_bind_double(statement, at, value.real);
            break;
        case StoredValue::Kind::Text:
            rc = sqlite3_bind_text(statement, at, value.bytes.constData(),
                                   static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
            break;
        case StoredValue::Kind::Blob:
            rc = sqlite3_bind_blob(statement, at, value.bytes.constData(),
                                   static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
            break;
    }
    if (rc != SQLITE_OK)
        throw DbError(kErrGeneral, QString::fromUtf8(sqlite3_errstr(rc)));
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
    qint64 root = 0;
    QString sql;
};

// An index of a table with row ids whose entries can be compared with its rows.
struct IndexState {
    QString name;
    qint64 root = 0;
    std::vector<int> columns;  // the table's columns it holds, in its order (-1: the row id)
    bool partial = false;      // holds only the rows of a condition
    bool whole = true;         // every page of its tree read whole
    qint64 entries = 0;        // the entries on pages that read whole
    std::vector<quint32> keptFingerprints;  // of the kept rows, by their place among them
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
    int listingIndex = -1;           // the index with the most columns: what tells a lost row
    std::vector<qint64> keptIds;     // ascending: the rows the walk of its tree kept
    std::vector<qint64> laterIds;    // the rows kept from unplaced leaves
    std::vector<IdRange> unreached;  // under pages of its tree that did not read whole
    bool damagedPages = false;       // a page of its tree did not read whole
    qint64 failedCells = 0;          // cells on pages of its tree that gave no row
    qint64 kept = 0;
    std::set<qint64> rejected;  // kept rows an index contradicts, or no whole index names
    std::vector<qint64> named;  // ascending: rows that the indexes name and the walk did not keep
    std::vector<UnkeptEntry> unkept;  // sorted
    std::vector<UnplacedLeaf> leaves;
    qint64 highestId = 0;
    std::map<int, std::unique_ptr<Statement>> inserts;  // by the number of values

    bool indexed() const {
        return std::any_of(indexes.begin(), indexes.end(),
                           [](const IndexState& i) { return !i.partial; });
    }
    const IndexState* wholeIndex() const {
        for (const IndexState& index : indexes)
            if (index.whole && !index.partial)
                return &index;
        return nullptr;
    }
};

// The value of column `column` of a row read from a record of `values`.
std::optional<StoredValue> columnValue(const TableState& table, const Values& values, int column,
                                       qint64 id) {
    if (column < 0 || table.columns[static_cast<size_t>(column)].rowIdAlias) {
        StoredValue value;
        value.kind = StoredValue::Kind::Integer;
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

class Salvage {
  public:
    Salvage(const DamagedFile& file, Connection& to, RepairReport& report,
            const RepairProgress& progress)
        : file_(file), to_(to), report_(report), progress_(progress) {}

    void run() {
        QByteArray first(512, Qt::Uninitialized);
        if (file_.size < 512 || !file_.read(first.data(), 512, 0))
            unrecognized();
        const std::optional<FileHeader> header = fileHeaderOf(first);
        if (!header || !header->utf8 || file_.size < header->pageSize)
            unrecognized();
        Pages pages(file_, *header, progress_);
        pages_ = &pages;
        readFreeList(*header);
        readSchema();
        createSchema();
        for (TableState& table : tables_)
            walkTable(table);
        readCounters();
        for (TableState& table : tables_)
            for (int i = 0; i < int(table.indexes.size()); ++i)
                if (i != table.listingIndex)
                    walkIndex(table, i);
        for (TableState& table : tables_) {
            if (table.listingIndex >= 0)
                walkIndex(table, table.listingIndex);
            std::sort(table.named.begin(), table.named.end());
            table.named.erase(std::unique(table.named.begin(), table.named.end()),
                              table.named.end());
            std::sort(table.unkept.begin(), table.unkept.end());
        }
        claimOtherTrees();
        sweep();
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
        report_.pages = pages.count();
        report_.pageReads = pages.reads();
        pages_ = nullptr;
    }

  private:
    // The free list: its trunk pages are read, the pages they list are never read. A list that
    // does not read whole, or counts other than the file's header, can't be trusted: its pages
    // are read as any page that no tree reaches, and no such page is given to a table.
    void readFreeList(const FileHeader& header) {
        qint64 listed = 0;
        std::vector<qint64> leaves;
        bool sound = true;
        for (quint32 trunk = header.firstFreeTrunk; trunk != 0;) {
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
        freeListSound_ = sound && listed == header.freePages;
        if (!freeListSound_) {
            // Pages a damaged trunk lists may be any page: they are read where no tree reaches.
            for (const qint64 leaf : leaves)
                pages_->setUse(leaf, PageUse::Unread);
            return;
        }
        pages_->setUnread(qint64(leaves.size()));
    }

    // The schema: the table at page 1, read as any other.
    void readSchema() {
        TableState master;
        master.schema.name = QStringLiteral("sqlite_master");
        master.schema.root = 1;
        for (const char* name : {"type", "name", "tbl_name"})
            master.columns.push_back({QString::fromLatin1(name), dbText, 0, false, false, {}});
        master.columns.push_back({QStringLiteral("rootpage"), dbUnknownType, 0, false, false, {}});
        master.columns.push_back({QStringLiteral("sql"), dbText, 0, false, false, {}});
        std::vector<std::pair<qint64, Values>> rows;
        walk(master, 1, {kNoId, kLastId}, 0,
             [&rows](qint64 id, Values&& values) { rows.emplace_back(id, std::move(values)); });
        for (const auto& [id, values] : rows) {
            if (values.size() != 5 || values[0].kind != StoredValue::Kind::Text ||
                values[1].kind != StoredValue::Kind::Text)
                continue;
            SchemaRow row{QString::fromUtf8(values[0].bytes), QString::fromUtf8(values[1].bytes),
                          QString::fromUtf8(values[2].bytes),
                          values[3].kind == StoredValue::Kind::Integer ? values[3].integer : 0,
                          QString::fromUtf8(values[4].bytes)};
            if (values[4].kind != StoredValue::Kind::Text || row.sql.isEmpty())
                continue;  // an index SQLite makes for a key of its own, or damage
            schema_.push_back(row);
        }
        if (schema_.empty())
            unrecognized();
        // A damaged schema may have lost tables whole: it is told as a table that lost rows.
        if (master.damagedPages || master.failedCells > 0)
            report_.damagedTables.push_back(
                {master.schema.name, qint64(schema_.size()), -1, false});
    }

    static bool ownTable(const SchemaRow& row) {
        return row.type == QLatin1String("table") &&
               !row.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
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
            readColumns(table);
            readIndexes(table);
            tables_.push_back(std::move(table));
        }
        for (const SchemaRow& row : schema_)
            if (row.type == QLatin1String("index"))
                to_.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(quoteName(row.name)));
    }

    void readColumns(TableState& table) {
        Statement list(to_, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM "
                                           "pragma_table_info(?) ORDER BY cid"));
        list.bind(1, SqlValue::fromText(table.schema.name));
        int keys = 0;
        int keyColumn = -1;
        while (list.step()) {
            ColumnRule column;
            column.name = list.column(0).text;
            const QString declared = list.column(1).text;
            column.type = columnTypeOfDeclaration(declared).type;
            column.size = declaredSize(declared);
            column.notNull = list.column(2).integer != 0;
            column.defaultValue = defaultOf(list.column(3));
            if (list.column(4).integer > 0) {
                ++keys;
                if (declared.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                    keyColumn = int(table.columns.size());
            }
            table.columns.push_back(column);
        }
        Statement kind(to_, QStringLiteral("SELECT wr FROM pragma_table_list WHERE schema = "
                                           "'main' AND name = ?"));
        kind.bind(1, SqlValue::fromText(table.schema.name));
        table.withoutRowId = kind.step() && kind.column(0).integer != 0;
        if (!table.withoutRowId && keys == 1 && keyColumn >= 0)
            table.columns[size_t(keyColumn)].rowIdAlias = true;
        if (table.withoutRowId)
            table.storedOrder = keyOrder(table);
    }

    // The columns of a table without row ids in the order its records hold them: its key first.
    std::vector<int> keyOrder(const TableState& table) {
        Statement key(to_, QStringLiteral("SELECT x.cid FROM pragma_index_list(?) AS l, "
                                          "pragma_index_xinfo(l.name) AS x WHERE l.origin = 'pk' "
                                          "ORDER BY x.seqno"));
        key.bind(1, SqlValue::fromText(table.schema.name));
        std::vector<int> order;
        while (key.step())
            order.push_back(static_cast<int>(key.column(0).integer));
        return order;
    }

    void readIndexes(TableState& table) {
        if (table.withoutRowId)
            return;
        for (const SchemaRow& row : schema_) {
            if (row.type != QLatin1String("index") ||
                row.table.compare(table.schema.name, Qt::CaseInsensitive) != 0 || row.root < 2)
                continue;
            IndexState index;
            index.name = row.name;
            index.root = row.root;
            Statement info(to_,
                           QStringLiteral("SELECT cid FROM pragma_index_xinfo(?) WHERE key = 1 "
                                          "ORDER BY seqno"));
            info.bind(1, SqlValue::fromText(row.name));
            bool expression = false;
            while (info.step()) {
                const qint64 column = info.column(0).integer;
                expression = expression || column == -2;
                index.columns.push_back(static_cast<int>(column));
            }
            Statement kind(to_, QStringLiteral("SELECT partial FROM pragma_index_list(?) WHERE "
                                               "name = ?"));
            kind.bind(1, SqlValue::fromText(table.schema.name));
            kind.bind(2, SqlValue::fromText(row.name));
            if (expression || index.columns.empty() || !kind.step())
                continue;  // an index on expressions holds no column to compare
            index.partial = kind.column(0).integer != 0;
            table.indexes.push_back(std::move(index));
        }
        for (int i = 0; i < int(table.indexes.size()); ++i) {
            const IndexState& index = table.indexes[size_t(i)];
            if (!index.partial &&
                (table.listingIndex < 0 ||
                 index.columns.size() > table.indexes[size_t(table.listingIndex)].columns.size()))
                table.listingIndex = i;
        }
    }

    // --- Cells -------------------------------------------------------------------------------

    // The payload of a cell (whose own bytes the caller has checked), its overflow pages read and
    // claimed; none where a page of it is no page of the file, is used otherwise, or holds a
    // sector of zeros in its part.
    std::optional<QByteArray> payloadOf(const QByteArray& page, const PayloadCell& cell) {
        if (cell.payloadSize > kLongestPayload)
            return std::nullopt;
        QByteArray payload = page.mid(cell.localStart, cell.localSize);
        if (!cell.firstOverflow)
            return payload;
        const qint64 pagesNeeded = overflowPagesOf(cell, pages_->usable());
        if (pagesNeeded > pages_->count())
            return std::nullopt;
        payload.reserve(static_cast<qsizetype>(cell.payloadSize));
        quint32 next = cell.firstOverflow;
        const int capacity = overflowCapacity(pages_->usable());
        for (qint64 i = 0; i < pagesNeeded; ++i) {
            if (!pages_->claim(next, PageUse::Overflow, freeListSound_))
                return std::nullopt;
            const QByteArray overflow = pages_->read(next);
            if (overflow.isEmpty())
                return std::nullopt;
            const int take = static_cast<int>(
                std::min<qint64>(capacity, cell.payloadSize - qint64(payload.size())));
            if (meetsZeroedSector(overflow, 4, 4 + take))
                return std::nullopt;
            payload.append(overflow.constData() + 4, take);
            next = static_cast<quint32>(quint8(overflow[0])) << 24 |
                   static_cast<quint32>(quint8(overflow[1])) << 16 |
                   static_cast<quint32>(quint8(overflow[2])) << 8 | quint8(overflow[3]);
            if ((i + 1 == pagesNeeded) != (next == 0))
                return std::nullopt;
        }
        return payload;
    }

    // The row a record holds, where each value is one the table's column could hold.
    static bool fitsTable(const TableState& table, const Values& values) {
        if (values.empty() || values.size() > table.columns.size())
            return false;
        for (size_t i = 0; i < values.size(); ++i) {
            const size_t column = table.withoutRowId ? size_t(table.storedOrder[i]) : i;
            if (column >= table.columns.size())
                return false;
            const ColumnRule& rule = table.columns[column];
            if (rule.rowIdAlias) {
                if (values[i].kind != StoredValue::Kind::Null)
                    return false;
                continue;
            }
            if (!rule.accepts(values[i]))
                return false;
        }
        if (table.withoutRowId && values.size() != table.storedOrder.size())
            return false;
        return true;
    }

    // The row of the table leaf cell `index` of `page`: its id within `bounds` and its record,
    // which fits `table`; none otherwise.
    std::optional<std::pair<qint64, Values>> rowOfCell(const QByteArray& page,
                                                       const PageHeader& header, int index,
                                                       const IdRange& bounds,
                                                       const TableState* table) {
        const std::optional<int> start = cellStart(page, header, index);
        if (!start)
            return std::nullopt;
        const std::optional<PayloadCell> cell =
            payloadCellAt(page, header, *start, pages_->usable());
        if (!cell || cell->rowId <= 0 || !bounds.holds(cell->rowId) ||
            meetsZeroedSector(page, *start, cell->end))
            return std::nullopt;
        const std::optional<QByteArray> payload = payloadOf(page, *cell);
        if (!payload)
            return std::nullopt;
        std::optional<Values> values = recordOf(*payload);
        if (!values || (table && !fitsTable(*table, *values)))
            return std::nullopt;
        return std::pair(cell->rowId, std::move(*values));
    }

    // --- Tables ------------------------------------------------------------------------------

    using RowSink = std::function<void(qint64 id, Values&& values)>;

    // Walks the tree of `table` under `number`, whose ids lie in `bounds`, and gives each row
    // that checks to `sink`. A page that does not read whole (or is reached twice, or lies on a
    // free list that can be trusted) keeps its range for the leaves no tree reaches.
    void walk(TableState& table, qint64 number, const IdRange& bounds, int depth,
              const RowSink& sink) {
        const auto damaged = [&] {
            table.damagedPages = true;
            table.unreached.push_back(bounds);
        };
        if (depth > kDeepestTree ||
            !(number == 1 && depth == 0 ? claimFirstPage()
                                        : pages_->claim(number, PageUse::Tree, freeListSound_))) {
            damaged();
            return;
        }
        const QByteArray page = pages_->read(number);
        const std::optional<PageHeader> header = pageHeaderOf(page, number, pages_->usable());
        if (!header || !header->table()) {
            damaged();
            return;
        }
        if (header->interior()) {
            std::vector<InteriorCell> cells;
            qint64 after = bounds.after;
            for (int i = 0; i < header->cellCount; ++i) {
                const std::optional<int> start = cellStart(page, *header, i);
                const std::optional<InteriorCell> cell =
                    start ? interiorCellAt(page, *header, *start) : std::nullopt;
                if (!cell || cell->key <= after || cell->key > bounds.last ||
                    !pages_->inFile(cell->child) || cell->child == 1) {
                    damaged();
                    return;
                }
                after = cell->key;
                cells.push_back(*cell);
            }
            if (!pages_->inFile(header->rightChild) || header->rightChild == 1) {
                damaged();
                return;
            }
            qint64 lowest = bounds.after;
            for (const InteriorCell& cell : cells) {
                walk(table, cell.child, {lowest, cell.key}, depth + 1, sink);
                lowest = cell.key;
            }
            if (lowest < bounds.last)
                walk(table, header->rightChild, {lowest, bounds.last}, depth + 1, sink);
            return;
        }
        for (int i = 0; i < header->cellCount; ++i) {
            std::optional<std::pair<qint64, Values>> row =
                rowOfCell(page, *header, i, bounds, &table);
            if (!row) {
                ++table.failedCells;
                continue;
            }
            sink(row->first, std::move(row->second));
        }
    }

    bool claimFirstPage() {
        if (pages_->use(1) != PageUse::Unread)
            return false;
        pages_->setUse(1, PageUse::Tree);
        return true;
    }

    // The rows of a table with row ids: each one that checks goes into the new file, with the
    // fingerprints of its indexed columns, in the order of its id.
    void walkTable(TableState& table) {
        if (table.withoutRowId) {
            walkKeyedTable(table);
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
             });
        table.highestId = table.keptIds.empty() ? 0 : table.keptIds.back();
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
                to_, QStringLiteral("INSERT OR IGNORE INTO %1 (%2) VALUES (%3)")
                         .arg(quoteName(table.schema.name), columns.join(QLatin1String(", ")),
                              marks.join(QLatin1String(", "))));
        }
        return *insert;
    }

    // A table without row ids: every cell of its tree holds a row, also those of its interior
    // pages. A page that does not read whole gives the cells that check; below it no row can be
    // reached.
    void walkKeyedTable(TableState& table) { walkKeyed(table, table.schema.root, 0); }

    void walkKeyed(TableState& table, qint64 number, int depth) {
        if (depth > kDeepestTree || !pages_->claim(number, PageUse::Tree, freeListSound_)) {
            table.damagedPages = true;
            table.unreached.push_back({kNoId, kLastId});
            return;
        }
        const QByteArray page = pages_->read(number);
        const std::optional<PageHeader> header = pageHeaderOf(page, number, pages_->usable());
        if (!header || header->table()) {
            table.damagedPages = true;
            table.unreached.push_back({kNoId, kLastId});
            return;
        }
        std::vector<quint32> children;
        bool whole = true;
        for (int i = 0; i < header->cellCount; ++i) {
            const std::optional<int> start = cellStart(page, *header, i);
            const std::optional<PayloadCell> cell =
                start ? payloadCellAt(page, *header, *start, pages_->usable()) : std::nullopt;
            std::optional<Values> values;
            if (cell && !meetsZeroedSector(page, *start, cell->end))
                if (const std::optional<QByteArray> payload = payloadOf(page, *cell))
                    values = recordOf(*payload);
            if (!values || !fitsTable(table, *values)) {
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
            table.damagedPages = true;
            table.unreached.push_back({kNoId, kLastId});
            return;
        }
        for (const quint32 child : children)
            walkKeyed(table, child, depth + 1);
        walkKeyed(table, header->rightChild, depth + 1);
    }

    // --- Indexes -----------------------------------------------------------------------------

    // Reads the entries of an index: each is compared with the row the walk of the table kept
    // under its id, or noted for a row it did not. Only pages that read whole tell anything.
    void walkIndex(TableState& table, int which) {
        IndexState& index = table.indexes[size_t(which)];
        namedIds_.clear();
        walkIndexPage(table, which, index.root, 0);
        if (!index.whole || index.partial)
            return;
        // A row that an index read whole does not name is no row of the table.
        std::vector<qint64> ids = namedIds_;
        std::sort(ids.begin(), ids.end());
        for (const qint64 id : table.keptIds)
            if (!std::binary_search(ids.begin(), ids.end(), id))
                table.rejected.insert(id);
        namedIds_.clear();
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
            return;
        }
        struct Entry {
            qint64 id;
            Values key;
        };
        std::vector<Entry> entries;
        std::vector<quint32> children;
        for (int i = 0; i < header->cellCount; ++i) {
            const std::optional<int> start = cellStart(page, *header, i);
            const std::optional<PayloadCell> cell =
                start ? payloadCellAt(page, *header, *start, pages_->usable()) : std::nullopt;
            std::optional<Values> values;
            if (cell && !meetsZeroedSector(page, *start, cell->end))
                if (const std::optional<QByteArray> payload = payloadOf(page, *cell))
                    values = recordOf(*payload);
            if (!values || !entryFits(table, index, *values)) {
                index.whole = false;
                return;  // a page that does not read whole tells nothing, nor do its children
            }
            const qint64 id = values->back().integer;
            values->pop_back();
            entries.push_back({id, std::move(*values)});
            if (header->interior())
                children.push_back(cell->child);
        }
        for (Entry& entry : entries)
            noteEntry(table, which, entry.id, entry.key);
        if (!header->interior())
            return;
        for (const quint32 child : children)
            walkIndexPage(table, which, child, depth + 1);
        walkIndexPage(table, which, header->rightChild, depth + 1);
    }

    // Whether an index record holds a value for each of the index's columns that the column could
    // hold, and a row id above 0 last.
    static bool entryFits(const TableState& table, const IndexState& index, const Values& values) {
        if (values.size() != index.columns.size() + 1 ||
            values.back().kind != StoredValue::Kind::Integer || values.back().integer <= 0)
            return false;
        for (size_t i = 0; i < index.columns.size(); ++i) {
            const int column = index.columns[i];
            if (column < 0 || table.columns[size_t(column)].rowIdAlias) {
                if (values[i].kind != StoredValue::Kind::Integer ||
                    values[i].integer != values.back().integer)
                    return false;
            } else if (!table.columns[size_t(column)].accepts(values[i])) {
                return false;
            }
        }
        return true;
    }

    void noteEntry(TableState& table, int which, qint64 id, const Values& key) {
        IndexState& index = table.indexes[size_t(which)];
        ++index.entries;
        table.highestId = std::max(table.highestId, id);
        if (!index.partial)
            namedIds_.push_back(id);
        quint64 hash = 0;
        for (const StoredValue& value : key)
            hash = fingerprint(hash, value);
        const quint32 entryPrint = fold(hash);
        const auto kept = std::lower_bound(table.keptIds.begin(), table.keptIds.end(), id);
        const bool listing = which == table.listingIndex;
        if (kept != table.keptIds.end() && *kept == id) {
            const quint32 rowPrint = index.keptFingerprints[size_t(kept - table.keptIds.begin())];
            if (rowPrint != 0 && rowPrint != entryPrint)
                table.rejected.insert(id);
            else if (!listing || !table.rejected.contains(id))
                return;
        } else {
            table.unkept.push_back({id, which, entryPrint});
            if (!index.partial)
                table.named.push_back(id);
        }
        if (listing)
            keepEntry(table, id, key);
    }

    // What the index that tells most of a row holds for a row that may be lost.
    void keepEntry(TableState& table, qint64 id, const Values& key) {
        if (!keepEntry_) {
            to_.exec(
                QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS salvage_entries (tbl INTEGER, "
                               "id INTEGER, v INTEGER, value, PRIMARY KEY (tbl, id, v)) "
                               "WITHOUT ROWID"));
            keepEntry_ = std::make_unique<Statement>(
                to_,
                QStringLiteral("INSERT OR REPLACE INTO temp.salvage_entries VALUES (?, ?, ?, ?)"));
        }
        const qint64 tableNumber = &table - tables_.data();
        for (size_t i = 0; i < key.size(); ++i) {
            sqlite3_stmt* handle = keepEntry_->handle();
            sqlite3_bind_int64(handle, 1, tableNumber);
            sqlite3_bind_int64(handle, 2, id);
            sqlite3_bind_int64(handle, 3, qint64(i));
            bindValue(handle, 4, key[i]);
            keepEntry_->run();
            keepEntry_->reset();
        }
    }

    // Claims the pages of the trees the schema names that the salvage reads nothing of (SQLite's
    // own tables, indexes of tables without row ids or on expressions), so that no leaf of them
    // is taken for a leaf of a table that lost its own.
    void claimOtherTrees() {
        for (const SchemaRow& row : schema_) {
            const bool read =
                std::any_of(tables_.begin(), tables_.end(), [&row](const TableState& table) {
                    return table.schema.root == row.root ||
                           std::any_of(table.indexes.begin(), table.indexes.end(),
                                       [&row](const IndexState& i) { return i.root == row.root; });
                });
            if (!read && row.root >= 2 &&
                row.name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) != 0)
                claimTree(row.root, 0);
        }
    }

    void claimTree(qint64 number, int depth) {
        if (depth > kDeepestTree || !pages_->claim(number, PageUse::Tree, freeListSound_))
            return;
        const QByteArray page = pages_->read(number);
        const std::optional<PageHeader> header = pageHeaderOf(page, number, pages_->usable());
        if (!header || !header->interior())
            return;
        for (int i = 0; i < header->cellCount; ++i) {
            const std::optional<int> start = cellStart(page, *header, i);
            if (!start)
                continue;
            if (header->table()) {
                if (const auto cell = interiorCellAt(page, *header, *start))
                    claimTree(cell->child, depth + 1);
            } else if (const auto cell = payloadCellAt(page, *header, *start, pages_->usable())) {
                claimTree(cell->child, depth + 1);
            }
        }
        claimTree(header->rightChild, depth + 1);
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
            for (int i = 0; i < header->cellCount; ++i)
                if (auto row = rowOfCell(page, *header, i, {kNoId, kLastId}, nullptr))
                    rows.push_back(std::move(*row));
            if (!rows.empty())
                placeOnLeaf(number, rows);
        }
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
        bool sound = freeListSound_;
        for (const auto& [id, values] : rows) {
            leaf.ids.push_back(id);
            table.highestId = std::max(table.highestId, id);
            // No id the tree holds, each named by the indexes (a deleted row stands in none), and
            // each as they hold it.
            if (std::binary_search(table.keptIds.begin(), table.keptIds.end(), id) ||
                (table.indexed() &&
                 !std::binary_search(table.named.begin(), table.named.end(), id)) ||
                !agreesWithIndexes(table, id, values))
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

    void lostFromLeaf(const TableState& table, qint64 id, const Values& values) {
        LostRow row;
        row.table = table.schema.name;
        row.id = id;
        row.fromUnplacedLeaf = true;
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const std::optional<StoredValue> value = columnValue(table, values, int(i), id);
            row.columns << table.columns[i].name;
            row.values.push_back(value ? sqlValueOf(*value) : SqlValue::null());
        }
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
                readBackAsLost(table, id);
                table.laterIds.erase(std::remove(table.laterIds.begin(), table.laterIds.end(), id),
                                     table.laterIds.end());
            }
        }
    }

    // A row put into the new file that it may not keep: told as lost, whole, and taken out.
    void readBackAsLost(TableState& table, qint64 id) {
        Statement row(
            to_,
            QStringLiteral("SELECT * FROM %1 WHERE rowid = ?").arg(quoteName(table.schema.name)));
        row.bind(1, SqlValue::fromInteger(id));
        if (!row.step())
            return;
        LostRow lost;
        lost.table = table.schema.name;
        lost.id = id;
        lost.fromUnplacedLeaf = true;
        for (int i = 0; i < row.columnCount(); ++i) {
            lost.columns << row.columnName(i);
            lost.values.push_back(row.column(i));
        }
        leafRows_.push_back(std::move(lost));
        removeRow(table, id);
    }

    void removeRow(TableState& table, qint64 id) {
        Statement remove(
            to_,
            QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(table.schema.name)));
        remove.bind(1, SqlValue::fromInteger(id));
        table.kept -= remove.run();
    }

    void dropRejected(TableState& table) {
        for (const qint64 id : table.rejected)
            removeRow(table, id);
    }

    // A table without row ids: the rows lost are the cells that did not check, where every page
    // of its tree read; below a page that did not, they can't be counted nor reached.
    void tellKeyedTable(const TableState& table) {
        const qint64 lost = table.damagedPages ? -1 : table.failedCells;
        if (lost != 0)
            report_.damagedTables.push_back(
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
            report_.damagedTables.push_back({table.schema.name, table.kept, lost, unreached});
        listLost(table, kept);
    }

    void listLost(const TableState& table, const std::vector<qint64>& kept) {
        std::set<qint64> lost;
        for (const qint64 id : table.named)
            if (!std::binary_search(kept.begin(), kept.end(), id))
                lost.insert(id);
        for (const qint64 id : table.rejected)
            lost.insert(id);
        std::set<qint64> fromLeaves;
        for (LostRow& row : leafRows_)
            if (row.table == table.schema.name &&
                !std::binary_search(kept.begin(), kept.end(), row.id))
                fromLeaves.insert(row.id);
        std::vector<LostRow> rows;
        if (table.listingIndex >= 0 && keepEntry_) {
            const IndexState& index = table.indexes[size_t(table.listingIndex)];
            Statement entries(to_, QStringLiteral("SELECT id, v, value FROM temp.salvage_entries "
                                                  "WHERE tbl = ? ORDER BY id, v"));
            entries.bind(1, SqlValue::fromInteger(&table - tables_.data()));
            LostRow* row = nullptr;
            while (entries.step()) {
                const qint64 id = entries.column(0).integer;
                if (!lost.contains(id) || fromLeaves.contains(id))
                    continue;
                if (!row || row->id != id) {
                    rows.push_back({table.schema.name, id, {}, {}, false});
                    row = &rows.back();
                }
                const int column = index.columns[size_t(entries.column(1).integer)];
                row->columns << (column < 0 ? QStringLiteral("rowid")
                                            : table.columns[size_t(column)].name);
                row->values.push_back(entries.column(2));
            }
        }
        for (LostRow& row : leafRows_)
            if (row.table == table.schema.name && fromLeaves.contains(row.id))
                rows.push_back(std::move(row));
        std::sort(rows.begin(), rows.end(),
                  [](const LostRow& a, const LostRow& b) { return a.id < b.id; });
        for (LostRow& row : rows)
            report_.lostRows.push_back(std::move(row));
    }

    // The counters of AutoNumber columns as the file holds them.
    void readCounters() {
        for (const SchemaRow& row : schema_) {
            if (row.type != QLatin1String("table") ||
                row.name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) != 0)
                continue;
            TableState sequence;
            sequence.schema = row;
            sequence.columns.push_back(
                {QStringLiteral("name"), dbUnknownType, 0, false, false, {}});
            sequence.columns.push_back({QStringLiteral("seq"), dbUnknownType, 0, false, false, {}});
            walk(sequence, row.root, {kNoId, kLastId}, 0, [this](qint64, Values&& values) {
                if (values.size() == 2 && values[0].kind == StoredValue::Kind::Text &&
                    values[1].kind == StoredValue::Kind::Integer)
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
            for (const LostRow& row : report_.lostRows)
                if (row.table == table.schema.name)
                    highest = std::max(highest, row.id);
            if (highest <= 0)
                continue;
            Statement now(to_, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"));
            now.bind(1, SqlValue::fromText(table.schema.name));
            const qint64 stored = now.step() ? now.column(0).integer : 0;
            if (stored >= highest)
                continue;
            to_.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"),
                     {SqlValue::fromText(table.schema.name)});
            to_.exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                     {SqlValue::fromText(table.schema.name), SqlValue::fromInteger(highest)});
        }
    }

    // Indexes, built from the rows kept, then views and triggers, as the schema names them. An
    // index that the rows no longer allow (a unique one) is left out.
    void createRest() {
        keepEntry_.reset();
        to_.exec(QStringLiteral("DROP TABLE IF EXISTS temp.salvage_entries"));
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
    bool runSchemaSql(const QString& sql) {
        try {
            to_.exec(sql);
            return true;
        } catch (const DbError&) {
            if (to_.transactionFailed())
                throw;
            return false;
        }
    }

    const DamagedFile& file_;
    Connection& to_;
    RepairReport& report_;
    const RepairProgress& progress_;
    Pages* pages_ = nullptr;
    bool freeListSound_ = false;
    std::vector<SchemaRow> schema_;
    std::vector<TableState> tables_;
    std::vector<qint64> namedIds_;  // of the index being read
    std::map<QString, qint64> counters_;
    std::vector<LostRow> leafRows_;
    std::unique_ptr<Statement> keepEntry_;
};

}  // namespace

void salvageDamagedFile(const DamagedFile& file, Connection& to, RepairReport& report,
                        const RepairProgress& progress) {
    Salvage(file, to, report, progress).run();
}

}  // namespace db
