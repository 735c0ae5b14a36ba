// The appointment window over a database on a network share that drops at the end of a
// save, before the file can be asked whether the save is in it: the window says that the
// save may or may not have reached the file, never that nothing was saved, whether it did or
// not. A search for free slots that it starts while the share is down says so in the
// calendar window.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "calendar/overview_views.h"
#include "calendar/time_slot_views.h"
#include "support/share_returns_at_prompt.h"
#include "support/simulated_share.h"
#include "views/overview/overview_view_set.h"
#include "views/timeslot/time_slot_view_set.h"
#include "window_fixture.h"

namespace {

class EditorOnADroppedShare : public EditorWindowTest {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        EditorWindowTest::SetUp();
        share_ = std::make_unique<SimulatedShare>();
        ASSERT_TRUE(share_->mounted());
        // The window works on a copy of the file on the share.
        ASSERT_TRUE(QFile::copy(data.path(), share_->backingPath(QStringLiteral("vesk.mdb"))));
        ASSERT_TRUE(core::gDB_Open(share_->path(QStringLiteral("vesk.mdb")), true));
    }
    void TearDown() override {
        calendar::setOverviewViews(nullptr);
        calendar::setTimeSlotViews(nullptr);
        EditorWindowTest::TearDown();
        share_.reset();
    }

    // The calendar window with the views as the program has them, showing the day plan of
    // its one page (Dr. Adler and Dr. Berg).
    calendar::FrmTerminliste& showDayPlan() {
        calendar::setTimeSlotViews(&timeSlots_);
        calendar::setOverviewViews(&overviews_);
        refdata::PageRec day = dayPlanPage(QStringLiteral("Day"), QStringLiteral("D1;D2;"));
        day.Visible = refdata::kTrue;
        refdata::gPages = {day};
        calendar::FrmTerminliste& calendarWindow = calendar::frmTerminliste();
        calendarWindow.resize(1200, 800);
        calendarWindow.show();
        calendarWindow.Show_PageArrayPage(0);
        return calendarWindow;
    }

    int storedRows() {
        return int(core::gDB
                       .openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine"),
                                      db::RecordsetType::ForwardOnly)
                       .value(QStringLiteral("n"))
                       .toDouble());
    }

    std::unique_ptr<SimulatedShare> share_;
    timeslot::TimeSlotViewSet timeSlots_;
    overview::OverviewViewSet overviews_;
};

// A single save and a split run, the one's journal left in place, the other's deleted: the
// share drops as the deletion answers, and is back while the box is read.
struct DroppedSave {
    const char* what;
    SimulatedShare::Deletion deletion;
    const char* split;         // the split interval; none for a single save
    const char* confirmation;  // the run's question before it books
    int rows;                  // in the file afterwards
};

TEST_F(EditorOnADroppedShare, ASaveWhoseEndTheDropHidIsToldAsOneThatMayOrMayNotBeSaved) {
    using Deletion = SimulatedShare::Deletion;
    for (const DroppedSave& test :
         {DroppedSave{"a save", Deletion::NotDone, "", nullptr, 0},
          DroppedSave{"a split run", Deletion::Done, "0:30", "book 2 single appointments", 2}}) {
        SCOPED_TRACE(test.what);
        editor::FrmTerminsuche& w = window();
        w.CreateTermin(QStringLiteral("09:00"), QStringLiteral("10:00"),
                       QStringLiteral("11.03.2026"), QString(), 1, -1, 0, 0);
        w.tbSplitIntervall->setText(QString::fromLatin1(test.split));
        {
            ShareReturnsAtPrompt prompts(*share_);
            if (test.confirmation)
                prompts.expectMessage(test.confirmation, ui::vbOK);
            prompts.expectMessage(PromptScript::exactly(core::LoadText(3206)));
            share_->failNextUnlink(test.deletion, SimulatedShare::Then::ShareDrops);
            QTest::mouseClick(w.btnReservierung[1], Qt::LeftButton);
        }
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(storedRows(), test.rows);
    }
}

