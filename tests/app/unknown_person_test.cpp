// A new appointment whose person is typed by a name that no person has: the question whether
// to create the person, answered Cancel (Esc), leaves the name in the person field with the
// focus in it, and neither Enter nor the save button then stores an appointment without its
// person: each asks again, and with Cancel again nothing is stored.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "core/db_connection.h"
#include "editor/frm_terminsuche.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_view.h"
#include "running_program.h"
#include "support/prompt_script.h"

namespace {

class UnknownPersonTest : public RunningProgram {
  protected:
    double storedAppointments() {
        return core::gDB.openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine"))
            .value(QStringLiteral("n"))
            .toDouble();
    }
};

TEST_F(UnknownPersonTest, AfterCancelOnCreatingThePersonNothingIsSavedWithoutIt) {
    start();
    calendar::FrmTerminliste& w = calendarWindow();
    const ui::GridModel& g = w.grid();
    const double before = storedAppointments();
    PromptScript prompts;
    // A free cell of the first resource, double-clicked: a new appointment there, the focus in
    // its person field.
    const QPoint cell(g.colPosPx(1) + 3, g.rowPosPx(g.topRow()) + 3);
    ASSERT_LE(w.TableCells.value(g.topRow(), 1, 0), 0);
    QTest::mouseClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(w.MSFlexGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
    ASSERT_TRUE(appointment.isVisible());
    ASSERT_TRUE(QTest::qWaitFor(
        [&appointment] { return QApplication::focusWidget() == appointment.tbPatient; }));
    QTest::keyClicks(appointment.tbPatient, QStringLiteral("Zzyzx, Test"));
    const QString question = QStringLiteral("create the new entry \"Test Zzyzx\"");
    prompts.expectMessage(question, ui::vbCancel);
    pressKey(Qt::Key_Return);

    // Enter once more, as a hurried user or a scanner gives it, and the save button: each
    // asks again.
    const struct {
        const char* name;
        std::function<void()> save;
    } saves[] = {
        {"Enter", [this] { pressKey(Qt::Key_Return); }},
        {"the save button",
         [&appointment] { QTest::mouseClick(appointment.btnReservierung[0], Qt::LeftButton); }},
    };
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        EXPECT_EQ(QApplication::focusWidget(), appointment.tbPatient);
        EXPECT_EQ(appointment.tbPatient->text(), QStringLiteral("Zzyzx, Test"));
        prompts.expectMessage(question, ui::vbCancel);
        save.save();
        EXPECT_EQ(prompts.pending(), 0u) << prompts.messages().join("|").toStdString();
        EXPECT_EQ(storedAppointments(), before);
        EXPECT_TRUE(appointment.isVisible());
    }
    EXPECT_EQ(QApplication::focusWidget(), appointment.tbPatient);
}

}  // namespace
