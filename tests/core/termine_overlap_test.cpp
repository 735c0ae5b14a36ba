#include "core/termine_overlap.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>
#include <random>

#include "core/database_schema.h"
#include "platform/db/database.h"
#include "platform/vb/variant.h"
#include "query_plan.h"

namespace {

constexpr double kDay = 45000.0;  // 15 March 2023
constexpr double kTolerance = 0.00002;

// A database with the whole schema and appointments of every length around kDay.
class TermineOverlapTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        path_ = folder_->filePath(QStringLiteral("vesk.mdb"));
        db::Database::create(path_);
        database_ = new db::Database;
        database_->open(path_);
        core::createDatabaseSchema(*database_);
        fill();
    }
    static void TearDownTestSuite() {
        delete database_;
        delete folder_;
    }

    static void add(const vb::Variant& begin, const vb::Variant& end, int status = 1) {
        database_->execute(
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Resources, Status_Id) "
            "VALUES (?, ?, 'D1;', ?)",
            {begin, end, status});
    }
    static void add(double begin, double end, int status = 1) {
        add(vb::Variant::fromDate(begin), vb::Variant::fromDate(end), status);
    }

    static void fill() {
        db::Transaction transaction(*database_);
        // Rows at the edges of the rules: exactly one day, just over one day, touching the
        // windows below, reversed, without a date, a day note, weeks of vacation.
        add(kDay - 0.5, kDay + 0.5);
        add(kDay - 0.6, kDay + 0.40001);
        add(kDay + 0.25, kDay + 0.4);
        add(kDay + 0.45, kDay + 0.5);
        add(kDay + 0.6, kDay + 0.5);
        add(vb::Variant::null(), vb::Variant::fromDate(kDay + 0.5));
        add(vb::Variant::fromDate(kDay + 0.4), vb::Variant::null());
        add(kDay, kDay + 0.99, 20);
        add(kDay - 20, kDay + 3, 3);
        add(kDay - 40, kDay - 30, 3);
        add(kDay + 5, kDay + 12, 3);
        add(kDay - 400, kDay + 400, 3);
        add(kDay - 50, kDay + 50, 3);
        add(kDay - 200, kDay - 100, 3);
        add(kDay + 0.5, kDay + 31.5, 3);
        add(kDay - 30.9, kDay + 0.1, 3);
        add(kDay - 366, kDay + 0.2, 3);
        // Many appointments of up to a day and some long ones, at seconds of the day.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> second(-5 * 86400, 5 * 86400);
        std::uniform_int_distribution<int> shortLength(0, 86400);
        std::uniform_int_distribution<int> longLength(86401, 20 * 86400);
        for (int i = 0; i < 3000; ++i) {
            const double begin = kDay + second(random) / 86400.0;
            const int length = i % 20 == 0 ? longLength(random) : shortLength(random);
            add(begin, begin + length / 86400.0);
        }
        transaction.commit();
    }

    static QSet<int> ids(const QString& jetSql) {
        QSet<int> result;
        db::Recordset rows = database_->openRecordset(jetSql, db::RecordsetType::ForwardOnly);
        for (; !rows.eof(); rows.moveNext())
            result.insert(int(rows.fields(0).value().toDouble()));
        return result;
    }

    // The steps of the database's plan for a Jet statement, as EXPLAIN QUERY PLAN gives them.
    static QStringList plan(const QString& jetSql, const QString& path = path_) {
        return queryPlan(path, jetSql);
    }

    static bool hasIndex(const char* name) {
        return database_->tableDefs().item("Termine").indexes().contains(name);
    }

    static inline QTemporaryDir* folder_ = nullptr;
    static inline QString path_;
    static inline db::Database* database_ = nullptr;
};

// The overlap test of the collision check, with its tolerance at either end.
QString overlapQuery(double start, double end) {
    return QStringLiteral(
               "SELECT Kennummer FROM Termine WHERE Datum_Beginn < %1 AND Datum_Ende > %2")
        .arg(end - kTolerance, 0, 'f', 10)
        .arg(start + kTolerance, 0, 'f', 10);
}

TEST_F(TermineOverlapTest, FilterKeepsExactlyTheRowsOfThePlainQuery) {
    const struct {
        double start;
        double end;
    } windows[] = {
        {kDay + 0.4, kDay + 0.45},
        {kDay + 0.4, kDay + 0.4 + 1.0 / 24},
        {kDay, kDay + 1},
        {kDay + 0.5, kDay + 0.5},
        {kDay - 2, kDay + 2},
        {kDay - 0.1, kDay},
        {kDay + 0.40001, kDay + 0.41},
        {kDay - 35, kDay - 34},
        {kDay + 8, kDay + 9},
        {kDay - 300, kDay - 299},
        {kDay + 4.99, kDay + 5.01},
        {kDay - 6, kDay - 5.5},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE((QString::number(w.start - kDay) + " to " + QString::number(w.end - kDay))
                         .toStdString());
        const QString plain = overlapQuery(w.start, w.end);
        const QSet<int> expected = ids(plain);
        EXPECT_EQ(ids(plain + " AND " + core::TermineOverlapFilter(w.start, w.end)), expected);
        // Split in two, each row comes from one of the parts.
        const core::TermineOverlapBranches split = core::TermineOverlapSplit(w.start, w.end);
        const QSet<int> shortRows = ids(plain + " AND " + split.shortRows);
        const QSet<int> longRows = ids(plain + " AND " + split.longRows);
        EXPECT_FALSE(shortRows.intersects(longRows));
        EXPECT_EQ(shortRows + longRows, expected);
    }
    // The windows reach rows of every kind.
    EXPECT_FALSE(ids(overlapQuery(kDay - 35, kDay - 34)).isEmpty());
    EXPECT_GT(ids(overlapQuery(kDay, kDay + 1)).size(), 300);
}

