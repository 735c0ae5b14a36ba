/*
 * Tests how one resource or service item is taken out of the semicolon-separated Resources lists
 * of Termine rows, and how the removed name is appended to each changed row's Info. The fixture
 * installs a model with resource 3 "Adler" and method 7 "Massage", adds rows and reads them back
 * by Kennummer. The first test runs every list case through two removal paths: one statement
 * inside a transaction, and a recorded removal that is committed and then finished in steps of one
 * appointment. The other tests call RemoveResFromTermine with a resource id and a method id, then
 * check the message it shows, the count in that message, the rewritten rows, and that a failed
 * write leaves every row unchanged.
 */
#include "refdata/remove_resource.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/item_removal.h"
#include "core/resource_item_uses.h"
#include "support/prompt_script.h"
#include "support/refdata_fixture.h"

using namespace refdata;

namespace {

// One row as read back. A NULL Resources column reads as the text "<null>", so a null list can be
// told apart from an empty one.
struct Appointment {
    QString resources;
    vb::Variant info;
};

class RemoveResourceTest : public ::testing::Test {
  protected:
    // Reference data is reset before and after each test so the model installed here never leaks
    // into another test.
    void SetUp() override {
        resetReferenceData();
        ReferenceModelBuilder().resource(3, "Adler").method(7, "Massage").install();
    }
    void TearDown() override { resetReferenceData(); }

    // Returns the new row's id by counting rather than reading it back. This assumes Kennummer is
    // numbered 1, 2, 3 in insert order and that ids are not reused after the loop's DELETE.
    int add(const vb::Variant& resources, const vb::Variant& info) {
        data.row("Termine", {{"Resources", resources}, {"Info", info}});
        return ++lastId;
    }

    Appointment read(int id) {
        db::Recordset rows = data.database().openRecordset(
            QStringLiteral("SELECT Resources, Info FROM Termine WHERE Kennummer = ?"),
            db::RecordsetType::Snapshot, {vb::Variant(id)});
        return {rows.value(QStringLiteral("Resources")).isNull()
                    ? QStringLiteral("<null>")
                    : rows.value(QStringLiteral("Resources")).toString(),
                rows.value(QStringLiteral("Info"))};
    }

    ReferenceDatabase data;
    int lastId = 0;
};

// One statement in the caller's transaction, and a removal recorded and then carried out
// in steps of one appointment, take the item out of every list that holds it exactly as
// written, and leave every other list and note alone. Afterwards the item counts as named
// exactly when a list still names it (in another case), and the counts follow later
// writes.
TEST_F(RemoveResourceTest, TakesOutExactlyTheItem) {
    using Remove = std::function<int(db::Database&, const QString&)>;
    // Each way returns how many appointments it changed. The recorded way commits the record
    // first, then adds up the appointments reported by each step that FinishItemRemovals
    // completes.
    const struct {
        const char* way;
        Remove remove;
    } ways[] = {
        {"in one statement",
         [](db::Database& database, const QString& item) {
             db::Transaction transaction(database);
             const int changed = removeItemFromTermine(database, item, "Gone");
             transaction.commit();
             return changed;
         }},
        {"recorded, then in steps",
         [](db::Database& database, const QString& item) {
             db::Transaction transaction(database);
             core::RecordItemRemoval(database, item, "Gone");
             transaction.commit();
             int changed = 0;
             for (const core::ItemRemovalDone& done : core::FinishItemRemovals(database, 1))
                 changed += done.appointments;
             return changed;
         }},
    };
    // stillNamed is true only in the two cases where "u7;" remains. That shows
    // AppointmentsNameItem ignores case, while removal does not.
    const struct {
        const char* list;
        const char* item;
        const char* result;
        bool stillNamed;
    } cases[] = {
        {"D3;U7;U12;", "U7;", "D3;U12;", false},  // in the middle
        {"U7;D3;", "U7;", "D3;", false},          // first
        {"D3;U7;", "U7;", "D3;", false},          // last
        {"U7;", "U7;", "", false},                // alone
        {"U7;D3;U7;", "U7;", "D3;", false},
        {"U7;U7;U7;U7;", "U7;", "", false},
        {"U17;U71;u7;", "U7;", "U17;U71;u7;", true},
        {"U7;u7;", "U7;", "u7;", true},
        {"D3;U7;x", "U7;", "D3;x", false},  // text after the last item stays
        {"D3;U7", "U7;", "D3;U7", false},   // and is no item
        {"XU7;U7;", "U7;", "XU7;", false},  // part of another item is not the item
        {";;U7;", "U7;", ";;", false},
        {"", "U7;", "", false},
        {"D1;D11;D21;", "D1;", "D11;D21;", false},
        {"D11;D1;", "D1;", "D11;", false},
        {"D21;D11;", "D1;", "D21;D11;", false},
    };
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(way.way, c.list).toStdString());
            // The rows written before and after the case row must keep their notes, so only the
            // matching row is touched. A changed row gets " Gone" appended to its note.
            const int before = add("D3;", "before");
            const int id = add(c.list, "note");
            const int after = add("D3;", "after");
            // One appointment is expected to change exactly when the text differs. For example,
            // "D3;U7" stays as it is because its last item has no closing semicolon.
            const bool changes = QString::fromUtf8(c.list) != c.result;
            EXPECT_EQ(way.remove(data.database(), c.item), changes ? 1 : 0);
            EXPECT_EQ(read(id).resources, QString::fromUtf8(c.result));
            EXPECT_EQ(read(id).info, vb::Variant(changes ? "note Gone" : "note"));
            EXPECT_EQ(read(before).info, vb::Variant("before"));
            EXPECT_EQ(read(after).info, vb::Variant("after"));
            EXPECT_EQ(core::AppointmentsNameItem(data.database(), c.item), c.stillNamed);
            // Emptying the table keeps every case independent of the ones before it.
            data.database().execute(QStringLiteral("DELETE FROM Termine"));
        }
    }
    // The table is empty here, so adding a "U7;" row makes the item named again. Rewriting that
    // row to "D3;" un-names it.
    const int later = add("U7;", "later");
    EXPECT_TRUE(core::AppointmentsNameItem(data.database(), "U7;"));
    data.database().execute(
        QStringLiteral("UPDATE Termine SET Resources = 'D3;' WHERE Kennummer = ?"),
        {vb::Variant(later)});
    EXPECT_FALSE(core::AppointmentsNameItem(data.database(), "U7;"));
}

