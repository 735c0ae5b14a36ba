#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

// The in-memory copy of the configuration tables: resources, services, operators,
// calendar pages, workstations, colours, weekdays, appointment types and the words of
// the interface. Every array is indexed by the database id of its row; an id without a
// row holds an empty element. FillResourceArrays builds the model; everything else
// reads it by plain indexing, checking an id against the array's bound first.
namespace refdata {

// Flags are 16-bit values, -1 for true and 0 for false; other code compares some of
// them with -1, so a true flag is always stored as -1.
using Flag = qint16;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;
inline constexpr Flag toFlag(bool value) {
    return value ? kTrue : kFalse;
}

// One resource, a row of DocRooms.
struct ResourceRec {
    QString Name;
    qint16 TypePos = 0;     // 0-based position among the resources of its kind, in load order
    qint16 GridCol = 0;     // grid column of the current view (0: not shown); set by the views
    quint8 Type = 0;        // 0 practitioner, 1 room, 2 assistant, 3 device
    qint32 ColorId = 0;     // colour id into gColors
    Flag Defined = kFalse;  // a row with this id was loaded
    Flag Active = kFalse;   // set for every loaded resource
    Flag Marked = kFalse;   // ticked in the appointment window
};

// One service (method), a row of Untersuchungen.
struct MethodRec {
    QString Name;
    QString kurz;           // short name
    qint16 Room_Id = 0;     // default room (a resource id)
    qint16 Doc_Id = 0;      // default practitioner (a resource id)
    vb::OleDate Dauer = 0;  // default duration as a time value
    qint16 Farb_id = 0;     // colour id
    qint64 Preis = 0;       // price, currency scaled by 10,000
    QString Notiz;
    qint16 Position = 0;  // 0-based position in load order
    Flag Defined = kFalse;
    Flag Active = kFalse;
    Flag Marked = kFalse;
};

// One operator who books appointments, a row of Bearbeiter.
struct OperatorRec {
    QString Name;
    QString Kurz;  // short name in lower case
};

// One calendar page, a row of Pages: a tab of the main window showing one view.
struct PageRec {
    QString Name;
    QString Resources;           // the page's resource list, one item per column
    Flag Visible = kFalse;       // shown on this workstation
    quint8 PageType = 0;         // 0 day plan, 9 one-week plan, other views by number
    qint16 TabPos = 0;           // 1-based position in load order among the named pages
    qint16 TableTimeDiff = 0;    // slot length in minutes
    vb::OleDate ZeitBeginn = 0;  // first time of the day grid (time of day)
    vb::OleDate ZeitEnde = 0;    // last time of the day grid (time of day)
    qint16 DisplayDays = 0;
    qint16 pg_min_duration_filter = 0;  // 0: no duration filter
    QString pg_apptype_filter;          // comma-separated status ids; empty: no filter
};

// One appointment type or status, a row of Status_Termin.
struct StatusRec {
    QString Bezeichnung;
    qint32 Color = 0;                 // colour id
    Flag CollisionAllowed = kFalse;   // may be overbooked
    Flag Hidden = kFalse;             // not offered in the type list (the day-note status)
    Flag No_Pats = kFalse;            // carries no person
    Flag customer_required = kFalse;  // needs a person
};

// One weekday, indexed 1 Sunday to 7 Saturday.
struct WeekdayRec {
    QString LongName;
    QString ShortName;
    Flag Enabled = kFalse;  // the weekday is worked
};

// The status id of day notes.
inline constexpr qint16 kDayNoteStatusId = 20;
// The highest status id kept in gStatuses.
inline constexpr qint16 kStatusMax = 20;

// The whole model. One program-wide instance, gReferenceModel, is read through the
// names below; a load builds a new instance and replaces the program's one at its end.
struct ReferenceModel {
    QList<ResourceRec> gResources;  // 0 to gResourceMax, by DocRooms.Kennummer
    qint16 gResourceMax = 0;
    QList<MethodRec> gMethods;  // 0 to gMethodMax, by Untersuchungen.Kennummer
    qint16 gMethodMax = 0;
    QList<OperatorRec> gOperators;  // by Bearbeiter.Kennummer
    QList<PageRec> gPages;          // by Pages.Kennummer
    QList<StatusRec> gStatuses;     // 0 to gStatusMax, by Status_Termin.Kennummer
    qint16 gStatusMax = 0;
    QList<WeekdayRec> gWeekdays;  // 0 to 7, 1 Sunday; element 0 stays empty
    QStringList gStationNames;    // by Stations.Kennummer
    QStringList gColors;          // colour texts by Farben.Kennummer; element 0 holds "0"
    qint16 gColorMax = 0;         // highest colour id; -1 when Farben has no named row
    QStringList gDocTypeNames;    // by tbl_treatment_documentation_type.tdt_id

