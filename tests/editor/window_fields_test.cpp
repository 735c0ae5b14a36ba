// The appointment window's date, time and duration fields, its service boxes and its
// collision display, driven through the controls.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include "platform/ui/grid_color.h"

#include "window_fixture.h"

namespace {

class EditorFieldsTest : public EditorWindowTest {
  protected:
    // A new appointment on Dr. Adler, 11 March 2026, made from the cells from `begin` to
    // `last` (so it ends one slot after `last`).
    editor::FrmTerminsuche& prepared(const QString& begin = QStringLiteral("10:00"),
                                     const QString& last = QStringLiteral("10:30"),
                                     const QString& day = QStringLiteral("11.03.2026")) {
        editor::FrmTerminsuche& w = window();
        w.CreateTermin(begin, last, day, QString(), 1, -1, 0, 0);
        return w;
    }
    static void type(QLineEdit* field, const QString& text) {
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

TEST_F(EditorFieldsTest, DateStepsSkipDaysNotWorked) {
    editor::FrmTerminsuche& w =
        prepared(QStringLiteral("10:00"), QStringLiteral("10:00"), QStringLiteral("13.03.2026"));
    // A single day moves as a whole, over the weekend.
    w.btnDatumStep[0]->click();
    EXPECT_EQ(w.tbDatum[0]->text(), QStringLiteral("16.03.2026"));
    EXPECT_EQ(w.tbDatum[1]->text(), QStringLiteral("16.03.2026"));
    EXPECT_EQ(w.lbTag[0]->text(), QStringLiteral("Mo"));
    // The begin stepped back spans the weekend: the end stays, marked, with its day count.
    w.btnDatumStep[1]->click();
    EXPECT_EQ(w.tbDatum[0]->text(), QStringLiteral("13.03.2026"));
    EXPECT_EQ(w.tbDatum[1]->text(), QStringLiteral("16.03.2026"));
    EXPECT_EQ(w.lbTage->text(), QStringLiteral("4 days"));
    EXPECT_EQ(editor::backColor(w.tbDatum[1]), 57599);
    EXPECT_EQ(w.tbDauer->text(), QString());
    EXPECT_EQ(w.TerminDayCount, 4);
    // The duration buttons do nothing over several days.
    w.btnDauerStep[0]->click();
    EXPECT_EQ(w.tbDauer->text(), QString());
    // An end date stepped before the begin drags the begin along.
    w.tbDatum[1]->setText(QStringLiteral("13.03.2026"));
    w.btnDatumEndeStep[1]->click();
    EXPECT_EQ(w.tbDatum[1]->text(), QStringLiteral("12.03.2026"));
    EXPECT_EQ(w.tbDatum[0]->text(), QStringLiteral("12.03.2026"));
    EXPECT_EQ(editor::backColor(w.tbDatum[1]), 0xFFFFFF);
    // An empty field steps to today, even on a day not worked.
    vb::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 0)); });
    w.tbDatum[0]->clear();
    w.btnDatumStep[0]->click();
    EXPECT_EQ(w.tbDatum[0]->text(), QStringLiteral("14.03.2026"));
}

TEST_F(EditorFieldsTest, DatesPastTheLastDayAreRefused) {
    editor::FrmTerminsuche& w =
        prepared(QStringLiteral("10:00"), QStringLiteral("10:00"), QStringLiteral("31.12.9999"));
    PromptScript prompts;
    prompts.expectMessage("31.12.9999");
    w.btnDatumStep[0]->click();
    EXPECT_EQ(w.tbDatum[0]->text(), QStringLiteral("31.12.9999"));
    prompts.expectMessage("at most 32766 days");
    type(w.tbDatum[1], QStringLiteral("01.01.9999"));
    w.tbDatum[0]->setText(QStringLiteral("01.01.1900"));
    QTest::keyClick(w.tbDatum[0], Qt::Key_Return);
    EXPECT_EQ(w.tbDatum[0]->text(), w.tbDatum[1]->text());
}

TEST_F(EditorFieldsTest, TimeStepsKeepTheDurationWithinTheDay) {
    editor::FrmTerminsuche& w = prepared(QStringLiteral("10:07"), QStringLiteral("10:07"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("10:22"));
    w.btnZeitBeginnStep[0]->click();
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("10:22"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("10:37"));
    EXPECT_EQ(w.tbDauer->text(), QStringLiteral("0:15"));
    // The end stepped down to the begin becomes begin plus one slot.
    w.btnZeitEndeStep[1]->click();
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("10:37"));
    // At the day's end the begin stays; the end stops one slot after it.
    w.tbZeit[0]->setText(QStringLiteral("18:00"));
    w.btnZeitBeginnStep[0]->click();
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("18:00"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("18:15"));
    w.btnZeitEndeStep[0]->click();
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("18:15"));
    // The duration stepped down at one slot stays at one slot.
    w.btnDauerStep[1]->click();
    EXPECT_EQ(w.tbDauer->text(), QStringLiteral("0:15"));
    w.cmdSetWholeDay->click();
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("07:30"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("18:15"));
    EXPECT_EQ(w.tbDauer->text(), QStringLiteral("10:45"));
}

