/*
 * Ties program preference keys to the global variables they set, compares settings lists, and
 * converts settings values between what the window shows and what is stored. preferenceKeys pairs
 * each key with a type number and a setter. PreferenceType and ApplyPreference look keys up there:
 * an unknown key gives 0 or does nothing. The guard, step and offset functions read a text's
 * leading number with Val, then clamp or reject it.
 */
#include "settings/settings_map.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "core/date_formats.h"
#include "core/program_preferences.h"
#include "platform/ui/grid_color.h"
#include "platform/vb/conversions.h"
#include "platform/vb/val.h"

namespace settings {

namespace {

struct PreferenceKey {
    int type;
    std::function<void(const vb::Variant&)> apply;
};

// Each setter keeps a reference to its variable and writes through it whenever it is called.
template <typename T>
std::function<void(const vb::Variant&)> flag(T& variable) {
    return [&variable](const vb::Variant& v) { variable = v.toBool(); };
}

std::function<void(const vb::Variant&)> number(int& variable) {
    return [&variable](const vb::Variant& v) { variable = vb::CLng(v); };
}

std::function<void(const vb::Variant&)> number32(qint32& variable) {
    return [&variable](const vb::Variant& v) { variable = vb::CLng(v); };
}

std::function<void(const vb::Variant&)> text(QString& variable) {
    return [&variable](const vb::Variant& v) { variable = v.toString(); };
}

const QHash<QString, PreferenceKey>& preferenceKeys() {
    using namespace core;
    // The table is built once, on the first call, and shared by every later call. The type number
    // is what PreferenceType returns for the key.
    static const QHash<QString, PreferenceKey> keys = {
        {QStringLiteral("BearbeiterSubscriptionRequired"),
         {1, flag(gBearbeiterSubscriptionRequired)}},
        {QStringLiteral("PatsDisabled"), {1, flag(gPatsDisabled)}},
        {QStringLiteral("AllowCollisions"), {1, flag(gAllowCollisions)}},
        {QStringLiteral("PatSimultaneousProhibit"), {1, flag(gPatSimultaneousProhibit)}},
        {QStringLiteral("DeleteBasicCustomer"), {1, flag(gDeleteBasicCustomer)}},
        {QStringLiteral("Anrede_im_Tagesplan"), {1, flag(gAnrede_im_Tagesplan)}},
        {QStringLiteral("Telefon_im_Tagesplan"), {1, flag(gTelefon_im_Tagesplan)}},
        {QStringLiteral("KdNr_im_Tagesplan"), {1, flag(gKdNr_im_Tagesplan)}},
        {QStringLiteral("Geburtsdatum_im_Tagesplan"), {1, flag(gGeburtsdatum_im_Tagesplan)}},
        {QStringLiteral("Adr_im_Tagesplan"), {1, flag(gAdr_im_Tagesplan)}},
        {QStringLiteral("PersInfo_im_Tagesplan"), {1, flag(gPersInfo_im_Tagesplan)}},
        {QStringLiteral("Bearbeiter_im_Tagesplan"), {1, flag(gBearbeiter_im_Tagesplan)}},
        {QStringLiteral("Appointmentinfo_im_Tagesplan"), {1, flag(gAppointmentinfo_im_Tagesplan)}},
        {QStringLiteral("PatTerminDruckOhneRaum"), {1, flag(gPatTerminDruckOhneRaum)}},
        {QStringLiteral("UserUsername_as_Computername"), {1, flag(gUserUsername_as_Computername)}},
        {QStringLiteral("Hide_XXXXX_Cols"), {1, flag(gHide_XXXXX_Cols)}},
        {QStringLiteral("UseMilitaryTime"), {1, flag(gUseMilitaryTime)}},
        {QStringLiteral("HourSeparatorLinesVisible"), {1, flag(gHourSeparatorLinesVisible)}},
        {QStringLiteral("AlarmRepeat"), {1, flag(gAlarmRepeat)}},
        {QStringLiteral("TableToolTipsEnabled"), {1, flag(gTableToolTipsEnabled)}},
        {QStringLiteral("DayTableFontSize"), {2, number(gDayTableFontSize)}},
        {QStringLiteral("PrintFontSize"), {2, number(gPrintFontSize)}},
        {QStringLiteral("FillSubsequentCelldetails"), {2, number(gFillSubsequentCelldetails)}},
        {QStringLiteral("NormalTerminColor"), {4, number32(gNormalTerminColor)}},
        {QStringLiteral("TableFixedRowColBackColor"), {4, number32(gTableFixedRowColBackColor)}},
        {QStringLiteral("FontColorAutomatic"), {1, flag(gFontColorAutomatic)}},
        {QStringLiteral("AdminPW"), {10, text(gAdminPW)}},
        {QStringLiteral("PrintHeaderEnabled"), {1, flag(gPrintHeaderEnabled)}},
        {QStringLiteral("PrinterLeftOffset"), {4, number32(gPrinterLeftOffset)}},
        {QStringLiteral("PrinterTopOffset"), {4, number32(gPrinterTopOffset)}},
        {QStringLiteral("PrintTextWrapLen"), {3, number(gPrintTextWrapLen)}},
        // Read by the backup from the table itself: no variable.
        {QStringLiteral("BackupDate2FileName"), {1, [](const vb::Variant&) {}}},
        {QStringLiteral("BackupReminder"), {2, number(gBackupReminder)}},
        {QStringLiteral("AlarmSoundFile"), {10, text(gAlarmSoundFile)}},
        {QStringLiteral("CopyMusterDatum"),
         {8, [](const vb::Variant& v) { gCopyMusterDatum = v.dateValue(); }}},
    };
    return keys;
}

// The leading number of a text, as Val reads it; 0 without one.
double leadingNumber(const QString& text) {
    return vb::Val(text);
}

}  // namespace

SettingsValues ChangedSettings(const SettingsValues& loaded, const SettingsValues& now) {
    SettingsValues changed;
    // Only entries of now are tested, so a setting missing from now is never reported. An entry
    // that loaded lacks, or whose value differs for the same store and key, is changed.
    for (const SettingValue& entry : now) {
        const auto before =
            std::find_if(loaded.begin(), loaded.end(), [&](const SettingValue& old) {
                return old.store == entry.store && old.key == entry.key;
            });
        if (before == loaded.end() || before->value != entry.value)
            changed.append(entry);
    }
    return changed;
}

vb::Variant SettingOf(const SettingsValues& values, SettingStore store, const QString& key) {
    // The first entry with that store and key wins; none gives an empty Variant.
    for (const SettingValue& entry : values)
        if (entry.store == store && entry.key == key)
            return entry.value;
    return {};
}

int PreferenceType(const QString& key) {
    const auto found = preferenceKeys().constFind(key);
    return found == preferenceKeys().constEnd() ? 0 : found->type;
}

void ApplyPreference(const QString& key, const vb::Variant& value) {
    const auto found = preferenceKeys().constFind(key);
    if (found != preferenceKeys().constEnd())
        found->apply(value);
}

QString GuardPrintFontSize(const QString& text) {
    const double value = leadingNumber(text);
    // Only the leading number is tested: "12pt" stays "12pt", "4" becomes "6", and "abc" (read as
    // 0) becomes "6".
    if (value < 6)
        return QStringLiteral("6");
    if (value > 30)
        return QStringLiteral("30");
    return text;
}

QString GuardPrintTextWrapLen(const QString& text) {
    const double value = leadingNumber(text);
    // 10 and 200 themselves are rejected and give "". An accepted value is written back as the
    // number alone, so "50 chars" becomes "50".
    if (value <= 10 || value >= 200)
        return QString();
    return vb::CStr(vb::Variant(value));
}

QString StepFontSize(const QString& text, int Index) {
    // Index 0 adds 1 and Index 1 subtracts 1, then the result is held between 8 and 14. For
    // example, "13" with Index 0 gives 14, and "8" with Index 1 stays 8.
    const double value = std::clamp(leadingNumber(text) - (Index * 2 - 1), 8.0, 14.0);
    return vb::CStr(vb::Variant(value));
}

QString OffsetShown(qint32 stored) {
    // Widened to 64 bits before negating, so the lowest qint32 does not overflow.
    return QString::number(-static_cast<qint64>(stored));
}

qint32 OffsetToSave(const QString& text) {
    // The shown value is rounded and negated back, so "12.6" gives -13. It is then held within
    // qint32's range before the cast.
    const double negated = -std::round(leadingNumber(text));
    return static_cast<qint32>(std::clamp(negated,
                                          static_cast<double>(std::numeric_limits<qint32>::min()),
                                          static_cast<double>(std::numeric_limits<qint32>::max())));
}

QString AlarmSoundShown(const QString& stored) {
    // An empty stored name shows as kSystemSound, and AlarmSoundToSave maps that text back to "".
    return stored.isEmpty() ? QString::fromLatin1(kSystemSound) : stored;
}

QString AlarmSoundToSave(const QString& box) {
    return box == QLatin1String(kSystemSound) ? QString() : box.trimmed();
}

qint32 NormalTerminColorToSave(qint32 color) {
    // System colors, negative values and anything above 0xFFFFFF are replaced by the default.
    if (ui::isSystemColor(color) || color < 0 || color > 0xFFFFFF)
        return kDefaultNormalTerminColor;
    return color;
}

}  // namespace settings
