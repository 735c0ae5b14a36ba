#include "persons/birthday_list.h"

#include <QDate>
#include <algorithm>
#include <cmath>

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
    const core::SqlCondition condition = BirthdayListCondition(today, days);
    const db::Recordset rows = database.openRecordset(
        QStringLiteral("SELECT Kennummer, Nachname, Vorname, Geburtsdatum FROM Patienten WHERE ") +
            condition.where,
        db::RecordsetType::ForwardOnly, condition.params);
    struct Sortable {
        BirthdayEntry entry;
        QString Nachname, Vorname;
    };
    QList<Sortable> found;
    DateTextCache dates(core::gDateFormat), datesWithTime(core::gDateTimeFormat);
    for (db::Recordset rs = rows; !rs.eof(); rs.moveNext()) {
        const vb::Variant born = rs.value(QStringLiteral("Geburtsdatum"));
        const QDate birth = vb::oleToDate(born.toDouble());
        QDate birthday = birthdayIn(birth, first.year());
        if (birthday < first)
            birthday = birthdayIn(birth, first.year() + 1);
        Sortable item;
        item.Nachname = text(rs.value(QStringLiteral("Nachname")));
        item.Vorname = text(rs.value(QStringLiteral("Vorname")));
        BirthdayEntry& entry = item.entry;
        entry.Kennummer = static_cast<qint32>(rs.value(QStringLiteral("Kennummer")).toDouble());
        entry.daysAhead = static_cast<int>(first.daysTo(birthday));
        entry.age = birthday.year() - birth.year() - 1;
        const bool withTime = std::abs(born.toDouble() - std::floor(born.toDouble())) > 1e-9;
        // Appended to one text made large enough at once: a long list builds many lines.
        const QString bornText = (withTime ? datesWithTime : dates).text(born);
        const QString age = QString::number(entry.age);
        entry.line.reserve(bornText.size() + item.Nachname.size() + item.Vorname.size() +
                           age.size() + 7);
        entry.line.append(bornText)
            .append(QLatin1String("  "))
            .append(item.Nachname)
            .append(QLatin1String(", "))
            .append(item.Vorname)
            .append(QLatin1String("  ["))
            .append(age)
            .append(QLatin1Char(']'));
        found.append(item);
    }
    std::stable_sort(found.begin(), found.end(), [](const Sortable& a, const Sortable& b) {
        if (a.entry.daysAhead != b.entry.daysAhead)
            return a.entry.daysAhead < b.entry.daysAhead;
        if (a.Nachname != b.Nachname)
            return a.Nachname.compare(b.Nachname, Qt::CaseInsensitive) < 0;
        return a.Vorname.compare(b.Vorname, Qt::CaseInsensitive) < 0;
    });
    QList<BirthdayEntry> entries;
    entries.reserve(found.size());
    for (const Sortable& item : found)
        entries.append(item.entry);
    return entries;
}

}  // namespace persons