    // The words of the interface, from GUI_Terms (term id in brackets).
    QString gTermPractitioner, gTermPractitioners;           // (0)
    QString gTermRoom, gTermRooms;                           // (1)
    QString gTermAssistant, gTermAssistants;                 // (2)
    QString gTermDevice, gTermDevices;                       // (3)
    QString gTermMethod, gTermMethods;                       // (4) services
    QString gTermPerson, gTermPersons, gTermPersonGenitive;  // (5)

    // Values derived by the load.
    qint16 gDayNoteStatusId = 0;
    qint32 gVacationStatusId = 0;  // first status whose name marks a vacation, 0 for none
    qint32 gXXXStatusId = 0;       // last status whose name contains "XXX", 0 for none
    QString gAbsenceStatusFilter;  // "Status_Id IN (...)" over the absence statuses, or ""
    qint16 gSlotMinutes = 0;       // grid slot length in minutes
    float gSlotsPerDay = 0;        // grid slots in a day (96 for 15 minutes)
    vb::OleDate gDayStart = 0;     // first time of the day grid
    vb::OleDate gDayEnd = 0;       // last time of the day grid
    QString gCompanyHeader;        // company name and address for print headers

    // Fingerprints of the rows of DocRooms, Untersuchungen and Pages as the model was
    // read from them (or as an editor last wrote them); see definition_stamp.h.
    QByteArray gResourcesStamp, gMethodsStamp, gPagesStamp;
};

// The program's model. Empty until the first load.
extern ReferenceModel gReferenceModel;

// The model's arrays and values under their program-wide names.
inline QList<ResourceRec>& gResources = gReferenceModel.gResources;
inline qint16& gResourceMax = gReferenceModel.gResourceMax;
inline QList<MethodRec>& gMethods = gReferenceModel.gMethods;
inline qint16& gMethodMax = gReferenceModel.gMethodMax;
inline QList<OperatorRec>& gOperators = gReferenceModel.gOperators;
inline QList<PageRec>& gPages = gReferenceModel.gPages;
inline QList<StatusRec>& gStatuses = gReferenceModel.gStatuses;
inline qint16& gStatusMax = gReferenceModel.gStatusMax;
inline QList<WeekdayRec>& gWeekdays = gReferenceModel.gWeekdays;
inline QStringList& gStationNames = gReferenceModel.gStationNames;
inline QStringList& gColors = gReferenceModel.gColors;
inline qint16& gColorMax = gReferenceModel.gColorMax;
inline QStringList& gDocTypeNames = gReferenceModel.gDocTypeNames;
inline QString& gTermPractitioner = gReferenceModel.gTermPractitioner;
inline QString& gTermPractitioners = gReferenceModel.gTermPractitioners;
inline QString& gTermRoom = gReferenceModel.gTermRoom;
inline QString& gTermRooms = gReferenceModel.gTermRooms;
inline QString& gTermAssistant = gReferenceModel.gTermAssistant;
inline QString& gTermAssistants = gReferenceModel.gTermAssistants;
inline QString& gTermDevice = gReferenceModel.gTermDevice;
inline QString& gTermDevices = gReferenceModel.gTermDevices;
inline QString& gTermMethod = gReferenceModel.gTermMethod;
inline QString& gTermMethods = gReferenceModel.gTermMethods;
inline QString& gTermPerson = gReferenceModel.gTermPerson;
inline QString& gTermPersons = gReferenceModel.gTermPersons;
inline QString& gTermPersonGenitive = gReferenceModel.gTermPersonGenitive;
inline qint16& gDayNoteStatusId = gReferenceModel.gDayNoteStatusId;
inline qint32& gVacationStatusId = gReferenceModel.gVacationStatusId;
inline qint32& gXXXStatusId = gReferenceModel.gXXXStatusId;
inline QString& gAbsenceStatusFilter = gReferenceModel.gAbsenceStatusFilter;
inline qint16& gSlotMinutes = gReferenceModel.gSlotMinutes;
inline float& gSlotsPerDay = gReferenceModel.gSlotsPerDay;
inline vb::OleDate& gDayStart = gReferenceModel.gDayStart;
inline vb::OleDate& gDayEnd = gReferenceModel.gDayEnd;
inline QString& gCompanyHeader = gReferenceModel.gCompanyHeader;

// The singular and plural word of a resource kind (0 to 3) or of services (4); empty
// texts for any other id.
QString termSingular(int termId);
QString termPlural(int termId);

// True when `id` indexes an element of `gResources` (0 to gResourceMax) that was loaded
// from a row; the same for `gMethods`.
bool isDefinedResource(int id);
bool isDefinedMethod(int id);

// True when `id` indexes an element of `gMethods` that holds no service (no name): a
// service deleted while appointments still name it (they lose it after the deletion, in
// steps). The readers that name services pass such an entry over.
bool isEmptyMethodSlot(int id);

// Empties the model and the shared parse result, as before the first load.
void resetReferenceData();

}  // namespace refdata
