#include "views/overview/year_plan_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/query_helpers.h"
#include "core/termine_overlap.h"
#include "platform/db/database.h"
#include "platform/db/parallel_read.h"
#include "platform/db/row_reader.h"
#include "platform/db/shared_read.h"
#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"
#include "views/timeslot/person_cell_cache.h"

namespace overview {

namespace {

bool earlier(const YearAppointment& x, const YearAppointment& y) {
    return x.begin < y.begin || (x.begin == y.begin && x.kennummer < y.kennummer);
}

// The columns of Termine that the lines use: the note only while notes are shown, the
// appointment's own name only while persons are off.
QString selectText() {
    QString select = QStringLiteral(
        "SELECT Kennummer, Patient_Id, Status_Id, Farb_Id, Datum_Beginn, Datum_Ende, Resources, "
        "Basic, Anwesend");
    if (core::gAppointmentinfo_im_Tagesplan) {
        select += QStringLiteral(", Info");
    }
    if (core::gPatsDisabled) {
        select += QStringLiteral(", Name");
    }
    return select + QStringLiteral(" FROM Termine WHERE");
}

// Reads the rows of a query of selectText()'s columns, in their order.
class YearColumns {
  public:
    YearColumns(const db::RowReader& rows, PlanTexts& texts) : rows_(rows), texts_(texts) {}

    YearAppointment read() const {
        YearAppointment a;
        a.kennummer = longOf(kKennummer);
        a.personId = longOf(kPatientId);
        const qint32 status = longOf(kStatusId);
        a.type = status < 0 || status > refdata::gStatusMax ? 0 : static_cast<qint16>(status);
        a.colorId = longOf(kFarbId);
        a.begin = number(kBegin);
        int seconds = 0;
        vb::splitOleDate(a.begin, a.beginDay, seconds);
        a.beginSeconds = seconds;
        vb::splitOleDate(number(kEnd), a.endDay, seconds);
        a.resources = texts_.number(rows_.utf8(kResources));
        a.basic = number(kBasic) != 0;
        a.presence = longOf(kAnwesend);
        int next = kAnwesend + 1;
        if (core::gAppointmentinfo_im_Tagesplan) {
            a.info = texts_.number(rows_.utf8(next++));
        }
        if (core::gPatsDisabled) {
            a.name = texts_.number(rows_.utf8(next));
        }
        return a;
    }

  private:
    enum Column {
        kKennummer,
        kPatientId,
        kStatusId,
        kFarbId,
        kBegin,
        kEnd,
        kResources,
        kBasic,
        kAnwesend,
    };

    double number(int column) const { return refdata::columnNumber(rows_, column); }
    qint32 longOf(int column) const { return static_cast<qint32>(number(column)); }

