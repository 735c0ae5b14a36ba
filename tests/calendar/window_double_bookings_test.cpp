/*
 * Tests how the calendar window presents double bookings and inconsistent appointments. The
 * attention image's Tag holds an id condition on Termine. The first click turns it into view 4
 * with a warning in the note label; the second shows the stored resource warning as an exclamation
 * message. Choosing an inconsistent appointment in its list opens it through the opener hook, but
 * not while core::gIgnoreEvents is set, as it is while the list is filled.
 */
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "calendar/calendar_services.h"
#include "core/program_state.h"
#include "support/prompt_script.h"
#include "window_fixture.h"

namespace {

TEST_F(CalendarWindowTest, AttentionImageListsTheDoubleBookingsOnceThenWarns) {
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    w.imgAttention->setProperty("Tag", QStringLiteral("Termine.Kennummer = 5 OR "
                                                      "Termine.Kennummer = 6"));
    w.ResWarningText = QStringLiteral("There are appointments with missing resources");
    w.imgAttention_Click();
    EXPECT_EQ(calendar::gTableMode, 4);
    EXPECT_TRUE(w.PrintTitle.startsWith(QStringLiteral("Double bookings found : ")) ||
                w.windowTitle().contains(QStringLiteral("Double bookings found : ")));
    EXPECT_EQ(w.lblTagesnotiz->text(),
              QStringLiteral("Illegal double bookings found\r\nPlease correct the start/end "
                             "times of the affected appointments."));

    PromptScript prompts;
    prompts.expectMessage("missing resources", ui::vbOK);
    w.imgAttention_Click();
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbExclamation);
}

TEST_F(CalendarWindowTest, ChoosingAnInconsistentAppointmentOpensItButTheFillsChoiceDoesNot) {
    QList<qint32> opened;
    calendar::setTerminOpener([&opened](qint32 id, int) { opened << id; });
    calendar::FrmTerminliste& w = window();
    // Selections made while this is set, as the list's fill makes them, must open nothing.
    core::gIgnoreEvents = true;
    for (int id : {41, 42}) {
        auto* item = new QListWidgetItem(QString::number(id));
        item->setData(Qt::UserRole, id);
        w.listInkonsistenteTermine->addItem(item);
    }
    w.listInkonsistenteTermine->setCurrentRow(0);
    core::gIgnoreEvents = false;
    EXPECT_TRUE(opened.isEmpty());
    w.listInkonsistenteTermine->setCurrentRow(1);
    // Only the selection made with events on opens its appointment.
    EXPECT_EQ(opened, (QList<qint32>{42}));
}

}  // namespace
