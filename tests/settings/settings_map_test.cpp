/*
 * Checks the pure conversions between stored settings and what the settings window shows, with no
 * window or database involved. They cover the input guards, the font step, offsets, colours and
 * the alarm sound, and which entries ChangedSettings reports.
 */
#include "settings/settings_map.h"

#include <gtest/gtest.h>

namespace {

using settings::SettingStore;

TEST(SettingsMapTest, TheInputGuardsAndTheFontStepHoldTheirRanges) {
    // The print font is clamped to 6..30; text that is not a number gives the lowest size, 6.
    const std::pair<QString, QString> printFont[] = {
        {"5", "6"}, {"31", "30"}, {"abc", "6"}, {"12", "12"}, {"30", "30"}};
    for (const auto& [typed, shown] : printFont)
        EXPECT_EQ(settings::GuardPrintFontSize(typed), shown) << typed.toStdString();

    // A wrap length is kept only from 11 to 199, anything else gives empty; "12abc" keeps its
    // leading digits, 12.
    const std::pair<QString, QString> wrap[] = {{"10", ""},  {"11", "11"},    {"199", "199"},
                                                {"200", ""}, {"12abc", "12"}, {"", ""}};
    for (const auto& [typed, shown] : wrap)
        EXPECT_EQ(settings::GuardPrintTextWrapLen(typed), shown) << typed.toStdString();

    struct Step {
        QString size;
        int index;
        QString result;
    };
    // Index 0 steps up and index 1 steps down, within 8..14: "9" goes to "10" or "8", and "20"
    // stepped down lands on the top, "14".
    const Step steps[] = {
        {"14", 0, "14"}, {"8", 1, "8"}, {"20", 1, "14"}, {"9", 0, "10"}, {"9", 1, "8"}};
    for (const Step& s : steps)
        EXPECT_EQ(settings::StepFontSize(s.size, s.index), s.result) << s.size.toStdString();
}

TEST(SettingsMapTest, OffsetsColoursAndTheSystemSoundConvertBothWays) {
    // An offset is shown and saved with its sign flipped; a number too big for qint32 saves as its
    // minimum.
    EXPECT_EQ(settings::OffsetShown(-250), "250");
    EXPECT_EQ(settings::OffsetShown(250), "-250");
    EXPECT_EQ(settings::OffsetToSave("1000"), -1000);
    EXPECT_EQ(settings::OffsetToSave("-50"), 50);
    EXPECT_EQ(settings::OffsetToSave("99999999999"), std::numeric_limits<qint32>::min());

    // A value with the top bit set and one above 0xFFFFFF both save as 0xEEEEEE; a plain colour is
    // kept.
    EXPECT_EQ(settings::NormalTerminColorToSave(static_cast<qint32>(0x80000005u)), 0xEEEEEE);
    EXPECT_EQ(settings::NormalTerminColorToSave(0x1000000), 0xEEEEEE);
    EXPECT_EQ(settings::NormalTerminColorToSave(0x00FF00), 0x00FF00);

    // An empty sound file is shown as [System] and saved back as empty; other names are trimmed.
    EXPECT_EQ(settings::AlarmSoundShown(""), "[System]");
    EXPECT_EQ(settings::AlarmSoundToSave("[System]"), "");
    EXPECT_EQ(settings::AlarmSoundToSave(" bell.wav "), "bell.wav");
}

TEST(SettingsMapTest, OnlyChangedOrNewEntriesCount) {
    // The key A appears in two stores, so an entry is told apart by store and key together.
    const settings::SettingsValues loaded = {
        {SettingStore::Preference, "A", vb::Variant(true)},
        {SettingStore::Preference, "B", vb::Variant::fromByte(8)},
        {SettingStore::Station, "A", vb::Variant(false)},
    };
    settings::SettingsValues now = loaded;
    now[1].value = vb::Variant::fromByte(9);
    now.append({SettingStore::Preference, "C", vb::Variant("x")});
    // A is unchanged in both stores and is left out; B changed and C is new, and they come back in
    // their order.
    const settings::SettingsValues changed = settings::ChangedSettings(loaded, now);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0].key, "B");
    EXPECT_EQ(changed[1].key, "C");
}

}  // namespace
