#pragma once

#include <QString>
#include <array>

// The rules of the print dialog that need no window: the copies box, the stored print
// mode and which print modes a view offers.
namespace output {

inline constexpr int kMaxCopies = 30;

// The text the copies box keeps after a change: "1" for a value below 1 (the value of the
// leading number; an empty or non-numeric text counts as 0), "30" above 30, otherwise the
// text as typed (fractions and trailing letters included).
QString ClampCopyText(const QString& text);
// The number of copies of a copies text: its value to the nearest whole number, halves to
// even.
int CopyCountOf(const QString& text);

// The print mode restored from the stored preference: 0 to 3 as stored, any other value
// the preference's default, 0.
int RestoredPrintMode(int stored);

// The print dialog's offer for a view mode (a calendar view mode, or -1 for the
// appointment window), applied to the options' visibility as the dialog has it.
struct PrintOffer {
    std::array<bool, 4> visible{};  // optPrintMode(0..3)
    int selected = 0;               // the option selected
    bool gapsForced = false;        // the gaps box shown whatever mode is selected (day plan)
    bool mail = false;              // the view is a person's appointment list
};
PrintOffer OfferForView(int tableMode, std::array<bool, 4> visible, int savedMode);

}  // namespace output
