#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>
#include <functional>

#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"

namespace db {
class Recordset;
}  // namespace db

// The texts of the calendar grid's cells, composed from a row of an appointment query
// and from the resource list parsed last (refdata::gResList). The overview views and the
// printing compose their texts with the same procedures.
namespace timeslot {

// The separator of texts joined in a cell when equal neighbouring rows merge: the
// no-break space (character 160), which the calendar window keeps as MergeSeparator.
inline const QChar kMergeSeparator = QChar(0xA0);

// The person part of a cell text from the current row of an appointment query joined
// with Patienten (select names TName, Patient_id, Nachname, Vorname, Geschlecht, Firma,
// and, where their preferences are on, AllPhone, adr_account_nr, Geburtsdatum, Adresse,
// PersInfo). With persons switched off: the appointment's free-text name. The dummy
// person (id 1): "[[" and the first letter of the person word "]]". Otherwise salutation,
// surname, ", " first name, company in front, then, unless NameOnly is 1 or the rough
// overview is shown, the phone, account number, birth date, address and person notes
// whose preferences are on. A Null field counts as empty.
QString GetPersCellText(const db::Recordset& Recordset, qint16 NameOnly);

// The fields that the person part reads, by their select names.
enum class PersonField {
    TName,
    Patient_id,
    Nachname,
    Vorname,
    Geschlecht,
    Firma,
    AllPhone,
    adr_account_nr,
    Geburtsdatum,
    Adresse,
    PersInfo,
};
inline constexpr int kPersonFieldCount = static_cast<int>(PersonField::PersInfo) + 1;
QString personFieldName(PersonField field);

// The person fields of one row, given one by one (Null for a field the row does not hold).
using PersonFields = std::function<vb::Variant(PersonField)>;
// The fields of a recordset's current row, read by their select names.
PersonFields PersonFieldsOf(const db::Recordset& row);

// The same text from fields given one by one, also for rows whose person fields come from
// elsewhere than the row's own query.
QString GetPersCellText(const PersonFields& field, qint16 NameOnly);

// Appends to ResText the resources of entries 0 to LastIndex of the last parse that are
// not columns of the view (" [name]", or " [D99???]" for an undefined one) and then,
// after " : ", the services ("kurz" names joined by " + "; the long name and note in a
// person's appointment list; "U7???" for an id above the services, nothing for a slot
// that holds no service). Gives the last valid resource
// colour id and service colour id (-1 for none), the last service id (-1 for none), the
// service text and the sum of the service prices (currency scaled by 10,000).
void GetResMethodText(QString& ResText, qint16 LastIndex, qint16& ResColorId, qint16& MethodId,
                      QString& MethodText, qint16& MethodColorId, qint64& PriceSum);

// " [name]" for each resource and service of entries 0 to LastIndex of the last parse
// whose id lies within its array (undefined resources in range included; a service slot
// without a name is passed over).
QString GetTerminResNames(qint16 LastIndex);

// Text and Addition joined by CellTextSeparator(); an empty part gives the other.
QString JoinCellText(const QString& Text, const QString& Addition);
// The separator of texts joined in a cell: a line break (rows auto-sized), the merge
// separator (rows merged) or "; ".
QString CellTextSeparator();

// " AND (Resources LIKE '*D3;*' OR ...)" over the resources that are columns of the view
// (GridCol not 0), in id order; "" for none and for more than 10 (the query then reads
// every appointment of the time and the fill skips those without a column).
QString GetPageResourcesFilter();

// The ISO 8601 week number of a date (weeks from Monday; week 1 holds the year's first
// Thursday).
qint16 GetKalenderwoche(vb::OleDate Date);

}  // namespace timeslot
