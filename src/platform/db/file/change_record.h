#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace db {

// A record of the pages one commit changed, which the workstation that made it leaves in a
// file beside the database (its name with "-changes" added), so that the others can keep
// what they read before and read again only the pages the commits since have changed.
//
// A record names the file's state before and after the commit: the 16 bytes of the first
// page from offset 24 that SQLite compares to see whether the file changed (the change
// counter, the number of pages and the free list), and a mark the commit left at random in
// the first page (the user version). A workstation that writes no record (an older copy of
// the program, a connection that takes no turn) raises the counter but keeps the mark: no
// record can link the state it leaves, however its counter compares with one recorded
// before, and the readers read everything again.
//
// The file holds kChangeSlots records, each in its own slot chosen by the counter after the
// commit, with a checksum: a record read while it is being written, or garbled, is not used.
using FileVersion = std::array<char, 16>;

struct FileState {
    FileVersion version{};
    std::array<char, 4> mark{};
    bool operator==(const FileState&) const = default;
};

struct ChangeRecord {
    FileState before;
    FileState after;
    std::int32_t pageSize = 0;
    std::vector<std::int64_t> offsets;  // of the pages the commit wrote
};

constexpr int kChangeSlots = 16;
constexpr int kChangeSlotBytes = 2048;

// Where the first page holds the version and the mark.
constexpr std::int64_t kVersionOffset = 24;
constexpr std::int64_t kMarkOffset = 60;

// The file's change counter in its version.
std::uint32_t changeCounterOf(const FileVersion& version);
// The pages the file has in its version.
std::uint32_t pageCountOf(const FileVersion& version);

// The slot's bytes, or nothing when the commit wrote more pages than a slot holds.
std::optional<std::string> encodeChangeRecord(const ChangeRecord& record);
// The record in a slot's bytes, or nothing when it is empty, garbled or torn.
std::optional<ChangeRecord> decodeChangeRecord(const char* slot);
// The slot that takes a record of the commit that left `after`.
int changeSlotOf(const FileVersion& after);

// The pages changed between the state `from` and the version `to`, and the mark the first
// page must hold in `to` for them to be all: found when one record, and only one, leads
// from each state to the next, step by step from `from` to `to`. Nothing otherwise.
struct ChangedPages {
    std::vector<std::int64_t> offsets;
    std::array<char, 4> mark{};
    std::int32_t pageSize = 0;
};
std::optional<ChangedPages> changedBetween(const std::vector<ChangeRecord>& records,
                                           const FileState& from, const FileVersion& to);

// The file of records beside a database: read whole, or one record written to its slot.
std::string changeRecordFileOf(const std::string& databasePath);
std::vector<ChangeRecord> readChangeRecords(int fd);
bool writeChangeRecord(int fd, const ChangeRecord& record);

}  // namespace db
