/*
 * Tests the launchers that the shortcut code writes as desktop entries: creating, replacing,
 * removing and repointing them, and the helpers that name, escape and quote their text. Each
 * fixture test redirects the special folder lookup into a temporary home, so the desktop and
 * autostart folders live under that home and vanish with it. Written files are checked by parsing
 * them back with the desktop entry reader and, where the format matters, by running
 * desktop-file-validate. A PromptScript in each test scripts the answers to the message boxes the
 * code shows and records what was shown.
 */
#include "settings/desktop_shortcut.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "core/texts.h"
#include "settings/desktop_entry.h"
#include "support/prompt_script.h"

namespace {

// Launchers written into a desktop and an autostart folder of a temporary home.
class DesktopShortcutTest : public ::testing::Test {
  protected:
    // Texts are set to English because the tests compare shown titles and prompt texts word for
    // word.
    void SetUp() override {
        core::setTextLanguage(QStringLiteral("EN"));
        // The desktop path is given without a trailing slash and the startup path with one, so
        // both forms reach the code under test.
        settings::setSpecialFolderResolver([this](int csidl) {
            if (csidl == settings::kFolderDesktop)
                return home_.filePath(QStringLiteral("Desktop"));
            if (csidl == settings::kFolderStartup)
                return home_.filePath(QStringLiteral(".config/autostart/"));
            // Any other id gets an empty string, the same answer a test below uses to mean that no
            // folder is known.
            return QString();
        });
    }
    void TearDown() override {
        // Cleared before the fixture goes away, because the resolver lambda captures this and must
        // not be called afterwards.
        settings::setSpecialFolderResolver(nullptr);
        core::resetTexts();
    }
    // Both helpers end in a slash so that a file name can be appended directly.
    QString desktop() const { return home_.filePath(QStringLiteral("Desktop")) + '/'; }
    QString autostart() const { return home_.filePath(QStringLiteral(".config/autostart")) + '/'; }
    static QString read(const QString& path) {
        QFile file(path);
        // A missing or unreadable file reads as an empty string.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static settings::DesktopEntry entryOf(const QString& path) {
        settings::DesktopEntry entry;
        // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that
        // returns a value; the path is streamed so a failure names the file.
        EXPECT_TRUE(entry.parse(read(path))) << path.toStdString();
        return entry;
    }
    // desktop-file-validate's complaints about a file; empty when it is valid.
    static QString validationErrors(const QString& path) {
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), {path});
        // Waits at most 30 seconds; a tool that cannot start or does not finish gives a non-empty
        // text, so the comparison with an empty string fails.
        if (!validate.waitForFinished(30000))
            return QStringLiteral("desktop-file-validate did not run");
        const QString output =
            QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
        // Only a zero exit with nothing but whitespace in the output gives an empty string;
        // warnings on a zero exit still come back as text, and a non-zero exit is prefixed with
        // "failed: " so it is never empty.
        return validate.exitCode() == 0 ? output.trimmed() : QStringLiteral("failed: ") + output;
    }

    // Removed with its contents when the fixture is destroyed, so each test starts from an empty
    // home.
    QTemporaryDir home_;
};

TEST_F(DesktopShortcutTest, LaunchersOnTheDesktopAndInAutostartAreValidAndRunTheProgram) {
    // Every character that the command line must quote or escape.
    const QString folder = home_.filePath(QStringLiteral("My \"Apps\" $HOME `x` 100% a\\b; (c)"));
    // Both folders get the same awkward working folder; the Exec line must split back into exactly
    // the program, an argument with a space and an empty argument.
    const QString program = folder + QStringLiteral("/vesk");
    for (int csidl : {settings::kFolderDesktop, settings::kFolderStartup}) {
        PromptScript prompts;
        ASSERT_TRUE(settings::CreateShortcut(csidl, QStringLiteral("Vesk"), program,
                                             {QStringLiteral("--page 2"), QString()},
                                             QStringLiteral("Vesk"), folder));
        const QString path = (csidl == settings::kFolderDesktop ? desktop() : autostart()) +
                             QStringLiteral("Vesk.desktop");
        // The validator must report nothing at all, warnings included.
        EXPECT_EQ(validationErrors(path), QString());
        const settings::DesktopEntry entry = entryOf(path);
        EXPECT_EQ(settings::splitDesktopCommandLine(entry.value(QStringLiteral("Exec"))),
                  QStringList({program, QStringLiteral("--page 2"), QString()}));
        EXPECT_EQ(entry.value(QStringLiteral("Path")), folder);
        EXPECT_EQ(entry.value(QStringLiteral("Name")), "Vesk");
        EXPECT_EQ(entry.value(QString::fromLatin1(settings::kDescriptionKey)), "Vesk");
        // The owner execute bit must be set on the written launcher.
        EXPECT_TRUE(QFile::permissions(path) & QFile::ExeOwner);
    }
}

