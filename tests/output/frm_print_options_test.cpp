/*
 * Tests of the print options dialog, run against a day plan with one 09:00 appointment of person
 * 10 on resource 1. Each test opens the dialog through open(), which binds it to the calendar
 * window and then initialises it for a table mode. The dialog reads the stored PrinterMode
 * preference while it is being opened, so tests store that preference first. TearDown resets the
 * dialog, the form registry and the loaded person so that no state carries over into the next
 * test. The checks cover which modes are offered, the copy count, saving, mailing, the preview,
 * stripping the colours and choosing a printer.
 */
#include "output/frm_print_options.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "calendar/calendar_state.h"
#include "core/db_connection.h"
#include "core/person_helpers.h"
#include "core/preferences.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "cups_daemon.h"
#include "platform/db/connection.h"
#include "platform/os/shell.h"
#include "platform/print/cups_destinations.h"
#include "platform/print/output_printer.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/conversions.h"
#include "print_fixture.h"
#include "support/prompt_script.h"

namespace {

class FrmPrintOptionsTest : public PrintFixture {
  protected:
    void SetUp() override {
        PrintFixture::SetUp();
        installPractice();
        addTermin("09:00", "09:30", 10, "D1;");
        showDay();
        // Fixing the columns up to resource 1's column makes that column the print column, which
        // the dialog names in option 1's text as "(Adler)".
        window->GridFixedCols = static_cast<quint8>(colOf(1));
    }
    void TearDown() override {
        // The dialog is reset before the registry and the person, so that nothing it holds
        // outlives them.
        output::resetPrintOptions();
        ui::resetFormRegistry();
        core::gPerson = core::PersonRec{};
        PrintFixture::TearDown();
    }
    // The window is bound before InitPrinterOptions because the dialog draws its preview during
    // initialisation.
    output::FrmPrintOptions& open(int tableMode) {
        output::FrmPrintOptions& dialog = output::frmPrintOptions();
        dialog.setCalendarWindow(window.get());
        dialog.InitPrinterOptions(tableMode);
        return dialog;
    }
    // Uses isHidden rather than isVisible: the dialog is never shown, so isVisible would be false
    // for every option.
    static std::array<bool, 4> visibleModes(const output::FrmPrintOptions& d) {
        std::array<bool, 4> visible{};
        for (int i = 0; i < 4; ++i)
            visible[i] = !d.optPrintMode[i]->isHidden();
        return visible;
    }
    // Gives -1 when no option is checked.
    static int selectedMode(const output::FrmPrintOptions& d) {
        for (int i = 0; i < 4; ++i) {
            if (d.optPrintMode[i]->isChecked())
                return i;
        }
        return -1;
    }
    // Reads the preference as type 4 with a fallback of -9 and converts it with vb::CLng, so a
    // value can be compared with the mode numbers.
    static int storedLong(const char* name) {
        return vb::CLng(
            core::GetPreference(QString::fromLatin1(name), 4, vb::Variant::fromLong(-9)));
    }
};

// Table mode -1 offers only mode 2, and selects it even though mode 0 is stored.
TEST_F(FrmPrintOptionsTest, TheAppointmentWindowGetsOnlyTheCurrentAppointment) {
    core::SavePreference(QStringLiteral("PrinterMode"), vb::Variant::fromLong(0), 4);
    output::FrmPrintOptions& d = open(-1);
    EXPECT_EQ(d.windowTitle(), "Print options");
    EXPECT_EQ(visibleModes(d), (std::array<bool, 4>{false, false, true, false}));
    EXPECT_EQ(selectedMode(d), 2);
    EXPECT_TRUE(d.chkPrintGaps->isHidden());
    EXPECT_TRUE(d.frameMail->isHidden());
    EXPECT_FALSE(d.isModal());
}

// Table mode 0 is the day plan: the gaps box and the graphic table frame are shown, and the stored
// mode 0 is selected.
TEST_F(FrmPrintOptionsTest, TheDayPlanNamesThePrintColumnAndShowsTheGapsBox) {
    core::SavePreference(QStringLiteral("PrinterMode"), vb::Variant::fromLong(0), 4);
    output::FrmPrintOptions& d = open(0);
    EXPECT_EQ(d.optPrintMode[1]->text(), "current column as list (Adler)");
    EXPECT_EQ(selectedMode(d), 0);
    EXPECT_FALSE(d.chkPrintGaps->isHidden());
    EXPECT_FALSE(d.frameGrafikTabelleOptions->isHidden());
    EXPECT_FALSE(d.Picture1->pixmap().isNull());  // the preview is drawn at once
}

// A stored 7 lies outside modes 0 to 3, so mode 0 is selected in its place.
TEST_F(FrmPrintOptionsTest, AStoredModeOutsideTheOptionsSelectsTheDefault) {
    core::SavePreference(QStringLiteral("PrinterMode"), vb::Variant::fromLong(7), 4);
    output::FrmPrintOptions& d = open(9);
    EXPECT_EQ(selectedMode(d), 0);
}

TEST_F(FrmPrintOptionsTest, APersonsListIsMailedOnlyWhileItIsStillShown) {
    // The global table mode and the selected person are set before opening, because the dialog
    // checks them against the view to decide whether to offer mail.
    calendar::gTableMode = 1;
    core::gSelectedPatId = 10;
    output::FrmPrintOptions& d = open(1);
    EXPECT_EQ(selectedMode(d), 3);
    EXPECT_TRUE(d.optPrintMode[1]->isHidden());
    ASSERT_FALSE(d.frameMail->isHidden());
    EXPECT_EQ(d.lbMailRecipient->text(), "eva@example.org");

    QList<QUrl> sent;
    // Replaces the URL opener so that mails are recorded instead of opened; the previous opener is
    // put back at the end.
    const os::UrlOpener previous = os::setUrlOpener([&](const QUrl& url) {
        sent << url;
        return true;
    });
    QTest::mouseClick(d.lbMailRecipient, Qt::LeftButton);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(output::frmPrintOptionsLoaded());  // the dialog stays open

    // Another person's list is shown now: nothing goes out; the dialog shows the new view.
    addPerson(11, QStringLiteral("Berg"), QStringLiteral("Tom"));
    core::gSelectedPatId = 11;
    // With person 11 selected, the list shown no longer belongs to the loaded person, so clicking
    // send mails nothing and hides the mail frame.
    d.btnSendMail->click();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_TRUE(d.frameMail->isHidden());
    os::setUrlOpener(previous);
}

// btnCopiesStep[0] raises the count and btnCopiesStep[1] lowers it, within 1 to 30. Edits to the
// text are clamped at once: an empty text or "abc" becomes 1, and 35 becomes 30.
TEST_F(FrmPrintOptionsTest, CopiesStayWithinOneToThirty) {
    output::FrmPrintOptions& d = open(0);
    d.tbCopyCount->setText(QStringLiteral("30"));
    d.btnCopiesStep[0]->click();
    EXPECT_EQ(d.tbCopyCount->text(), "30");
    d.tbCopyCount->setText(QStringLiteral("1"));
    d.btnCopiesStep[1]->click();
    EXPECT_EQ(d.tbCopyCount->text(), "1");
    d.btnCopiesStep[0]->click();
    EXPECT_EQ(d.tbCopyCount->text(), "2");
    d.tbCopyCount->clear();
    EXPECT_EQ(d.tbCopyCount->text(), "1");
    d.tbCopyCount->setText(QStringLiteral("abc"));
    EXPECT_EQ(d.tbCopyCount->text(), "1");
    d.tbCopyCount->setText(QStringLiteral("35"));
    EXPECT_EQ(d.tbCopyCount->text(), "30");
}

TEST_F(FrmPrintOptionsTest, SavingStoresThePrintModeAndPrintingClosesTheDialog) {
    output::FrmPrintOptions& d = open(0);
    d.optPrintMode[2]->setChecked(true);
    {
        // The scope ends the scripted prompts right after the click, so the confirmation must come
        // from the save alone.
        PromptScript prompts;
        prompts.expectMessage("Your Print settings have been saved.");
        d.cmdSavePrinterOptions->click();
    }
    EXPECT_EQ(storedLong("PrinterMode"), 2);

    d.optPrintMode[3]->setChecked(true);
    d.tbCopyCount->setText(QStringLiteral("3"));
    // Printing mode 3 with 3 copies closes the dialog and ends the job on the recording printer.
    d.btnPrint->click();
    EXPECT_FALSE(output::frmPrintOptionsLoaded());
    EXPECT_TRUE(printer->ended());
    EXPECT_FALSE(printer->texts().isEmpty());
}

// The database refuses the print settings (as a share that drops refuses every write): the
// setting that could not be stored says so, in the preferences store's own box, and the dialog
// never says that the settings were saved.
TEST_F(FrmPrintOptionsTest, SettingsTheDatabaseRefusesAreNeverSaidToBeSaved) {
    output::FrmPrintOptions& d = open(0);
    const int before = storedLong("PrinterMode");
    // Picks a mode other than the current one, so that a save that went through would change the
    // stored value.
    d.optPrintMode[selectedMode(d) == 2 ? 3 : 2]->setChecked(true);
    // Both UPDATE and INSERT are aborted, so the save fails whether or not a preferences row
    // already exists.
    db::Statement(db::connectionOf(core::gDB),
                  QStringLiteral("CREATE TRIGGER refused BEFORE UPDATE ON tbl_preferences2 "
                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"))
        .run();
    db::Statement(db::connectionOf(core::gDB),
                  QStringLiteral("CREATE TRIGGER refusedToo BEFORE INSERT ON tbl_preferences2 "
                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"))
        .run();
    {
        PromptScript prompts;
        prompts.expectMessage("Fehler beim Speichern der Programmeinstellung");
        d.cmdSavePrinterOptions->click();
        // No pending prompts means the store's error box was shown.
        EXPECT_EQ(prompts.pending(), 0u);
    }
    // The triggers are dropped so that the database accepts writes again for later tests.
    db::Statement(db::connectionOf(core::gDB), QStringLiteral("DROP TRIGGER refused")).run();
    db::Statement(db::connectionOf(core::gDB), QStringLiteral("DROP TRIGGER refusedToo")).run();
    EXPECT_EQ(storedLong("PrinterMode"), before);
}

TEST_F(FrmPrintOptionsTest, ChangingTheModeRedrawsThePreviewButTheOrientationDoesNot) {
    output::FrmPrintOptions& d = open(0);
    d.optPrintMode[3]->setChecked(true);
    // Mode 3 and mode 0 give different preview images. Changing the orientation afterwards leaves
    // the mode 0 image as it was.
    const QImage detailed = d.Picture1->pixmap().toImage();
    d.optPrintMode[0]->setChecked(true);
    const QImage picture = d.Picture1->pixmap().toImage();
    EXPECT_NE(detailed, picture);
    d.optOrientation[2]->setChecked(true);
    EXPECT_EQ(d.Picture1->pixmap().toImage(), picture);
}

}  // namespace

namespace {

TEST_F(FrmPrintOptionsTest, EscClosesTheDialogAndTheColourlessBoxStripsTheGrid) {
    output::FrmPrintOptions& d = open(0);
    d.optPrintMode[0]->setChecked(true);
    const int row = rowOf("09:00");
    const int col = colOf(1);
    // The appointment's cell has a colour of its own, which the colourless box must remove.
    const qint32 coloured = backColor(row, col);
    ASSERT_NE(coloured, 0);
    d.chkTableWithoutColor->setChecked(true);
    EXPECT_EQ(window->grid().backColor(), 0xFFFFFF);
    EXPECT_EQ(backColor(row, col), 0);
    // Unchecking the box refills the view, which brings back the appointment's colour.
    d.chkTableWithoutColor->setChecked(false);  // the view is filled again
    EXPECT_EQ(backColor(row, col), coloured);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(output::frmPrintOptionsLoaded());
}

// The test's scheduler has no default destination, and no printer was saved: the first
// printer is shown and takes the jobs.
TEST_F(FrmPrintOptionsTest, WithoutADefaultDestinationTheFirstPrinterIsChosen) {
    CupsDaemon cups;
    // An empty failure text means the test scheduler is running; otherwise the test is skipped.
    const QString failure = cups.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << "CUPS test skipped: " << failure.toStdString();
    // Confirms that there is no default destination, so the choice of index 0 comes from the
    // list's order alone.
    ASSERT_TRUE(print::cupsDefaultDestination().isEmpty());
    output::FrmPrintOptions& d = open(0);
    ASSERT_GT(d.listPrinters->count(), 0);
    EXPECT_EQ(d.listPrinters->currentIndex(), 0);
    EXPECT_EQ(print::outputPrinterName(), d.listPrinters->itemText(0));
}

TEST_F(FrmPrintOptionsTest, TheSavedPrinterBinAndSizeAreRestoredOnTheOutputPrinter) {
    CupsDaemon cups;
    const QString failure = cups.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << "CUPS test skipped: " << failure.toStdString();
    // Saved by another workstation with other capitals.
    core::SavePreference(QStringLiteral("PrinterName"), QStringLiteral("VESK_PDF"), 10);
    core::SavePreference(QStringLiteral("PrinterPaperBin"), vb::Variant::fromLong(2), 4);
    core::SavePreference(QStringLiteral("PrinterPaperSize"), vb::Variant::fromLong(9), 4);
    output::FrmPrintOptions& d = open(0);
    EXPECT_EQ(d.listPrinters->currentText(), "vesk_pdf");
    EXPECT_EQ(print::outputPrinter().name, "vesk_pdf");  // the job goes where the list says
    QStringList bins;
    for (int i = 0; i < d.listPaperBin->count(); ++i)
        bins << d.listPaperBin->itemText(i);
    // In the printer's own words.
    EXPECT_EQ(bins, (QStringList{"", "1  Upper Tray", "2  Lower Tray", "4  Manual Feed"}));
    // Index 0 is the empty entry, so bin 2, "2  Lower Tray", sits at index 2.
    EXPECT_EQ(d.listPaperBin->currentIndex(), 2);
    EXPECT_EQ(print::outputPrinter().paperBin, 2);
    EXPECT_EQ(d.listPaperSize->currentData().toInt(), 9);
    EXPECT_EQ(print::outputPrinter().paperSize, 9);
    // The print system's own list holds the same printer.
    d.chkWMI->setChecked(true);
    EXPECT_EQ(d.listPrinters->currentText(), "vesk_pdf");
}

}  // namespace
