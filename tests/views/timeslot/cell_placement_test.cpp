/*
 * Tests PutTerminInCell, which writes an appointment into one grid cell and its cell map. It looks
 * at what the cell already holds, at the view's ShowCollisions flag and at the global
 * gAllowCollisions to decide whether to replace, keep or merge. It hands back a code, a cell
 * colour, a style and a bold flag, and records overlaps in the globals IllegalOverlapFound and
 * OverlapIdList. Because that state is global, the fixture resets it before and after every test.
 * A parameter table covers the old-occupant and new-person combinations, and single tests cover
 * overwrite, blank text, out-of-range columns, presence marks and repeated overlaps.
 */
#include "views/timeslot/cell_placement.h"

#include <gtest/gtest.h>

#include "calendar/calendar_state.h"
#include "core/program_preferences.h"
#include "platform/ui/grid_model.h"

namespace {

// kDefault is the colour passed in. The other two constants only appear as colours the function is
// expected to hand back.
constexpr qint32 kDefault = 0x123456;
constexpr qint32 kKeptPlaceholder = 0x00C0FF;
constexpr qint32 kOverlap = 0x3050FF;
constexpr int kRow = 2;
constexpr int kCol = 1;
constexpr qint32 kOldId = 11;
constexpr qint32 kNewId = 22;

// A grid of 4 rows (1 fixed) and 3 columns with its cell map.
class CellPlacementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::resetProgramPreferences();
        // Clears IllegalOverlapFound and OverlapIdList, which otherwise carry over from earlier
        // tests.
        timeslot::resetPlacementState();
        grid.setRows(4);
        grid.setCols(3);
        grid.setFixedRows(1);
        grid.setFixedCols(1);
        // The cell map is sized like the grid. Per cell, slot 0 holds the appointment id, slot 1
        // the person id and slot 2 the presence mark.
        cells.recreate(grid.rows(), grid.cols());
        target.grid = &grid;
        target.cells = &cells;
    }
    void TearDown() override {
        core::resetProgramPreferences();
        timeslot::resetPlacementState();
    }

    // What the cell holds before: nothing, an appointment without person, or a person's.
    enum class Old { Empty, Placeholder, Person };
    void prepare(Old old) {
        if (old == Old::Empty)
            return;
        grid.setTextMatrix(kRow, kCol, QStringLiteral("Old appointment text long"));
        cells.at(kRow, kCol, 0) = kOldId;
        // A person id of 7 marks the old appointment as a person's. A person id of 0 marks it as a
        // placeholder without a person.
        cells.at(kRow, kCol, 1) = old == Old::Person ? 7 : 0;
        cells.at(kRow, kCol, 2) = 0;
    }

    qint16 put(qint32 personId, const QString& text = QStringLiteral("New appointment text long"),
               qint32 overwrite = 0, qint32 presence = 0) {
        // These sentinel values let a test see whether the outputs were written at all.
        color = -99;
        style = 9;
        bold = 9;
        return timeslot::PutTerminInCell(target, kRow, kCol, kNewId, personId, presence, text,
                                         overwrite, kDefault, color, style, bold);
    }

    ui::GridModel grid;
    calendar::CellMap cells;
    timeslot::CellTarget target;
    qint32 color = 0;
    quint8 style = 0;
    qint16 bold = 0;
};

struct PlacementCase {
    const char* name;
    // The enum value is stored as a plain int so the case can be a brace-initialised aggregate;
    // the test casts it back to Old.
    int old;  // CellPlacementTest::Old
    qint32 personId;
    bool showCollisions;
    bool allowCollisions;
    // Codes seen in the table: 0 for an empty cell or an overwrite, 1 for a replaced appointment,
    // 2 for two persons merged in one cell, 3 when the old content is kept.
    qint16 code;
    const char* text;  // the cell's text afterwards
    qint32 mapId;      // the cell map's appointment id afterwards
    qint32 color;      // CellColor handed back
    bool overlap;      // IllegalOverlapFound
};

