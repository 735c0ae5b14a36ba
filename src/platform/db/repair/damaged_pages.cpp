/*
 * Tracks each page of the damaged file by what the salvage has found it to be, reads pages through
 * the file's reader or from the bytes kept for a page given back, and tells progress as the share
 * of the reads it expects to make. claim marks a page only while it is Unread, or on a free list
 * that isn't trusted. giveBack makes a page Unread again and keeps its bytes, so the next read of
 * that page takes them from memory without counting as a read.
 */
#include "platform/db/repair/damaged_pages.h"

#include <algorithm>
#include <cstring>

#include "platform/db/base/db_error.h"
#include "platform/db/repair/page_format.h"

namespace db {

DamagedPages::DamagedPages(const DamagedFile& file, int pageSize, int usableSize,
                           const RepairProgress& progress)
    : file_(file),
      pageSize_(pageSize),
      usable_(usableSize),
      count_((file.size + pageSize - 1) / pageSize),
      use_(static_cast<size_t>(count_ + 1), PageUse::Unread),
      progress_(progress) {
    // The page holding the lock bytes at 1 GiB holds no data, so it is marked Swept and nothing
    // can claim it: with 4096-byte pages it is page 262145, which exists only in a file over 1
    // GiB.
    const qint64 lock = page_format::lockBytePage(pageSize_);
    if (lock <= count_)
        use_[static_cast<size_t>(lock)] = PageUse::Swept;
}

QByteArray DamagedPages::read(qint64 number) {
    // A kept page is handed out once and then dropped, so it counts no read and tells no progress.
    if (const auto kept = kept_.find(number); kept != kept_.end()) {
        QByteArray bytes = std::move(kept->second);
        kept_.erase(kept);
        return bytes;
    }
    ++reads_;
    tell();
    const qint64 offset = (number - 1) * pageSize_;
    // The last page may lie partly past the end of the file, and only the bytes that are there are
    // read, the rest staying zero: with a size of 10000 and 4096-byte pages, page 3 reads 1808
    // bytes at offset 8192.
    const int length = static_cast<int>(std::min<qint64>(pageSize_, file_.size - offset));
    QByteArray bytes(pageSize_, '\0');
    if (!file_.read(bytes.data(), length, offset))
        throw DbError(kErrUnreachable, jetErrorText(kErrUnreachable, file_.name));
    return bytes;
}

bool DamagedPages::claim(qint64 number, PageUse as, bool trustFreeList) {
    if (!inFile(number))
        return false;
    const PageUse now = use(number);
    const bool free = now == PageUse::FreeLeaf || now == PageUse::FreeTrunk;
    // A free-list page counts as unused where the free list isn't trusted, so a tree may still
    // claim it; any other page already in use is refused.
    if (now != PageUse::Unread && !(free && !trustFreeList))
        return false;
    setUse(number, as);
    return true;
}

void DamagedPages::giveBack(qint64 number, const QByteArray& bytes) {
    setUse(number, PageUse::Unread);
    kept_[number] = bytes;
}

void DamagedPages::tell() {
    if (!progress_)
        return;
    // The pages expected to be read: all of them, less those skipped, plus those read twice, and
    // at least 1 so the division can't fail. With 1000 pages, 200 skipped and 400 reads, 50 is
    // told.
    const qint64 total = std::max<qint64>(count_ - unread_ + again_, 1);
    const int percent = static_cast<int>(std::min<qint64>(reads_ * 100 / total, 100));
    // Tells only a change, so each percent reaches the callback once.
    if (percent != told_) {
        told_ = percent;
        progress_(percent);
    }
}

}  // namespace db
