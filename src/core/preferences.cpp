/*
 * Reads and writes named program settings in tbl_preferences2, one row per name, and loads the
 * whole set into the program's global variables at start. Each row keeps a type code in
 * prf_data_type and its value in that type's column; Byte and Integer are stored as Long, Double
 * as Single. ReadPreference creates a missing row with its default through StorePreference, which
 * looks up and writes inside one transaction, and rereads the row when another writer got there
 * first. GetPreference and StorePreference show failures in a message box, calling
 * PassOnUnreachable first when asked. LoadPreferences reads key by key through loadStep, so a
 * failing key leaves its variable unchanged and the load goes on.
 */
#include "core/preferences.h"

#include <algorithm>
#include <functional>

#include "core/admin_lock.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/shutdown_request.h"
#include "core/texts.h"
#include "core/unreachable_database.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/val.h"
#include "platform/vb/vb_error.h"

namespace core {

namespace {

const QString kPreferencesTable = QStringLiteral("tbl_preferences2");

// The codes written to and read from prf_data_type.
enum TypeCode : int {
    kBoolean = 1,
    kByte = 2,
    kInteger = 3,
    kLong = 4,
    kSingle = 6,
    kDouble = 7,
    kDate = 8,
    kText = 10,
};

QString selectStatement() {
    return QStringLiteral("SELECT * FROM ") + kPreferencesTable +
           QStringLiteral(" WHERE prf_name = ?;");
}

// Only five stored types have a column. Any other code gives "", and StorePreference then writes
// the row with no value.
QString columnOfType(int type) {
    switch (type) {
        case kText:
            return QStringLiteral("prf_text_value");
        case kBoolean:
            return QStringLiteral("prf_bool_value");
        case kDate:
            return QStringLiteral("prf_date_value");
        case kLong:
            return QStringLiteral("prf_long_value");
        case kSingle:
            return QStringLiteral("prf_single_value");
        default:
            return {};
    }
}

// Example: a Byte or Integer preference is stored with type 4 in prf_long_value, a Double with
// type 6 in prf_single_value.
int storedTypeOf(int type) {
    if (type == kByte || type == kInteger)
        return kLong;
    if (type == kDouble)
        return kSingle;
    return type;
}

// The text of a text row converted to the type the caller asked for.
vb::Variant convertText(const QString& text, int DataType) {
    // A text request gets the text unchanged. For any other type an empty text gives 0, so CBool,
    // DateValue and Val never see an empty string.
    if (DataType == kText)
        return text;
    if (text.isEmpty())
        return 0;
    switch (DataType) {
        case kBoolean:
            return vb::CBool(text);
        case kDate:
            return vb::Variant::fromDate(vb::DateValue(text));
        case kInteger:
        case kLong:
            return vb::Val(text);
        case kSingle:
            return vb::Variant::fromSingle(static_cast<float>(vb::CDbl(text)));
        default:
            return text;
    }
}

// type is the stored type (or the requested one with UseGivenType) and chooses the column.
// DataType matters only for text rows, whose text is converted to it after result has received the
// raw text.
vb::Variant readRow(const db::Recordset& row, int type, int DataType, vb::Variant& result) {
    switch (type) {
        case kText: {
            const vb::Variant stored = row.value(QStringLiteral("prf_text_value"));
            result = stored.isNull() ? QString() : vb::CStr(stored);
            return convertText(result.toString(), DataType);
        }
        case kBoolean:
            return row.value(QStringLiteral("prf_bool_value"));
        case kDate: {
            const vb::Variant stored = row.value(QStringLiteral("prf_date_value"));
            // A Null date gives date 0.
            return stored.isNull() ? vb::Variant::fromDate(0) : stored;
        }
        case kLong:
        case kInteger: {
            const vb::Variant stored = row.value(QStringLiteral("prf_long_value"));
            // A Null Long gives 0.0; any other value goes through its text and Val.
            return stored.isNull() ? vb::Variant(0.0) : vb::Variant(vb::Val(vb::CStr(stored)));
        }
        case kSingle: {
            const vb::Variant stored = row.value(QStringLiteral("prf_single_value"));
            return stored.isNull() ? vb::Variant::fromSingle(0) : stored;
        }
        default:
            return 0;
    }
}

QString quoted(const QString& text) {
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

}  // namespace

vb::Variant ReadPreference(const QString& Name, int DataType, const vb::Variant& Default,
                           bool UseGivenType, vb::Variant& result) {
    // A text preference always defaults to "", whatever Default the caller passes.
    const vb::Variant defaultValue = DataType == kText ? vb::Variant(QString()) : Default;
    // With no usable database the answer is an Empty Variant, not the default.
    if (!gDB_Open_Temp())
        return {};
    db::Recordset row =
        gDB.openRecordset(selectStatement(), db::RecordsetType::ForwardOnly, {Name});
    if (row.eof()) {
        // The hook, when one is installed, hears of each missing name before its row is created.
        if (missingPreferenceHook())
            missingPreferenceHook()(Name);
        // OnlyWhenMissing is true here, so an existing row is never overwritten by the default.
        // Written or Failed both give the default to the caller; only AlreadyThere leads to a
        // second read.
        if (StorePreference(Name, defaultValue, DataType, false, true, Unreachable::Raised) !=
            Stored::AlreadyThere)
            return defaultValue;
        // Another workstation stored it since the look-up: its value is kept and read.
        row = gDB.openRecordset(selectStatement(), db::RecordsetType::ForwardOnly, {Name});
        if (row.eof())
            return defaultValue;
    }
    // Without UseGivenType the row's stored type picks the column. A Null type counts as 0, which
    // readRow answers with 0.
    const int type =
        UseGivenType
            ? DataType
            : static_cast<int>(vb::CLng(vb::Nz(row.value(QStringLiteral("prf_data_type")), 0)));
    result = readRow(row, type, DataType, result);
    return result;
}

vb::Variant GetPreference(const QString& Name, int DataType, const vb::Variant& Default,
                          bool UseGivenType, Unreachable unreachable) {
    vb::Variant result;
    try {
        // On failure, result is returned after the message: Empty, unless a text row had already
        // been read into it.
        return ReadPreference(Name, DataType, Default, UseGivenType, result);
    } catch (const std::runtime_error& error) {
        if (unreachable == Unreachable::Raised)
            PassOnUnreachable();
        ui::MsgBox(QStringLiteral("Fehler beim Lesen des Parameters ") + quoted(Name) +
                       QStringLiteral(" aus der Tabelle ") + quoted(kPreferencesTable) +
                       QStringLiteral("\n\n") + QString::fromStdString(error.what()),
                   ui::vbOKOnly);
    }
    return result;
}

void SavePreference(const QString& Name, const vb::Variant& Value, int DataType, bool UseGivenType,
                    Unreachable unreachable) {
    StorePreference(Name, Value, DataType, UseGivenType, false, unreachable);
}

Stored StorePreference(const QString& Name, const vb::Variant& Value, int DataType,
                       bool UseGivenType, bool OnlyWhenMissing, Unreachable unreachable) {
    if (!gDB_Open_Temp())
        return Stored::Failed;
    try {
        // The look-up and the write hold the write lock together: copies that start together
        // on a new database each add a missing preference without colliding on its key, and
        // a default never overwrites what another workstation stored meanwhile.
        db::Transaction transaction(gDB);
        db::Recordset row =
            gDB.openRecordset(selectStatement(), db::RecordsetType::Dynaset, {Name});
        int type = 0;
        // A new row gets the stored form of the requested type, whatever UseGivenType says.
        if (row.eof()) {
            type = storedTypeOf(DataType);
            row.addNew();
            row.setValue(QStringLiteral("prf_name"), Name);
            row.setValue(QStringLiteral("prf_data_type"), type);
        } else if (OnlyWhenMissing) {
            // Returns inside the transaction without writing anything.
            return Stored::AlreadyThere;
        } else {
            row.edit();
            // UseGivenType only changes which column receives the value; prf_data_type of an
            // existing row is left as it is.
            type = UseGivenType ? DataType
                                : static_cast<int>(vb::CLng(
                                      vb::Nz(row.value(QStringLiteral("prf_data_type")), 0)));
        }
        const QString column = columnOfType(type);
        if (!column.isEmpty())
            row.setValue(column, Value);
        row.update();
        // The commit comes after update, so any throw before it leaves the transaction uncommitted
        // and reports Failed.
        transaction.commit();
    } catch (const std::runtime_error& error) {
        if (unreachable == Unreachable::Raised)
            PassOnUnreachable();
        ui::MsgBox(QStringLiteral("Fehler beim Speichern der Programmeinstellung für ") +
                       quoted(Name) + QStringLiteral(" in Tabelle ") + quoted(kPreferencesTable) +
                       QStringLiteral("\n\n") + QString::fromStdString(error.what()),
                   ui::vbExclamation);
        return Stored::Failed;
    }
    return Stored::Written;
}

std::function<void(const QString&)>& missingPreferenceHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}

namespace {

// One step of the load: reads the key and hands its value to apply, which converts it
// and sets the variable. A failure is reported and leaves the variable as it was; one that
// could not reach the database is raised.
void loadStep(const QString& key, int type, const vb::Variant& defaultValue,
              const std::function<void(const vb::Variant&)>& apply) {
    try {
        apply(GetPreference(key, type, defaultValue, false, Unreachable::Raised));
    } catch (const vb::VbError& error) {
        ui::MsgBox(error.text() +
                       QStringLiteral("\n\nError while reading program settings from table ") +
                       quoted(kPreferencesTable) + QStringLiteral(" in field ") + quoted(key),
                   ui::vbInformation,
                   QStringLiteral("Error #") + QString::number(error.number()) +
                       QStringLiteral(" while reading program settings"));
    } catch (const db::DbError& error) {
        // A database error calls PassOnUnreachable before its message; a VbError does not.
        PassOnUnreachable();
        ui::MsgBox(error.text() +
                       QStringLiteral("\n\nError while reading program settings from table ") +
                       quoted(kPreferencesTable) + QStringLiteral(" in field ") + quoted(key),
                   ui::vbInformation,
                   QStringLiteral("Error #") + QString::number(error.number()) +
                       QStringLiteral(" while reading program settings"));
    }
}

void loadBool(const QString& key, bool defaultValue, bool& variable) {
    loadStep(key, kBoolean, defaultValue, [&](const vb::Variant& v) { variable = vb::CBool(v); });
}

void loadByte(const QString& key, int defaultValue, int& variable) {
    loadStep(key, kByte, defaultValue, [&](const vb::Variant& v) { variable = vb::CByte(v); });
}

void loadLong(const QString& key, qint32 defaultValue, qint32& variable) {
    loadStep(key, kLong, defaultValue, [&](const vb::Variant& v) { variable = vb::CLng(v); });
}

void loadText(const QString& key, QString& variable) {
    // A text key's default is always "", so a missing row is created empty.
    loadStep(key, kText, QString(), [&](const vb::Variant& v) { variable = vb::CStr(v); });
}

// Reads a key only so that its row exists.
void touch(const QString& key, int type, const vb::Variant& defaultValue) {
    loadStep(key, type, defaultValue, [](const vb::Variant&) {});
}

// The largest colour value that NormalTerminColor accepts.
constexpr qint32 kWhite = 0xFFFFFF;
constexpr qint32 kDefaultTerminColor = 0xEEEEEE;

}  // namespace

void LoadPreferences() {
    // These five are set before the database check, so they hold values even when no database can
    // be used; every other variable keeps its earlier value then.
    gCurrentDate = vb::Date();
    gCopyMusterDatum = 0;
    gSearchDays = 180;
    gSortByStartTime = true;
    gAlarmRepeat = true;
    if (!gDB_Open_Temp())
        return;

    loadBool(QStringLiteral("Anrede_im_Tagesplan"), false, gAnrede_im_Tagesplan);
    loadBool(QStringLiteral("Telefon_im_Tagesplan"), false, gTelefon_im_Tagesplan);
    loadBool(QStringLiteral("KdNr_im_Tagesplan"), false, gKdNr_im_Tagesplan);
    loadBool(QStringLiteral("Geburtsdatum_im_Tagesplan"), false, gGeburtsdatum_im_Tagesplan);
    loadBool(QStringLiteral("Adr_im_Tagesplan"), false, gAdr_im_Tagesplan);
    loadBool(QStringLiteral("PersInfo_im_Tagesplan"), false, gPersInfo_im_Tagesplan);
    loadBool(QStringLiteral("Bearbeiter_im_Tagesplan"), false, gBearbeiter_im_Tagesplan);
    loadBool(QStringLiteral("Appointmentinfo_im_Tagesplan"), true, gAppointmentinfo_im_Tagesplan);
    loadBool(QStringLiteral("PatTerminDruckOhneRaum"), false, gPatTerminDruckOhneRaum);
    // Always false at load, and no row is read for it.
    gPersonListWithoutResources = false;
    loadBool(QStringLiteral("Hide_XXXXX_Cols"), false, gHide_XXXXX_Cols);
    // A missing row is created with the start of the current week.
    loadStep(QStringLiteral("CopyMusterDatum"), kDate,
             vb::Variant::fromDate(GetWeekStart(vb::Date())),
             [](const vb::Variant& v) { gCopyMusterDatum = vb::CDate(v); });
    // The default is true only for the English interface. The time format follows the loaded flag:
    // "h:nn A/P" when it is set, else "hh:nn".
    loadStep(QStringLiteral("UseMilitaryTime"), kBoolean, gLanguage == QLatin1String("EN"),
             [](const vb::Variant& v) {
                 gUseMilitaryTime = vb::CBool(v);
                 gTimeFormat =
                     gUseMilitaryTime ? QStringLiteral("h:nn A/P") : QStringLiteral("hh:nn");
             });
    loadByte(QStringLiteral("FillSubsequentCelldetails"), 1, gFillSubsequentCelldetails);
    loadBool(QStringLiteral("HourSeparatorLinesVisible"), true, gHourSeparatorLinesVisible);
    loadBool(QStringLiteral("TableToolTipsEnabled"), true, gTableToolTipsEnabled);
    loadLong(QStringLiteral("TableFixedRowColBackColor"), 0x80FFFF, gTableFixedRowColBackColor);
    // A value above 0xFFFFFF or below 0 falls back to 0xEEEEEE.
    loadStep(QStringLiteral("NormalTerminColor"), kLong, kDefaultTerminColor,
             [](const vb::Variant& v) {
                 const qint32 color = vb::CLng(v);
                 gNormalTerminColor = color > kWhite || color < 0 ? kDefaultTerminColor : color;
             });
    loadBool(QStringLiteral("FontColorAutomatic"), true, gFontColorAutomatic);
    loadBool(QStringLiteral("UserUsername_as_Computername"), false, gUserUsername_as_Computername);
    loadBool(QStringLiteral("KeepAdrList"), true, gKeepAdrList);
    loadBool(QStringLiteral("BearbeiterSubscriptionRequired"), false,
             gBearbeiterSubscriptionRequired);
    loadBool(QStringLiteral("PatsDisabled"), false, gPatsDisabled);
    loadBool(QStringLiteral("AllowCollisions"), false, gAllowCollisions);
    loadBool(QStringLiteral("PatSimultaneousProhibit"), false, gPatSimultaneousProhibit);
    loadBool(QStringLiteral("DeleteBasicCustomer"), true, gDeleteBasicCustomer);
    loadByte(QStringLiteral("BackupReminder"), 0, gBackupReminder);
    // These rows are created with date 0 or false when missing, and their values are not kept
    // here.
    touch(QStringLiteral("LastBackupSavedDate"), kDate, vb::Variant::fromDate(0));
    touch(QStringLiteral("LastBackupReminderDate"), kDate, vb::Variant::fromDate(0));
    touch(QStringLiteral("LastDefragDate"), kDate, vb::Variant::fromDate(0));
    touch(QStringLiteral("LastRepairDate"), kDate, vb::Variant::fromDate(0));
    touch(QStringLiteral("BackupDate2FileName"), kBoolean, false);
    loadText(QStringLiteral("BackupPath"), gBackupPath);
    loadText(QStringLiteral("LastBackupSavedOnStation"), gLastBackupStation);
    loadBool(QStringLiteral("PrintHeaderEnabled"), false, gPrintHeaderEnabled);
    loadLong(QStringLiteral("PrinterLeftOffset"), 0, gPrinterLeftOffset);
    // A stored 10 is read as -1000, the same as the default.
    loadStep(QStringLiteral("PrinterTopOffset"), kLong, -1000, [](const vb::Variant& v) {
        const qint32 offset = vb::CLng(v);
        gPrinterTopOffset = offset == 10 ? -1000 : offset;
    });
    loadStep(QStringLiteral("PrintTextWrapLen"), kInteger, 0,
             [](const vb::Variant& v) { gPrintTextWrapLen = vb::CInt(v); });
    loadByte(QStringLiteral("MailSeekInterval"), 20, gMailSeekInterval);
    // A stored size below 6 becomes 8, the default.
    loadStep(QStringLiteral("DayTableFontSize"), kByte, 8, [](const vb::Variant& v) {
        const int size = vb::CByte(v);
        gDayTableFontSize = size < 6 ? 8 : size;
    });
    loadByte(QStringLiteral("PrintFontSize"), 12, gPrintFontSize);
    // The change log is an installation's choice in its settings file, not a preference.
    gChangeLogEnabled = gChangeLogSetting;
    // The stored text goes through DecodeAdminPW before it reaches gAdminPW.
    loadStep(QStringLiteral("AdminPW"), kText, QString(),
             [](const vb::Variant& v) { gAdminPW = DecodeAdminPW(vb::CStr(v)); });
    loadText(QStringLiteral("AlarmSoundFile"), gAlarmSoundFile);
    loadBool(QStringLiteral("AlarmRepeat"), true, gAlarmRepeat);
    // Read for its row only: a pending request stays for the workstations that have not
    // obeyed it yet, and this one, which noted its number at the login, ignores it.
    loadStep(QStringLiteral("Shutdown"), kBoolean, false, [](const vb::Variant&) {});
}

}  // namespace core
