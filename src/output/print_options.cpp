/*
 * Keeps the print dialog's rules that need no window: clamping and reading the copies text,
 * restoring the stored mode, and working out which print modes a view offers.
 */
#include "output/print_options.h"

#include <cmath>

#include "platform/vb/val.h"

namespace output {

QString ClampCopyText(const QString& text) {
    // Example: "0.5" becomes "1", "31" becomes "30", and "2.7abc" is kept as typed, since its
    // value 2.7 lies within range.
    const double value = vb::Val(text);
    if (value < 1)
        return QStringLiteral("1");
    if (value > kMaxCopies)
        return QString::number(kMaxCopies);
    return text;
}

int CopyCountOf(const QString& text) {
    return static_cast<int>(std::nearbyint(vb::Val(text)));
}

int RestoredPrintMode(int stored) {
    return stored >= 0 && stored <= 3 ? stored : 0;
}

PrintOffer OfferForView(int tableMode, std::array<bool, 4> visible, int savedMode) {
    PrintOffer offer;
    // Option 3 is made visible before the choice, so a saved mode 3 always holds; savedMode must
    // be 0 to 3, as RestoredPrintMode gives.
    visible[3] = true;
    // Example: view 0, saved mode 1 hidden: selected becomes 3, and case 0 then shows option 1 but
    // leaves the selection at 3.
    offer.selected = visible[savedMode] ? savedMode : 3;
    switch (tableMode) {
        case 0:
            visible[1] = true;
            offer.gapsForced = true;
            break;
        case 1:
            // A person's list hides option 1 and always selects option 3, whatever was saved.
            visible[1] = false;
            offer.selected = 3;
            offer.mail = true;
            break;
        case 15:
        case 16:
            visible[1] = false;
            // The selection chosen above is left unchanged here.
            visible[3] = false;
            break;
        case -1:
            // The appointment window keeps only option 2, which is always selected.
            visible[0] = false;
            visible[1] = false;
            visible[3] = false;
            offer.selected = 2;
            break;
        default:
            break;
    }
    offer.visible = visible;
    return offer;
}

}  // namespace output