TEST_F(EditorFieldsTest, TypedTimesAndDurations) {
    editor::FrmTerminsuche& w = prepared();
    type(w.tbZeit[0], QStringLiteral("9"));
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("09:00"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("10:45"));
    EXPECT_EQ(w.tbDauer->text(), QStringLiteral("1:45"));
    // A begin after the end leaves the end alone and no duration.
    type(w.tbZeit[0], QStringLiteral("11:00"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("10:45"));
    EXPECT_EQ(w.tbDauer->text(), QString());
    // A duration carries past midnight into the next day.
    type(w.tbZeit[0], QStringLiteral("22:00"));
    type(w.tbDauer, QStringLiteral("3:30"));
    EXPECT_EQ(w.tbDatum[1]->text(), QStringLiteral("12.03.2026"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("01:30"));
    // Enter in a time field normalises it and saves nothing.
    QSignalSpy saves(&w, &editor::FrmTerminsuche::saveKeyPressed);
    type(w.tbZeit[0], QStringLiteral("8"));
    EXPECT_EQ(saves.count(), 0);
}

TEST_F(EditorFieldsTest, LeavingAFieldChecksItOnce) {
    editor::FrmTerminsuche& w = prepared();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.tbZeit[0]->setFocus();
    w.tbZeit[0]->setText(QStringLiteral("9"));
    QSignalSpy recomputed(&w, &editor::FrmTerminsuche::alarmDisplayStale);
    w.tbInfo->setFocus();
    EXPECT_EQ(w.tbZeit[0]->text(), QStringLiteral("09:00"));
    EXPECT_EQ(recomputed.count(), 1);
}

TEST_F(EditorFieldsTest, ServicesSetDurationColourAndDefaults) {
    editor::FrmTerminsuche& w = prepared();
    w.chkDocRoom(1)->setChecked(false);
    w.chkUntersuchungen(2)->click();
    EXPECT_EQ(w.tbDauer->text(), QStringLiteral("0:30"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("10:30"));
    EXPECT_TRUE(w.chkDocRoom(1)->isChecked());
    EXPECT_TRUE(w.chkDocRoom(3)->isChecked());
    EXPECT_EQ(w.TerminColorId, 0);
    EXPECT_EQ(w.lbColor->property("Tag").toInt(), 2);
    w.chkUntersuchungen(3)->click();
    EXPECT_EQ(w.tbDauer->text(), QStringLiteral("1:15"));
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("11:15"));
    // Unticking the last service keeps the duration.
    w.chkUntersuchungen(2)->click();
    EXPECT_EQ(w.tbDauer->text(), QStringLiteral("0:45"));
    w.chkUntersuchungen(3)->click();
    EXPECT_EQ(w.tbDauer->text(), QStringLiteral("0:45"));
}

TEST_F(EditorFieldsTest, CollisionDisplayColoursBoxesAndFields) {
    addTermin(at(11, "10:30"), at(11, "11:30"), QStringLiteral("D1;D2;"), 1, 7);
    editor::FrmTerminsuche& w = prepared();
    EXPECT_TRUE(w.HasCollisions);
    EXPECT_EQ(w.CollisionClass, 2);
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("is occupied"));
    EXPECT_EQ(w.lbCollisions->text(), QStringLiteral("Meier; "));
    EXPECT_FALSE(w.lbCollisions->isHidden());
    EXPECT_EQ(editor::backColor(w.chkDocRoom(1)), booking::kOccupiedColor);
    EXPECT_EQ(editor::backColor(w.chkDocRoom(2)), booking::kOccupiedColor);
    EXPECT_EQ(editor::backColor(w.tbZeit[0]), booking::kOccupiedColor);
    EXPECT_EQ(w.chkDocRoom(1)->property("Tag").toString(), QStringLiteral("1"));
    // Moved away, it is free: ticked boxes green, the collision line hidden.
    w.btnZeitBeginnStep[1]->click();
    w.btnZeitBeginnStep[1]->click();
    EXPECT_EQ(w.tbZeit[1]->text(), QStringLiteral("10:15"));
    EXPECT_FALSE(w.HasCollisions);
    EXPECT_EQ(editor::backColor(w.chkDocRoom(1)), booking::kFreeColor);
    EXPECT_EQ(editor::backColor(w.tbDauer), booking::kFreeColor);
    EXPECT_TRUE(w.lbCollisions->isHidden());
    // The delete tab clears the marks.
    w.SSTab1->setCurrentIndex(2);
    EXPECT_EQ(editor::backColor(w.chkDocRoom(1)), ui::vbcolor::kButtonFace);
}

TEST_F(EditorFieldsTest, FailingCheckShowsUnknown) {
    editor::FrmTerminsuche& w = prepared();
    core::gDB.execute(QStringLiteral("DROP TABLE Termine"));
    w.btnZeitEndeStep[0]->click();
    EXPECT_EQ(w.CollisionCheckState, booking::CollisionState::Unknown);
    EXPECT_TRUE(w.HasCollisions);
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("collision state unknown"));
    EXPECT_TRUE(w.lbCollisions->text().startsWith(QStringLiteral("The collision check could not")));
    EXPECT_EQ(editor::backColor(w.tbZeit[1]), booking::kOccupiedColor);
}

}  // namespace
