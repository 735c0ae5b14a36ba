/*
 * Tests the admin password lock: how EncodeAdminPW turns a password into a salted pbkdf2-sha256
 * string, how AdminPasswordMatches checks a typed entry against that string, and how
 * CheckAdminPassword asks through the prompt layer, remembers a correct answer for the run and
 * accepts a master code. PromptScript supplies the scripted answers and records each prompt shown,
 * so tests can check titles, icons and exact wording. The lock, preferences, settings file and
 * text language are process-wide state, so each test starts in English and ends by resetting all
 * four.
 */
#include "core/admin_lock.h"

#include <gtest/gtest.h>

#include "core/program_preferences.h"
#include "core/settings_file.h"
#include "core/texts.h"
#include "support/prompt_script.h"

namespace {

class AdminLockTest : public ::testing::Test {
  protected:
    // English texts, so that the exact prompt wording expected below matches.
    void SetUp() override { core::setTextLanguage(QStringLiteral("EN")); }
    // gAdminPW, gMasterCode and gAdminGiven are globals; without these resets a password or a
    // granted lock would carry into the next test.
    void TearDown() override {
        core::resetAdminLock();
        core::resetProgramPreferences();
        core::resetSettingsFile();
        core::setTextLanguage(QString());
    }
};

TEST_F(AdminLockTest, TheStoredFormIsASaltedHashThatNeverShowsThePassword) {
    // The password's last part can't occur in the salt and hash by chance: base64 has no '#'.
    const QString stored = core::EncodeAdminPW(QStringLiteral("Geheim#12"));
    EXPECT_TRUE(stored.startsWith("pbkdf2-sha256$"));
    EXPECT_FALSE(stored.contains("Geheim", Qt::CaseInsensitive));
    EXPECT_FALSE(stored.contains("#12"));
    EXPECT_NE(stored, core::EncodeAdminPW(QStringLiteral("Geheim#12")));  // a new salt each time
    // A stored hash decodes to itself, and blanks decode to an empty string.
    EXPECT_EQ(core::DecodeAdminPW(stored), stored);
    EXPECT_EQ(core::DecodeAdminPW(QStringLiteral("  ")), "");
    // A password of blanks encodes to an empty string, which CheckAdminPassword treats as no
    // password at all.
    EXPECT_EQ(core::EncodeAdminPW(QStringLiteral("   ")), "");
}

TEST_F(AdminLockTest, MatchingFollowsCaseTrimmingAndLengthRules) {
    struct Case {
        const char* password;
        const char* entry;
        bool matches;
    };
    // From the cases: the comparison ignores case (umlauts included) and blanks at both ends,
    // keeps blanks inside, and counts only the first 16 characters. Example: "  ABCDEFGHIJKLMNO
    // QRS" is cut to 16 characters, then trimmed again, leaving 15, so "abcdefghijklmno" matches.
    const Case cases[] = {
        {"Geheim", "geheim", true},
        {"Geheim", "GEHEIM", true},
        // Blanks at the ends are no part of a password, neither set nor typed.
        {"Geheim", "Geheim ", true},
        {"Geheim", " Geheim", true},
        {"geheim ", "geheim ", true},
        {" geheim", " geheim", true},
        {"Geheim", "Ge heim", false},
        {"Geheim", "Gehei", false},
        {"  Geheim  ", "Geheim", true},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP", true},
        // An entry longer than the stored form is read as the store reads a password.
        {"ABCDEFGHIJKLMNOPQRST", "abcdefghijklmnopqrst", true},
        {"ABCDEFGHIJKLMNOPQRST", "abcdefghijklmnopXYZ", true},
        {"ABCDEFGHIJKLMNOPQRST", "abcdefghijklmno", false},
        {"ABCDEFGHIJKLMNO QRS", "abcdefghijklmno", true},  // the 16th character is a blank
        {"ABCDEFGHIJKLMNO QRS", "abcdefghijklmno qrs", true},
        {"ABCDEFGHIJKLMNO", "abcdefghijklmno ", true},
        {"  abcdefghijklmnopq", "  abcdefghijklmnopq", true},
        {"  abcdefghijklmnopq", "abcdefghijklmnop", true},
        {"  abcdefghijklmnopq", "  abcdefghijklmn", false},
        {"Geheim", "   ", false},
        {"Ärztin", "äRZTIN", true},
        {"Geheim", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " / " + c.entry);
        const QString stored = core::EncodeAdminPW(QString::fromUtf8(c.password));
        EXPECT_EQ(core::AdminPasswordMatches(QString::fromUtf8(c.entry), stored), c.matches);
    }
    // A stored value not in hash form never matches, even when it equals the entry; nor does a
    // hash form with an empty salt and an empty hash.
    EXPECT_FALSE(core::AdminPasswordMatches(QStringLiteral("Geheim"), QStringLiteral("Geheim")));
    EXPECT_FALSE(
        core::AdminPasswordMatches(QStringLiteral("x"), QStringLiteral("pbkdf2-sha256$1$$")));
}

TEST_F(AdminLockTest, AStoredIterationCountBeyondTheBoundIsNotRun) {
    // The four '$' parts are the prefix, the iteration count (changed below), the salt and the
    // hash.
    const QStringList parts = core::EncodeAdminPW(QStringLiteral("Geheim")).split('$');
    ASSERT_EQ(parts.size(), 4);
    QStringList crafted = parts;
    crafted[1] = QStringLiteral("2000000000");
    // Refused at once: hashing two billion rounds would freeze the program for hours.
    EXPECT_FALSE(core::AdminPasswordMatches(QStringLiteral("Geheim"), crafted.join('$')));
    // The unchanged parts still match, so the refusal above comes from the count alone.
    EXPECT_TRUE(core::AdminPasswordMatches(QStringLiteral("Geheim"), parts.join('$')));
}

// After reset gAdminPW is empty; empty and blank-only passwords both open with no prompt.
TEST_F(AdminLockTest, NoPasswordOpensWithoutAQuestion) {
    PromptScript prompts;
    EXPECT_TRUE(core::CheckAdminPassword());
    core::gAdminPW = QStringLiteral("   ");
    EXPECT_TRUE(core::CheckAdminPassword());
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(AdminLockTest, ACorrectEntryOpensAndIsNotAskedAgainInThisRun) {
    core::gAdminPW = core::EncodeAdminPW(QStringLiteral("Praxis"));
    {
        PromptScript prompts;
        prompts.expectPassword(
            PromptScript::exactly("Please enter your admin password to gain access:"),
            QStringLiteral("PRAXIS"));
        EXPECT_TRUE(core::CheckAdminPassword());
        EXPECT_EQ(prompts.shown().at(0).title, "Password entry");
        EXPECT_EQ(prompts.shown().at(0).kind, ui::PromptKind::Password);
    }
    PromptScript prompts;
    EXPECT_TRUE(core::CheckAdminPassword());
    // Once granted, later checks in the run skip the question, even after the password changes.
    core::gAdminPW = core::EncodeAdminPW(QStringLiteral("Changed"));
    EXPECT_TRUE(core::CheckAdminPassword());
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(AdminLockTest, AWrongEntryIsRefusedAndTheNextCommandAsksAgain) {
    core::gAdminPW = core::EncodeAdminPW(QStringLiteral("Praxis"));
    for (const char* wrong : {"Pra xis", "Praxi", "881x"}) {
        SCOPED_TRACE(wrong);
        PromptScript prompts;
        prompts.expectPassword("admin password", QString::fromUtf8(wrong));
        prompts.expectMessage(PromptScript::exactly(
            "You only have limited access to this software\nbecause you couldn't legitimate "
            "yourself as administrator."));
        EXPECT_FALSE(core::CheckAdminPassword());
        EXPECT_EQ(prompts.shown().at(1).title, "Wrong password");
        EXPECT_EQ(prompts.shown().at(1).icon, ui::vbCritical);
    }
    PromptScript prompts;
    prompts.expectPasswordCancelled("admin password");
    // Cancel returns false without the "Wrong password" message and leaves gAdminGiven false, so
    // the next command asks again.
    EXPECT_FALSE(core::CheckAdminPassword());  // Cancel: no message
    EXPECT_FALSE(core::gAdminGiven);
}

// With the settings as reset, the entry 881 opens. Once gMasterCode is set, 881 no longer opens.
// The master code then opens case-insensitively, whether it is stored plain or hashed, and
// clearing it turns it off.
TEST_F(AdminLockTest, TheMasterCodeOfTheSettingsOpensWhateverPasswordIsSet) {
    core::gAdminPW = core::EncodeAdminPW(QStringLiteral("Praxis"));
    {
        PromptScript prompts;
        prompts.expectPassword("admin password", QStringLiteral("881"));
        EXPECT_TRUE(core::CheckAdminPassword());
    }
    core::resetAdminLock();
    core::gMasterCode = QStringLiteral("Zentrale");
    {
        PromptScript prompts;
        prompts.expectPassword("admin password", QStringLiteral("881"));
        prompts.expectMessage("limited access");
        EXPECT_FALSE(core::CheckAdminPassword());
        prompts.expectPassword("admin password", QStringLiteral("zentrale"));
        EXPECT_TRUE(core::CheckAdminPassword());
    }
    core::resetAdminLock();
    core::gMasterCode = core::EncodeAdminPW(QStringLiteral("Hashed"));
    {
        PromptScript prompts;
        prompts.expectPassword("admin password", QStringLiteral("hashed"));
        EXPECT_TRUE(core::CheckAdminPassword());
    }
    core::resetAdminLock();
    core::gMasterCode.clear();  // switched off
    PromptScript prompts;
    prompts.expectPassword("admin password", QStringLiteral("881"));
    prompts.expectMessage("limited access");
    EXPECT_FALSE(core::CheckAdminPassword());
}

}  // namespace
