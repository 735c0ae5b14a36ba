#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>
#include <array>
#include <initializer_list>
#include <vector>

#include "platform/vb/ole_date.h"

namespace db {
class Recordset;
class RowReader;
}  // namespace db

// The parts of the cell texts and colours of the week views (the one-week plan, the week
// of one resource and the week of one person) that come from one row of their
// appointment query. The person part, the resources and services and the joining of
// texts are the cell texts of every time-slot view (cell_texts.h).
namespace timeslot {

// The values of one appointment row that the week views read; Null reads as 0 or "".
struct WeekAppointment {
    qint32 Kennummer = 0;
    qint32 PersonId = 0;  // Patient_Id
    qint16 Type = 0;      // Status_Id, 0 when it lies outside the appointment types
    qint32 Anwesend = 0;  // the presence mark
    qint32 FarbId = 0;    // the appointment's own colour id
    vb::OleDate Begin = 0;
    vb::OleDate End = 0;
    bool Basic = false;       // a pattern appointment
    QString Info;             // the appointment's note
    QString Resources;        // its resource list
    qint32 BearbeiterId = 0;  // read only while the operator is shown in the cells
};

// Reads the current row of an appointment query.
WeekAppointment ReadWeekAppointment(const db::Recordset& row);

// The positions of the columns that ReadWeekAppointment reads in a row reader's query,
// looked up once for the query (a column the query does not select reads as Null).
class WeekColumns {
  public:
    explicit WeekColumns(const db::RowReader& rows);
    // Reads the row the reader stands on.
    WeekAppointment read() const;

  private:
    // The text of a column. The resource lists and notes of many rows repeat: a text met
    // before is shared, not converted again.
    QString text(int column) const;
    // The number of a column as the field's value gives it.
    double number(int column) const;

    const db::RowReader& rows_;
    std::array<int, 11> columns_{};  // by the order of the fields read
    mutable QHash<QByteArray, QString> texts_;
};

// The edit stamp (Datum_Bearbeitung, 0 for Null) of the current row of a query that reads
// it; the fills keep it with the cell map for the writes that follow.
vb::OleDate ReadEditStamp(const db::Recordset& row);

// The type's name and the merge separator for a type above 1; "" otherwise.
QString TypeText(qint16 type);
// True when the type takes no person (an empty slot of it gets no "*").
bool TypeWithoutPersons(qint16 type);
// The type's colour id (0 for none).
qint32 TypeColorId(qint16 type);

// Adds the person marks to an appointment's cell text: the person part (the person's cell
// text from `row`) for an appointment with a person, else "*" in front unless the type
// takes no persons; then "." in front of a pattern appointment. Gives the person part (""
// without a person).
QString AddPersonMarks(QString& text, const WeekAppointment& a, const db::Recordset& row);

// The resources and services of an appointment as they colour its cells.
struct WeekServices {
    qint16 resColorId = -1;     // the last valid resource colour id, -1 for none
    qint16 methodColorId = -1;  // the last valid service colour id, -1 for none
    QString methodText;         // the services' text

    // The text of the later slot rows of an appointment whose cells show a person
    // (FollowUpText with the services and `personPart`).
    QString followUpWithPerson(const QString& personPart, const QString& fullText) const;
};

// Appends to `text` the resources of entries 0 to `last` of the last resource-list parse
// that are not columns of the view and the services (GetResMethodText).
WeekServices AppendResourcesAndServices(QString& text, qint16 last);

// " [::" and the operator's name and "]" when the operator is shown in the cells
// (preference Bearbeiter_im_Tagesplan) and the id names an operator; "" otherwise.
QString OperatorText(qint32 bearbeiterId);

// The text of the second and later slot rows of an appointment on a day, by the
// preference FillSubsequentCelldetails (0: "    ||"; 1: "   = " and the services and the
// person; 2: "   = " and the services, or "    ||" without services; other values: "").
// For option 1, servicesAndPerson is what follows "   = " (the week views differ in how
// they compose it); an empty one gives "   = " and the full text.
QString FollowUpText(const QString& servicesAndPerson, const QString& serviceText,
                     const QString& fullText);

// The colour value of the first colour id of the list that is valid, else the preference
// colour of appointments (NormalTerminColor).
qint32 FirstValidColor(std::initializer_list<qint32> colorIds);

// FirstValidColor for fills that colour many cells from a few colour ids: each id's colour
// is looked up once.
class ColorIdValues {
  public:
    qint32 firstValid(std::initializer_list<qint32> colorIds);

  private:
    // The colour value by id from 1 on, -1 for an id that is not valid, 0 before it is
    // looked up.
    std::vector<qint32> values_;
};

}  // namespace timeslot
