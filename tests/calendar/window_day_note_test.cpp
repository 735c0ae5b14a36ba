#include <QApplication>
#include <QChar>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "calendar/day_note.h"
#include "core/db_connection.h"
#include "core/station_registration.h"
#include "platform/db/database.h"
#include "platform/vb/clock.h"
#include "support/test_process.h"
#include "window_fixture.h"

namespace {

constexpr const char* kOtherDatabase = "VESK_DAY_NOTE_DATABASE";
constexpr const char* kOtherText = "VESK_DAY_NOTE_TEXT";

// The other workstation: saves its note of 10 March 2026 through the program's own function.
TEST(DayNoteWorkstationProcess, SavesItsNote) {
    const QString path = qEnvironmentVariable(kOtherDatabase);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the other workstation of the tests below";
    refdata::gDayNoteStatusId = 20;
    db::Database database;
    database.open(path);
    const calendar::DayNoteSave saved = calendar::SaveDayNote(
        database, vb::toOleDate(QDate(2026, 3, 10)), qEnvironmentVariable(kOtherText), vb::Now());
    EXPECT_TRUE(saved.saved()) << saved.error.toStdString();
    database.close();
}

class DayNoteWindowTest : public CalendarWindowTest {
  protected:
    void SetUp() override {
        CalendarWindowTest::SetUp();
        refdata::gDayNoteStatusId = 20;
    }
    // Shows the day plan with the note of Day loaded, as the day plan's fill does.
    calendar::FrmTerminliste& showDay(const QDate& day) {
        calendar::FrmTerminliste& w = window();
        w.Show_PageArrayPage(0);
        w.show();
        w.lbTagesnotizCaption->show();
        w.lblTagesnotiz->show();
        w.CellDate = vb::toOleDate(day);
        w.GetTagesnotiz(w.CellDate);
        return w;
    }
    static calendar::DayNote noteOf(const QDate& day) {
        return calendar::LoadDayNote(core::gDB, vb::toOleDate(day));
    }
    // The other workstation saves `text` as the note of 10 March 2026.
    void savedElsewhere(const QString& text) {
        TestProcess other(QStringLiteral("DayNoteWorkstationProcess.SavesItsNote"));
        other.setVariable(QString::fromLatin1(kOtherDatabase), data.path());
        other.setVariable(QString::fromLatin1(kOtherText), text);
        ASSERT_TRUE(other.start());
        EXPECT_TRUE(other.passes(60000));
    }
};

TEST_F(DayNoteWindowTest, ANoteTypedIsSavedToItsOwnDayWhenAMenuCommandChangesTheDate) {
    calendar::FrmTerminliste& w = showDay(QDate(2026, 3, 10));
    EXPECT_EQ(w.DayNoteTerminId, -1);
    QTest::mouseClick(w.lblTagesnotiz, Qt::LeftButton);
    ASSERT_TRUE(w.tbTagesnotiz->isVisible());
    w.tbTagesnotiz->setPlainText(QStringLiteral("O'Brien \"calls\"\r\n"));
    EXPECT_TRUE(w.DayNoteChanged);

    w.menuToday_Click();  // the view moves to 11 March and is filled again

    EXPECT_FALSE(w.tbTagesnotiz->isVisible());
    const QString stored = QStringLiteral("O") + QChar(0x00B4) + QStringLiteral("Brien calls");
    EXPECT_EQ(noteOf(QDate(2026, 3, 10)).text, stored);
    EXPECT_EQ(noteOf(QDate(2026, 3, 11)).terminId, -1);

    // Back on the 10th the note shows; Escape after a change saves it again, in place.
    showDay(QDate(2026, 3, 10));
    EXPECT_EQ(w.lblTagesnotiz->text(), stored);
    const qint32 id = w.DayNoteTerminId;
    w.lbTagesnotizCaption_Click();
    w.tbTagesnotiz->setPlainText(QString());
    QTest::keyClick(w.tbTagesnotiz, Qt::Key_Escape);
    EXPECT_FALSE(w.tbTagesnotiz->isVisible());
    EXPECT_EQ(noteOf(QDate(2026, 3, 10)).terminId, id);
    EXPECT_EQ(noteOf(QDate(2026, 3, 10)).text, QString());
}

TEST_F(DayNoteWindowTest, LeavingWithoutAChangeWritesNothingAndReadOnlyCannotEdit) {
    calendar::FrmTerminliste& w = showDay(QDate(2026, 3, 10));
    w.lblTagesnotiz_Click();
    ASSERT_TRUE(w.tbTagesnotiz->isVisible());
    w.Form_Click();
    EXPECT_FALSE(w.tbTagesnotiz->isVisible());
    EXPECT_EQ(noteOf(QDate(2026, 3, 10)).terminId, -1);

    core::gReadOnly = true;
    w.lblTagesnotiz_Click();
    EXPECT_FALSE(w.tbTagesnotiz->isVisible());
}

// Two workstations that edit the note of one day: the note saved last is the day's note, and
// the other's is gone, as daily-tasks.md tells. This workstation's save after the other's
// replaces it, and the other's after this one's replaces that.
TEST_F(DayNoteWindowTest, OfTwoWorkstationsEditingADaysNoteTheLastSaveWins) {
    calendar::FrmTerminliste& w = showDay(QDate(2026, 3, 10));
    QTest::mouseClick(w.lblTagesnotiz, Qt::LeftButton);
    ASSERT_TRUE(w.tbTagesnotiz->isVisible());
    w.tbTagesnotiz->setPlainText(QStringLiteral("Team meeting at 13:00"));
    savedElsewhere(QStringLiteral("Dr. Berg away"));
    ASSERT_EQ(noteOf(QDate(2026, 3, 10)).text, QStringLiteral("Dr. Berg away"));
    w.Form_Click();  // saves the note typed here
    EXPECT_FALSE(w.tbTagesnotiz->isVisible());
    EXPECT_EQ(noteOf(QDate(2026, 3, 10)).text, QStringLiteral("Team meeting at 13:00"));

    savedElsewhere(QStringLiteral("Dr. Berg away"));
    EXPECT_EQ(noteOf(QDate(2026, 3, 10)).text, QStringLiteral("Dr. Berg away"));
}

}  // namespace
