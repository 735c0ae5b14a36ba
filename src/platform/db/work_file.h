#pragma once

#include <QString>

#include "platform/claim/claimed_file.h"
#include "platform/db/base/db_error.h"

namespace db {

// The error of a file call of the system that failed with `error` on `path`: a folder or file
// that can't be written (3051), a full disk (3026), or else (an I/O error above all: on a
// share, the network gone) a file out of reach (3040).
DbError errorOfFileCall(int error, const QString& path);

// A part file: the work file in which the maintenance writes a new file before it takes its
// name, beside its target, under a name that only part files carry ("<target>.<random>.vesk-part"),
// and claimed by this process from its making until it is renamed or removed (platform/claim), so
// that no other workstation's sweep takes it for left. Its journal and the layer's files beside it
// go with it.
//
//   PartFile work(target);                // made and claimed beside target
//   ... write it: SQLite opens work.name(), or work.write(...) ...
//   work.finishWriting();                 // synced, and what the share tells at a close checked
//   work.renameOver(target);              // takes the name; or the object goes: it is removed
//
// Each function raises DbError as errorOfFileCall tells it.
class PartFile {
  public:
    // Makes and claims the work file. A claim that fails (the share did not answer the lock
    // call) fails it with 3040, and the file it made goes at once. On a file system without
    // locks it is written unclaimed (see platform/claim/claimed_file.h).
    explicit PartFile(const QString& target);
    // One not renamed is removed.
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const QString& name() const { return name_; }

    // Writes size bytes at the end of what this object wrote.
    void write(const char* data, qint64 size);
    // Reads size bytes at offset of the file, whatever its name now; false unless all of them
    // were read.
    bool read(char* into, qint64 size, qint64 offset) const;
    // Syncs the file and checks what the share tells when a descriptor of it is closed.
    void finishWriting();
    // Renames the part file over `target` in one step: the target is either the old file or
    // the new one, never missing. Whether a rename whose answer was an error happened all the
    // same is told by claim::renameReplacing (platform/claim/rename_outcome.h): one that did is
    // done. A failure leaves the target as it was.
    void renameOver(const QString& target);
    // Gives the work file the name `target` in one step where no file has that name, never
    // replacing one: by the rename that refuses to replace a file, or, where the file system
    // has none (a network share), by a rename over an empty file made under `target` first
    // with an exclusive create. True when the work file has the name now, also where a call
    // whose answer was an error happened all the same. False where it has not: the name is
    // taken (*error EEXIST), or a call failed with *error, after which the name counts as
    // taken as well (nothing says it is free); an empty file it made goes where it can.
    bool renameWithoutReplacing(const QString& target, int* error);

  private:
    QString name_;
    claim::ClaimedFile claim_;
    bool renamed_ = false;
};

// The name that a repair gives the copy of a damaged database file that it keeps beside it:
// "<file>.damaged" (n 1), or where that is taken "<file>.damaged.<n>", the first that no file has
// (PartFile::renameWithoutReplacing names it).
QString keptCopyName(const QString& file, int n = 1);

// Removes the kept copies of `file` that are empty: a name that a naming which failed reserved
// and could not take away again (the share gone as it answered). A copy that holds anything
// stays. Only while the caller holds the database alone: no repair names its copy meanwhile.
void removeEmptyKeptCopies(const QString& file);

// Removes the part files that nobody holds claimed in the folder of `besideFile`, with their
// journals and the layer's files beside them, and what those left where the part file itself
// is gone. Only names of the exact shape of a part file and of the files beside one are
// removed; what can't be removed now stays for the next time.
void removeLeftPartFiles(const QString& besideFile);

}  // namespace db