    const db::RowReader& rows_;
    PlanTexts& texts_;
};

// The rows of a query that begin from `from` to before `below`.
struct BeginRange {
    double from = -std::numeric_limits<double>::infinity();
    double below = std::numeric_limits<double>::infinity();
};

// Appends the rows of a query in `range` to `rows`.
void readRows(const db::Database& database, const QString& sql, BeginRange range,
              std::vector<YearAppointment>& rows, PlanTexts& texts) {
    db::RowReader reader(database, sql);
    const YearColumns columns(reader, texts);
    while (reader.next()) {
        const YearAppointment row = columns.read();
        if (row.begin >= range.from && row.begin < range.below) {
            rows.push_back(row);
        }
    }
}

// Room for the rows of a day of a busy practice: the rows are read without the vector
// growing (and copying what it holds) again and again. Room not used is never touched.
constexpr size_t kRowsPerDay = 1000;

// Numbers the persons of the rows (ids from 1) in the order of their ids, each once, and
// gives each row the number of its person: their fields, kept in the order of their ids,
// are then looked at one after the other. Over a table of the range of their ids when that
// range is dense, as a practice's numbers are, else by sorting them.
void numberPersons(YearAppointments& year) {
    qint32 low = 0;
    qint32 high = -1;
    for (const YearAppointment& row : year.rows) {
        if (row.personId >= 1) {
            low = high < low ? row.personId : std::min(low, row.personId);
            high = std::max(high, row.personId);
        }
    }
    if (high < low) {
        return;
    }
    const auto range = static_cast<size_t>(static_cast<qint64>(high) - low + 1);
    if (range <= 4 * year.rows.size() + 4096) {
        std::vector<qint32> numbers(range, -1);
        for (const YearAppointment& row : year.rows) {
            if (row.personId >= 1) {
                numbers[static_cast<size_t>(row.personId - low)] = 0;
            }
        }
        for (size_t i = 0; i < range; ++i) {
            if (numbers[i] == 0) {
                numbers[i] = static_cast<qint32>(year.persons.size());
                year.persons.push_back(low + static_cast<qint32>(i));
            }
        }
        for (YearAppointment& row : year.rows) {
            if (row.personId >= 1) {
                row.person = numbers[static_cast<size_t>(row.personId - low)];
            }
        }
        return;
    }
    for (const YearAppointment& row : year.rows) {
        if (row.personId >= 1) {
            year.persons.push_back(row.personId);
        }
    }
    std::sort(year.persons.begin(), year.persons.end());
    year.persons.erase(std::unique(year.persons.begin(), year.persons.end()), year.persons.end());
    for (YearAppointment& row : year.rows) {
        if (row.personId >= 1) {
            row.person = static_cast<qint32>(
                std::lower_bound(year.persons.begin(), year.persons.end(), row.personId) -
                year.persons.begin());
        }
    }
}

}  // namespace

YearAppointments ReadYearAppointments(const QString& conditions, vb::OleDate first,
                                      vb::OleDate end) {
    const QString endsAfter = selectText() + QStringLiteral(" Datum_Ende > ") +
                              core::SQLDate(first) + conditions + QStringLiteral(" AND ");
    const QString select = endsAfter + QStringLiteral("Datum_Beginn < ") + core::SQLDate(end) +
                           QStringLiteral(" AND ");
    // The rows of up to a day in two parts by their begin, the second read on a second
    // connection at the same time (as are half the persons' names below). The first part
    // names no other upper bound of the begin than its own, which ends its range of the
    // index: with two the database may take the later one and step through the second
    // part too.
    const vb::OleDate middle = std::floor(first + (end - first) / 2);
    const QString firstPart = endsAfter + core::TermineOverlapSplit(first, middle).shortRows +
                              QStringLiteral(" ORDER BY Datum_Beginn");
    const QString secondPart = select + core::TermineOverlapSplit(middle, end).shortRows +
                               QStringLiteral(" ORDER BY Datum_Beginn");
    const BeginRange beforeMiddle{-std::numeric_limits<double>::infinity(), middle};
    const BeginRange fromMiddle{middle, std::numeric_limits<double>::infinity()};
    db::ParallelRead parallel(core::gDB);

    db::SharedRead reads(core::gDB);
    YearAppointments year;
    std::vector<YearAppointment> longer;
    readRows(core::gDB,
             select + core::TermineOverlapSplit(first, end).longRows +
                 QStringLiteral(" ORDER BY Datum_Beginn, Kennummer"),
             BeginRange(), longer, year.texts);
    std::vector<YearAppointment>& rows = year.rows;
    rows.reserve(kRowsPerDay * static_cast<size_t>(std::max(1.0, end - first)));
    std::vector<YearAppointment> secondRows;
    const size_t secondRoom = rows.capacity() / 2;
    PlanTexts secondTexts;
    const bool secondRead = parallel.run(
        [&](const db::Database& second) {
            secondRows.reserve(secondRoom);
            readRows(second, secondPart, fromMiddle, secondRows, secondTexts);
        },
        [&] { readRows(core::gDB, firstPart, beforeMiddle, rows, year.texts); });
    if (secondRead) {
        const std::vector<qint32> numbers = year.texts.adopt(secondTexts);
        for (YearAppointment row : secondRows) {
            row.resources = numbers[static_cast<size_t>(row.resources)];
            row.info = numbers[static_cast<size_t>(row.info)];
            row.name = numbers[static_cast<size_t>(row.name)];
            rows.push_back(row);
        }
    } else {
        readRows(core::gDB, secondPart, fromMiddle, rows, year.texts);
    }
    // The index gives the rows in the order of their begin; those that begin together are
    // put in the order of their numbers here, which costs less than a sort in the query.
    for (auto run = rows.begin(); run != rows.end();) {
        auto next = std::find_if(run + 1, rows.end(), [&run](const YearAppointment& row) {
            return row.begin != run->begin;
        });
        std::sort(run, next, earlier);
        run = next;
    }
    const auto shortRows = static_cast<std::ptrdiff_t>(rows.size());
    rows.insert(rows.end(), longer.begin(), longer.end());
    std::inplace_merge(rows.begin(), rows.begin() + shortRows, rows.end(), earlier);
    // With persons off the lines show the appointments' own names.
    if (!core::gPatsDisabled) {
        numberPersons(year);
        timeslot::gPersonCellCache.loadNames(core::gDB, year.persons, &parallel);
    }
    return year;
}

}  // namespace overview
