#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

// SQLite's file format, read from the bytes of a page: the file's header, the b-tree pages, their
// cells and the records they hold. Every function takes bytes that may be damaged and gives
// nothing (or false) where they are not what the format allows: nothing here trusts a length, an
// offset or a page number it reads before it has checked it against the page.
namespace db::page_format {

// The header at the start of the file (the first 100 bytes of page 1).
struct FileHeader {
    int pageSize = 0;
    int usableSize = 0;          // the page size less the bytes each page keeps for extensions
    quint32 firstFreeTrunk = 0;  // the first trunk page of the free list, 0 for none
    quint32 freePages = 0;       // the pages on the free list, its trunk pages among them
    bool utf8 = false;           // texts are stored as UTF-8
    quint32 applicationId = 0;   // what the program that made the file wrote into it
    // The pages of the file as its last write left it; 0 where the header does not tell (a
    // program older than SQLite 3.7.0 wrote the file last).
    quint32 pageCount = 0;
};
// None where the first page does not begin with the format's name and a page size it allows.
std::optional<FileHeader> fileHeaderOf(const QByteArray& firstPage);

// Reads `length` bytes at `offset` of a file; false where they could not be read.
using FileReader = std::function<bool(char* into, int length, qint64 offset)>;

// The page size of a file whose header can't be read: of the sizes the format allows, the
// smallest at which the pages of the file read as pages of b-trees as often as at any other. Each
// size reads the same places, each the start of a page at every size: a size larger than the
// file's reads its pages alike, a smaller one cuts them short of their cells. 0 where no page
// reads so at any size. `reads` counts the pages read.
int pageSizeFoundIn(const FileReader& read, qint64 fileSize, qint64& reads);

// The page of the file that holds the byte at 1 GiB: SQLite keeps it for its locks and never
// stores anything on it.
qint64 lockBytePage(int pageSize);

enum class PageType : quint8 {
    IndexInterior = 0x02,
    TableInterior = 0x05,
    IndexLeaf = 0x0A,
    TableLeaf = 0x0D,
};

// The header of a b-tree page: its type, the number of its cells and where their pointers lie.
struct PageHeader {
    PageType type = PageType::TableLeaf;
    int cellCount = 0;
    int pointers = 0;    // the offset of the first cell pointer
    int contentEnd = 0;  // the usable size: cells lie below it
    quint32 rightChild = 0;
    bool interior() const {
        return type == PageType::TableInterior || type == PageType::IndexInterior;
    }
    bool table() const { return type == PageType::TableInterior || type == PageType::TableLeaf; }
    // Where the cell pointers end: no cell begins before.
    int pointersEnd() const { return pointers + 2 * cellCount; }
};
// The header of `page` (page number `number`; page 1 has the file's header before it). None where
// the type is none of the four, or the cell pointers run past the usable part.
std::optional<PageHeader> pageHeaderOf(const QByteArray& page, qint64 number, int usableSize);

// Where the cell `index` of a page begins; none where its pointer points outside the part of the
// page where cells lie.
std::optional<int> cellStart(const QByteArray& page, const PageHeader& header, int index);

// The variable-length integer of the format at `at`, and where it ends; none where it runs past
// `end`.
struct Varint {
    qint64 value = 0;
    int end = 0;
};
std::optional<Varint> varintAt(const QByteArray& bytes, int at, int end);

// A cell that holds a payload: of a table leaf (with its row id), or of an index page (an
// interior one with the child before it). The part of the payload on the page, and the first
// overflow page where the rest lies.
struct PayloadCell {
    quint32 child = 0;  // of an index interior cell
    qint64 rowId = 0;   // of a table leaf cell
    qint64 payloadSize = 0;
    int localStart = 0;
    int localSize = 0;
    quint32 firstOverflow = 0;  // 0 where the payload lies on the page whole
    int end = 0;                // the first byte after the cell
};
std::optional<PayloadCell> payloadCellAt(const QByteArray& page, const PageHeader& header, int at,
                                         int usableSize);

// A cell of a table interior page: the child, and the highest row id below it.
struct InteriorCell {
    quint32 child = 0;
    qint64 key = 0;
    int end = 0;
};
std::optional<InteriorCell> interiorCellAt(const QByteArray& page, const PageHeader& header,
                                           int at);

// How many bytes of an overflow page hold payload.
inline int overflowCapacity(int usableSize) {
    return usableSize - 4;
}
// How many overflow pages a payload needs beyond what lies on the page.
qint64 overflowPagesOf(const PayloadCell& cell, int usableSize);

// A value of a record as the file holds it.
struct StoredValue {
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;  // of a text (UTF-8) or a blob
};
// The values of a record: its header and its values fill the payload exactly, and every serial
// type is one the format has. None otherwise.
std::optional<std::vector<StoredValue>> recordOf(const QByteArray& payload);

// The kinds of the values of a record, from its header alone, which lies at the start of the
// payload (on the page, also where the rest overflows): none where the header does not read
// whole within the `local` bytes, or its values would not fill a payload of `payloadSize` bytes
// exactly.
std::optional<std::vector<StoredValue::Kind>> recordKindsOf(const char* local, int localSize,
                                                            qint64 payloadSize);

// The trunk page of the free list: the next trunk and the leaf pages it lists; none where the
// count runs past the page.
struct FreeTrunk {
    quint32 next = 0;
    std::vector<quint32> leaves;
};
std::optional<FreeTrunk> freeTrunkOf(const QByteArray& page, int usableSize);

// Whether bytes [from, to) of `page` meet a sector of 512 bytes that holds nothing but zeros:
// what a disk leaves where a write was torn or a sector could not be read. No cell of the program
// holds so many zeros in a row.
bool meetsZeroedSector(const QByteArray& page, int from, int to);

}  // namespace db::page_format
