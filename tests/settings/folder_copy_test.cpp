/*
 * Tests the folder copy and listing helpers inside a temporary root: which entries a copy takes,
 * which targets it refuses, and which files it leaves out on request. The fixture maps relative
 * paths into the root and reads trees back with the shared file_tree helpers, so an expected tree
 * is a sorted list of relative paths, hidden entries and links included.
 */
#include "settings/folder_copy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "file_tree.h"
#include "settings/folder_lists.h"

namespace {

class FolderCopyTest : public ::testing::Test {
  protected:
    QString path(const QString& relative) const { return root_.filePath(relative); }
    void write(const QString& relative, const QByteArray& content = "x") {
        file_tree::write(path(relative), content);
    }
    QByteArray read(const QString& relative) const { return file_tree::read(path(relative)); }
    QStringList tree(const QString& relative) const { return file_tree::entries(path(relative)); }

    QTemporaryDir root_;
};

TEST_F(FolderCopyTest, CopiesPlainFilesAndFoldersButNoHiddenEntriesAndNoLinks) {
    write("src/vesk", "program");
    // Only the owner bits are set, so the copy can be checked for keeping the execute bit.
    QFile::setPermissions(path("src/vesk"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    write("src/help/index.htm");
    write("src/help/de/index.htm");
    write("src/.hidden");
    write("src/.cache/data");
    write("outside/secret");
    // Links to a folder and a file outside the source; neither may show up in the copy.
    QFile::link(path("outside"), path("src/linked folder"));
    QFile::link(path("outside/secret"), path("src/linked file"));
    // An older file at the target is expected to be replaced by the source's contents.
    write("dst/vesk", "older program");

    const settings::FolderCopyResult result = settings::DirCopy(path("src"), path("dst/"));
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(tree("dst"),
              QStringList({"help", "help/de", "help/de/index.htm", "help/index.htm", "vesk"}));
    EXPECT_EQ(read("dst/vesk"), "program");
    EXPECT_TRUE(QFile::permissions(path("dst/vesk")) & QFile::ExeOwner);

    // Listings skip hidden entries, links and entries of the other kind; matching ignores case,
    // and *.* also matches a name without a dot.
    EXPECT_EQ(settings::GetFileList(path("src"), "*.*"), QStringList{"vesk"});
    EXPECT_EQ(settings::GetFileList(path("src/help"), "INDEX.*"), QStringList{"index.htm"});
    EXPECT_EQ(settings::GetSubDirList(path("src")), QStringList{"help"});
}

TEST_F(FolderCopyTest, ATargetInsideTheSourceIsRefusedAndTheSourceItselfCopiesNothing) {
    write("src/a/file");
    QFile::link(path("src/a"), path("alias"));
    using Outcome = settings::FolderCopyResult::Outcome;
    // Targets are judged after resolving dots and links: a not yet existing folder under the
    // source and a path through the alias both count as inside, and src/ and src/a/.. name the
    // source itself.
    const std::pair<QString, Outcome> cases[] = {
        {"src/a/copy", Outcome::TargetInsideSource},
        {"src/new/deeper", Outcome::TargetInsideSource},
        {"alias/copy", Outcome::TargetInsideSource},  // inside the source through a link
        {"src/", Outcome::SameFolder},
        {"src/a/..", Outcome::SameFolder},
    };
    for (const auto& [target, outcome] : cases) {
        const settings::FolderCopyResult result = settings::DirCopy(path("src"), path(target));
        EXPECT_EQ(result.outcome, outcome) << target.toStdString();
        EXPECT_FALSE(result.complete());
    }
    // None of the refused cases wrote anything into the source.
    EXPECT_EQ(tree("src"), QStringList({"a", "a/file"}));
}

TEST_F(FolderCopyTest, FilesLeftOutAreNotCopied) {
    write("src/vesk.mdb");
    write("src/vesk.mdb-journal");
    write("src/vesk.ini");
    // Left-out files are given as full paths into the source.
    const settings::FolderCopyResult result = settings::DirCopy(
        path("src"), path("dst"), {path("src/vesk.mdb"), path("src/vesk.mdb-journal")});
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(tree("dst"), QStringList{"vesk.ini"});
}

}  // namespace
