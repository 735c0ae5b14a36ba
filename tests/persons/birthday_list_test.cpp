/*
 * Tests ReadBirthdays, which, for an OLE date and a number of days, lists people whose birthday
 * falls in that stretch, soonest first, each entry with a printed line, the age and the days
 * ahead. The cases cover the turn of the year, 29 February in common and leap years, people
 * without a birth date or born before 1900, and the clamp of the number of days by
 * ClampBirthdayDays.
 */
#include "persons/birthday_list.h"

#include "person_fixture.h"

namespace {

class BirthdayListTest : public PersonDataTest {
  protected:
    // The names listed from `today` for `days` days, in list order.
    QStringList listed(const QDate& today, int days) {
        // Each entry's line is date, name and age separated by double blanks; section 1 is the
        // name alone.
        QStringList names;
        for (const persons::BirthdayEntry& entry :
             persons::ReadBirthdays(db(), vb::toOleDate(today), days))
            names << entry.line.section(QStringLiteral("  "), 1, 1);
        return names;
    }
};

TEST_F(BirthdayListTest, ListsSoonestFirstAcrossTheYearAndLeapDays) {
    addPerson({{"Nachname", "Silvester"}, {"Vorname", "S"}, {"Geburtsdatum", date(1970, 12, 31)}});
    addPerson({{"Nachname", "Neujahr"}, {"Vorname", "N"}, {"Geburtsdatum", date(1980, 1, 1)}});
    addPerson({{"Nachname", "Schalt"}, {"Vorname", "L"}, {"Geburtsdatum", date(1972, 2, 29)}});
    addPerson({{"Nachname", "Ende"}, {"Vorname", "F"}, {"Geburtsdatum", date(1990, 2, 28)}});
    addPerson({{"Nachname", "Maerz"}, {"Vorname", "M"}, {"Geburtsdatum", date(1990, 3, 1)}});
    addPerson({{"Nachname", "Ohne"}, {"Vorname", "O"}});
    // Before 1900: found by month and day instead of a stretch of dates.
    addPerson({{"Nachname", "Alt"}, {"Vorname", "A"}, {"Geburtsdatum", date(1850, 12, 31)}});

    struct Case {
        QDate today;
        int days;
        QStringList names;
    };
    // Days 0 means today only; each further day extends the stretch by one.
    const QList<Case> cases = {
        {QDate(2025, 12, 31), 0, {"Alt, A", "Silvester, S"}},
        {QDate(2025, 12, 31), 1, {"Alt, A", "Silvester, S", "Neujahr, N"}},
        {QDate(2026, 1, 1), 0, {"Neujahr, N"}},  // 31 December is no longer shown
        {QDate(2025, 12, 30), 2, {"Alt, A", "Silvester, S", "Neujahr, N"}},
        // A common year: born 29 February counts on the 28th.
        {QDate(2025, 2, 28), 0, {"Ende, F", "Schalt, L"}},
        {QDate(2025, 2, 27), 2, {"Ende, F", "Schalt, L", "Maerz, M"}},
        {QDate(2025, 3, 1), 0, {"Maerz, M"}},
        // A leap year: on the 29th itself.
        {QDate(2028, 2, 28), 0, {"Ende, F"}},
        {QDate(2028, 2, 28), 1, {"Ende, F", "Schalt, L"}},
        {QDate(2028, 2, 29), 1, {"Schalt, L", "Maerz, M"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString().toStdString() + " +" + std::to_string(c.days));
        EXPECT_EQ(listed(c.today, c.days), c.names);
    }
    // Seven people were added, and "Ohne" has no birth date, so a whole year lists six.
    EXPECT_EQ(listed(QDate(2026, 1, 2), 365).size(), 6);
    EXPECT_EQ(listed(QDate(2026, 1, 2), 100000).size(), 6);  // clamped to a year
}

TEST_F(BirthdayListTest, ShowsTheAgeUntilTheListedBirthday) {
    addPerson({{"Nachname", "Mai"}, {"Vorname", "M"}, {"Geburtsdatum", date(1970, 5, 10)}});
    const QList<persons::BirthdayEntry> onTheDay =
        persons::ReadBirthdays(db(), vb::toOleDate(QDate(2024, 5, 10)), 0);
    ASSERT_EQ(onTheDay.size(), 1);
    // On the birthday itself the bracket shows 53, the age before that birthday, although 2024 −
    // 1970 = 54.
    EXPECT_EQ(onTheDay[0].line, QStringLiteral("10.05.1970  Mai, M  [53]"));
    const QList<persons::BirthdayEntry> after =
        persons::ReadBirthdays(db(), vb::toOleDate(QDate(2024, 5, 11)), 365);
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].age, 54);
    // From 11.05.2024 the next birthday is 10.05.2025, at age 54 and 364 days ahead.
    EXPECT_EQ(after[0].daysAhead, 364);
    // A negative number of days is clamped to 0, meaning today only.
    EXPECT_EQ(persons::ClampBirthdayDays(-5), 0);
}

}  // namespace
