/*
 * Checks the VB-style conversions: Val reading a text's leading number, the C-functions rounding
 * halves to even and raising overflow outside each type's range, IsNumeric, Nz and IIf, and Int,
 * Fix, Round, Sgn and Abs. RegionalTest sets a region for a test's scope. That matters for texts
 * converted by CInt, CDbl and IsNumeric, but not for Val. errorOf turns a raised VbError into its
 * number so that error cases fit into EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include "locale_guard.h"
#include "platform/vb/conversions.h"
#include "platform/vb/number_functions.h"
#include "platform/vb/val.h"
#include "platform/vb/vb_error.h"

using namespace vb;

namespace {

// Returns the number of the VbError the call raises, or 0 when it returns; any other exception
// escapes and fails the test.
int errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(Val, ReadsTheLeadingNumber) {
    RegionalTest german;  // Val ignores the region: "," never is a decimal point
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"  12 34abc", 1234},
        {"\t\n7", 7},
        {"&HFF", 255},
        {"&hff", 255},
        {"&HFFFF", -1},
        {"&HFFFF&", 65535},
        {"&O17", 15},
        {"1.5e2", 150},
        {"2d3", 2000},
        {"1e", 1},
        {"", 0},
        {"-.5", -0.5},
        {"1,5", 1},
        {"+3.25.7", 3.25},
        {"abc12", 0},
        {"1615 198th St", 1615198},
        {".", 0},
    };
    // Val drops whitespace inside the number, so "1615 198th St" reads 1615198. "&HFFFF" without a
    // trailing & is taken as a 16-bit value, giving -1.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(c.text), c.expected) << c.text;
    EXPECT_EQ(errorOf([] { Val("1e400"); }), kErrOverflow);
    EXPECT_EQ(Val("1e-400"), 0.0);
}

TEST(Conversions, WholeNumbersRoundHalvesToEvenAndCheckTheirRange) {
    RegionalTest german;
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2. So 32767.5 rounds to 32768 and
    // overflows, while -32768.5 rounds to -32768 and fits.
    const struct {
        double value;
        int expected;  // 0 with an error
        int error;
    } intCases[] = {
        {0.5, 0, 0},
        {1.5, 2, 0},
        {2.5, 2, 0},
        {-2.5, -2, 0},
        {2.5000001, 3, 0},
        {32767.4, 32767, 0},
        {32767.5, 0, kErrOverflow},
        {-32768.5, -32768, 0},
        {-32769, 0, kErrOverflow},
    };
    for (const auto& c : intCases) {
        if (c.error) {
            EXPECT_EQ(errorOf([&] { CInt(c.value); }), c.error) << c.value;
        } else {
            EXPECT_EQ(CInt(c.value), c.expected) << c.value;
        }
    }
    EXPECT_EQ(CByte(255.4), 255);
    EXPECT_EQ(errorOf([] { CByte(255.5); }), kErrOverflow);
    EXPECT_EQ(errorOf([] { CByte(256); }), kErrOverflow);
    EXPECT_EQ(errorOf([] { CByte(-1); }), kErrOverflow);
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
    EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), kErrOverflow);
    // Texts in the regional form, Booleans and Empty convert; Null and words do not.
    EXPECT_EQ(CInt("1,5"), 2);
    EXPECT_EQ(CLng(" 42 "), 42);
    EXPECT_EQ(CInt(true), -1);
    EXPECT_EQ(CInt(Variant()), 0);
    EXPECT_EQ(errorOf([] { CInt(Variant::null()); }), kErrInvalidUseOfNull);
    EXPECT_EQ(errorOf([] { CLng("abc"); }), kErrTypeMismatch);
    // The scaled value is ten thousand times the currency: 1.23456 keeps four decimals as 1.2346,
    // i.e. 12346.
    EXPECT_EQ(CCur(1.23456).currencyScaled(), 12346);
    EXPECT_EQ(CDbl("2,5"), 2.5);
}

TEST(Conversions, TestsAndDefaults) {
    RegionalTest us(QLocale::English, QLocale::UnitedStates);
    // In the US region "," groups thousands, so "1,234.5" is numeric. Empty counts as numeric, but
    // an empty string, Null and a date do not.
    EXPECT_TRUE(IsNumeric("1,234.5"));
    EXPECT_TRUE(IsNumeric(Variant()));
    EXPECT_FALSE(IsNumeric(""));
    EXPECT_FALSE(IsNumeric("12a"));
    EXPECT_FALSE(IsNumeric(Variant::null()));
    EXPECT_FALSE(IsNumeric(Variant::fromDate(45000)));
    EXPECT_EQ(Nz(Variant::null(), 0), Variant(0));
    EXPECT_EQ(Nz("x", 0), Variant("x"));
    EXPECT_EQ(IIf(Variant::null(), "yes", "no"), Variant("no"));
    EXPECT_EQ(IIf(-1, "yes", "no"), Variant("yes"));
}

TEST(NumberFunctions, IntFixRoundSgn) {
    // Int goes down and Fix toward zero, which differ only for negative values.
    EXPECT_EQ(Int(-2.5), -3);
    EXPECT_EQ(Fix(-2.5), -2);
    EXPECT_EQ(Int(2.9), 2);
    const struct {
        double value;
        int digits;
        double expected;
    } rounds[] = {
        {2.5, 0, 2},      {3.5, 0, 4},      {-2.5, 0, -2},           {0.125, 2, 0.12},
        {0.135, 2, 0.14}, {2.675, 2, 2.68}, {1234.5678, 2, 1234.57}, {-0.4, 0, 0},
    };
    // Halves go to even on the decimal digit: 0.125 gives 0.12 and 0.135 gives 0.14. 2.675 is
    // expected to give 2.68 although the nearest double lies just below 2.675.
    for (const auto& r : rounds)
        EXPECT_DOUBLE_EQ(Round(r.value, r.digits), r.expected) << r.value;
    EXPECT_EQ(errorOf([] { Round(1.0, -1); }), kErrInvalidProcedureCall);
    EXPECT_EQ(Sgn(-0.1), -1);
    EXPECT_EQ(Sgn(0), 0);
    EXPECT_EQ(Abs(-3.5), 3.5);
}
