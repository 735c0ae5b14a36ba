/*
 * Turns one appointment row of the week views' queries into a WeekAppointment, and derives the
 * parts of a cell's text and colour from it. Rows are read either by column name from a Recordset,
 * or through WeekColumns, which resolves the column positions once per query and caches repeated
 * texts. Both paths share one template that converts the raw numbers and texts. The type, operator
 * and colour helpers look values up in the reference tables. Out-of-range ids give an empty text
 * or a default colour rather than an error.
 */
#include "views/timeslot/week_cell_text.h"

#include "core/program_preferences.h"
#include "platform/db/recordset.h"
#include "platform/db/row_reader.h"
#include "refdata/colors.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"
#include "views/timeslot/cell_texts.h"

namespace timeslot {

namespace {

const refdata::StatusRec* statusOf(qint16 type) {
    // Any type outside the loaded status table, negative included, gives null. Every caller below
    // treats null as "no type".
    if (type < 0 || type >= refdata::gStatuses.size()) {
        return nullptr;
    }
    return &refdata::gStatuses[type];
}

// The columns of an appointment row, in the order of their names below.
enum class WeekField {
    Kennummer,
    Patient_Id,
    Status_Id,
    Anwesend,
    Farb_Id,
    Datum_Beginn,
    Datum_Ende,
    Basic,
    Info,
    Resources,
    Bearbeiter_id,
};
// This count sizes the name table and WeekColumns' position array. A field added to the enum must
// also get a name below at the same position.
constexpr int kWeekFieldCount = static_cast<int>(WeekField::Bearbeiter_id) + 1;

QString weekFieldName(WeekField field) {
    static const char* const names[kWeekFieldCount] = {
        "Kennummer",  "Patient_Id", "Status_Id", "Anwesend",  "Farb_Id",      "Datum_Beginn",
        "Datum_Ende", "Basic",      "Info",      "Resources", "Bearbeiter_id"};
    return QLatin1String(names[static_cast<int>(field)]);
}

// The appointment from its fields, read one by one: `number(field)` gives a number field
// (0 for Null), `text(field)` a text field ("" for Null).
template <typename Number, typename Text>
WeekAppointment readWeekAppointment(const Number& number, const Text& text) {
    // Numbers come back as double and are cut to 32 bits. A Null field already reads as 0.
    const auto longOf = [&number](WeekField f) { return static_cast<qint32>(number(f)); };
    WeekAppointment a;
    a.Kennummer = longOf(WeekField::Kennummer);
    a.PersonId = longOf(WeekField::Patient_Id);
    const qint32 status = longOf(WeekField::Status_Id);
    // A status outside 0..gStatusMax falls back to type 0, so -3 or gStatusMax + 1 both become 0.
    a.Type = status < 0 || status > refdata::gStatusMax ? 0 : static_cast<qint16>(status);
    a.Anwesend = longOf(WeekField::Anwesend);
    a.FarbId = longOf(WeekField::Farb_Id);
    a.Begin = number(WeekField::Datum_Beginn);
    a.End = number(WeekField::Datum_Ende);
    a.Basic = number(WeekField::Basic) != 0;
    a.Info = text(WeekField::Info);
    a.Resources = text(WeekField::Resources);
    // The operator column is read only while the preference is on; otherwise BearbeiterId stays 0.
    if (core::gBearbeiter_im_Tagesplan) {
        a.BearbeiterId = longOf(WeekField::Bearbeiter_id);
    }
    return a;
}

}  // namespace

// Each field is looked up by name on every call. WeekColumns does the same work with positions
// found once.
WeekAppointment ReadWeekAppointment(const db::Recordset& row) {
    return readWeekAppointment(
        [&row](WeekField f) { return refdata::columnNumber(row.value(weekFieldName(f))); },
        [&row](WeekField f) { return refdata::columnText(row.value(weekFieldName(f))); });
}

WeekColumns::WeekColumns(const db::RowReader& rows) : rows_(rows) {
    static_assert(std::tuple_size_v<decltype(columns_)> == kWeekFieldCount);
    for (int f = 0; f < kWeekFieldCount; ++f) {
        // A column the query does not select is expected to come back as a negative position,
        // which read() turns into Null.
        columns_[f] = rows.column(weekFieldName(static_cast<WeekField>(f)));
    }
}

WeekAppointment WeekColumns::read() const {
    return readWeekAppointment(
        [this](WeekField f) {
            const int column = columns_[static_cast<int>(f)];
            // A missing column reads as 0, and as an empty string for texts, the same as a Null
            // field.
            return column < 0 ? 0.0 : number(column);
        },
        [this](WeekField f) {
            const int column = columns_[static_cast<int>(f)];
            return column < 0 ? QString() : text(column);
        });
}

double WeekColumns::number(int column) const {
    return refdata::columnNumber(rows_, column);
}

QString WeekColumns::text(int column) const {
    const QByteArrayView bytes = rows_.utf8(column);
    // Empty text and Null both give a null QString and are not stored in the cache.
    if (bytes.isEmpty()) {
        return QString();
    }
    // Looked up without a copy of the bytes; a text not met before is kept with its own.
    const QByteArray key = QByteArray::fromRawData(bytes.data(), bytes.size());
    auto found = texts_.constFind(key);
    if (found == texts_.constEnd()) {
        found = texts_.insert(QByteArray(bytes.data(), bytes.size()), QString::fromUtf8(bytes));
    }
    return *found;
}

vb::OleDate ReadEditStamp(const db::Recordset& row) {
    return refdata::columnNumber(row.value(QStringLiteral("Datum_Bearbeitung")));
}

QString TypeText(qint16 type) {
    const refdata::StatusRec* status = statusOf(type);
    // Types 0 and 1 never get a name in the cell, even when the status table has one.
    if (type <= 1 || status == nullptr) {
        return QString();
    }
    return status->Bezeichnung + kMergeSeparator;
}

bool TypeWithoutPersons(qint16 type) {
    const refdata::StatusRec* status = statusOf(type);
    // No_Pats counts as set for any value other than refdata::kFalse.
    return status != nullptr && status->No_Pats != refdata::kFalse;
}

qint32 TypeColorId(qint16 type) {
    const refdata::StatusRec* status = statusOf(type);
    return status == nullptr ? 0 : status->Color;
}

QString AddPersonMarks(QString& text, const WeekAppointment& a, const db::Recordset& row) {
    QString personPart;
    if (a.PersonId > 0) {
        // The person part is appended at the end. The marks below are put in front, so a pattern
        // appointment without a person and of a type that takes persons starts with ".*".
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
    // The service id and the price sum that GetResMethodText gives back are not used here.
    qint16 methodId = -1;
    qint64 priceSum = 0;
    GetResMethodText(text, last, services.resColorId, methodId, services.methodText,
                     services.methodColorId, priceSum);
    return services;
}

QString WeekServices::followUpWithPerson(const QString& personPart, const QString& fullText) const {
    // The two blanks separate services from person. trimBlanks removes them when one side is
    // empty, so no services gives just the person part.
    return FollowUpText(refdata::trimBlanks(methodText + QStringLiteral("  ") + personPart),
                        methodText, fullText);
}

QString OperatorText(qint32 bearbeiterId) {
    // Id 0 and any id past the operator table give no text.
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
            // With option 1 and an empty servicesAndPerson, the result is "   = " followed by the
            // full text; otherwise it is "   = " followed by servicesAndPerson.
            return servicesAndPerson.isEmpty() ? kSame + fullText : kSame + servicesAndPerson;
        case 2: {
            const QString services = refdata::trimBlanks(serviceText);
            // Services made only of blanks count as none and give the continuation mark.
            return services.isEmpty() ? kContinued : kSame + services;
        }
        default:
            return QString();
    }
}

// The list is tried in order, so earlier ids win. An empty list gives the default appointment
// colour.
qint32 FirstValidColor(std::initializer_list<qint32> colorIds) {
    for (qint32 id : colorIds) {
        if (refdata::IsValidColorID(id)) {
            return refdata::GetColorValue(id);
        }
    }
    return core::gNormalTerminColor;
}

qint32 ColorIdValues::firstValid(std::initializer_list<qint32> colorIds) {
    for (qint32 id : colorIds) {
        // Ids outside the colour table are never valid.
        if (id <= 0 || id > refdata::gColorMax) {
            continue;
        }
        // The cache grows on demand up to the largest id seen. For example, id 12 grows it to 13
        // entries.
        if (values_.size() <= static_cast<size_t>(id)) {
            values_.resize(static_cast<size_t>(id) + 1, 0);
        }
        qint32& value = values_[static_cast<size_t>(id)];
        if (value == 0) {
            // An invalid id is stored as -1, so it is checked only once and then skipped.
            value = refdata::IsValidColorID(id) ? refdata::GetColorValue(id) : qint32{-1};
        }
        if (value > 0) {
            return value;
        }
    }
    return core::gNormalTerminColor;
}

}  // namespace timeslot
