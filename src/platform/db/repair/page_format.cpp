/*
 * Decodes the parts of SQLite's file format that the salvage reads from raw bytes: the file
 * header, b-tree page headers and cell pointers, varints, payload and interior cells, record
 * headers and values, free-list trunks, and sectors of zeros. Each parser takes its bounds from
 * the page or record it reads, and gives no value where a field would lie outside them or break
 * the format's rules. pageSizeFoundIn guesses the page size where no header reads, by counting the
 * places that read as tree pages at each size.
 */
#include "platform/db/repair/page_format.h"

#include <cstring>

namespace db::page_format {

namespace {

// The file header fills the first 100 bytes of page 1, ahead of that page's tree header.
constexpr int kFileHeaderSize = 100;
// The size of the unit whose being all zeros marks a sector the disk could not read.
constexpr int kZeroSector = 512;
constexpr qint64 kLockByteOffset = qint64{1} << 30;

// Reads `length` bytes as an unsigned big-endian number: the two bytes 0x10 0x00 give 4096.
quint32 bigEndian(const QByteArray& bytes, int at, int length) {
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value = value << 8 | static_cast<quint8>(bytes[at + i]);
    return value;
}

// How much of a payload of `size` bytes a cell keeps on its page (the format's rule: what fits,
// or a minimum plus what fills the overflow pages whole).
int localSizeOf(qint64 size, int usableSize, bool tableLeaf) {
    // Worked for a table leaf on 4096 usable bytes: the most is 4061 and the least is 489. A
    // payload of 5000 keeps 489 + (4511 % 4092) = 908 bytes on the page, and its other 4092 bytes
    // fill one overflow page exactly.
    const qint64 most = tableLeaf ? usableSize - 35 : (qint64(usableSize - 12) * 64 / 255) - 23;
    if (size <= most)
        return static_cast<int>(size);
    const qint64 least = (qint64(usableSize - 12) * 32 / 255) - 23;
    const qint64 fitting = least + (size - least) % (usableSize - 4);
    return static_cast<int>(fitting <= most ? fitting : least);
}

// The bytes a value of serial type `type` takes in a record; none for the types the format
// keeps for itself.
std::optional<qint64> sizeOfType(qint64 type) {
    // Types 8 and 9 take no bytes, and from 12 up the length is (type - 12) / 2, so type 25 is
    // text of 6 bytes and type 24 is a blob of 6 bytes.
    static constexpr int kSizes[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (type < 0 || type == 10 || type == 11)
        return std::nullopt;
    if (type < 10)
        return kSizes[type];
    return (type - 12) / 2;
}

qint64 signedOf(const char* at, int length) {
    // The first byte carries the sign: 0xFF 0xFE gives -1 * 256 + 254 = -2.
    qint64 value = static_cast<qint8>(at[0]);
    for (int i = 1; i < length; ++i)
        value = value * 256 + static_cast<quint8>(at[i]);
    return value;
}

}  // namespace

std::optional<FileHeader> fileHeaderOf(const QByteArray& firstPage) {
    if (firstPage.size() < kFileHeaderSize ||
        std::memcmp(firstPage.constData(), "SQLite format 3", 16) != 0)
        return std::nullopt;
    FileHeader header;
    const quint32 size = bigEndian(firstPage, 16, 2);
    // A stored size of 1 stands for 65536, which two bytes can't hold. Any other size must be a
    // power of two of at least 512.
    header.pageSize = size == 1 ? 65536 : static_cast<int>(size);
    if (header.pageSize < 512 || (header.pageSize & (header.pageSize - 1)) != 0)
        return std::nullopt;
    // The byte at 20 holds the bytes each page reserves at its end, which cells never use.
    header.usableSize = header.pageSize - static_cast<quint8>(firstPage[20]);
    if (header.usableSize < 480)
        return std::nullopt;
    header.firstFreeTrunk = bigEndian(firstPage, 32, 4);
    header.freePages = bigEndian(firstPage, 36, 4);
    // A text encoding of 1 is UTF-8.
    header.utf8 = bigEndian(firstPage, 56, 4) == 1;
    header.applicationId = bigEndian(firstPage, 68, 4);
    // The count is valid only where the write that changed the file last also wrote it.
    if (bigEndian(firstPage, 24, 4) == bigEndian(firstPage, 92, 4))
        header.pageCount = bigEndian(firstPage, 28, 4);
    return header;
}

namespace {

// Whether `page` (not the file's first) reads as a page of a b-tree of pages of `usableSize`
// bytes: its header, every cell pointer within the part of the page where cells lie, and its
// first cell whole.
bool readsAsTreePage(const QByteArray& page, int usableSize) {
    // Page number 2 makes the header be read at offset 0, as on any page but the first.
    const std::optional<PageHeader> header = pageHeaderOf(page, 2, usableSize);
    // A page with no cells gives nothing to check, so it doesn't count.
    if (!header || header->cellCount == 0)
        return false;
    for (int i = 0; i < header->cellCount; ++i)
        if (!cellStart(page, *header, i))
            return false;
    const int first = *cellStart(page, *header, 0);
    if (header->type == PageType::TableInterior)
        return interiorCellAt(page, *header, first).has_value();
    const std::optional<PayloadCell> cell = payloadCellAt(page, *header, first, usableSize);
    return cell &&
           recordKindsOf(page.constData() + cell->localStart, cell->localSize, cell->payloadSize);
}

}  // namespace

int pageSizeFoundIn(const FileReader& read, qint64 fileSize, qint64& reads) {
    constexpr int kSmallest = 512;
    constexpr int kLargest = 65536;
    // Places looked at: enough to tell, few enough to read fast.
    constexpr qint64 kLooks = 64;
    // Every size looks at the same places, each the start of a page at every size the format
    // allows up to the step: whole multiples of it, but the first page.
    int step = kLargest;
    // Halves the step until the file holds at least 8 steps: a 1 MiB file keeps 65536 and gets
    // min(16 - 1, 64) = 15 looks. Each look, at a multiple of the step, starts a page at every
    // size up to the step.
    while (step > kSmallest && fileSize / step < 8)
        step /= 2;
    // Looks start at one step in, past the first page. Taking one fewer than the number of whole
    // steps keeps the last read of a step's length inside the file.
    const qint64 looks = std::min<qint64>(fileSize / step - 1, kLooks);
    if (looks < 1)
        return 0;
    struct Score {
        int size;
        double share;
    };
    std::vector<Score> scores;
    double best = 0;
    for (int size = kSmallest; size <= step; size *= 2) {
        QByteArray page(size, Qt::Uninitialized);
        qint64 trees = 0;
        for (qint64 at = 1; at <= looks; ++at) {
            ++reads;
            // A read that fails counts as no tree page.
            if (read(page.data(), size, at * step) && readsAsTreePage(page, size))
                ++trees;
        }
        const double share = double(trees) / double(looks);
        scores.push_back({size, share});
        best = std::max(best, share);
    }
    if (best == 0)
        return 0;
    // Scores run from the smallest size up, so the smallest size within 90% of the best share
    // wins. At a larger size each look reads the same first bytes, so a file of small pages can
    // score nearly as well there too.
    for (const Score& score : scores)
        if (score.share >= best * 0.9)
            return score.size;
    return 0;
}

qint64 lockBytePage(int pageSize) {
    return kLockByteOffset / pageSize + 1;
}

std::optional<PageHeader> pageHeaderOf(const QByteArray& page, qint64 number, int usableSize) {
    // On page 1, the tree header comes after the file header.
    const int at = number == 1 ? kFileHeaderSize : 0;
    // The 12 bytes of an interior page's header must fit within the usable part of the page.
    if (page.size() < usableSize || at + 12 > usableSize)
        return std::nullopt;
    PageHeader header;
    const auto type = static_cast<quint8>(page[at]);
    // Only the four b-tree page types are accepted, and any other byte means this is no tree page.
    switch (type) {
        case quint8(PageType::IndexInterior):
        case quint8(PageType::TableInterior):
        case quint8(PageType::IndexLeaf):
        case quint8(PageType::TableLeaf):
            header.type = static_cast<PageType>(type);
            break;
        default:
            return std::nullopt;
    }
    header.cellCount = static_cast<int>(bigEndian(page, at + 3, 2));
    // The cell pointers follow a leaf's 8-byte header or an interior page's 12-byte one.
    header.pointers = at + (header.interior() ? 12 : 8);
    header.contentEnd = usableSize;
    if (header.interior())
        header.rightChild = bigEndian(page, at + 8, 4);
    // Refuses a cell count whose pointers would run past the usable part.
    if (header.pointersEnd() > usableSize)
        return std::nullopt;
    return header;
}

std::optional<int> cellStart(const QByteArray& page, const PageHeader& header, int index) {
    if (index < 0 || index >= header.cellCount)
        return std::nullopt;
    const int at = static_cast<int>(bigEndian(page, header.pointers + 2 * index, 2));
    // A cell must start after the pointer array and before the end of the usable part.
    if (at < header.pointersEnd() || at >= header.contentEnd)
        return std::nullopt;
    return at;
}

std::optional<Varint> varintAt(const QByteArray& bytes, int at, int end) {
    quint64 value = 0;
    // Each of the first 8 bytes gives 7 bits while its high bit is set, and a ninth gives all 8:
    // 0x81 0x00 reads as 128. The varint gives no value where `end` comes before its last byte.
    for (int i = 0; i < 9 && at + i < end; ++i) {
        const auto byte = static_cast<quint8>(bytes[at + i]);
        if (i == 8)
            return Varint{static_cast<qint64>(value << 8 | byte), at + 9};
        value = value << 7 | (byte & 0x7F);
        if (!(byte & 0x80))
            return Varint{static_cast<qint64>(value), at + i + 1};
    }
    return std::nullopt;
}

std::optional<PayloadCell> payloadCellAt(const QByteArray& page, const PageHeader& header, int at,
                                         int usableSize) {
    if (header.type == PageType::TableInterior)
        return std::nullopt;
    const int end = header.contentEnd;
    PayloadCell cell;
    int next = at;
    // An index interior cell starts with its 4-byte child page.
    if (header.type == PageType::IndexInterior) {
        if (next + 4 > end)
            return std::nullopt;
        cell.child = bigEndian(page, next, 4);
        next += 4;
    }
    const auto size = varintAt(page, next, end);
    // A payload of fewer than 1 byte holds no record.
    if (!size || size->value < 1)
        return std::nullopt;
    cell.payloadSize = size->value;
    next = size->end;
    const bool tableLeaf = header.type == PageType::TableLeaf;
    if (tableLeaf) {
        const auto rowId = varintAt(page, next, end);
        if (!rowId)
            return std::nullopt;
        cell.rowId = rowId->value;
        next = rowId->end;
    }
    cell.localStart = next;
    cell.localSize = localSizeOf(cell.payloadSize, usableSize, tableLeaf);
    // The part kept on the page must end within the usable part.
    if (cell.localSize < 0 || qint64(next) + cell.localSize > end)
        return std::nullopt;
    next += cell.localSize;
    if (cell.localSize < cell.payloadSize) {
        // A payload larger than its local part is followed by the number of its first overflow
        // page, and 0 names no page.
        if (next + 4 > end)
            return std::nullopt;
        cell.firstOverflow = bigEndian(page, next, 4);
        if (cell.firstOverflow == 0)
            return std::nullopt;
        next += 4;
    }
    cell.end = next;
    return cell;
}

std::optional<InteriorCell> interiorCellAt(const QByteArray& page, const PageHeader& header,
                                           int at) {
    // A table interior cell is a 4-byte child page and then a varint key.
    if (header.type != PageType::TableInterior || at + 4 > header.contentEnd)
        return std::nullopt;
    InteriorCell cell;
    cell.child = bigEndian(page, at, 4);
    const auto key = varintAt(page, at + 4, header.contentEnd);
    if (!key)
        return std::nullopt;
    cell.key = key->value;
    cell.end = key->end;
    return cell;
}

qint64 overflowPagesOf(const PayloadCell& cell, int usableSize) {
    const qint64 rest = cell.payloadSize - cell.localSize;
    const int capacity = overflowCapacity(usableSize);
    // Rounds up: a rest of 4092 bytes at a capacity of 4092 needs one page, and a rest of 4093
    // needs two.
    return (rest + capacity - 1) / capacity;
}

namespace {

// The serial types of a record's header, which lies within the first `available` bytes of
// `bytes`, where its values would fill a payload of `payloadSize` bytes exactly, and where they
// begin; none otherwise.
std::optional<std::vector<qint64>> serialTypesOf(const QByteArray& bytes, int available,
                                                 qint64 payloadSize, int& headerEnd) {
    const auto headerSize = varintAt(bytes, 0, available);
    // The header's size must cover at least its own varint, and lie within both the bytes at hand
    // and the payload.
    if (!headerSize || headerSize->value < headerSize->end || headerSize->value > available ||
        headerSize->value > payloadSize)
        return std::nullopt;
    headerEnd = static_cast<int>(headerSize->value);
    std::vector<qint64> types;
    qint64 bodySize = 0;
    for (int at = headerSize->end; at < headerEnd;) {
        const auto type = varintAt(bytes, at, headerEnd);
        if (!type)
            return std::nullopt;
        const auto length = sizeOfType(type->value);
        // Types 10 and 11 have no size, so a record holding either one fails.
        if (!length)
            return std::nullopt;
        types.push_back(type->value);
        bodySize += *length;
        // Gives up as soon as the values outgrow the payload, before the header is read to its
        // end.
        if (bodySize > payloadSize)
            return std::nullopt;
        at = type->end;
    }
    // The header and the values must fill the payload exactly, so a record cut short or with bytes
    // left over fails.
    if (headerEnd + bodySize != payloadSize)
        return std::nullopt;
    return types;
}

}  // namespace

std::optional<std::vector<StoredValue>> recordOf(const QByteArray& payload) {
    const int size = static_cast<int>(payload.size());
    int headerEnd = 0;
    // The whole payload is at hand, so the bytes available and the payload's size are the same.
    const std::optional<std::vector<qint64>> types = serialTypesOf(payload, size, size, headerEnd);
    if (!types)
        return std::nullopt;
    std::vector<StoredValue> values(types->size());
    const char* body = payload.constData() + headerEnd;
    for (size_t i = 0; i < types->size(); ++i) {
        const qint64 type = (*types)[i];
        StoredValue& value = values[i];
        const int length = static_cast<int>(*sizeOfType(type));
        // Types 1 to 6 are signed big-endian integers of 1, 2, 3, 4, 6 and 8 bytes.
        if (type >= 1 && type <= 6) {
            value.kind = StoredValue::Kind::Integer;
            value.integer = signedOf(body, length);
        } else if (type == 7) {
            // Type 7 is a big-endian IEEE double: its bits are put together first, then copied
            // into the real.
            quint64 bits = 0;
            for (int b = 0; b < 8; ++b)
                bits = bits << 8 | static_cast<quint8>(body[b]);
            value.kind = StoredValue::Kind::Real;
            std::memcpy(&value.real, &bits, sizeof bits);
        } else if (type == 8 || type == 9) {
            value.kind = StoredValue::Kind::Integer;
            value.integer = type - 8;
        } else if (type >= 12) {
            // From 12 up, an odd type is text and an even one a blob. Type 0 leaves the value as
            // StoredValue makes it.
            value.kind = type % 2 ? StoredValue::Kind::Text : StoredValue::Kind::Blob;
            value.bytes = QByteArray(body, length);
        }
        body += length;
    }
    return values;
}

std::optional<std::vector<StoredValue::Kind>> recordKindsOf(const char* local, int localSize,
                                                            qint64 payloadSize) {
    int headerEnd = 0;
    const std::optional<std::vector<qint64>> types =
        serialTypesOf(QByteArray::fromRawData(local, localSize), localSize, payloadSize, headerEnd);
    if (!types)
        return std::nullopt;
    using Kind = StoredValue::Kind;
    std::vector<Kind> kinds;
    for (const qint64 type : *types)
        kinds.push_back(type == 0   ? Kind::Null
                        : type == 7 ? Kind::Real
                        : type < 12 ? Kind::Integer
                        : type % 2  ? Kind::Text
                                    : Kind::Blob);
    return kinds;
}

std::optional<FreeTrunk> freeTrunkOf(const QByteArray& page, int usableSize) {
    if (page.size() < usableSize || usableSize < 8)
        return std::nullopt;
    FreeTrunk trunk;
    trunk.next = bigEndian(page, 0, 4);
    const quint32 count = bigEndian(page, 4, 4);
    // A trunk holds the next trunk at 0, its count at 4, then one leaf per 4 bytes, so 4096 usable
    // bytes allow at most 1022 leaves.
    if (count > quint32(usableSize / 4 - 2))
        return std::nullopt;
    trunk.leaves.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        trunk.leaves.push_back(bigEndian(page, static_cast<int>(8 + 4 * i), 4));
    return trunk;
}

bool meetsZeroedSector(const QByteArray& page, int from, int to) {
    const int last = std::min<int>(to, static_cast<int>(page.size()));
    // Sectors are aligned to the start of the page, and each one that meets [from, to) is checked
    // whole. From 700 to 1100, the sectors at 512 and 1024 are checked, so a zero sector that
    // meets the range at all counts. A sector cut short by the end of the page is not checked.
    for (int sector = from / kZeroSector * kZeroSector; sector < last; sector += kZeroSector) {
        if (sector + kZeroSector > page.size())
            break;
        const char* bytes = page.constData() + sector;
        bool zeros = true;
        for (int i = 0; i < kZeroSector && zeros; ++i)
            zeros = bytes[i] == 0;
        if (zeros)
            return true;
    }
    return false;
}

}  // namespace db::page_format
