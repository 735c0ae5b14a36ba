#pragma once

#include <QList>
#include <QString>

#include "platform/vb/variant.h"

// The settings map of the settings window: every value control's store, key, type and
// the conversions used when the value is shown and saved. Saving writes only the values
// that differ from what the window showed when it opened, so that a setting another
// workstation saved meanwhile is not overwritten by an untouched control.
namespace settings {

enum class SettingStore {
    Preference,  // a row of tbl_preferences2, shared by all workstations
    Station,     // a column of this workstation's Stations row
};

struct SettingValue {
    SettingStore store = SettingStore::Preference;
    QString key;
    vb::Variant value;
};

// The values of the controls as they would be saved, preferences in their save order.
using SettingsValues = QList<SettingValue>;

// The entries of `now` whose value differs from the entry of the same store and key in
// `loaded`, or that `loaded` lacks, in the order of `now`.
SettingsValues ChangedSettings(const SettingsValues& loaded, const SettingsValues& now);

// The value of key in `values`; Empty when it is not there.
vb::Variant SettingOf(const SettingsValues& values, SettingStore store, const QString& key);

// The preference type of a key of the map (1 Boolean, 2 Byte, 3 Integer, 4 Long, 8 Date,
// 10 Text); 0 for a key that is not in the map.
int PreferenceType(const QString& key);

// Sets the program's variable of preference key to value.
void ApplyPreference(const QString& key, const vb::Variant& value);

// The print font size box after it loses the focus: its leading number held between 6
// and 30 (a text without a number counts as 0).
QString GuardPrintFontSize(const QString& text);
// The wrap length box after it loses the focus: its leading number, emptied unless it
// lies above 10 and below 200.
QString GuardPrintTextWrapLen(const QString& text);
// The grid font size after a step button: Index 0 adds 1, Index 1 takes 1 away; the
// result is held between 8 and 14.
QString StepFontSize(const QString& text, int Index);

// A printer offset as its box shows it (the sign changed), and the stored value of a
// box's text (the sign changed, held within the 32-bit range).
QString OffsetShown(qint32 stored);
qint32 OffsetToSave(const QString& text);

// The alarm sound box: "[System]" for the system sound (an empty preference).
inline constexpr const char* kSystemSound = "[System]";
QString AlarmSoundShown(const QString& stored);
QString AlarmSoundToSave(const QString& box);

// The normal appointment colour as saved: &HEEEEEE for system colours and values beyond
// &HFFFFFF.
inline constexpr qint32 kDefaultNormalTerminColor = 0xEEEEEE;
qint32 NormalTerminColorToSave(qint32 color);

// What the password box shows while a password is set: the password itself can't be
// shown, only that there is one.
inline constexpr const char* kPasswordPlaceholder =
    "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";

}  // namespace settings
