#include "support/calendar_fixture.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QStringList>
#include <QTabBar>

#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "support/practice_fixture.h"
#include "support/reference_fixture.h"
#include "views/timeslot/day_plan_layout.h"

namespace bench {

QString installBaseModel(int resources, int dayNoteStatus) {
    refdata::resetReferenceData();
    refdata::ReferenceModel& model = refdata::gReferenceModel;
    model.gColors = QStringList{QStringLiteral("0"), QStringLiteral("FFC0C0"),
                                QStringLiteral("C0FFC0"), QStringLiteral("C0C0FF")};
    model.gColorMax = 3;
    defineResources(model, resources);
    QString pageList;
    for (int r = 1; r <= resources; ++r) {
        model.gResources[r].ColorId = r % 4;
        pageList += QStringLiteral("D%1;").arg(r);
    }
    model.gStatuses[1].Bezeichnung = QStringLiteral("Appointment");
    model.gStatuses[dayNoteStatus].Hidden = refdata::kTrue;
    model.gDayNoteStatusId = static_cast<qint16>(dayNoteStatus);
    model.gWeekdays.resize(8);
    model.gTermPerson = QStringLiteral("Patient");
    return pageList;
}

QString installPracticeModel() {
    const QString pageList = installBaseModel(kPracticeResources, kPracticeDayNoteStatus);
    refdata::ReferenceModel& model = refdata::gReferenceModel;
    model.gMethods.resize(kPracticeServices + 1);
    for (int m = 1; m <= kPracticeServices; ++m) {
        refdata::MethodRec& method = model.gMethods[m];
        method.Name = QStringLiteral("Service %1").arg(m);
        method.kurz = QStringLiteral("S%1").arg(m);
        method.Farb_id = static_cast<qint16>(m % 3);
        method.Defined = refdata::kTrue;
        method.Active = refdata::kTrue;
    }
    model.gMethodMax = kPracticeServices;
    model.gStatuses[2].Bezeichnung = QStringLiteral("Blocked");
    model.gStatuses[3].Bezeichnung = QStringLiteral("Vacation");
    model.gStatuses[3].No_Pats = refdata::kTrue;
    model.gOperators.resize(2);
    return pageList;
}

void setViewPreferences() {
    core::setTextLanguage(QStringLiteral("EN"));
    core::gTimeFormat = QStringLiteral("hh:nn");
    core::gDateFormat = QStringLiteral("dd.mm.yyyy");
    core::gNormalTerminColor = 0xEEEEEE;
    core::gAppointmentinfo_im_Tagesplan = true;
    core::gFillSubsequentCelldetails = 1;
}

calendar::FrmTerminliste* newCalendarWindow() {
    auto* frm = new calendar::FrmTerminliste();
    frm->resize(1600, 1000);
    frm->StdRowHeight = 240;
    return frm;
}

void installDayPlanPage(const QString& resources) {
    refdata::PageRec page;
    page.Name = QStringLiteral("Day");
    page.Resources = resources;
    page.TableTimeDiff = 15;
    page.ZeitBeginn = 7.0 / 24;
    page.ZeitEnde = 20.0 / 24;
    refdata::gReferenceModel.gPages = {page};
}

calendar::FrmTerminliste* newDayPlanWindow(double day) {
    calendar::FrmTerminliste* frm = newCalendarWindow();
    frm->TabStrip1->addTab(QStringLiteral("Day"));
    frm->TabStrip1->setTabData(0, 0);
    frm->CurrentPageId = 0;
    timeslot::InitDayTable(*frm, -1);
    core::gCurrentDate = day;
    frm->tbFormDate->setText(vb::Format(vb::Variant::fromDate(day), QStringLiteral("dd.mm.yyyy")));
    return frm;
}

calendar::FrmTerminliste* newCalendarWindow(const QStringList& tabs, double day) {
    calendar::FrmTerminliste* frm = newCalendarWindow();
    frm->StdColWidth = 600;
    for (int i = 0; i < tabs.size(); ++i) {
        frm->TabStrip1->addTab(tabs[i]);
        frm->TabStrip1->setTabData(i, i);
    }
    frm->SetTableInterval();
    showDate(*frm, day);
    return frm;
}

void showDate(calendar::FrmTerminliste& w, double day) {
    core::gCurrentDate = day;
    const QSignalBlocker quiet(w.tbFormDate);
    w.tbFormDate->setText(vb::Format(vb::Variant::fromDate(day), QStringLiteral("dd.mm.yyyy")));
}

}  // namespace bench