// A case prints as its name, so the test list stays readable.
void PrintTo(const PlacementCase& c, std::ostream* os) {
    *os << c.name;
}

const char* const kNew = "New appointment text long";
const char* const kOld = "Old appointment text long";
// The expected merged text puts the new text first and the old text second, each behind "><". Both
// parts are shorter than the full texts.
const char* const kBoth = ">< New appointment text >< Old appointment text";

// -1 as the colour means the cell is left uncoloured. Note that a placeholder never displaces a
// person, even when collisions are allowed.
const PlacementCase kPlacementCases[] = {
    {"EmptyCellTakesPlaceholder", 0, 0, false, false, 0, kNew, kNewId, kDefault, false},
    {"EmptyCellTakesPerson", 0, 5, false, false, 0, kNew, kNewId, kDefault, false},
    {"EmptyCellUnderCollisionView", 0, 5, true, false, 0, kNew, kNewId, kDefault, false},
    {"PersonReplacesPlaceholder", 1, 5, false, false, 1, kNew, kNewId, kDefault, false},
    {"PlaceholderReplacesPlaceholder", 1, 0, false, false, 1, kNew, kNewId, kDefault, false},
    {"CollisionViewKeepsPlaceholder", 1, 5, true, false, 3, kOld, kOldId, kKeptPlaceholder, false},
    {"CollisionViewKeepsPlaceholderEvenAllowed", 1, 5, true, true, 3, kOld, kOldId,
     kKeptPlaceholder, false},
    {"PlaceholderNeverReplacesPerson", 2, 0, false, false, 3, kOld, kOldId, -1, false},
    {"PlaceholderOverPersonAllowedStillNoColour", 2, 0, false, true, 3, kOld, kOldId, -1, false},
    {"PlaceholderOverPersonInCollisionView", 2, 0, true, false, 3, kOld, kOldId, kOverlap, false},
    {"TwoPersonsIllegalOverlap", 2, 5, false, false, 2, kBoth, kNewId, -1, true},
    {"TwoPersonsAllowedKeepColour", 2, 5, false, true, 2, kBoth, kNewId, kDefault, true},
    {"TwoPersonsInCollisionView", 2, 5, true, false, 2, kBoth, kNewId, kOverlap, true},
    {"TwoPersonsInCollisionViewAllowed", 2, 5, true, true, 2, kBoth, kNewId, kOverlap, true},
};

