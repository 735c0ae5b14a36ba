#include "refdata/resource_list.h"

#include <gtest/gtest.h>

#include "core/texts.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/scope_guard.h"
#include "refdata/unreadable_lists.h"
#include "support/prompt_script.h"
#include "support/refdata_fixture.h"

using namespace refdata;

namespace {

struct Entry {
    qint16 kind;
    qint16 id;
    qint16 mark;
};

std::vector<Entry> parsedEntries(int last) {
    std::vector<Entry> entries;
    for (int i = 0; i <= last; ++i)
        entries.push_back({gResList[i][kResKind], gResList[i][kResId], gResList[i][kResMark]});
    return entries;
}

bool operator==(const Entry& a, const Entry& b) {
    return a.kind == b.kind && a.id == b.id && a.mark == b.mark;
}

void PrintTo(const Entry& e, std::ostream* os) {
    *os << "(" << e.kind << "," << e.id << "," << e.mark << ")";
}

// Resources 3 (practitioner), 4 (room), 40 (device), 5 undefined; services 7 and 12,
// service 9 defined but not active; colours 2 (blue) and 3 (red).
class ResourceListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetReferenceData();
        ReferenceModelBuilder builder;
        builder.resource(3, "Adler", 0, 2)
            .resource(4, "Room A", 1, 99)
            .resource(40, "Laser", 3)
            .method(7, "Massage", 3)
            .method(9, "Old service")
            .method(12, "Lymph", 0)
            .color(2, "FF0000")
            .color(3, "FF");
        builder.model().gMethods[9].Active = kFalse;
        builder.install();
        // Leftovers of an earlier parse must never show through.
        gResList.fill({7, 7, 7});
    }
    void TearDown() override { resetReferenceData(); }
};

struct ParseCase {
    const char* text;
    int last;
    std::vector<Entry> entries;
};

TEST_F(ResourceListTest, ParsesItemsAgainstTheProgramModel) {
    const std::vector<ParseCase> cases = {
        {"", -1, {}},
        {"D3", -1, {}},
        {"D3;U7;x", 1, {{0, 3, 0}, {100, 7, 0}}},
        {"D4;", 0, {{1, 4, 0}}},        // the kind comes from the resource
        {"D999;", 0, {{0, 999, 255}}},  // above gResourceMax
        {"D5;", 0, {{0, 5, 255}}},      // no row with this id
        {"D-1;", 0, {{0, -1, 255}}},    // negative
        {"D 3;", 0, {{0, 3, 0}}},       // blanks before the number are skipped
        {"R5;M5;G5;", 2, {{1, 5, 0}, {2, 5, 0}, {3, 5, 0}}},  // by kind alone, unchecked
        {"K5;", 0, {{0, 5, 0}}},                              // unknown letter: an entry, kind 0
        {"d3;", 0, {{0, 3, 0}}},                              // letters are case-sensitive
        {"U9;", 0, {{100, 9, 0}}},                            // defined is enough here
        {"U8;U13;", 1, {{100, 8, 255}, {100, 13, 255}}},      // undefined, above gMethodMax
        {";;", 1, {{0, 0, 0}, {0, 0, 0}}},                    // empty items are entries
        {"D1234;", 0, {{0, -1, 255}}},  // more than three digits names nothing
        {"U0123;D3;", 1, {{100, -1, 255}, {0, 3, 0}}},
        {"X1234;", 0, {{0, -1, 0}}},
        {"D003;", 0, {{0, 3, 0}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetResFromString(QString::fromUtf8(c.text)), c.last);
        EXPECT_EQ(parsedEntries(c.last), c.entries);
        // Every entry after the last one is cleared.
        for (int i = c.last + 1; i < kResListSize; ++i)
            ASSERT_EQ(gResList[i], (ResListEntry{0, 0, 0})) << "entry " << i;
    }
}

TEST_F(ResourceListTest, NullIsTheEmptyList) {
    EXPECT_EQ(GetResFromString(vb::Variant::null()), -1);
    EXPECT_EQ(gResList[0], (ResListEntry{0, 0, 0}));
    EXPECT_EQ(GetResFromString(vb::Variant("D3;")), 0);
}

QString items(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("R%1;").arg(i % 1000);
    return text;
}

TEST_F(ResourceListTest, HoldsAtMost101Items) {
    EXPECT_EQ(GetResFromString(items(101)), 100);
    EXPECT_EQ(gResList[100], (ResListEntry{1, 100, 0}));

    PromptScript prompts;
    prompts.expectMessage("Fehler beim Zerlegen einer Ressourcen-Liste in {GetResFromString}:");
    EXPECT_EQ(GetResFromString(items(102)), 100);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown()[0].icon, ui::vbExclamation);
    EXPECT_TRUE(prompts.shown()[0].text.contains(QStringLiteral("\r\n") + items(102) +
                                                 QStringLiteral("\r\n\r\n")));
    // The entries before the failing one are complete.
    EXPECT_EQ(gResList[100], (ResListEntry{1, 100, 0}));
}

