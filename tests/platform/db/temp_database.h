#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "platform/db/base/db_error.h"
#include "platform/db/database.h"

namespace db::testing {

// A temporary folder in memory where the system has one: the tests check what the file
// holds, not how fast the disk syncs it.
inline QString temporaryFolderTemplate() {
    const QFileInfo shared(QStringLiteral("/dev/shm"));
    const QString folder =
        shared.isDir() && shared.isWritable() ? shared.filePath() : QDir::tempPath();
    return folder + QStringLiteral("/vesk-test-XXXXXX");
}

// A new database file of the program in a temporary folder, opened.
class TempDatabase : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("vesk.mdb"));
        Database::create(path_);
        db_.open(path_);
    }

    // A second connection to the same file, as another workstation has it.
    Database otherConnection() const {
        Database other;
        other.open(path_);
        return other;
    }

    QString path_;
    QTemporaryDir dir_{temporaryFolderTemplate()};
    Database db_;
};

// The Jet error number that a call raises, 0 when it raises none.
inline int errorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const DbError& error) {
        return error.number();
    }
    return 0;
}

}  // namespace db::testing
