/*
 * Tests the copy-appointments window: its starting fields, the checks made before a copy, and a
 * successful copy with its report. SetUp fixes a UK locale, English texts, a dd/mm/yyyy format and
 * Wednesday 9 December 2026 as the current date. It then opens a reference database holding one
 * template appointment on Friday 11 December. TearDown releases the window and resets every global
 * SetUp touched. PromptScript expects each message box in order, and copies() counts the rows
 * besides the template.
 */
#include "calendar/frm_copy_termine.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/vb/date_functions.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"
#include "support/refdata_fixture.h"

namespace {

class CopyWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        core::setTextLanguage(QStringLiteral("EN"));
        core::gDateFormat = QStringLiteral("dd/mm/yyyy");
        core::gDateSeparator = QStringLiteral("/");
        core::gCurrentDate = vb::DateSerial(2026, 12, 9);
        core::gCopyMusterDatum = vb::DateSerial(2026, 12, 7);
        refdata::gTermPersons = QStringLiteral("clients");
        ASSERT_TRUE(core::gDB_Open(data_.path(), true));
        // The template: Friday 11 December from 09:00 (0.375 of a day) to 09:36 (0.4), resource
        // 'D3;'.
        data_.database().execute(
            QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Resources, Basic) "
                           "VALUES (?, ?, 'D3;', -1)"),
            {vb::Variant::fromDate(vb::DateSerial(2026, 12, 11) + 0.375),
             vb::Variant::fromDate(vb::DateSerial(2026, 12, 11) + 0.4)});
    }
    void TearDown() override {
        calendar::releaseFrmCopyTermine();
        core::ResetDbConnectionState();
        core::resetProgramState();
        core::resetStationOptions();
        refdata::resetReferenceData();
        core::setTextLanguage(QString());
        QLocale::setDefault(QLocale::system());
    }
    // Minus one for the template row inserted in SetUp.
    int copies() {
        return static_cast<int>(
                   data_.database()
                       .openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine"),
                                      db::RecordsetType::ForwardOnly)
                       .value(QStringLiteral("n"))
                       .toDouble()) -
               1;
    }

    ReferenceDatabase data_;
};

TEST_F(CopyWindowTest, AskPlanCopyAndReport) {
    calendar::FrmCopyTermine& w = calendar::frmCopyTermine();
    // The template field starts on the current date, with its weekday shown beside it.
    EXPECT_EQ(w.tbCopyMusterDatum->text(), QStringLiteral("09/12/2026"));
    EXPECT_EQ(w.lbTagCopyMuster->text(), QStringLiteral("Wed"));
    EXPECT_TRUE(w.tbOmitWeeks->isHidden());
    // Each click raises the count by one; at 2 the omit-weeks field, hidden before, appears.
    w.btnCopyWeeksStep[0]->click();
    w.btnCopyWeeksStep[0]->click();
    EXPECT_EQ(w.tbCopyCount->text(), QStringLiteral("2"));
    EXPECT_FALSE(w.tbOmitWeeks->isHidden());
    w.tbCopyTargetDatum->setText(QStringLiteral("16/12/2026"));

    PromptScript prompts;
    // The target, Wednesday 16 December, plus two following weeks ends on Sunday 3 January 2027,
    // the date the success message names.
    prompts.expectMessage(QStringLiteral("(starting the Wednesday)\r\nand the following 2 weeks?"))
        .expectMessage(QStringLiteral("replicated successfully until 03/01/2027"));
    w.btnKopieren->click();
    EXPECT_TRUE(prompts.messages().at(0).contains(QStringLiteral("will be kept")));
    // The target week from Wednesday on (the Friday slot) and two whole weeks.
    EXPECT_EQ(copies(), 3);
    EXPECT_TRUE(w.isHidden());
}

TEST_F(CopyWindowTest, ChecksComeFirst) {
    calendar::FrmCopyTermine& w = calendar::frmCopyTermine();
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("Please enter the target date."));
        // With no target date the copy is refused before any confirmation.
        w.btnKopieren->click();
    }
    w.optCopyMode[1]->click();
    EXPECT_EQ(w.lbWeeks_Days->text(), QStringLiteral("days"));
    // In day mode, a target equal to the template is first confirmed and then refused.
    w.tbCopyTargetDatum->setText(w.tbCopyMusterDatum->text());
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("from day 09/12/2026 to day 09/12/2026?"))
            .expectMessage(QStringLiteral("The target day is equal to the day to copy."));
        w.btnKopieren->click();
    }
    // A run longer than the bound is refused with the limit named.
    w.tbCopyTargetDatum->setText(QStringLiteral("10/12/2026"));
    // The target day plus 366 following days is over the bound, so the copy is refused after
    // confirmation.
    w.tbCopyCount->setText(QStringLiteral("366"));
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("and the following 366 days?"))
            .expectMessage(QStringLiteral("at most 366 days"));
        w.btnKopieren->click();
    }
    EXPECT_EQ(copies(), 0);
    w.tbCopyCount->setText(QStringLiteral("0"));
    // The read-only refusal comes with no confirmation before it.
    core::gReadOnly = true;
    {
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("This station is read only."));
        w.btnKopieren->click();
    }
    EXPECT_EQ(copies(), 0);
    // Unticking the erase hides its two options; an empty target gets this week's Monday.
    w.chkCopyEraseTargetArea->click();
    EXPECT_TRUE(w.chkEraseBasicOnly->isHidden());
    w.btnMusterwoche->click();
    // The template-week button sets the template to Monday 7 December, the Monday of the current
    // week.
    EXPECT_EQ(w.tbCopyMusterDatum->text(), QStringLiteral("07/12/2026"));
}

}  // namespace
