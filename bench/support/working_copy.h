#pragma once

#include <QString>
#include <QTemporaryDir>

// The working copy of a fixture database, for the benchmarks that write: the fixture
// itself stays as generated and is reused by later runs.
namespace bench {

class WorkingCopy {
  public:
    // The copy of `fixture` named `name`, in a folder of this process's own in the
    // temporary folder, so that runs at the same time each work on their own copy (and
    // on their own files beside it, such as a journal or a compaction's kept copy). It is
    // only made by refresh; the folder goes with everything in it when the object goes.
    WorkingCopy(const QString& fixture, const QString& name);

    const QString& path() const { return path_; }

    // Replaces the copy with a fresh one of the fixture, synced to the disk; throws when it
    // cannot be made.
    void refresh() const;

  private:
    QString fixture_;
    QTemporaryDir folder_;
    QString path_;
};

}  // namespace bench