TEST_F(TermineOverlapTest, FilterWorksInAJoinedQueryOnTheTableItNames) {
    const QString query =
        "SELECT Termine.Kennummer FROM Termine LEFT JOIN Patienten ON Termine.Patient_Id = "
        "Patienten.Kennummer WHERE Datum_Beginn < 45000.6 AND Datum_Ende > 45000.4";
    EXPECT_EQ(ids(query + " AND " + core::TermineOverlapFilter(45000.4, 45000.6)), ids(query));
}

// The collision check and the day plan as the booking and the views write them, with the
// filter added.
QStringList collisionAndDayPlan() {
    const double start = kDay + 10.0 / 24;
    const double end = kDay + 11.0 / 24;
    const QString collision =
        "SELECT Termine.Kennummer, Resources, Status_Id, Patient_Id, Patienten.Nachname AS "
        "PatientName FROM (Termine LEFT JOIN Patienten ON Termine.Patient_Id = "
        "Patienten.Kennummer) WHERE Datum_Beginn < #03/15/2023 10:59:59# AND Datum_Ende > "
        "#03/15/2023 10:00:02# AND (Resources LIKE '*D5;*') AND Status_id <> 20 AND " +
        core::TermineOverlapFilter(start, end) + " ORDER BY Datum_Beginn ASC;";
    const QString dayPlan =
        "SELECT Termine.Kennummer AS Kennummer, Patient_Id, Termine.Name AS TName, Termine.Info "
        "AS Info, Status_Id, Anwesend, Farb_Id, Datum_Beginn, Datum_Ende, Datum_Bearbeitung, "
        "Resources, Basic, Firma, Nachname, Vorname, Geschlecht FROM (Termine LEFT JOIN "
        "Patienten ON Termine.Patient_Id = Patienten.Kennummer) WHERE Datum_Beginn <= "
        "#03/15/2023 18:00:00# AND Datum_Ende > #03/15/2023 07:30:00# AND Status_id <> 20 AND " +
        core::TermineOverlapFilter(kDay + 7.5 / 24, kDay + 18.0 / 24) +
        " ORDER BY ABS(Basic) DESC, Datum_Beginn ASC, Datum_Ende DESC, Datum_Bearbeitung ASC;";
    return {collision, dayPlan};
}

// Both read index ranges, never the whole table: the short rows by their start, each class
// of long rows by a range of its ends that is bounded on both sides but for the few rows
// longer than a year.
TEST_F(TermineOverlapTest, CollisionAndDayPlanQueriesReadIndexRanges) {
    for (const core::LongAppointmentClass& lengths : core::kLongAppointmentClasses)
        ASSERT_TRUE(hasIndex(lengths.index)) << lengths.index;
    ASSERT_FALSE(hasIndex(core::kFormerLongAppointmentsIndex));
    const QStringList wanted{
        "MULTI-INDEX OR",
        "SEARCH Termine USING COVERING INDEX Termine.Datum_Beginn "
        "(Datum_Beginn>? AND Datum_Beginn<?)",
        "SEARCH Termine USING COVERING INDEX Termine.LongAppointments31 "
        "(Datum_Ende>? AND Datum_Ende<?)",
        "SEARCH Termine USING COVERING INDEX Termine.LongAppointments366 "
        "(Datum_Ende>? AND Datum_Ende<?)",
        "SEARCH Termine USING COVERING INDEX Termine.LongAppointmentsLonger (Datum_Ende>?)"};
    for (const QString& query : collisionAndDayPlan()) {
        const QStringList steps = plan(query);
        SCOPED_TRACE(steps.join(" | ").toStdString());
        EXPECT_TRUE(steps.contains("SEARCH Termine USING INTEGER PRIMARY KEY (rowid=?)"));
        for (const QString& step : wanted)
            EXPECT_TRUE(steps.contains(step)) << step.toStdString();
        for (const QString& step : steps)
            EXPECT_FALSE(step.startsWith("SCAN Termine")) << step.toStdString();
    }
}

// The day plan reads its appointments of up to a day from one index alone, and looks up
// only the long ones in the table.
TEST_F(TermineOverlapTest, DayPlanReadsTheShortRowsFromItsIndexAlone) {
    const core::TermineOverlapBranches split =
        core::TermineOverlapSplit(kDay + 7.5 / 24, kDay + 18.0 / 24);
    const QString select =
        "SELECT Kennummer, Patient_Id, Name, Info, Status_Id, Anwesend, Farb_Id, Datum_Beginn, "
        "Datum_Ende, Datum_Bearbeitung, Resources, Basic, Bearbeiter_Id FROM Termine WHERE "
        "Datum_Beginn <= #03/15/2023 18:00:00# AND Datum_Ende > #03/15/2023 07:30:00# AND "
        "Status_id <> 20 AND (Resources LIKE '*D1;*') AND ";
    const QStringList shortSteps = plan(select + split.shortRows);
    SCOPED_TRACE(shortSteps.join(" | ").toStdString());
    ASSERT_EQ(shortSteps.size(), 1);
    EXPECT_TRUE(shortSteps[0].startsWith(
        "SEARCH Termine USING COVERING INDEX Termine.DayPlanRows (Datum_Beginn>? AND "
        "Datum_Beginn<?)"));
    const QStringList longSteps = plan(select + split.longRows);
    SCOPED_TRACE(longSteps.join(" | ").toStdString());
    EXPECT_TRUE(longSteps.contains("SEARCH Termine USING INTEGER PRIMARY KEY (rowid=?)"));
    for (const QString& step : longSteps)
        EXPECT_FALSE(step.contains("DayPlanRows") || step.startsWith("SCAN Termine"))
            << step.toStdString();
}

}  // namespace
