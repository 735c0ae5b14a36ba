/*
 * Checks matchesPattern's wildcard rules, then uses a per-test temporary folder to check two
 * things. findEntries returns matches sorted without regard to case and adds folders only for
 * EntryKinds::FilesAndFolders. findCompanionProgram returns the matching entry that has the
 * executable bit, with or without .exe in its name.
 */
#include "platform/os/file_patterns.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(MatchesPattern, WildcardsWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // Matching covers the whole name, so a trailing .bak or a leading prefix fails, and ? stands
    // for exactly one character. Case is ignored also for Ü, and regex signs and brackets are
    // plain characters. "*.*" matches a name with no dot, yet "ExtLogo*.*" does not match
    // "ExtLogo".
    const Case cases[] = {
        {"Statistik.exe", "stat*.exe", true},
        {"STAT.EXE", "stat*.exe", true},
        {"statistik.exe.bak", "stat*.exe", false},
        {"mystat.exe", "stat*.exe", false},
        {"Appointment_de.dotx", "Appointment*.do*", true},
        {"Appointment.pdf", "Appointment*.do*", false},
        {"ExtLogo.png", "ExtLogo*.*", true},
        {"ExtLogo", "ExtLogo*.*", false},
        {"Erste Schritte.pdf", "*Schritte.pdf", true},
        {"Rechnung1.exe", "Rechnung?.exe", true},
        {"Rechnung12.exe", "Rechnung?.exe", false},
        {"Übersicht.txt", "übersicht*", true},
        {"a+b(1).txt", "a+b(1).txt", true},  // regex characters are plain characters
        {"[x].txt", "[x].txt", true},
        {"x.txt", "[x].txt", false},
        {"noextension", "*.*", true},
        {"", "*", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(os::matchesPattern(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)),
                  c.matches);
    }
}

// Each test gets its own temporary folder, removed with the fixture. createFile writes one byte
// and can add the owner's executable bit.
class FolderFixture : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const QString& name) const { return dir_.filePath(name); }

    void createFile(const QString& name, bool executable = false) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        if (executable) {
            file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
        }
    }

    QTemporaryDir dir_;
};

TEST_F(FolderFixture, FindEntriesSortsMatchesAndTakesFoldersOnlyWhenAsked) {
    createFile(QStringLiteral("b_Schritte.pdf"));
    createFile(QStringLiteral("A_schritte.PDF"));
    createFile(QStringLiteral("other.pdf"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Schritte")));

    // A_schritte.PDF matches despite its case and sorts before b_Schritte.pdf. The folder Schritte
    // is left out unless folders are asked for, and a missing folder gives an empty list.
    EXPECT_EQ(os::findEntries(dir_.path(), QStringLiteral("*Schritte.pdf")),
              QStringList({QStringLiteral("A_schritte.PDF"), QStringLiteral("b_Schritte.pdf")}));
    EXPECT_EQ(os::findEntries(dir_.path(), QStringLiteral("schritte")), QStringList());
    EXPECT_EQ(
        os::findEntries(dir_.path(), QStringLiteral("schritte"), os::EntryKinds::FilesAndFolders),
        QStringList({QStringLiteral("Schritte")}));
    EXPECT_EQ(os::findEntries(path(QStringLiteral("missing")), QStringLiteral("*")), QStringList());
}

TEST_F(FolderFixture, CompanionProgramIsAnExecutableWithOrWithoutExe) {
    createFile(QStringLiteral("stat_notes.exe"));   // not executable
    createFile(QStringLiteral("Statistik"), true);  // no .exe
    createFile(QStringLiteral("SMS-Reminder.exe"), true);
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("rechnung.exe")));  // a folder

    // stat_notes.exe matches but lacks the bit, so the executable Statistik is returned although
    // it has no .exe. The folder rechnung.exe is no program, so nothing is found.
    EXPECT_EQ(os::findCompanionProgram(dir_.path(), QStringLiteral("stat*.exe")),
              path(QStringLiteral("Statistik")));
    EXPECT_EQ(os::findCompanionProgram(dir_.path(), QStringLiteral("SMS*.exe")),
              path(QStringLiteral("SMS-Reminder.exe")));
    EXPECT_EQ(os::findCompanionProgram(dir_.path(), QStringLiteral("Rechnung*.exe")), QString());
}

}  // namespace
