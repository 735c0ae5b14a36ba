#include "views/timeslot/week_cell_text.h"

#include "core/program_preferences.h"
#include "platform/db/recordset.h"
#include "refdata/colors.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"
#include "views/timeslot/cell_texts.h"

namespace timeslot {

namespace {

const refdata::StatusRec* statusOf(qint16 type) {
    if (type < 0 || type >= refdata::gStatuses.size()) {
        return nullptr;
    }
    return &refdata::gStatuses[type];
}

qint32 longOf(const vb::Variant& value) {
    return static_cast<qint32>(refdata::columnNumber(value));
}

}  // namespace

WeekAppointment ReadWeekAppointment(const db::Recordset& row) {
    WeekAppointment a;
    a.Kennummer = longOf(row.value(QStringLiteral("Kennummer")));
    a.PersonId = longOf(row.value(QStringLiteral("Patient_Id")));
    const qint32 status = longOf(row.value(QStringLiteral("Status_Id")));
    a.Type = status < 0 || status > refdata::gStatusMax ? 0 : static_cast<qint16>(status);
    a.Anwesend = longOf(row.value(QStringLiteral("Anwesend")));
    a.FarbId = longOf(row.value(QStringLiteral("Farb_Id")));
    a.Begin = refdata::columnNumber(row.value(QStringLiteral("Datum_Beginn")));
    a.End = refdata::columnNumber(row.value(QStringLiteral("Datum_Ende")));
    a.Basic = refdata::columnNumber(row.value(QStringLiteral("Basic"))) != 0;
    a.Info = refdata::columnText(row.value(QStringLiteral("Info")));
    a.Resources = refdata::columnText(row.value(QStringLiteral("Resources")));
    if (core::gBearbeiter_im_Tagesplan) {
        a.BearbeiterId = longOf(row.value(QStringLiteral("Bearbeiter_id")));
    }
    return a;
}

vb::OleDate ReadEditStamp(const db::Recordset& row) {
    return refdata::columnNumber(row.value(QStringLiteral("Datum_Bearbeitung")));
}

QString TypeText(qint16 type) {
    const refdata::StatusRec* status = statusOf(type);
    if (type <= 1 || status == nullptr) {
        return QString();
    }
    return status->Bezeichnung + kMergeSeparator;
}

bool TypeWithoutPersons(qint16 type) {
    const refdata::StatusRec* status = statusOf(type);
    return status != nullptr && status->No_Pats != refdata::kFalse;
}

qint32 TypeColorId(qint16 type) {
    const refdata::StatusRec* status = statusOf(type);
    return status == nullptr ? 0 : status->Color;
}

QString AddPersonMarks(QString& text, const WeekAppointment& a, const db::Recordset& row) {
    QString personPart;
    if (a.PersonId > 0) {
        personPart = GetPersCellText(row, 0);
        text += personPart;
    } else if (!TypeWithoutPersons(a.Type)) {
        text.prepend(QLatin1Char('*'));
    }
    if (a.Basic) {
        text.prepend(QLatin1Char('.'));
    }
    return personPart;
}

WeekServices AppendResourcesAndServices(QString& text, qint16 last) {
    WeekServices services;
    qint16 methodId = -1;
    qint64 priceSum = 0;
    GetResMethodText(text, last, services.resColorId, methodId, services.methodText,
                     services.methodColorId, priceSum);
    return services;
}

QString WeekServices::followUpWithPerson(const QString& personPart, const QString& fullText) const {
    return FollowUpText(refdata::trimBlanks(methodText + QStringLiteral("  ") + personPart),
                        methodText, fullText);
}

QString OperatorText(qint32 bearbeiterId) {
    if (!core::gBearbeiter_im_Tagesplan || bearbeiterId <= 0 ||
        bearbeiterId >= refdata::gOperators.size()) {
        return QString();
    }
    return QStringLiteral(" [::") + refdata::gOperators[bearbeiterId].Name + QLatin1Char(']');
}

QString FollowUpText(const QString& servicesAndPerson, const QString& serviceText,
                     const QString& fullText) {
    static const QString kContinued = QStringLiteral("    ||");
    static const QString kSame = QStringLiteral("   = ");
    switch (core::gFillSubsequentCelldetails) {
        case 0:
            return kContinued;
        case 1:
            return servicesAndPerson.isEmpty() ? kSame + fullText : kSame + servicesAndPerson;
        case 2: {
            const QString services = refdata::trimBlanks(serviceText);
            return services.isEmpty() ? kContinued : kSame + services;
        }
        default:
            return QString();
    }
}

qint32 FirstValidColor(std::initializer_list<qint32> colorIds) {
    for (qint32 id : colorIds) {
        if (refdata::IsValidColorID(id)) {
            return refdata::GetColorValue(id);
        }
    }
    return core::gNormalTerminColor;
}

}  // namespace timeslot
