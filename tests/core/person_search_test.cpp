#include "core/person_search.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "core/person_names.h"
#include "core/query_helpers.h"
#include "platform/db/database.h"
#include "query_plan.h"

namespace {

// gDB open on a database of the current schema with persons whose names sort close to
// each other in the order of the name columns.
class PersonSearchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::ResetDbConnectionState();
        path_ = folder_.filePath(QStringLiteral("vesk.mdb"));
        db::Database::create(path_);
        {
            db::Database database;
            database.open(path_);
            core::createDatabaseSchema(database);
        }
        ASSERT_TRUE(core::gDB_Open(path_, true));
        const QStringList surnames = {
            "Müller",
            "MÜLLER",
            "Mueller",
            "Muller",
            "Müllerin",
            "Mulles",
            "Mullf",
            "Müll",
            "Straße",
            "STRASSE",
            "Strassner",
            "Straßf",
            "O'Brien",
            "OBrien",
            "O Brien",
            "Ärzte",
            "Arzte",
            "Ärztin",
            "René",
            "Rene",
            "Rene\u0301",
            "Renée",
            "Renf",
            "Zander",
            "{Zeichen",
            "Öztürk",
            "Oeztuerk",
            "Schön",
            "Schoen",
            "Schon",
            "ß",
            "ẞ",
            "ss",
            "st",
            "Meier",
            "Meyer",
            "Mayer",
            "Müller-Lüdenscheidt",
            "van der Berg",
            "Ében",
            "",
        };
        const QStringList firstNames = {"Hans", "Hanna", "Seán", "Sean", "Jürgen", "Juergen", ""};
        int i = 0;
        for (const QString& surname : surnames) {
            for (int k = 0; k < 3; ++k) {
                core::gDB.execute(
                    QStringLiteral("INSERT INTO Patienten (Nachname, Vorname) VALUES (?, ?)"),
                    {surname, firstNames[(i++) % firstNames.size()]});
            }
        }
        core::gDB.execute(QStringLiteral("INSERT INTO Patienten (Vorname) VALUES ('Hans')"));
    }
    void TearDown() override { core::ResetDbConnectionState(); }

    // The number of persons the search finds with LIKE alone, each pattern written composed and
    // decomposed (a name stored either way).
    static qint32 plainCount(const QString& nachname, const QString& vorname) {
        QList<vb::Variant> params;
        const auto like = [&params](const char* column, const QString& name) {
            params << name.normalized(QString::NormalizationForm_C) + QStringLiteral("*")
                   << name.normalized(QString::NormalizationForm_D) + QStringLiteral("*");
            return QStringLiteral("(%1 Like ? OR %1 Like ?)").arg(QLatin1String(column));
        };
        const QString n = nachname.trimmed().normalized(QString::NormalizationForm_C);
        const QString v = vorname.trimmed().normalized(QString::NormalizationForm_C);
        QString where;
        if (n.isEmpty() || v.isEmpty()) {
            where = like("Nachname", n);
            where += " OR " + like("Nachname", core::SwapUmlautSpelling(n));
        } else {
            where = like("Nachname", n);
            where += " AND " + like("Vorname", v);
            where += " OR " + like("Nachname", core::SwapUmlautSpelling(n));
            where += " AND " + like("Vorname", core::SwapUmlautSpelling(v));
        }
        return core::CountRecords("Patienten", where, params);
    }

    QStringList plan(const QString& jetSql) const { return queryPlan(path_, jetSql); }

    QTemporaryDir folder_;
    QString path_;
};

// The search finds exactly the persons that LIKE alone finds, for typed starts of names
// next to others in the order, typed wild cards and invalid patterns.
TEST_F(PersonSearchTest, FindsThePersonsOfThePlainLike) {
    const struct {
        const char* nachname;
        const char* vorname;
    } searches[] = {
        {"Müller", ""},     {"mül", ""},       {"MUELLER", ""},
        {"Muller", ""},     {"Straße", ""},    {"strass", ""},
        {"STRAẞ", ""},      {"O'B", ""},       {"O'Brien", ""},
        {"Ärz", ""},        {"arzt", ""},      {"René", ""},
        {"Rene\u0301", ""}, {"rene", ""},      {"M?ller", ""},
        {"*er", ""},        {"[M]ü", ""},      {"Sch[oö]", ""},
        {"Z", ""},          {"ß", ""},         {"Ö", ""},
        {"Oe", ""},         {"Ében", ""},      {"van d", ""},
        {"[", ""},          {"Müller", "jür"}, {"Mueller", "Juergen"},
        {"O'Brien", "seá"}, {"Schön", "*a"},   {"", "Hans"},
        {"Ärzte", "H"},     {"st", "s"},
    };
    int found = 0;
    for (const auto& s : searches) {
        SCOPED_TRACE(std::string(s.nachname) + "/" + s.vorname);
        core::SqlCondition where;
        const qint32 count = core::BuildPatSearchWhere(s.nachname, s.vorname, "", where);
        EXPECT_EQ(count, plainCount(s.nachname, s.vorname));
        EXPECT_EQ(core::CountRecords("Patienten", where.where, where.params), count);
        found += count;
    }
    EXPECT_GT(found, 150);
}

// A typed surname, alone or with a first name, reads ranges of a name index for both
// spellings, each in both Unicode forms where they differ, instead of the whole table.
TEST_F(PersonSearchTest, ReadsRangesOfTheNameIndex) {
    const struct {
        const char* nachname;
        const char* vorname;
        int ranges;  // Müller composed and decomposed, and mueller
    } searches[] = {
        {"Müller12", "", 3}, {"Müller", "Hans", 3}, {"O'Brien", "", 2}, {"Straße", "Jü", 2}};
    for (const auto& s : searches) {
        core::SqlCondition where;
        core::BuildPatSearchWhere(s.nachname, s.vorname, "", where);
        const QStringList steps = plan("SELECT Count(*) FROM Patienten WHERE " + where.where);
        SCOPED_TRACE(
            (QString(s.nachname) + "/" + s.vorname + ": " + steps.join(" | ")).toStdString());
        EXPECT_TRUE(steps.contains("MULTI-INDEX OR"));
        int ranges = 0;
        for (const QString& step : steps) {
            EXPECT_FALSE(step.startsWith("SCAN Patienten")) << step.toStdString();
            if (step.startsWith("SEARCH Patienten USING") &&
                (step.endsWith("(Nachname>? AND Nachname<?)") ||
                 step.endsWith("(Vorname>? AND Vorname<?)"))) {
                ++ranges;
            }
        }
        EXPECT_EQ(ranges, s.ranges);
    }
    // A surname that starts with a wild card has no range to read.
    core::SqlCondition where;
    core::BuildPatSearchWhere("*mann", "", "", where);
    EXPECT_TRUE(plan("SELECT Count(*) FROM Patienten WHERE " + where.where)
                    .filter("SCAN Patienten")
                    .size() == 1);
}

}  // namespace
