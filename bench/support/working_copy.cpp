#include "support/working_copy.h"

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
}

}  // namespace bench
