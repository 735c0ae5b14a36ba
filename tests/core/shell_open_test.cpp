/*
 * Tests for opening documents, files and web addresses through the desktop, and for starting
 * external programs from the program folder. ShellFixture builds a temporary tree with a Documents
 * folder and a private folder beside it, links two entries from Documents into private, and points
 * core::gDocumentsFolder at Documents. It also swaps the URL opener for one that only records each
 * URL, and restores the old opener in TearDown. ProgramFixture does the same for program starts,
 * recording each program and its arguments. PromptScript states which message boxes each test
 * expects and records the boxes shown.
 */
#include "core/shell_open.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "core/external_program.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "platform/os/shell.h"
#include "support/prompt_script.h"

namespace {

// A documents folder beside a private folder, and the open requests that reach the
// desktop.
class ShellFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // An ASSERT inside SetUp stops the test before any case runs if the temporary folder could
        // not be made.
        ASSERT_TRUE(root_.isValid());
        QDir root(root_.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("Documents/2023-05")));
        ASSERT_TRUE(root.mkpath(QStringLiteral("private")));
        write(QStringLiteral("Documents/2023-05/scan.pdf"), "%PDF-1.4");
        write(QStringLiteral("Documents/letter.pdf"), "%PDF-1.4");
        write(QStringLiteral("Documents/run.sh"), "#!/bin/sh\n");
        write(QStringLiteral("private/secret.pdf"), "%PDF-1.4");
        // Both links lie inside Documents but lead into private, so the cases below that refuse
        // them show that the check follows links rather than only reading the stored text.
        ASSERT_TRUE(QFile::link(root_.filePath(QStringLiteral("private/secret.pdf")),
                                root_.filePath(QStringLiteral("Documents/link.pdf"))));
        ASSERT_TRUE(QFile::link(root_.filePath(QStringLiteral("private")),
                                root_.filePath(QStringLiteral("Documents/away"))));
        // The trailing slash matters: MissingDocumentNamesTheFullPath expects the folder and file
        // name joined with no separator added.
        core::gDocumentsFolder = root_.path() + QStringLiteral("/Documents/");
        // setUrlOpener hands back the opener it replaces, which previous_ keeps for TearDown;
        // returning true reports each open as successful.
        previous_ = os::setUrlOpener([this](const QUrl& url) {
            opened_ << url;
            return true;
        });
    }
    void TearDown() override {
        os::setUrlOpener(previous_);
        core::gDocumentsFolder.clear();
    }

    void write(const QString& name, const QByteArray& content) {
        QFile file(root_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The canonical path resolves links and relative parts, so an expected URL compares equal to
    // what the opener receives however the temporary path is spelled.
    QUrl local(const QString& name) const {
        return QUrl::fromLocalFile(QFileInfo(root_.filePath(name)).canonicalFilePath());
    }

    QTemporaryDir root_;
    QList<QUrl> opened_;
    os::UrlOpener previous_;
};

TEST_F(ShellFixture, DocumentsOpenOnlyInsideTheDocumentsFolder) {
    struct Case {
        QString stored;
        QUrl opens;        // empty: nothing opens
        QString boxTitle;  // empty: no box
    };
    // Backslash separators are accepted inside the folder, and a full web address opens unchanged.
    // Climbing out with .., an absolute path, the linked file, the linked folder and run.sh all
    // expect "Error #5", although run.sh lies inside Documents. A missing file, an address without
    // a scheme, a drive path, a server share and a file URL expect "Error #2".
    const Case cases[] = {
        {QStringLiteral("2023-05\\scan.pdf"),
         local(QStringLiteral("Documents/2023-05/scan.pdf")),
         {}},
        {QStringLiteral("letter.pdf"), local(QStringLiteral("Documents/letter.pdf")), {}},
        {QStringLiteral("https://praxis.example/befund.pdf"),
         QUrl(QStringLiteral("https://praxis.example/befund.pdf")),
         {}},
        {QStringLiteral("..\\private\\secret.pdf"), {}, QStringLiteral("Error #5")},
        {QStringLiteral("2023-05/../../private/secret.pdf"), {}, QStringLiteral("Error #5")},
        {root_.filePath(QStringLiteral("private/secret.pdf")), {}, QStringLiteral("Error #5")},
        {QStringLiteral("link.pdf"), {}, QStringLiteral("Error #5")},
        {QStringLiteral("away/secret.pdf"), {}, QStringLiteral("Error #5")},
        {QStringLiteral("run.sh"), {}, QStringLiteral("Error #5")},
        {QStringLiteral("missing.pdf"), {}, QStringLiteral("Error #2")},
        {QStringLiteral("www.praxis.example/befund.pdf"), {}, QStringLiteral("Error #2")},
        {QStringLiteral("C:\\Befunde\\x.pdf"), {}, QStringLiteral("Error #2")},
        {QStringLiteral("\\\\server\\share\\x.pdf"), {}, QStringLiteral("Error #2")},
        {QStringLiteral("file:///etc/hosts"), {}, QStringLiteral("Error #2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // The fixture is shared by every case of the loop, so the recorded opens are cleared each
        // time round.
        opened_.clear();
        PromptScript prompts;
        // Only failing cases expect a box, which the script answers with OK; a case that shows no
        // box must open exactly its one URL.
        if (!c.boxTitle.isEmpty()) {
            prompts.expectMessage("Error while opening help file", ui::vbOK);
        }
        core::OpenDocument(c.stored);
        EXPECT_EQ(opened_, c.opens.isEmpty() ? QList<QUrl>() : QList<QUrl>{c.opens});
        // The check on empty() keeps at(0) from being called on an empty list.
        if (!c.boxTitle.isEmpty() && !prompts.shown().empty()) {
            EXPECT_EQ(prompts.shown().at(0).title, c.boxTitle);
            EXPECT_EQ(prompts.shown().at(0).icon, ui::vbInformation);
        }
    }
}

TEST_F(ShellFixture, MissingDocumentNamesTheFullPath) {
    PromptScript prompts;
    prompts.expectMessage(
        PromptScript::exactly(QStringLiteral("Error while opening help file \"%1missing.pdf\"")
                                  .arg(core::gDocumentsFolder)),
        ui::vbOK);
    core::OpenDocument(QStringLiteral("missing.pdf"));
}

// An empty path opens nothing and shows no box, because no box is expected before the last call.
// An absolute path outside Documents does open here, unlike through OpenDocument. The upper-case
// scheme ends up equal to the lower-case URL.
TEST_F(ShellFixture, ShellOpenFileOpensExistingFilesAndWebAddresses) {
    PromptScript prompts;
    core::ShellOpenFile(QString());
    core::ShellOpenFile(root_.filePath(QStringLiteral("private/secret.pdf")));
    core::ShellOpenFile(QStringLiteral("HTTPS://praxis.example/"));
    EXPECT_EQ(opened_, (QList<QUrl>{local(QStringLiteral("private/secret.pdf")),
                                    QUrl(QStringLiteral("https://praxis.example/"))}));

    prompts.expectMessage(PromptScript::exactly(QStringLiteral(
                              "Error while opening help file \"/nowhere/Erste Schritte.pdf\"")),
                          ui::vbOK);
    core::ShellOpenFile(QStringLiteral("/nowhere/Erste Schritte.pdf"));
    // back() is the box of the last call, and its title matches the one a missing document gets.
    EXPECT_EQ(prompts.shown().back().title, QStringLiteral("Error #2"));
}

// With an opener that reports failure, no box is expected, so OpenDocument stays silent.
TEST_F(ShellFixture, FailedOpenIsSilent) {
    os::setUrlOpener([](const QUrl&) { return false; });
    PromptScript prompts;
    core::OpenDocument(QStringLiteral("letter.pdf"));
    EXPECT_TRUE(prompts.shown().empty());
}

// Program starts recorded instead of run.
class ProgramFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ =
            os::setProgramStarter([this](const QString& program, const QStringList& arguments,
                                         os::StartFailure* failure) {
                started_ << program;
                arguments_ << arguments;
                // A nonzero number in failure_ makes every start fail and copies that failure to
                // the caller, yet the start is still recorded.
                if (failure_.number != 0) {
                    *failure = failure_;
                    return false;
                }
                return true;
            });
    }
    void TearDown() override { os::setProgramStarter(previous_); }

    QStringList started_;
    QList<QStringList> arguments_;
    os::StartFailure failure_;
    os::ProgramStarter previous_;
};

// Four calls give three starts, because the empty program name starts nothing. The leading space
// is trimmed from the first argument, an empty argument string gives an empty list, and "A-12 B"
// stays one argument rather than being split at its space.
TEST_F(ProgramFixture, StartsFromTheProgramFolderWithOneArgument) {
    PromptScript prompts;
    core::StartExternalProgram(QStringLiteral("Rechnung.exe"), QStringLiteral(" /patid=17"));
    core::StartExternalProgram(QStringLiteral("Statistik.exe"), QString());
    core::StartExternalProgram(QStringLiteral("Steuerung.exe"), QStringLiteral("A-12 B"));
    core::StartExternalProgram(QString(), QStringLiteral("ignored"));

    EXPECT_EQ(started_, (QStringList{os::programFolder() + QStringLiteral("Rechnung.exe"),
                                     os::programFolder() + QStringLiteral("Statistik.exe"),
                                     os::programFolder() + QStringLiteral("Steuerung.exe")}));
    EXPECT_EQ(arguments_,
              (QList<QStringList>{{QStringLiteral("/patid=17")}, {}, {QStringLiteral("A-12 B")}}));
}

TEST_F(ProgramFixture, FailureShowsTheErrorBox) {
    // The box title carries the failure number, and the text joins the quoted program name and the
    // failure text with CR LF pairs.
    failure_ = os::StartFailure{53, QStringLiteral("File not found")};
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly(QStringLiteral(
                              "Error opening external application\r\n\"stat.exe\"\r\n\r\n"
                              "File not found")),
                          ui::vbOK);
    core::StartExternalProgram(QStringLiteral("stat.exe"), QString());
    EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Error #53"));
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbInformation);
}

// A relative path gets its backslashes turned into slashes and is joined to the program folder. An
// absolute path ending in .exe resolves to a file of the same name without .exe when one exists,
// and is kept unchanged otherwise. A relative path that climbs out yields an empty string.
TEST(ResolveProgramPath, ProgramFolderAbsolutePathsAndCompanionsWithoutExe) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is created empty; only its existence is what the case depends on.
    QFile companion(dir.filePath(QStringLiteral("statistik")));
    ASSERT_TRUE(companion.open(QIODevice::WriteOnly));
    companion.close();

    EXPECT_EQ(core::ResolveProgramPath(QStringLiteral("tools\\stat.exe")),
              os::programFolder() + QStringLiteral("tools/stat.exe"));
    EXPECT_EQ(core::ResolveProgramPath(dir.filePath(QStringLiteral("statistik.exe"))),
              dir.filePath(QStringLiteral("statistik")));
    EXPECT_EQ(core::ResolveProgramPath(dir.filePath(QStringLiteral("other.exe"))),
              dir.filePath(QStringLiteral("other.exe")));
    EXPECT_EQ(core::ResolveProgramPath(QStringLiteral("../../bin/sh")), QString());
}

}  // namespace
