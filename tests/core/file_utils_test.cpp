/*
 * Checks the path helpers of core on mixed separators and the file helpers on a temporary folder:
 * GetFolder, GetFileName and SplitFileExtension split a path, FileExists matches plain names,
 * wildcard patterns and folders, and CopyFileWithShell copies into files or folders, replacing
 * silently or after a prompt answered through PromptScript.
 */
#include "core/file_utils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/prompt_script.h"

namespace {

// SplitFileExtension splits at the last dot anywhere in the path, not only in the file name, so
// "C:\my.folder\file" gives the stem "C:\my" and the extension "FOLDER\FILE"; the extension is
// upper-cased, and a path without a dot leaves it empty.
TEST(PathParts, FolderFileNameAndExtension) {
    struct Case {
        const char* path;
        const char* folder;
        const char* fileName;
        const char* stem;
        const char* ext;
    };
    const Case cases[] = {
        {"C:\\Data\\x.mdb", "C:\\Data\\", "x.mdb", "C:\\Data\\x", "MDB"},
        {"C:\\Docs\\report.final.pdf", "C:\\Docs\\", "report.final.pdf", "C:\\Docs\\report.final",
         "PDF"},
        {"/srv/praxis/vesk.mdb", "/srv/praxis/", "vesk.mdb", "/srv/praxis/vesk", "MDB"},
        {"Documents\\2023/scan.Jpeg", "Documents\\2023/", "scan.Jpeg", "Documents\\2023/scan",
         "JPEG"},
        {"noextension", "noextension", "noextension", "noextension", ""},
        {"C:\\my.folder\\file", "C:\\my.folder\\", "file", "C:\\my", "FOLDER\\FILE"},
        {"folder\\", "folder\\", "", "folder\\", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromUtf8(c.path);
        // GetFolder keeps everything up to and including the last / or \, and returns the path
        // unchanged when it has neither; GetFileName returns what follows, which is empty for a
        // trailing separator.
        EXPECT_EQ(core::GetFolder(path), QString::fromUtf8(c.folder));
        EXPECT_EQ(core::GetFileName(path), QString::fromUtf8(c.fileName));
        QString stem;
        // Preset to a non-empty value so the empty extensions expected for dotless paths prove
        // that SplitFileExtension overwrites its output.
        QString ext = QStringLiteral("old");
        core::SplitFileExtension(path, stem, ext);
        EXPECT_EQ(stem, QString::fromUtf8(c.stem));
        EXPECT_EQ(ext, QString::fromUtf8(c.ext));
    }
}

class FilesFixture : public ::testing::Test {
  protected:
    // Builds a database file, an executable, a plain folder and a folder whose name contains a
    // dot, the shapes FileExists treats differently.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("Documents")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("old.backups")));
        write(QStringLiteral("vesk.mdb"), "database");
        write(QStringLiteral("Statistik.EXE"), "x");
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    // The file closes when it leaves scope, so the content is on disk before the test reads or
    // copies it.
    void write(const QString& name, const QByteArray& content) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray read(const QString& name) const {
        QFile file(path(name));
        // A file that cannot be opened reads as empty, so a missing copy shows up as a mismatch
        // against the expected content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

TEST_F(FilesFixture, FileExistsFindsFilesFoldersAndPatterns) {
    const QString root = dir_.path();
    struct Case {
        QString path;
        bool exists;
    };
    const Case cases[] = {
        {root + QStringLiteral("/vesk.mdb"), true},
        {root + QStringLiteral("\\vesk.mdb"), true},  // stored paths may use backslashes
        {root + QStringLiteral("/VESK.MDB"), false},  // a name without pattern is exact
        {root + QStringLiteral("/stat*.exe"), true},  // patterns ignore case
        {root + QStringLiteral("/Rechnung*.exe"), false},
        {root + QStringLiteral("/Documents"), true},  // no dot: folders count
        {root + QStringLiteral("/Documents/"), true},
        {root + QStringLiteral("/old.backups"), false},  // a dot: files only
        {root + QStringLiteral("/missing/vesk.mdb"), false},
        {QStringLiteral("Z:\\nowhere\\vesk.mdb"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(core::FileExists(c.path), c.exists);
    }
}

// A folder as target receives the file under its own name.
TEST_F(FilesFixture, SilentCopyIntoFileAndFolder) {
    EXPECT_TRUE(core::CopyFileWithShell(path(QStringLiteral("vesk.mdb")),
                                        path(QStringLiteral("copy.mdb")), true));
    EXPECT_EQ(read(QStringLiteral("copy.mdb")), QByteArray("database"));
    EXPECT_TRUE(core::CopyFileWithShell(path(QStringLiteral("vesk.mdb")),
                                        path(QStringLiteral("Documents")), true));
    EXPECT_EQ(read(QStringLiteral("Documents/vesk.mdb")), QByteArray("database"));
    // silent: an existing target is replaced without asking
    write(QStringLiteral("copy.mdb"), "older");
    EXPECT_TRUE(core::CopyFileWithShell(path(QStringLiteral("vesk.mdb")),
                                        path(QStringLiteral("copy.mdb")), true));
    EXPECT_EQ(read(QStringLiteral("copy.mdb")), QByteArray("database"));
}

// The first prompt is answered No, which leaves backup.mdb unchanged and makes the copy return
// false; the second is Yes, which replaces it. A missing source, a missing target folder or
// copying a file onto itself return false and leave the source intact.
TEST_F(FilesFixture, CopyAsksBeforeReplacingAndFailsCleanly) {
    write(QStringLiteral("backup.mdb"), "older");
    PromptScript prompts;
    prompts.expectMessage("already exists", ui::vbNo).expectMessage("already exists", ui::vbYes);

    EXPECT_FALSE(core::CopyFileWithShell(path(QStringLiteral("vesk.mdb")),
                                         path(QStringLiteral("backup.mdb")), false));
    EXPECT_EQ(read(QStringLiteral("backup.mdb")), QByteArray("older"));
    EXPECT_TRUE(core::CopyFileWithShell(path(QStringLiteral("vesk.mdb")),
                                        path(QStringLiteral("backup.mdb")), false));
    EXPECT_EQ(read(QStringLiteral("backup.mdb")), QByteArray("database"));

    EXPECT_FALSE(core::CopyFileWithShell(path(QStringLiteral("missing.mdb")),
                                         path(QStringLiteral("x.mdb")), true));
    EXPECT_FALSE(core::CopyFileWithShell(path(QStringLiteral("vesk.mdb")),
                                         path(QStringLiteral("no/such/folder/x.mdb")), true));
    EXPECT_FALSE(core::CopyFileWithShell(path(QStringLiteral("vesk.mdb")),
                                         path(QStringLiteral("vesk.mdb")), true));
    EXPECT_EQ(read(QStringLiteral("vesk.mdb")), QByteArray("database"));
}

}  // namespace
