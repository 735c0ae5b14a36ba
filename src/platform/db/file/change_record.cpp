/*
 * Encodes, decodes and stores the records of commits in fixed slots of the file beside the
 * database, and chains them to tell which pages changed between two states. A record is written to
 * the slot its counter after the commit chooses, so it overwrites the one sixteen commits older.
 * readChangeRecords keeps only slots whose magic and checksum hold, and changedBetween links the
 * survivors step by step.
 */
#include "platform/db/file/change_record.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace db {

namespace {

constexpr char kMagic[4] = {'V', 'C', 'R', '1'};
// Magic, page size, count, the state before and after, then the offsets; the checksum
// in the slot's last 8 bytes.
constexpr size_t kHeaderBytes = 4 + 4 + 4 + 2 * (16 + 4);
constexpr size_t kChecksumBytes = 8;
// (2048 − 52 − 8) / 8 leaves room for 248 offsets; 52 + 248 × 8 = 2036 bytes, inside the 2040 the
// checksum covers.
constexpr size_t kMostOffsets = (kChangeSlotBytes - kHeaderBytes - kChecksumBytes) / 8;

std::uint64_t checksumOf(const char* data, size_t size) {
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(data[i]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Reads four bytes high byte first, the order SQLite keeps its header numbers in.
std::uint32_t bigEndian32(const char* bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

void put(std::string& out, const void* data, size_t size) {
    out.append(static_cast<const char*>(data), size);
}

template <typename T>
T take(const char*& at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

void putState(std::string& out, const FileState& state) {
    put(out, state.version.data(), state.version.size());
    put(out, state.mark.data(), state.mark.size());
}

FileState takeState(const char*& at) {
    FileState state;
    std::memcpy(state.version.data(), at, state.version.size());
    at += state.version.size();
    std::memcpy(state.mark.data(), at, state.mark.size());
    at += state.mark.size();
    return state;
}

}  // namespace

std::uint32_t changeCounterOf(const FileVersion& version) {
    return bigEndian32(version.data());
}

// The version begins at offset 24 of the first page, so its bytes 0–3 are the change counter and
// 4–7 the page count.
std::uint32_t pageCountOf(const FileVersion& version) {
    return bigEndian32(version.data() + 4);
}

std::optional<std::string> encodeChangeRecord(const ChangeRecord& record) {
    if (record.offsets.size() > kMostOffsets)
        return std::nullopt;
    std::string out;
    out.reserve(kChangeSlotBytes);
    put(out, kMagic, sizeof kMagic);
    // Page size, count, offsets and checksum are copied in this machine's byte order, the same
    // order take reads them back in.
    put(out, &record.pageSize, sizeof record.pageSize);
    const auto count = static_cast<std::uint32_t>(record.offsets.size());
    put(out, &count, sizeof count);
    putState(out, record.before);
    putState(out, record.after);
    for (const std::int64_t offset : record.offsets)
        put(out, &offset, sizeof offset);
    // Zero padding fills the slot up to the checksum, so every slot is exactly kChangeSlotBytes
    // long.
    out.resize(kChangeSlotBytes - kChecksumBytes, '\0');
    const std::uint64_t checksum = checksumOf(out.data(), out.size());
    put(out, &checksum, sizeof checksum);
    return out;
}

// `slot` must point at kChangeSlotBytes bytes. An all-zero slot fails the magic test before its
// checksum is computed.
std::optional<ChangeRecord> decodeChangeRecord(const char* slot) {
    const char* at = slot;
    if (std::memcmp(at, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    std::uint64_t checksum = 0;
    std::memcpy(&checksum, slot + kChangeSlotBytes - kChecksumBytes, sizeof checksum);
    if (checksum != checksumOf(slot, kChangeSlotBytes - kChecksumBytes))
        return std::nullopt;
    at += sizeof kMagic;
    ChangeRecord record;
    record.pageSize = take<std::int32_t>(at);
    const auto count = take<std::uint32_t>(at);
    // Bounding the count keeps the reads of the offsets inside the checksummed bytes.
    if (count > kMostOffsets || record.pageSize <= 0)
        return std::nullopt;
    record.before = takeState(at);
    record.after = takeState(at);
    record.offsets.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        record.offsets.push_back(take<std::int64_t>(at));
    return record;
}

int changeSlotOf(const FileVersion& after) {
    // Counter 35 gives slot 3, as counters 19 and 51 do.
    return static_cast<int>(changeCounterOf(after) % kChangeSlots);
}

std::optional<ChangedPages> changedBetween(const std::vector<ChangeRecord>& records,
                                           const FileState& from, const FileVersion& to) {
    // Offsets of successive commits are appended as they are, so a page written twice appears
    // twice. The version is compared only after a step, so a `from` already at `to` still needs a
    // record leading on from it.
    ChangedPages changed;
    FileState at = from;
    // Each step raises the counter by one: a chain longer than the slots can't be whole.
    for (int step = 0; step < kChangeSlots; ++step) {
        const ChangeRecord* next = nullptr;
        for (const ChangeRecord& record : records) {
            if (record.before != at)
                continue;
            if (next)
                return std::nullopt;  // two commits from one state: which one is unknown
            next = &record;
        }
        if (!next || (changed.pageSize != 0 && next->pageSize != changed.pageSize))
            return std::nullopt;
        changed.pageSize = next->pageSize;
        changed.offsets.insert(changed.offsets.end(), next->offsets.begin(), next->offsets.end());
        at = next->after;
        // With records 10→11 and 11→12, a walk from counter 10 to 12 takes two steps and returns
        // both lists of offsets.
        if (at.version == to) {
            changed.mark = at.mark;
            return changed;
        }
    }
    return std::nullopt;
}

std::string changeRecordFileOf(const std::string& databasePath) {
    return databasePath + "-changes";
}

std::vector<ChangeRecord> readChangeRecords(int fd) {
    std::string all(static_cast<size_t>(kChangeSlots) * kChangeSlotBytes, '\0');
    ssize_t got = 0;
    do {
        got = ::pread(fd, all.data(), all.size(), 0);
    } while (got < 0 && errno == EINTR);
    std::vector<ChangeRecord> records;
    // A short file yields only its whole slots. A failed read leaves `got` negative, so no slot is
    // read.
    for (ssize_t at = 0; at + kChangeSlotBytes <= got; at += kChangeSlotBytes)
        if (auto record = decodeChangeRecord(all.data() + at))
            records.push_back(std::move(*record));
    return records;
}

bool writeChangeRecord(int fd, const ChangeRecord& record) {
    const std::optional<std::string> slot = encodeChangeRecord(record);
    if (!slot)
        return false;
    // The slot starts at its index times kChangeSlotBytes; the result is false for an oversized
    // record or a short write.
    const off_t at = static_cast<off_t>(changeSlotOf(record.after.version)) * kChangeSlotBytes;
    ssize_t written = 0;
    do {
        written = ::pwrite(fd, slot->data(), slot->size(), at);
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(slot->size());
}

}  // namespace db
