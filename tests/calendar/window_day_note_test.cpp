#include <QApplication>
#include <QChar>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "calendar/day_note.h"
#include "core/db_connection.h"
#include "core/station_registration.h"
#include "window_fixture.h"

namespace {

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

}  // namespace
