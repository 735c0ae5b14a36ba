#include "support/working_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <stdexcept>

#include "support/fixture_database.h"

namespace bench {

WorkingCopy::WorkingCopy(const QString& fixture, const QString& name)
    : fixture_(fixture),
      folder_(tempFile(QStringLiteral("vesk_bench_work-XXXXXX"))),
      path_(folder_.filePath(name)) {}

void WorkingCopy::refresh() const {
    if (!folder_.isValid())
        throw std::runtime_error("cannot make a folder for the working copy: " +
                                 folder_.errorString().toStdString());
    QFile::remove(path_);
    if (!QFile::copy(fixture_, path_))
        throw std::runtime_error("cannot copy the fixture database to " + path_.toStdString());
    // On the disk before a benchmark writes to it, as a practice's file is: otherwise the
    // first sync of a timed commit would write the whole copy.
    const int fd = open(QFile::encodeName(path_).constData(), O_RDONLY);
    if (fd < 0 || fsync(fd) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error("cannot sync the copy " + path_.toStdString());
    }
    close(fd);
}

}  // namespace bench
