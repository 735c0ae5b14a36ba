/*
 * Checks the text table behind core::LoadText. Texts are looked up by id in the table of the
 * current language, and placeholder pairs are filled through fillPlaceholders. A missing id shows
 * an error box and gives an empty string. The table follows the default QLocale unless
 * setTextLanguage fixes it. After InitGlobalTexts, the program-wide strings, the database layer's
 * error messages and Qt's own buttons read in that language. Each test starts from resetTexts with
 * EN fixed, and ends by resetting again and putting back the default locale.
 */
#include "core/texts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLocale>
#include <QMessageBox>

#include "platform/db/base/db_error.h"
#include "platform/ui/prompts.h"
#include "support/prompt_script.h"

namespace {

class TextsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::resetTexts();
        // EN is fixed so the expected strings below are English whatever the machine's locale is;
        // the locale test clears it again to see the table follow QLocale.
        core::setTextLanguage(QStringLiteral("EN"));
    }
    void TearDown() override {
        // Drops the language fixed and the texts loaded by the test before the next one starts.
        core::resetTexts();
        QLocale::setDefault(savedLocale_);
    }

  private:
    // Built with the fixture, before any test body calls QLocale::setDefault, so it holds the
    // default locale that TearDown restores.
    QLocale savedLocale_;
};

// Text 103 holds one %s. A placeholder with no pair stays as it is, a pair whose key is not in the
// text changes nothing, and an empty value removes the placeholder.
TEST_F(TextsTest, LoadTextFillsPlaceholders) {
    const struct {
        int id;
        QStringList pairs;
        const char* expected;
    } cases[] = {
        {103, {"%s", "Vesk"}, "Do you want to quit Vesk?"},
        {103, {}, "Do you want to quit %s?"},
        {103, {"%s1", "Vesk"}, "Do you want to quit %s?"},  // placeholder not in the text
        {103, {"%s", ""}, "Do you want to quit ?"},
        // a value that holds a later placeholder is filled by the later pair
        {223,
         {"%s1", "%s2's patients", "%s2", "Meier"},
         "Do you want to change the Meier's patients for this appointment to Meier instead?"},
        // every occurrence is replaced, a value holding its own placeholder stays once each
        {1903,
         {"%s1", "Patient", "%s2", "%s2", "%s3", ""},
         "Patient \"%s2\" already is scheduled at this hour.\n\nDo you want to see a list of "
         "\"%s2\" appointments?"},
    };
    // For 223, %s1 first becomes "%s2's patients"; the next pair then turns both that inserted %s2
    // and the text's own %s2 into Meier. For 1903, each %s2 is replaced by "%s2" once and not
    // again, and an empty %s3 that the text lacks changes nothing.
    for (const auto& c : cases)
        EXPECT_EQ(core::LoadText(c.id, c.pairs), QString::fromUtf8(c.expected)) << c.id;
}

// After a replacement the search starts again at the text's start. In "x%%ss", removing the %s at
// 2 leaves "x%s", whose new %s at 1 goes too and gives "x". Yet "%ss" becomes "%s" and stays,
// because that match would begin inside the value just put in. A duplicate key finds nothing once
// "A" is in place, and a key without a value is ignored.
TEST_F(TextsTest, FillPlaceholdersSearchesFromTheStartAfterEachReplacement) {
    const struct {
        const char* text;
        QStringList pairs;
        const char* expected;
    } cases[] = {
        {"%s1 and %s2", {"%s1", "a%s2", "%s2", "b"}, "ab and b"},
        {"%s%s", {"%s", "%s"}, "%s%s"},
        {"%s", {"%s", "x%sy%s"}, "x%sy%s"},
        // an empty value can join the text around it into a new placeholder
        {"x%%ss", {"%s", ""}, "x"},
        // an inserted value is not searched by its own pair, even where it meets the text
        {"%ss", {"%s", "%"}, "%s"},
        {"%s1 %s", {"%s", "V"}, "V1 V"},
        {"%s", {"%s", "A", "%s", "B"}, "A"},
        {"%s", {"%s"}, "%s"},
        {"no placeholder", {"%s", "V"}, "no placeholder"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::fillPlaceholders(QString::fromUtf8(c.text), c.pairs),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
}

// An id that is not in the table shows exactly one OK-only box, with no icon and the default
// title, and gives an empty string; the pairs then have nothing to fill.
TEST_F(TextsTest, MissingIdShowsTheErrorBoxAndGivesEmptyText) {
    // Set so the box's title can be compared with a known value.
    ui::setDefaultTitle(QStringLiteral("Vesk"));
    PromptScript prompts;
    // The box's message must match exactly, and it is answered with vbOK.
    prompts.expectMessage(PromptScript::exactly("Resource with identifier '99' not found"),
                          ui::vbOK);
    EXPECT_EQ(core::LoadText(99, {"%s", "ignored"}), QString());
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].buttons, ui::vbOKOnly);
    EXPECT_EQ(prompts.shown()[0].icon, 0);
    EXPECT_EQ(prompts.shown()[0].title, QStringLiteral("Vesk"));
}

