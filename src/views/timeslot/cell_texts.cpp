/*
 * Composes calendar cell texts from one appointment row and from the entries of the last
 * resource-list parse in refdata::gResList. Person fields arrive through a PersonFields function,
 * so the same text can come from a recordset's current row or from fields looked up elsewhere;
 * fieldValue turns a field the query lacks into Null. GetResMethodText and GetTerminResNames walk
 * the parsed entries, so they read whatever parse ran last and must be called before the next one
 * replaces it. JoinCellText, CellTextSeparator and GetPageResourcesFilter depend only on
 * preferences and the resource table.
 */
#include "views/timeslot/cell_texts.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <span>

#include "calendar/calendar_state.h"
#include "core/date_formats.h"
#include "core/program_preferences.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/recordset.h"
#include "platform/vb/format.h"
#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"
#include "refdata/colors.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"

namespace timeslot {

namespace {

// The view of a person's appointment list and of the rough overview.
constexpr int kViewPersonList = 1;
constexpr int kViewRoughOverview = 10;
// More column resources than this give no resource filter.
constexpr int kMaxFilterTerms = 10;

// A field of the row; Null for a field that the query does not select (a view whose query
// leaves the optional person fields out).
vb::Variant fieldValue(const db::Recordset& rs, const QString& name) {
    // Only the not-found error becomes Null; any other database error is thrown on to the caller.
    try {
        return rs.value(name);
    } catch (const db::DbError& error) {
        if (error.number() == db::kErrItemNotFound)
            return vb::Variant::null();
        throw;
    }
}

// A number field read as the language reads it; Null and text that is no number give
// `otherwise`.
double numberOf(const vb::Variant& value, double otherwise) {
    // Null, Empty and a failing conversion all give `otherwise`, so each caller picks its own
    // default, as -1 for a salutation code that is no number.
    if (value.isNull() || value.isEmpty())
        return otherwise;
    try {
        return value.toDouble();
    } catch (...) {
        return otherwise;
    }
}

QChar resourceLetter(int kind) {
    // Indexed by a resource kind 0 to 3; both callers check that range first.
    static const char letters[] = {'D', 'R', 'A', 'G'};
    return QLatin1Char(letters[kind]);
}

// Entries 0 to lastIndex of the last resource-list parse (none below 0).
std::span<const refdata::ResListEntry> parsedEntries(qint16 lastIndex) {
    // Example: lastIndex -1 gives an empty span; an index past the list's end is cut to
    // kResListSize - 1.
    const int last = qMin<int>(lastIndex, refdata::kResListSize - 1);
    return {refdata::gResList.data(), static_cast<size_t>(std::max(last + 1, 0))};
}

}  // namespace

QString personFieldName(PersonField field) {
    // Same order as PersonField, since the enum's value indexes this array.
    static const char* const names[kPersonFieldCount] = {
        "TName",    "Patient_id",     "Nachname",     "Vorname", "Geschlecht", "Firma",
        "AllPhone", "adr_account_nr", "Geburtsdatum", "Adresse", "PersInfo"};
    return QLatin1String(names[static_cast<int>(field)]);
}

PersonFields PersonFieldsOf(const db::Recordset& row) {
    // The function reads the row when it is called, so it follows later moves of the recordset,
    // which must outlive it.
    return [&row](PersonField field) { return fieldValue(row, personFieldName(field)); };
}

QString GetPersCellText(const db::Recordset& Recordset, qint16 NameOnly) {
    return GetPersCellText(PersonFieldsOf(Recordset), NameOnly);
}

QString GetPersCellText(const PersonFields& field, qint16 NameOnly) {
    const auto text = [&field](PersonField f) { return refdata::columnText(field(f)); };
    // With persons switched off nothing else is read, not even the preferences below.
    if (core::gPatsDisabled)
        return text(PersonField::TName);
    if (numberOf(field(PersonField::Patient_id), 0) == 1)
        return QStringLiteral("[[") + refdata::gTermPerson.left(1) + QStringLiteral("]]");

    QString name;
    const QString surname = text(PersonField::Nachname);
    if (!surname.isEmpty()) {
        const vb::Variant sex = field(PersonField::Geschlecht);
        if (core::gAnrede_im_Tagesplan && !sex.isNull() && !sex.isEmpty()) {
            const double code = numberOf(sex, -1);
            // Only codes 0 and 1 get a salutation; any other value, and text that is no number
            // (-1), leave the surname bare.
            if (code == 0)
                name = core::gSalutationMrShort + QLatin1Char(' ');
            else if (code == 1)
                name = core::gSalutationMrsShort + QLatin1Char(' ');
        }
        name += surname;
    }
    const QString firstName = text(PersonField::Vorname);
    if (!firstName.isEmpty())
        name += QStringLiteral(", ") + firstName;
    QString result = name;
    const QString company = text(PersonField::Firma);
    if (!company.isEmpty())
        result = name.isEmpty() ? company : company + QStringLiteral(", ") + name;

    if (NameOnly == 1 || calendar::gTableMode == kViewRoughOverview)
        return result;

    if (core::gTelefon_im_Tagesplan) {
        const QString phone = text(PersonField::AllPhone).trimmed();
        if (phone.size() > 2)
            result += QStringLiteral(", Tel. ") + phone;
    }
    if (core::gKdNr_im_Tagesplan) {
        const QString account = text(PersonField::adr_account_nr).trimmed();
        if (!account.isEmpty())
            result += QStringLiteral(", #") + account;
    }
    if (core::gGeburtsdatum_im_Tagesplan) {
        const vb::Variant birth = field(PersonField::Geburtsdatum);
        if (!birth.isNull() && !birth.isEmpty())
            result += QStringLiteral(", geb.") + vb::Format(birth, QStringLiteral("Short Date"));
    }
    if (core::gAdr_im_Tagesplan) {
        const QString address = text(PersonField::Adresse).trimmed();
        if (!address.isEmpty())
            result += QStringLiteral(", ") + address;
    }
    if (core::gPersInfo_im_Tagesplan) {
        const QString info = text(PersonField::PersInfo).trimmed();
        if (!info.isEmpty())
            result += QStringLiteral(", ") + info;
    }
    return result;
}

void GetResMethodText(QString& ResText, qint16 LastIndex, qint16& ResColorId, qint16& MethodId,
                      QString& MethodText, qint16& MethodColorId, qint64& PriceSum) {
    // The out values are reset here, but ResText is only appended to, so the caller's text stays
    // in front.
    ResColorId = -1;
    MethodColorId = -1;
    MethodId = -1;
    MethodText.clear();
    PriceSum = 0;
    for (const refdata::ResListEntry& entry : parsedEntries(LastIndex)) {
        const int kind = entry[refdata::kResKind];
        const int id = entry[refdata::kResId];
        if (kind >= 0 && kind <= 3) {
            if (entry[refdata::kResMark] == refdata::kInvalidEntry) {
                ResText += QStringLiteral(" [") + resourceLetter(kind) + QString::number(id) +
                           QStringLiteral("???]");
                continue;
            }
            if (id < 0 || id >= refdata::gResources.size())
                continue;
            const refdata::ResourceRec& resource = refdata::gResources[id];
            // Each valid colour overwrites the earlier one, so the last resource with a colour
            // decides.
            if (refdata::IsValidColorID(resource.ColorId))
                ResColorId = static_cast<qint16>(resource.ColorId);
            // Resources that are a column of the view show through their column and get no bracket
            // text.
            if (resource.GridCol <= 0)
                ResText += QStringLiteral(" [") + resource.Name + QLatin1Char(']');
        } else if (kind == refdata::kServiceKind) {
            if (refdata::isEmptyMethodSlot(id)) {
                // A slot without a service still becomes the last service id but adds no text or
                // price.
                MethodId = static_cast<qint16>(id);
                continue;
            }
            if (!MethodText.isEmpty())
                MethodText += QStringLiteral(" + ");
            if (id > refdata::gMethodMax || id < 0 || id >= refdata::gMethods.size()) {
                // The id is still kept in MethodId below, though it names no known service.
                MethodText += QStringLiteral("U") + QString::number(id) + QStringLiteral("???");
            } else {
                const refdata::MethodRec& method = refdata::gMethods[id];
                if (calendar::gTableMode == kViewPersonList) {
                    MethodText += method.Name;
                    if (!method.Notiz.isEmpty())
                        MethodText += QStringLiteral(", ") + method.Notiz;
                } else {
                    MethodText += method.kurz;
                }
                if (refdata::IsValidColorID(method.Farb_id))
                    MethodColorId = method.Farb_id;
                PriceSum += method.Preis;
            }
            MethodId = static_cast<qint16>(id);
        }
    }
    if (!MethodText.isEmpty()) {
        // A ResText of two characters or fewer gets no ' : '; example: ' [A]' and service text
        // 'Mas' give ' [A] : Mas'.
        if (ResText.size() > 2)
            ResText += QStringLiteral(" : ");
        ResText += MethodText;
    }
}

QString GetTerminResNames(qint16 LastIndex) {
    QString names;
    for (const refdata::ResListEntry& entry : parsedEntries(LastIndex)) {
        const int kind = entry[refdata::kResKind];
        const int id = entry[refdata::kResId];
        if (kind >= 0 && kind <= 3) {
            if (id >= 0 && id <= refdata::gResourceMax && id < refdata::gResources.size())
                names += QStringLiteral(" [") + refdata::gResources[id].Name + QLatin1Char(']');
        } else if (kind == refdata::kServiceKind) {
            if (id >= 0 && id <= refdata::gMethodMax && id < refdata::gMethods.size() &&
                !refdata::isEmptyMethodSlot(id))
                names += QStringLiteral(" [") + refdata::gMethods[id].Name + QLatin1Char(']');
        }
    }
    return names;
}

QString JoinCellText(const QString& Text, const QString& Addition) {
    if (Addition.isEmpty())
        return Text;
    if (Text.isEmpty())
        return Addition;
    return Text + CellTextSeparator() + Addition;
}

QString CellTextSeparator() {
    // Auto-sized rows win over merged rows when both preferences are on.
    if (core::gTableAutosizeRows)
        return QStringLiteral("\r\n");
    if (core::gTableMergeRows)
        return kMergeSeparator;
    return QStringLiteral("; ");
}

QString GetPageResourcesFilter() {
    QStringList terms;
    const int last = qMin<int>(refdata::gResourceMax, refdata::gResources.size() - 1);
    for (int id = 0; id <= last; ++id) {
        if (refdata::gResources[id].GridCol != 0)
            terms << QStringLiteral("Resources LIKE '*D%1;*'").arg(id);
    }
    // Example: column resources 2 and 5 give ' AND (Resources LIKE '*D2;*' OR Resources LIKE
    // '*D5;*')'; an eleventh column resource drops the filter.
    if (terms.isEmpty() || terms.size() > kMaxFilterTerms)
        return QString();
    return QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

qint16 GetKalenderwoche(vb::OleDate Date) {
    // Only the week number is returned, not the year it belongs to, so early January can give week
    // 52 or 53.
    return static_cast<qint16>(vb::oleToDate(Date).weekNumber());
}

}  // namespace timeslot