TEST_F(ResourceListTest, ServiceIdThatCannotIndexStopsTheParse) {
    PromptScript prompts;
    prompts.expectMessage("{GetResFromString}:\r\nD3;U-1;U7;");
    EXPECT_EQ(GetResFromString(QStringLiteral("D3;U-1;U7;")), 1);
    EXPECT_EQ(gResList[0], (ResListEntry{0, 3, 0}));
    EXPECT_EQ(gResList[1][kResMark], kInvalidEntry);
    EXPECT_EQ(gResList[2], (ResListEntry{0, 0, 0}));
}

// Inside one thing the user did, the lists that cannot be read are named in one box at its
// end, each once and at most 20 by their text; a quiet reading gathers its own and counts
// them for a status line. Where a parse stops is known to its caller.
TEST_F(ResourceListTest, UnreadableListsOfOneActionShareOneBox) {
    core::setTextLanguage(QStringLiteral("EN"));
    const ui::ScopeExit anyLanguage([] { core::setTextLanguage(QString()); });
    PromptScript prompts;
    prompts.expectMessage(core::LoadText(3950));
    ui::guarded([&prompts] {
        for (int i = 0; i < 25; ++i) {
            const QString list = QStringLiteral("D%1;R9e9;").arg(i);
            for (int again = 0; again < 2; ++again)
                EXPECT_EQ(GetResFromString(list), 1);
            EXPECT_TRUE(LastResListUnreadable());
            EXPECT_EQ(LastResListCut().rest, QStringLiteral("R9e9;"));
            EXPECT_EQ(LastResListCut().entry, 1);
        }
        {
            const QuietListReading quiet;
            GetResFromString(QStringLiteral("U-1;"));
            EXPECT_EQ(quiet.statusText(), core::LoadText(3953, {"%s", "1"}));
        }
        GetResFromString(QStringLiteral("D3;"));
        EXPECT_FALSE(LastResListUnreadable());
        EXPECT_TRUE(prompts.shown().empty());
    });
    ASSERT_EQ(prompts.shown().size(), 1u);
    const QString box = prompts.shown()[0].text;
    EXPECT_EQ(box.count(QStringLiteral("  (Overflow)")), 20);
    EXPECT_TRUE(box.contains(QStringLiteral("\r\nD19;R9e9;  (Overflow)\r\n")));
    EXPECT_FALSE(box.contains(QStringLiteral("D20;")));
    EXPECT_TRUE(box.contains(core::LoadText(3951, {"%s", "5"})));
    EXPECT_FALSE(box.contains(QStringLiteral("U-1;")));
    EXPECT_TRUE(box.endsWith(core::LoadText(3952)));
}

