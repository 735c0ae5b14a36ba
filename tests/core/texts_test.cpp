#include "core/texts.h"

#include <gtest/gtest.h>

namespace {

class LoadTextTest : public ::testing::Test {
  protected:
    void SetUp() override { core::setTextLanguage(QStringLiteral("EN")); }
    void TearDown() override { core::setTextLanguage({}); }
};

TEST_F(LoadTextTest, FillsThePlaceholderOfAText) {
    EXPECT_EQ(core::LoadText(103, {"%s", "Vesk"}), "Do you want to quit Vesk?");
    EXPECT_EQ(core::LoadText(103), "Do you want to quit %s?");
}

TEST_F(LoadTextTest, PicksTheTableOfTheLanguage) {
    const struct {
        const char* language;
        const char* name;
    } cases[] = {{"DE", "Deutsch"}, {"EN", "English"}, {"SP", "Español"}};
    for (const auto& c : cases) {
        core::setTextLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(core::LoadText(100), QString::fromUtf8(c.name)) << c.language;
        EXPECT_EQ(core::LoadText(101), QString::fromLatin1(c.language));
        EXPECT_EQ(core::LoadText(102), "Vesk");
    }
}

}  // namespace