class PlacementTable : public CellPlacementTest,
                       public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTable, CellTextColourAndMap) {
    const PlacementCase& c = GetParam();
    prepare(static_cast<Old>(c.old));
    target.ShowCollisions = c.showCollisions;
    // gAllowCollisions is global; TearDown restores it through resetProgramPreferences.
    core::gAllowCollisions = c.allowCollisions;

    EXPECT_EQ(put(c.personId), c.code);
    EXPECT_EQ(grid.textMatrix(kRow, kCol), QString::fromLatin1(c.text));
    EXPECT_EQ(cells.value(kRow, kCol, 0), c.mapId);
    // When the new id was written, the new person is expected in slot 1. Otherwise slot 1 keeps 7
    // for an old person or 0 for an old placeholder.
    EXPECT_EQ(cells.value(kRow, kCol, 1), c.mapId == kNewId ? c.personId : 7 * (c.old == 2));
    EXPECT_EQ(color, c.color);
    EXPECT_EQ(timeslot::IllegalOverlapFound, c.overlap);
    if (c.overlap) {
        // Both appointment ids are added as OR clauses, old id first.
        EXPECT_EQ(timeslot::OverlapIdList, " OR Termine.Kennummer = 11 OR Termine.Kennummer = 22");
    } else {
        EXPECT_TRUE(timeslot::OverlapIdList.isEmpty());
    }
    // When the old content is kept (code 3), style and bold are not checked. In every other case
    // they come back as 0 and -1.
    if (c.code != 3) {
        EXPECT_EQ(style, 0);
        EXPECT_EQ(bold, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacementTable, ::testing::ValuesIn(kPlacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CellPlacementTest, OverwriteWritesWhateverTheCellHolds) {
    prepare(Old::Person);
    target.ShowCollisions = true;
    // Any nonzero overwrite value writes the cell regardless of its occupant and returns 0 with
    // the default colour.
    EXPECT_EQ(put(5, QStringLiteral("Replacement"), -3), 0);
    EXPECT_EQ(grid.textMatrix(kRow, kCol), "Replacement");
    EXPECT_EQ(cells.value(kRow, kCol, 0), kNewId);
    EXPECT_EQ(color, kDefault);
    EXPECT_FALSE(timeslot::IllegalOverlapFound);
}

TEST_F(CellPlacementTest, EmptyTextUpdatesTheMapButKeepsTheGridText) {
    prepare(Old::Placeholder);
    // Text made only of blanks still counts as a replacement (code 1) and updates the map, but the
    // grid text stays the old one.
    EXPECT_EQ(put(5, QStringLiteral("   ")), 1);
    EXPECT_EQ(grid.textMatrix(kRow, kCol), kOld);
    EXPECT_EQ(cells.value(kRow, kCol, 0), kNewId);
    EXPECT_EQ(cells.value(kRow, kCol, 1), 5);
}

TEST_F(CellPlacementTest, LeadingBlanksOfFollowUpTextsAreDropped) {
    put(5, QStringLiteral("   = Massage  Muster"));
    EXPECT_EQ(grid.textMatrix(kRow, kCol), "= Massage  Muster");
}

TEST_F(CellPlacementTest, ColumnBeyondTheGridDoesNothing) {
    color = 77;
    style = 4;
    bold = 1;
    const qint16 code =
        timeslot::PutTerminInCell(target, kRow, grid.cols(), kNewId, 5, 0, QStringLiteral("x"), 0,
                                  kDefault, color, style, bold);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(color, 77);
    EXPECT_EQ(style, 4);
    EXPECT_EQ(bold, 1);
}

TEST_F(CellPlacementTest, PresenceMarkSetsTheFontWhiteOnItsOwnColour) {
    // Presence 1 makes the font bold and white; the back colour is the colour passed in.
    timeslot::PutTerminInCell(target, kRow, kCol, kNewId, 5, 1, QStringLiteral("Present"), 0,
                              0xFF0000, color, style, bold);
    grid.setRow(kRow);
    grid.setCol(kCol);
    EXPECT_TRUE(grid.cellFontBold());
    EXPECT_EQ(grid.cellForeColor(), 0xFFFFFF);
    EXPECT_EQ(cells.value(kRow, kCol, 2), 1);
}

TEST_F(CellPlacementTest, NoPresenceFontWhileFreeTimesAreShown) {
    target.ShowAvailable = true;
    // Presence 4 is stored in the map, but no strike-through is set while free times are shown.
    put(5, QStringLiteral("Cancelled"), 0, 4);
    grid.setRow(kRow);
    grid.setCol(kCol);
    EXPECT_FALSE(grid.cellFontStrikeThrough());
    EXPECT_EQ(cells.value(kRow, kCol, 2), 4);
}

TEST_F(CellPlacementTest, LaterOverlapsAppendBothIdsAgain) {
    prepare(Old::Person);
    put(5);
    // A third appointment in the merged cell appends the cell's current id (22) and the new id
    // (33). Id 22 is listed twice because nothing removes duplicates.
    timeslot::PutTerminInCell(target, kRow, kCol, 33, 6, 0, QStringLiteral("Third"), 0, kDefault,
                              color, style, bold);
    EXPECT_EQ(timeslot::OverlapIdList,
              " OR Termine.Kennummer = 11 OR Termine.Kennummer = 22"
              " OR Termine.Kennummer = 22 OR Termine.Kennummer = 33");
    EXPECT_EQ(cells.value(kRow, kCol, 0), 33);
}

}  // namespace