TEST_F(ResourceListTest, PageEditorParsesAgainstGivenArrays) {
    QList<ResourceRec> resources(5);
    resources[2] = ResourceRec{"Copy", 0, 0, 2, 0, kTrue, kTrue, kFalse};
    QList<MethodRec> methods(10);
    methods[7].Defined = kTrue;
    methods[7].Active = kTrue;
    methods[9].Defined = kTrue;  // not active
    const std::vector<ParseCase> cases = {
        {"", -1, {}},
        {"D2;D3;", 1, {{2, 2, 0}, {0, 3, 255}}},  // the given array, not gResources
        {"D1234;", 0, {{0, 1234, 0}}},            // the whole id; 255 and above untested
        {"D300;U300;", 1, {{0, 300, 0}, {100, 300, 0}}},
        {"D5;D-2;", 1, {{0, 5, 255}, {0, -2, 255}}},
        {"U7;U9;U12;", 2, {{100, 7, 0}, {100, 9, 255}, {100, 12, 255}}},
        {"R44;", 0, {{1, 44, 0}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetResFromTestString(vb::Variant(QString::fromUtf8(c.text)), resources, methods),
                  c.last);
        EXPECT_EQ(parsedEntries(c.last), c.entries);
    }
    EXPECT_EQ(GetResFromTestString(vb::Variant::null(), resources, methods), -1);
    EXPECT_EQ(gResList[0], (ResListEntry{0, 0, 0}));
    // The page editor passes an empty service array: services are never valid there.
    EXPECT_EQ(GetResFromTestString(vb::Variant("U7;"), resources, {}), 0);
    EXPECT_EQ(gResList[0][kResMark], kInvalidEntry);
}

TEST_F(ResourceListTest, PageEditorReportsIdsBeyond16Bits) {
    PromptScript prompts;
    prompts.expectMessage("Fehler beim Zerlegen einer Ressourcen-Liste in {GetResFromTestString}:");
    EXPECT_EQ(GetResFromTestString(vb::Variant("D2;D99999;"), gResources, gMethods), 1);
    EXPECT_EQ(gResList[1][kResMark], kInvalidEntry);
}

struct NamesCase {
    const char* text;
    qint16 which;
    const char* names;
    qint16 colorId;
};

TEST_F(ResourceListTest, NamesTheEntriesOfTheLastParse) {
    const std::vector<NamesCase> cases = {
        {"D3;U7;", kNamesAll, "[Adler] [Massage]", 3},  // the last valid colour wins
        {"D3;U12;", kNamesAll, "[Adler] [Lymph]", 2},   // service without a valid colour
        {"D3;U7;", kNamesResources, "[Adler]", 2},
        {"D3;U7;", kNamesServices, "[Massage]", 3},
        {"D4;", kNamesAll, "[Room A]", -1},  // colour id 99 is beyond the table
        {"D3;D4;D40;", kNamesPractitioners, "Adler", -1},
        {"R4;", kNamesAll, "[Room A]", -1},      // kind items look their id up as well
        {"D999;U99;D1234;", kNamesAll, "", -1},  // ids beyond the arrays are skipped
        {"D5;", kNamesAll, "[]", -1},            // an empty element still has a name
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.text);
        const qint16 last = GetResFromString(QString::fromUtf8(c.text));
        qint16 colorId = 77;
        EXPECT_EQ(GetResNames(last, c.which, colorId), QString::fromUtf8(c.names));
        EXPECT_EQ(colorId, c.colorId);
    }
}

TEST_F(ResourceListTest, FindsTheFirstMarkedResource) {
    EXPECT_EQ(GetFirstMarkedResource(), -1);
    gResources[40].Marked = kTrue;
    gResources[4].Marked = kTrue;
    EXPECT_EQ(GetFirstMarkedResource(), 4);
    gResourceMax = -1;
    EXPECT_EQ(GetFirstMarkedResource(), -1);
}

}  // namespace