// The second write passes a caption already ending in .desktop, which maps to the same file name
// as the first.
TEST_F(DesktopShortcutTest, ASecondWriteReplacesTheFirstAtOnce) {
    PromptScript prompts;
    ASSERT_TRUE(settings::CreateShortcut(settings::kFolderDesktop, "Vesk", "/opt/old/vesk", {},
                                         "Vesk", "/opt/old"));
    const QString path = desktop() + "Vesk.desktop";
    const QString first = read(path);
    QFile reader(path);
    // Opened before the second write, so the old contents can be read afterwards; this only holds
    // if the file under the name is replaced rather than rewritten in place.
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    ASSERT_TRUE(settings::CreateShortcut(settings::kFolderDesktop, "Vesk.desktop",
                                         "/srv/praxis/vesk", {}, "Vesk", "/srv/praxis"));
    // The first file was never emptied or written over: a reader that had it open still
    // reads it whole, and the name now gives the whole second file.
    EXPECT_EQ(QString::fromUtf8(reader.readAll()), first);
    EXPECT_EQ(settings::splitDesktopCommandLine(entryOf(path).value("Exec")),
              QStringList{"/srv/praxis/vesk"});
    // Hidden files are listed too, so a temporary file left beside the launcher would fail this
    // check.
    EXPECT_EQ(QDir(desktop()).entryList(QDir::Files | QDir::Hidden), QStringList{"Vesk.desktop"});
}

TEST_F(DesktopShortcutTest, WithoutAFolderNothingIsWrittenAndTheFailureIsShown) {
    // Overrides the resolver from SetUp so that every id has no folder; TearDown still clears it.
    settings::setSpecialFolderResolver([](int) { return QString(); });
    PromptScript prompts;
    prompts.expectMessage("no folder");
    EXPECT_FALSE(
        settings::CreateShortcut(settings::kFolderDesktop, "Vesk", "/opt/vesk", {}, "Vesk", {}));
    // The failure is shown to the user under this title, not only returned as false.
    EXPECT_EQ(prompts.shown().at(0).title, "Error while creating a link");
}

TEST_F(DesktopShortcutTest, RemovingAsksForEachOfTheProgramsLaunchersOnly) {
    PromptScript create;
    settings::CreateShortcut(settings::kFolderStartup, "Vesk", "/opt/vesk", {}, "Vesk", {});
    settings::CreateShortcut(settings::kFolderStartup, "Vesk 2", "/opt/vesk", {}, "Vesk", {});
    // Only its description differs from the first launcher, in case alone, and it must not be
    // asked about.
    settings::CreateShortcut(settings::kFolderStartup, "Other", "/opt/vesk", {}, "VESK", {});
    // Same contents under a .lnk name; it must not be offered for removal either.
    QFile::copy(autostart() + "Vesk.desktop", autostart() + "Vesk.lnk");

    PromptScript prompts;
    // Answers are scripted in file name order, a space sorting before a dot: cancelling keeps
    // "Vesk 2.desktop", and confirming removes "Vesk.desktop".
    prompts.expectMessage(
        PromptScript::exactly("Do you want to remove the shortcut \"Vesk 2.desktop\" from the "
                              "Autostart group?"),
        ui::vbCancel);
    prompts.expectMessage("\"Vesk.desktop\"", ui::vbOK);
    // Mode 1 is the removal path here, with program, arguments and folder passed empty.
    settings::ModifyShortcut(settings::kFolderStartup, "Vesk", 1, {}, {}, {});
    EXPECT_EQ(prompts.shown().at(0).title, "Remove shortcut");
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbQuestion);
    EXPECT_EQ(QDir(autostart()).entryList(QDir::Files),
              QStringList({"Other.desktop", "Vesk 2.desktop", "Vesk.lnk"}));
}

TEST_F(DesktopShortcutTest, RepointingChangesTheCommandAndFolderAndKeepsTheRest) {
    PromptScript prompts;
    settings::CreateShortcut(settings::kFolderDesktop, "Vesk", "/opt/vesk", {"-x"}, "Vesk", "/opt");
    QFile file(desktop() + "Vesk.desktop");
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Adds an icon and a second group with its own Exec line, which repointing must leave alone.
    file.write("Icon=vesk\nActions=New;\n\n[Desktop Action New]\nName=New\nExec=/opt/vesk --new\n");
    file.close();

    // Mode 0 repoints; the arguments are passed empty, and the Exec check below expects the
    // existing -x to stay.
    settings::ModifyShortcut(settings::kFolderDesktop, "Vesk", 0, "/srv/a b/vesk", {}, "/srv/a b");
    const settings::DesktopEntry entry = entryOf(desktop() + "Vesk.desktop");
    EXPECT_EQ(settings::splitDesktopCommandLine(entry.value("Exec")),
              QStringList({"/srv/a b/vesk", "-x"}));
    EXPECT_EQ(entry.value("Path"), "/srv/a b");
    EXPECT_EQ(entry.value("Icon"), "vesk");
    // The action's Exec still names the old program and still ends the file, so only the main
    // group was rewritten.
    EXPECT_TRUE(read(desktop() + "Vesk.desktop").endsWith("Exec=/opt/vesk --new\n"));
    EXPECT_EQ(validationErrors(desktop() + "Vesk.desktop"), QString());
}