// With no language fixed, each call reads the current default QLocale. German and Spanish of any
// country give DE and SP, and every other locale tried gives EN. Text 101 reads as the table's own
// code, so it shows which table answered.
TEST_F(TextsTest, TableFollowsTheInterfaceLanguageUnlessFixed) {
    core::setTextLanguage({});
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {{"de_DE", "DE"}, {"de_AT", "DE"}, {"es_ES", "SP"}, {"es_MX", "SP"},
                 {"en_US", "EN"}, {"fr_FR", "EN"}, {"ja_JP", "EN"}};
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(core::textLanguage(), QString::fromLatin1(c.language)) << c.locale;
        EXPECT_EQ(core::LoadText(101), QString::fromLatin1(c.language)) << c.locale;
    }
    // A fixed language wins over the locale: under de_DE, SP still gives the Spanish text 100.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    core::setTextLanguage(QStringLiteral("SP"));
    EXPECT_EQ(core::LoadText(100), QStringLiteral("Español"));
}

// InitGlobalTexts copies texts of the current table into the g-globals and sets ui::defaultTitle.
// A second call after the language changes reloads them, so the EN values replace the DE ones.
TEST_F(TextsTest, InitGlobalTextsLoadsTheProgramWideTexts) {
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    core::setTextLanguage(QStringLiteral("DE"));
    core::InitGlobalTexts();
    EXPECT_EQ(core::gTitle, QStringLiteral("Vesk"));
    EXPECT_EQ(core::gLanguage, QStringLiteral("DE"));
    EXPECT_EQ(core::gLabelPleaseSelect, QStringLiteral("    bitte wählen"));
    EXPECT_EQ(core::gLabelAll, QStringLiteral("     alle"));
    EXPECT_EQ(core::gSalutationMr, QStringLiteral("Herr"));
    EXPECT_EQ(core::gSalutationMrShort, QStringLiteral("Hr."));
    EXPECT_EQ(core::gSalutationMrs, QStringLiteral("Frau"));
    EXPECT_EQ(core::gSalutationMrsShort, QStringLiteral("Fr."));
    EXPECT_EQ(core::gDateFormat, QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(core::gTimeFormat, QStringLiteral("hh:nn"));
    EXPECT_EQ(core::gDateTimeFormat, QStringLiteral("dd.mm.yyyy hh:nn"));
    EXPECT_EQ(core::gDateTimeSecFormat, QStringLiteral("dd.mm.yyyy hh:nn:ss"));
    EXPECT_EQ(ui::defaultTitle(), QStringLiteral("Vesk"));
    EXPECT_FALSE(core::gVersion.isEmpty());

    // Set before the second InitGlobalTexts so that call builds gTimeFormat with the flag in
    // effect.
    core::gUseMilitaryTime = true;
    core::setTextLanguage(QStringLiteral("EN"));
    core::InitGlobalTexts();
    EXPECT_EQ(core::gTimeFormat, QStringLiteral("h:nn A/P"));
    EXPECT_EQ(core::gSalutationMr, QStringLiteral("Mr."));
    EXPECT_EQ(core::gLabelAll, QStringLiteral("     all"));
}

// Each error of the database layer that reaches a user reads in the user's language once the
// texts are given, naming the file where it names one, and in English again after a reset.
TEST_F(TextsTest, TheDatabaseLayersErrorsThatReachAUserAreInTheUsersLanguage) {
    // Every error number is read in DE, SP and EN. Its English phrase must appear only in the EN
    // pass, and the file path only where namesTheFile says. After resetTexts, the English phrase
    // returns for every error.
    const QString file = QStringLiteral("/praxis/vesk.mdb");
    const struct {
        int number;
        const char* english;
        bool namesTheFile;
    } errors[] = {
        {db::kErrLocked, "Couldn't update; currently locked by another workstation.", false},
        {db::kErrCouldNotUpdateLocked, "Could not update; currently locked.", false},
        {db::kErrDiskFull, "Not enough space on disk.", false},
        {db::kErrReadOnly, "Cannot update. Database or object is read-only.", false},
        {db::kErrCanceled, "The query was stopped", false},
        {db::kErrTransactionFailed, "The transaction was ended by an error", false},
        {db::kErrFileInUse, "file already in use", true},
        {db::kErrCannotOpen, "The database engine cannot open the file", true},
        {db::kErrUnrecognizedFormat, "Unrecognized database format", true},
        {db::kErrUnreachable, "can't be reached at the moment", true},
        {db::kErrFileMoved, "was deleted, renamed or replaced", true},
        {db::kErrFileNotFound, "Could not find file", true},
        {db::kErrDuplicateKey, "would create duplicate values", false},
        {db::kErrFieldTooSmall, "The field is too small", false},
        {db::kErrRequired, "cannot contain a Null value", true},
        {db::kErrNumericOverflow, "Numeric field overflow.", false},
        {db::kErrConversion, "Data type conversion error.", false},
        {db::kErrDataChanged, "Data has changed; operation stopped.", false},
        {db::kErrRecordDeleted, "Record is deleted.", false},
    };
    for (const char* language : {"DE", "SP", "EN"}) {
        core::setTextLanguage(QString::fromLatin1(language));
        core::InitGlobalTexts();
        for (const auto& e : errors) {
            SCOPED_TRACE(testing::Message() << language << " " << e.number);
            const QString text = db::jetErrorText(e.number, file);
            // The phrase must be present for EN and absent for DE and SP, so any error left in
            // English under another language fails here.
            EXPECT_EQ(text.contains(QLatin1String(e.english)),
                      QLatin1String(language) == QLatin1String("EN"))
                << text.toStdString();
            EXPECT_EQ(text.contains(file), e.namesTheFile) << text.toStdString();
        }
    }
    // With the texts reset, the English wording must come back, so the translated texts do not
    // outlast the reset.
    core::resetTexts();
    for (const auto& e : errors)
        EXPECT_TRUE(db::jetErrorText(e.number, file).contains(QLatin1String(e.english)));
}

// The buttons of Qt's own boxes speak the interface language too.
TEST_F(TextsTest, QtsOwnButtonsFollowTheInterfaceLanguage) {
    // After InitGlobalTexts, Qt's standard Cancel button of a QMessageBox is labelled in the
    // chosen language.
    const struct {
        const char* language;
        const char* cancel;
    } cases[] = {{"DE", "Abbrechen"}, {"SP", "Cancelar"}, {"EN", "Cancel"}};
    for (const auto& c : cases) {
        core::setTextLanguage(QString::fromLatin1(c.language));
        core::InitGlobalTexts();
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Ampersands are removed because a Qt button text may carry a shortcut marker.
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
                  QString::fromUtf8(c.cancel))
            << c.language;
    }
}

// versionText writes the major number, a dot, then the minor number and the revision side by side
// without padding: (3, 1, 25) gives "3.125" and (0, 1, 0) gives "0.10".
TEST_F(TextsTest, VersionTextRunsMinorVersionAndRevisionTogether) {
    EXPECT_EQ(core::versionText(3, 1, 25), QStringLiteral("3.125"));
    EXPECT_EQ(core::versionText(0, 1, 0), QStringLiteral("0.10"));
}

}  // namespace
