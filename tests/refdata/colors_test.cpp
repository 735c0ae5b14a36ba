/*
 * Checks the colour helpers: hexadecimal colour texts, valid ids, brightness, showing an id in a
 * Qt field, and picking a colour through a mixer built by a replaceable factory. The fixture
 * installs ten colour rows and English texts before each test and resets both afterwards. The
 * dialog test swaps in FakeMixer and clears the factory at the end.
 */
#include "refdata/colors.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "core/texts.h"
#include "support/refdata_fixture.h"

using namespace refdata;

namespace {

class ColorsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetReferenceData();
        ReferenceModelBuilder()
            .color(1, "010101")
            .color(2, "FF0000")
            .color(3, "FF")
            .color(4, "0")
            .color(5, "ff8000")
            .color(6, "80000000")
            .color(7, "abc")  // leading hex digits: "abc" is 0xABC
            .color(8, "xyz")
            .color(9, "123456789")
            .color(10, "1A2B3Cgarbage")
            .install();
        core::setTextLanguage(QStringLiteral("EN"));
    }
    void TearDown() override {
        resetReferenceData();
        core::setTextLanguage(QString());
    }
};

// Text is read as hex up to the first non-hex character, so "1A2B3Cgarbage" is 0x1A2B3C and "xyz"
// is 0. Nine digits give 0, and "80000000" sets the sign bit, giving a negative qint32. Id 0 and
// ids outside the table give 0.
TEST_F(ColorsTest, ReadsColourTextsAsHexadecimalBlueGreenRed) {
    const std::vector<std::pair<int, qint32>> cases = {
        {0, 0},
        {1, 0x010101},
        {2, 16711680},
        {3, 255},
        {4, 0},
        {5, 0xFF8000},
        {6, qint32(0x80000000u)},
        {7, 0xABC},
        {8, 0},
        {9, 0},  // beyond 32 bits
        {10, 0x1A2B3C},
        {11, 0},  // beyond the table
        {-1, 0},
    };
    for (const auto& [id, value] : cases)
        EXPECT_EQ(GetColorValue(id), value) << "id " << id;
}

// Ids 4 ("0") and 6 (negative) lie in the table but fail on their value.
TEST_F(ColorsTest, ValidIdsLieInTheTableAndHaveAPositiveValue) {
    const std::vector<std::pair<int, bool>> cases = {
        {0, false},                                       // element 0 exists but is never a colour
        {1, true},  {2, true},  {4, false},  {6, false},  // negative value
        {8, false}, {10, true}, {11, false}, {-1, false},
    };
    for (const auto& [id, valid] : cases)
        EXPECT_EQ(IsValidColorID(id), valid) << "id " << id;
    gColorMax = 2;  // ids above gColorMax are invalid even when the table holds them
    EXPECT_FALSE(IsValidColorID(3));
}

// Each byte alone weighs differently: 0xFF gives 85, 0xFF00 gives 217 and 0xFF0000 gives 74. White
// gives 377, and -1 measures the same as white.
TEST(ColorBrightness, MeasuresRedOnceGreenMostAndBlueLeast) {
    const std::vector<std::pair<qint32, qint16>> cases = {
        {0xFFFFFF, 377}, {0, 0},         {0x808080, 189}, {0xFF, 85},
        {0xFF00, 217},   {0xFF0000, 74}, {0x010101, 1},   {-1, 377},
    };
    for (const auto& [rgb, brightness] : cases)
        EXPECT_EQ(GetColorBrightness(rgb), brightness) << std::hex << rgb;
}

// Id 2 holds FF0000 and paints QColor(0, 0, 255), so the high byte of the stored value lands in
// blue. A valid id clears the text and stores the id in Tag. An invalid one gets a white base and
// a space before text 313, and keeps its Tag.
TEST_F(ColorsTest, ShowsAColourIdInAField) {
    QLabel label(QStringLiteral("old"));
    label.setProperty("Tag", 42);
    ShowColorField(&label, 2);
    EXPECT_EQ(label.text(), QString());
    EXPECT_EQ(label.property("Tag").toInt(), 2);
    EXPECT_EQ(label.palette().color(QPalette::Window), QColor(0, 0, 255));

    QLineEdit field(QStringLiteral("old"));
    field.setProperty("Tag", 42);
    ShowColorField(&field, 4);  // invalid: white, " no", Tag kept
    EXPECT_EQ(field.text(), QStringLiteral(" ") + core::LoadText(313));
    EXPECT_EQ(field.text(), QStringLiteral(" no"));
    EXPECT_EQ(field.property("Tag").toInt(), 42);
    EXPECT_EQ(field.palette().color(QPalette::Base), QColor(Qt::white));
}

// Records each preset in the shared list and returns -2 until showModal has run, so the answer
// only comes back if the dialog was shown first.
class FakeMixer : public ColorMixer {
  public:
    FakeMixer(qint32 answer, QList<qint32>* presets) : answer_(answer), presets_(presets) {}
    void setValue(qint32 myColor) override { presets_->append(myColor); }
    qint32 value() const override { return shown_ ? answer_ : -2; }
    void showModal() override { shown_ = true; }

  private:
    qint32 answer_;
    QList<qint32>* presets_;
    bool shown_ = false;
};

TEST(SelectColorDialog, PresetsShowsAndReadsTheMixer) {
    QList<qint32> presets;
    for (const qint32 answer : {-1, 0x010101, 0x00FF00}) {
        setColorMixerFactory([&] { return std::make_unique<FakeMixer>(answer, &presets); });
        EXPECT_EQ(SelectColorDialog(0x123456), answer);
    }
    EXPECT_EQ(presets, (QList<qint32>{0x123456, 0x123456, 0x123456}));
    setColorMixerFactory(nullptr);
    // With no factory installed, SelectColorDialog returns -1.
    EXPECT_EQ(SelectColorDialog(0x123456), -1);
}

}  // namespace
