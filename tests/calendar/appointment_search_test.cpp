#include "calendar/appointment_search.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/program_preferences.h"

namespace {

struct SearchCase {
    const char* name;
    const char* typed;
    bool persDisabled;
    const char* where;
    QList<vb::Variant> params;
};

class AppointmentSearchTest : public ::testing::TestWithParam<SearchCase> {
  protected:
    void TearDown() override { core::gPatsDisabled = false; }
};

TEST_P(AppointmentSearchTest, TypedTextOnlyEverBecomesBoundValues) {
    const SearchCase& c = GetParam();
    core::gPatsDisabled = c.persDisabled;
    const core::SqlCondition condition =
        calendar::AppointmentSearchCondition(QString::fromUtf8(c.typed));
    EXPECT_EQ(condition.where, QString::fromUtf8(c.where));
    EXPECT_EQ(condition.params, c.params);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppointmentSearchTest,
    ::testing::Values(
        SearchCase{"empty", "   ", false, "", {}},
        SearchCase{"surname with a quote",
                   " O'Brien ",
                   false,
                   "Patienten.Nachname LIKE ? OR Patienten.Firma LIKE ? OR "
                   "Patienten.adr_account_nr = ? OR Termine.Info LIKE ?",
                   {QStringLiteral("O'Brien*"), QStringLiteral("O'Brien*"),
                    QStringLiteral("O'Brien"), QStringLiteral("*O'Brien*")}},
        SearchCase{"number",
                   "4711",
                   false,
                   "Patienten.PatId = ? OR Patienten.adr_account_nr = ? OR Termine.Info LIKE ?",
                   {4711.0, QStringLiteral("4711"), QStringLiteral("*4711*")}},
        SearchCase{
            "wildcard",
            "Mu*",
            false,
            "Patienten.Nachname LIKE ? OR Patienten.Firma LIKE ? OR Patienten.Info LIKE ? OR "
            "Patienten.adr_account_nr = ? OR Termine.Info LIKE ?",
            {QStringLiteral("Mu**"), QStringLiteral("Mu**"), QStringLiteral("*Mu**"),
             QStringLiteral("Mu*"), QStringLiteral("*Mu**")}},
        SearchCase{"free-text names",
                   "Anna",
                   true,
                   "Termine.Name LIKE ? OR Patienten.adr_account_nr = ? OR Termine.Info LIKE ?",
                   {QStringLiteral("*Anna*"), QStringLiteral("Anna"), QStringLiteral("*Anna*")}},
        SearchCase{"surname and first name",
                   "Muster , Erika",
                   false,
                   "Patienten.Nachname LIKE ? AND Patienten.Vorname LIKE ?",
                   {QStringLiteral("Muster*"), QStringLiteral("Erika*")}},
        SearchCase{
            "names with a wildcard",
            "M*,E') OR 1=1 --",
            false,
            "(Patienten.Nachname LIKE ? AND Patienten.Vorname LIKE ?) OR Patienten.Info LIKE ? "
            "OR Termine.Info LIKE ?",
            {QStringLiteral("M**"), QStringLiteral("E') OR 1=1 --*"),
             QStringLiteral("*M*,E') OR 1=1 --*"), QStringLiteral("*M*,E') OR 1=1 --*")}},
        SearchCase{"free-text name parts",
                   "Anna,Berg",
                   true,
                   "Termine.Name LIKE ? AND Termine.Name LIKE ?",
                   {QStringLiteral("*Anna*"), QStringLiteral("*Berg*")}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) {
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

}  // namespace