// Only the program's launchers that start the program file named are pointed at the new
// command, also one that names the file through a link; the others stay as they are.
TEST_F(DesktopShortcutTest, RepointingTheLaunchersOfOneProgramFileLeavesTheOthers) {
    // A real program file plus a linked folder, so one launcher can name the same file through the
    // link.
    const QString program = home_.filePath(QStringLiteral("share/vesk"));
    QDir().mkpath(home_.filePath(QStringLiteral("share")));
    // Creates an empty file so that the path exists and can be resolved.
    QFile(program).open(QIODevice::WriteOnly);
    QFile::link(home_.filePath(QStringLiteral("share")), home_.filePath(QStringLiteral("linked")));
    struct Launcher {
        const char* caption;
        QString program;
        const char* description;
        bool pointed;
    };
    // pointed marks the launchers expected to change: description Vesk and the same program file,
    // directly or through the link.
    const Launcher launchers[] = {
        {"Vesk", program, "Vesk", true},
        {"Vesk linked", home_.filePath(QStringLiteral("linked/vesk")), "Vesk", true},
        {"Vesk elsewhere", QStringLiteral("/opt/vesk"), "Vesk", false},
        {"Other", program, "VESK", false},
    };
    PromptScript prompts;
    for (const Launcher& launcher : launchers)
        ASSERT_TRUE(settings::CreateShortcut(settings::kFolderDesktop, launcher.caption,
                                             launcher.program, {}, launcher.description, "/opt"));
    // An empty string returned means that repointing succeeded.
    EXPECT_EQ(settings::RepointLaunchers(settings::kFolderDesktop, "Vesk", program, "/local/vesk",
                                         {"--installation", "/srv/a b/"}, "/srv/a b"),
              QString());
    for (const Launcher& launcher : launchers) {
        SCOPED_TRACE(launcher.caption);
        const settings::DesktopEntry entry =
            entryOf(desktop() + settings::ShortcutFileName(launcher.caption));
        EXPECT_EQ(settings::splitDesktopCommandLine(entry.value("Exec")),
                  launcher.pointed ? QStringList({"/local/vesk", "--installation", "/srv/a b/"})
                                   : QStringList({launcher.program}));
        // Launchers left alone keep the /opt folder they were created with.
        EXPECT_EQ(entry.value("Path"), launcher.pointed ? "/srv/a b" : "/opt");
    }
    // A folder that holds no launchers yet is no failure.
    EXPECT_EQ(settings::RepointLaunchers(settings::kFolderStartup, "Vesk", program, "/local/vesk",
                                         {}, "/srv"),
              QString());
}

TEST(DesktopEntryText, CaptionsValuesAndCommandLinesAreWrittenAndReadBack) {
    // Only an exact lowercase .desktop suffix is kept as it is; any other case gets the suffix
    // added, and a slash becomes a dash.
    const std::pair<QString, QString> names[] = {
        {"Vesk", "Vesk.desktop"},
        {"Vesk.desktop", "Vesk.desktop"},
        {"Vesk.DESKTOP", "Vesk.DESKTOP.desktop"},
        {"A/B", "A-B.desktop"},
    };
    for (const auto& [caption, name] : names)
        EXPECT_EQ(settings::ShortcutFileName(caption), name) << caption.toStdString();

    // Each value holds something the entry format must escape: a leading space, a backslash, a
    // newline, a tab and a return.
    for (const QString value : {" lead", "a\\b", "two\nlines\tand\rreturn", "plain"})
        EXPECT_EQ(settings::unescapeDesktopValue(settings::escapeDesktopValue(value)), value);

    const std::pair<QStringList, QString> commands[] = {
        {{"/opt/vesk"}, "/opt/vesk"},
        {{"/opt/my app/vesk", "a"}, "\"/opt/my app/vesk\" a"},
        {{"/p", "50%", "$HOME", "a\"b", "c\\d", ""},
         "/p 50%% \"\\$HOME\" \"a\\\"b\" \"c\\\\d\" \"\""},
    };
    for (const auto& [words, line] : commands) {
        EXPECT_EQ(settings::desktopCommandLine(words.first(), words.mid(1)), line);
        EXPECT_EQ(settings::splitDesktopCommandLine(line), words);
    }
    // An unterminated quote yields an empty list rather than a partial split.
    EXPECT_EQ(settings::splitDesktopCommandLine("\"unterminated"), QStringList());
}

}  // namespace
