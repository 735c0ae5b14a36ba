#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <unordered_map>
#include <vector>

#include "platform/db/maintenance.h"
#include "platform/db/repair/damaged_file_salvage.h"

namespace db {

// What a page of a damaged file was found to be, as far as the salvage has read it.
enum class PageUse : quint8 { Unread, FreeTrunk, FreeLeaf, Tree, Overflow, Swept };

// The pages of a damaged file as the salvage reads them: each read from the file once, and once
// more only where the file's schema had to be searched for (searchedOnce). A page that a tree or
// an overflow chain reached and that gave it nothing (a pointer that damage changed points at a
// page of another table) is given back: it is kept in memory, unclaimed, for the tree it belongs
// to or the sweep of the pages no tree reached.
class DamagedPages {
  public:
    DamagedPages(const DamagedFile& file, int pageSize, int usableSize,
                 const RepairProgress& progress);

    // The pages of the file; a last page that the file holds only in part counts, its missing
    // bytes read as zeros.
    qint64 count() const { return count_; }
    int pageSize() const { return pageSize_; }
    int usable() const { return usable_; }
    qint64 reads() const { return reads_; }
    bool inFile(qint64 number) const { return number >= 1 && number <= count_; }
    PageUse use(qint64 number) const { return use_[static_cast<size_t>(number)]; }
    void setUse(qint64 number, PageUse use) { use_[static_cast<size_t>(number)] = use; }
    // For the share of the work told: `pages` the salvage won't read (those of a free list it can
    // trust), and `pages` it reads a second time.
    void setUnread(qint64 pages) { unread_ = pages; }
    void addReads(qint64 pages) { again_ += pages; }
    // Counts reads made around the salvage's own (finding the page size).
    void countReads(qint64 pages) { reads_ += pages; }

    // The page `number`, with zeros in the sectors the disk could not read (as the copy holds
    // them): no cell that meets them checks. A page given back is taken from memory.
    QByteArray read(qint64 number);
    // Keeps the bytes of a page read while the schema was searched for, for the walk that takes it.
    void keep(qint64 number, const QByteArray& bytes) { kept_[number] = bytes; }

    // Claims a page for a tree or an overflow chain: false where it is no page of the file, or one
    // that is used already (a page reached twice is damage), or on a free list that can be trusted.
    bool claim(qint64 number, PageUse as, bool trustFreeList);
    // Gives a claimed page back, unread for whatever reaches it next, with its bytes kept.
    void giveBack(qint64 number, const QByteArray& bytes);

  private:
    void tell();

    const DamagedFile& file_;
    int pageSize_;
    int usable_;
    qint64 count_;
    std::vector<PageUse> use_;
    const RepairProgress& progress_;
    std::unordered_map<qint64, QByteArray> kept_;
    qint64 reads_ = 0;
    qint64 unread_ = 0;
    qint64 again_ = 0;
    int told_ = -1;
};

}  // namespace db
