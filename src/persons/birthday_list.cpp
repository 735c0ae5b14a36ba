#include "persons/birthday_list.h"

#include <QDate>
#include <QSet>
#include <QStringBuilder>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/date_formats.h"
#include "core/person_birthdays.h"
#include "persons/date_text_cache.h"
#include "platform/db/database.h"

namespace persons {

namespace {

// The birthday of someone born on `birth` in `year`: 29 February moves to 28 February.
QDate birthdayIn(const QDate& birth, int year) {
    if (birth.month() == 2 && birth.day() == 29 && !QDate::isLeapYear(year))
        return QDate(year, 2, 28);
    return QDate(year, birth.month(), birth.day());
}

QString text(const vb::Variant& value) {
    return value.isNull() || value.isEmpty() ? QString() : value.toString();
}

}  // namespace

int ClampBirthdayDays(qint64 days) {
    return static_cast<int>(std::clamp<qint64>(days, 0, 365));
}

core::SqlCondition BirthdayListCondition(vb::OleDate today, int days) {
    return core::BirthdayCondition(today, ClampBirthdayDays(days));
}

QList<BirthdayEntry> ReadBirthdays(db::Database& database, vb::OleDate today, int days) {
    const QDate first = vb::oleToDate(today);
    struct Sortable {
        BirthdayEntry entry;
        QString Nachname, Vorname;
    };
    std::vector<Sortable> found;
    // A person whose birth date another workstation changes between two parts is listed
    // once.
    QSet<qint32> listed;
    DateTextCache dates(core::gDateFormat), datesWithTime(core::gDateTimeFormat);
    // Part by part: each reads a stretch of the index on the birth date, which also holds
    // the names.
    for (const core::SqlCondition& part :
         core::BirthdayConditionParts(today, ClampBirthdayDays(days))) {
        const db::Recordset rows = database.openRecordset(
            QStringLiteral(
                "SELECT Kennummer, Nachname, Vorname, Geburtsdatum FROM Patienten WHERE ") +
                part.where,
            db::RecordsetType::ForwardOnly, part.params);
        // The columns by position, as the statement above names them.
        const db::Field id = rows.fields(0), surname = rows.fields(1), firstName = rows.fields(2),
                        bornField = rows.fields(3);
        for (db::Recordset rs = rows; !rs.eof(); rs.moveNext()) {
            const qint32 kennummer = static_cast<qint32>(id.value().toDouble());
            if (listed.contains(kennummer))
                continue;
            listed.insert(kennummer);
            const vb::Variant born = bornField.value();
            const double bornValue = born.toDouble();
            const QDate birth = vb::oleToDate(bornValue);
            QDate birthday = birthdayIn(birth, first.year());
            if (birthday < first)
                birthday = birthdayIn(birth, first.year() + 1);
            Sortable& item = found.emplace_back();
            item.Nachname = text(surname.value());
            item.Vorname = text(firstName.value());
            BirthdayEntry& entry = item.entry;
            entry.Kennummer = kennummer;
            entry.daysAhead = static_cast<int>(first.daysTo(birthday));
            entry.age = birthday.year() - birth.year() - 1;
            const bool withTime = std::abs(bornValue - std::floor(bornValue)) > 1e-9;
            // Built in one piece of the right size: a long list builds many lines.
            entry.line = (withTime ? datesWithTime : dates).text(born) % u"  " % item.Nachname %
                         u", " % item.Vorname % u"  [" % QString::number(entry.age) % u']';
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Sortable& a, const Sortable& b) {
        if (a.entry.daysAhead != b.entry.daysAhead)
            return a.entry.daysAhead < b.entry.daysAhead;
        if (a.Nachname != b.Nachname)
            return a.Nachname.compare(b.Nachname, Qt::CaseInsensitive) < 0;
        return a.Vorname.compare(b.Vorname, Qt::CaseInsensitive) < 0;
    });
    QList<BirthdayEntry> entries;
    entries.reserve(static_cast<qsizetype>(found.size()));
    for (Sortable& item : found)
        entries.append(std::move(item.entry));
    return entries;
}

}  // namespace persons
