#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include "calendar/calendar_services.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "editor/control_colors.h"
#include "editor/editor_services.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/form_registry.h"
#include "platform/vb/clock.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"
#include "support/refdata_fixture.h"
#include "views/timeslot/appointment_selection.h"

// Returns every program-wide value the appointment window tests touch to its start.
inline void resetEditorTestState() {
    core::ResetDbConnectionState();
    core::resetProgramState();
    core::resetProgramPreferences();
    core::resetStationOptions();
    calendar::resetCalendarServices();
    editor::resetEditorServices();
    timeslot::resetAppointmentSelection();
    ui::resetFormRegistry();
    refdata::resetReferenceData();
    core::setTextLanguage(QString());
    core::resetTexts();
}

// The interface in English, German regional settings and the clock on Wednesday 11 March
// 2026, 10:00.
inline void prepareEditorTestState() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    resetEditorTestState();
    core::setTextLanguage(QStringLiteral("EN"));
    core::InitGlobalTexts();
    vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 0)); });
}

// The reference data of the appointment window tests: practitioners 1 Dr. Adler and 2
// Dr. Berg, room 3 Room A, practitioner 5 Dr. Hidden not active here; services 2 Massage
// (30 minutes, Dr. Adler and Room A, colour 2) and 3 Ultrasound (45 minutes); types 1
// normal and 4 Reserve (may be overbooked); operators 1 Berta and 2 Anton; Monday to
// Friday worked; 15-minute slots from 07:30 to 18:00.
inline void installEditorModel() {
    ReferenceModelBuilder builder;
    builder.resource(1, QStringLiteral("Dr. Adler"), 0)
        .resource(2, QStringLiteral("Dr. Berg"), 0)
        .resource(3, QStringLiteral("Room A"), 1)
        .resource(5, QStringLiteral("Dr. Hidden"), 0)
        .method(2, QStringLiteral("Massage"), 2)
        .method(3, QStringLiteral("Ultrasound"))
        .color(2, QStringLiteral("FF0000"))
        .op(1, QStringLiteral("Berta"))
        .op(2, QStringLiteral("Anton"));
    refdata::ReferenceModel& model = builder.model();
    model.gResources[5].Active = refdata::kFalse;
    model.gMethods[2].Dauer = 30.0 / 1440.0;
    model.gMethods[2].Doc_Id = 1;
    model.gMethods[2].Room_Id = 3;
    model.gMethods[2].kurz = QStringLiteral("MA");
    model.gMethods[3].Dauer = 45.0 / 1440.0;
    model.gStatuses[1].Bezeichnung = QStringLiteral("normal");
    model.gStatuses[4].Bezeichnung = QStringLiteral("Reserve");
    model.gStatuses[4].CollisionAllowed = refdata::kTrue;
    for (int d = 2; d <= 6; ++d) {
        model.gWeekdays[d].Enabled = refdata::kTrue;
        model.gWeekdays[d].ShortName = QStringLiteral("D%1").arg(d);
    }
    model.gDayStart = timeOfDay(QStringLiteral("07:30"));
    model.gDayEnd = timeOfDay(QStringLiteral("18:00"));
    model.gTermPerson = QStringLiteral("patient");
    model.gTermPersons = QStringLiteral("patients");
    model.gTermPersonGenitive = QStringLiteral("patient's");
    model.gTermPractitioners = QStringLiteral("Ärzte");
    model.gTermMethods = QStringLiteral("Services");
    builder.install();
}

// The appointment window over a database with this workstation's row and person 7
// (Meier, Anna), in the state and with the reference data above.
class EditorWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prepareEditorTestState();
        data.row(QStringLiteral("Stations"),
                 {{QStringLiteral("Kennummer"), 1}, {QStringLiteral("MachineName"), "WS1"}});
        data.row(QStringLiteral("Patienten"), {{QStringLiteral("Kennummer"), 7},
                                               {QStringLiteral("Nachname"), "Meier"},
                                               {QStringLiteral("Vorname"), "Anna"},
                                               {QStringLiteral("PatId"), 4711}});
        ASSERT_TRUE(core::gDB_Open(data.path(), true));
        core::gStationId = 1;
        installModel();
    }

    void TearDown() override {
        ui::unloadAllForms();
        resetEditorTestState();
        vb::resetClock();
        QLocale::setDefault(QLocale::c());
    }

    virtual void installModel() { installEditorModel(); }

    editor::FrmTerminsuche& window() { return editor::frmTerminsuche(); }

    static vb::OleDate at(int day, const QString& hhmm) {
        return vb::toOleDate(QDate(2026, 3, day)) + timeOfDay(hhmm);
    }

    // A stored appointment on the given resource list; its id.
    int addTermin(vb::OleDate begin, vb::OleDate end, const QString& resources, int status = 1,
                  int person = 0) {
        data.row(QStringLiteral("Termine"),
                 {{QStringLiteral("Kennummer"), ++lastId},
                  {QStringLiteral("Datum_Beginn"), vb::Variant::fromDate(begin)},
                  {QStringLiteral("Datum_Ende"), vb::Variant::fromDate(end)},
                  {QStringLiteral("Resources"), resources},
                  {QStringLiteral("Status_Id"), status},
                  {QStringLiteral("Patient_Id"), person}});
        return lastId;
    }

    ReferenceDatabase data;
    int lastId = 100;
};