// The calendar window shows the day plan of page 0 (Dr. Adler and Dr. Berg); the appointment
// window, with Dr. Adler ticked, starts a search for free slots, which shows a new table in
// the calendar window: one that reads the file takes back what the status line said of a
// refresh that failed before it, and one that cannot read it says that it shows nothing read.
TEST_F(EditorOnADroppedShare, AFreeSlotSearchSaysWhetherItReadTheFile) {
    calendar::FrmTerminliste& calendarWindow = showDayPlan();
    const auto said = [&calendarWindow] {
        QStringList parts{calendarWindow.StatusBar1->currentMessage()};
        for (const QLabel* label : calendarWindow.StatusBar1->findChildren<QLabel*>())
            if (label->isVisible())
                parts << label->text();
        return parts.join(QLatin1Char('|'));
    };
    editor::FrmTerminsuche& w = window();
    w.CreateTermin(QStringLiteral("09:00"), QStringLiteral("09:30"), QStringLiteral("11.03.2026"),
                   QString(), 1, -1, 0, 0);
    w.chkDocRoom(1)->setChecked(true);
    {
        PromptScript prompts;
        prompts.expectMessage("can't be reached");
        share_->fail(SimulatedShare::Fail::Eio);
        QTest::mouseClick(calendarWindow.btnRefresh, Qt::LeftButton);
        share_->fail(SimulatedShare::Fail::Off);
    }
    ASSERT_TRUE(said().contains(QStringLiteral("could not be read")));
    {
        PromptScript prompts;
        QTest::mouseClick(w.btnShowGapTable, Qt::LeftButton);
    }
    EXPECT_EQ(calendar::gTableMode, calendar::kGapTableMode);
    EXPECT_FALSE(said().contains(QStringLiteral("could not be read"))) << said().toStdString();
    {
        PromptScript prompts;
        prompts.expectMessage("can't be reached");
        share_->fail(SimulatedShare::Fail::Eio);
        QTest::mouseClick(w.btnShowGapTable, Qt::LeftButton);
        share_->fail(SimulatedShare::Fail::Off);
    }
    EXPECT_TRUE(said().contains(QStringLiteral("The view shows nothing read from it.")))
        << said().toStdString();
}

// The calendar window refilled while the share is down, and after the file was replaced
// under the program: the boxes that tell it speak the user's language and name the file.
TEST_F(EditorOnADroppedShare, TheBoxesThatTellADropSpeakTheUsersLanguage) {
    calendar::FrmTerminliste& calendarWindow = showDayPlan();
    const QString file = share_->path(QStringLiteral("vesk.mdb"));
    const struct {
        const char* language;
        const char* unreachable;
        const char* moved;
    } languages[] = {
        {"DE", "ist im Moment nicht erreichbar; vielleicht ist das Netzwerk unterbrochen",
         "wurde gelöscht, umbenannt oder ersetzt, während sie geöffnet war"},
        {"SP", "No se puede acceder en este momento al archivo de base de datos",
         "se borró, se cambió de nombre o se sustituyó mientras estaba abierto"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        core::setTextLanguage(QString::fromLatin1(l.language));
        core::InitGlobalTexts();
        ASSERT_TRUE(core::gDB_Open(file, true));
        {
            PromptScript prompts;
            prompts.expectMessage(QString::fromUtf8(l.unreachable));
            share_->fail(SimulatedShare::Fail::Eio);
            QTest::mouseClick(calendarWindow.btnRefresh, Qt::LeftButton);
            share_->fail(SimulatedShare::Fail::Off);
            ASSERT_EQ(prompts.shown().size(), 1u);
            EXPECT_TRUE(prompts.shown()[0].text.contains(file));
        }
        // Another copy of the file put in its place.
        ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".old")));
        ASSERT_TRUE(QFile::copy(file + QStringLiteral(".old"), file));
        {
            PromptScript prompts;
            prompts.expectMessage(QString::fromUtf8(l.moved));
            QTest::mouseClick(calendarWindow.btnRefresh, Qt::LeftButton);
            ASSERT_EQ(prompts.shown().size(), 1u);
            EXPECT_TRUE(prompts.shown()[0].text.contains(file));
        }
        ASSERT_TRUE(QFile::remove(file + QStringLiteral(".old")));
    }
}

}  // namespace
