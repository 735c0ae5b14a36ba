/*
 * Tests the memo window against a reference database: loading and saving the company header text,
 * adding a missing row, keeping newer text written elsewhere, the length limit and printing. SetUp
 * opens the global connection on the test database and sets its assigned, open and opened flags so
 * the window uses it. TearDown resets the window, form registry, printer, connection state, data
 * and texts, dropping the database only after the connection state is reset.
 */
#include "settings/frm_memo.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/texts.h"
#include "platform/db/recordset.h"
#include "platform/print/output_printer.h"
#include "platform/print/recording_surface.h"
#include "platform/ui/form_registry.h"
#include "refdata/reference_model.h"
#include "support/refdata_fixture.h"

namespace {

class FrmMemoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::setTextLanguage(QStringLiteral("EN"));
        data = std::make_unique<ReferenceDatabase>();
        core::gDB.open(data->path());
        core::gDBAssigned = true;
        core::gDBIsOpen = true;
        core::gDBOpenOK = true;
    }
    void TearDown() override {
        settings::resetMemoWindow();
        ui::resetFormRegistry();
        print::resetOutputPrinter();
        core::ResetDbConnectionState();
        data.reset();
        refdata::resetReferenceData();
        core::resetTexts();
    }
    // Reads a memo's stored text straight from the database, bypassing the window; "<no row>"
    // tells a missing row apart from an empty text.
    QString stored(int type) {
        db::Recordset rs = data->database().openRecordset(
            QStringLiteral("SELECT Notizen FROM Memos WHERE Kennummer = %1").arg(type),
            db::RecordsetType::Snapshot);
        return rs.eof() ? QStringLiteral("<no row>")
                        : rs.value(QStringLiteral("Notizen")).toString();
    }
    std::unique_ptr<ReferenceDatabase> data;
};

TEST_F(FrmMemoTest, ShowsTheCompanyHeaderAndSavesTheTypedTextAsTyped) {
    // Row 3 is where the company header is stored, as stored(3) checks below.
    data->row(QStringLiteral("Memos"), {{QStringLiteral("Kennummer"), 3},
                                        {QStringLiteral("Notizen"), QStringLiteral("Old")}});
    settings::FrmMemo& w = settings::frmMemo();
    w.ShowMemo(settings::kMemoCompanyHeader);
    EXPECT_EQ(w.windowTitle(), "Company name / address");
    EXPECT_EQ(w.btnClose->text(), "OK");
    EXPECT_EQ(w.tbMemo->toPlainText(), "Old");
    // Apostrophes and SQL-like text are stored exactly as typed.
    const QString typed = QStringLiteral("O'Brien's Praxis'); DELETE FROM Memos; --\nMain St.");
    w.tbMemo->setPlainText(typed);
    w.btnClose->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stored(3), typed);
    // Saving also updates the company header held in memory.
    EXPECT_EQ(refdata::gReferenceModel.gCompanyHeader, typed);
    // Opened again, the window shows the stored text.
    w.ShowMemo(settings::kMemoCompanyHeader);
    EXPECT_EQ(w.tbMemo->toPlainText(), typed);
}

// With no row for the id, the window opens empty and saving inserts the row.
TEST_F(FrmMemoTest, AMissingRowIsAddedWhenATextIsSaved) {
    settings::FrmMemo& w = settings::frmMemo();
    w.ShowMemo(settings::kMemoCompanyHeader);
    EXPECT_EQ(w.tbMemo->toPlainText(), "");
    w.tbMemo->setPlainText(QStringLiteral("Praxis Sonne"));
    w.close();  // the close box saves like OK
    EXPECT_EQ(stored(3), "Praxis Sonne");
}

// The text changes in the database after the window loaded it; closing with the text unchanged
// must not write the old text back.
TEST_F(FrmMemoTest, ClosingWithoutAChangeKeepsAnotherWorkstationsNewerText) {
    data->row(QStringLiteral("Memos"), {{QStringLiteral("Kennummer"), 3},
                                        {QStringLiteral("Notizen"), QStringLiteral("Old")}});
    settings::FrmMemo& w = settings::frmMemo();
    w.ShowMemo(settings::kMemoCompanyHeader);
    data->database().execute(
        QStringLiteral("UPDATE Memos SET Notizen = 'Newer' WHERE Kennummer = 3"));
    w.btnClose->click();
    EXPECT_EQ(stored(3), "Newer");
}

TEST_F(FrmMemoTest, TheTextHoldsAtMost512Characters) {
    settings::FrmMemo& w = settings::frmMemo();
    w.ShowMemo(settings::kMemoCompanyHeader);
    w.tbMemo->setPlainText(QString(512, QLatin1Char('x')));
    EXPECT_EQ(w.tbMemo->toPlainText().size(), 512);
    // Text longer than 512 characters is cut to 512 when it is set.
    w.tbMemo->setPlainText(QString(513, QLatin1Char('x')));
    EXPECT_EQ(w.tbMemo->toPlainText().size(), 512);
}

TEST_F(FrmMemoTest, PrintPutsEachLineOnThePrinterInThePrintFontSize) {
    // The printed font size comes from this global preference.
    core::gPrintFontSize = 14;
    auto printer = std::make_shared<print::RecordingSurface>(print::RecordingSurface::printer());
    // The factory hands out the recording surface, so the printed items can be inspected
    // afterwards.
    print::setOutputPrinterFactory([printer] { return printer; });
    settings::FrmMemo& w = settings::frmMemo();
    w.ShowMemo(settings::kMemoCompanyHeader);
    w.tbMemo->setPlainText(QStringLiteral("Praxis Sonne\nHauptstr. 1"));
    w.btnPrint->click();
    EXPECT_EQ(printer->lines(), (QStringList{"Praxis Sonne", "Hauptstr. 1"}));
    EXPECT_EQ(printer->items().front().fontSize, 14);
    // The first line is placed at the page's top-left corner.
    EXPECT_EQ(printer->items().front().rect.topLeft(), QPointF(0, 0));
    // The print job must be ended after the lines are drawn.
    EXPECT_TRUE(printer->ended());
}

}  // namespace