TEST_F(RemoveResourceTest, RewritesTheAppointmentsThatNameAService) {
    // A 255-character note is cut to 247 characters so that the note plus " Massage" (8
    // characters) is again 255 characters long.
    const QString longNote(255, QLatin1Char('n'));
    const int withNote = add("D3;U7;U12;", "Bring X-ray");
    // With a NULL note the result is just "Massage", with no leading blank.
    const int twice = add("U7;D3;U7;", vb::Variant::null());
    const int others = add("U17;U71;", "x");
    const int lowerCase = add("u7;", "lower");
    const int full = add("D3;U7;", longNote);
    const int none = add(vb::Variant::null(), "none");

    PromptScript prompts;
    // The count of 3 covers withNote, twice and full. The lists "U17;U71;", "u7;" and the NULL
    // list do not name "U7;".
    prompts.expectMessage(PromptScript::exactly("3 \"Massage\" appointments adapted."));
    RemoveResFromTermine(data.database(), 0, 7);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].icon, ui::vbInformation);

    EXPECT_EQ(read(withNote).resources, QStringLiteral("D3;U12;"));
    EXPECT_EQ(read(withNote).info, vb::Variant("Bring X-ray Massage"));
    EXPECT_EQ(read(twice).resources, QStringLiteral("D3;"));
    EXPECT_EQ(read(twice).info, vb::Variant("Massage"));
    EXPECT_EQ(read(full).resources, QStringLiteral("D3;"));
    EXPECT_EQ(read(full).info, vb::Variant(longNote.left(247) + QStringLiteral(" Massage")));
    // Appointments that do not name the service stay as they are.
    EXPECT_EQ(read(others).resources, QStringLiteral("U17;U71;"));
    EXPECT_EQ(read(others).info, vb::Variant("x"));
    EXPECT_EQ(read(lowerCase).resources, QStringLiteral("u7;"));
    EXPECT_EQ(read(lowerCase).info, vb::Variant("lower"));
    EXPECT_EQ(read(none).resources, QStringLiteral("<null>"));
}

TEST_F(RemoveResourceTest, ResourceComesBeforeService) {
    const int both = add("D3;U7;", "note");
    const int other = add("D33;", "note");
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly("1 \"Adler\" appointments adapted."));
    // When both ids are nonzero, only resource 3 ("D3;") is removed and the service stays. "D33;"
    // does not match "D3;".
    RemoveResFromTermine(data.database(), 3, 7);
    EXPECT_EQ(read(both).resources, QStringLiteral("U7;"));
    EXPECT_EQ(read(both).info, vb::Variant("note Adler"));
    EXPECT_EQ(read(other).resources, QStringLiteral("D33;"));
}

TEST_F(RemoveResourceTest, NothingToDoShowsNothing) {
    const int kept = add("D3;", "note");
    PromptScript prompts;
    // None of these calls finds a matching appointment or a known item, so no message is shown at
    // all.
    RemoveResFromTermine(data.database(), 0, 7);  // no appointment names it
    RemoveResFromTermine(data.database(), 0, 0);  // no item
    RemoveResFromTermine(data.database(), -1, -5);
    RemoveResFromTermine(data.database(), 99, 0);  // beyond the model
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(read(kept).resources, QStringLiteral("D3;"));
}

TEST_F(RemoveResourceTest, AFailureChangesNoAppointment) {
    // A name too long for any note makes the first write fail.
    gMethods[7].Name = QString(300, QLatin1Char('m'));
    const int first = add("U7;", "a");
    add("U7;", "b");
    PromptScript prompts;
    prompts.expectMessage("");
    RemoveResFromTermine(data.database(), 0, 7);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].icon, ui::vbCritical);
    EXPECT_EQ(prompts.shown()[0].title,
              QStringLiteral("Error while transforming \"") + gMethods[7].Name + "\"");
    EXPECT_EQ(read(first).resources, QStringLiteral("U7;"));
    EXPECT_EQ(read(first).info, vb::Variant("a"));

    // Dropping the table makes the query itself fail. The name is reset first so the error title
    // shows "Massage".
    data.dropTable("Termine");
    gMethods[7].Name = QStringLiteral("Massage");
    PromptScript again;
    again.expectMessage("");
    RemoveResFromTermine(data.database(), 0, 7);
    ASSERT_EQ(again.shown().size(), 1u);
    EXPECT_EQ(again.shown()[0].title, QStringLiteral("Error while transforming \"Massage\""));
}

}  // namespace
