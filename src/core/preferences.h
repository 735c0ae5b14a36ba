#pragma once

#include <QString>
#include <functional>

#include "platform/vb/variant.h"

// The program-wide preferences store: one row per name in tbl_preferences2, shared by
// all workstations. Type codes are the database field types: 1 Boolean, 2 Byte,
// 3 Integer, 4 Long, 6 Single, 7 Double, 8 Date, 10 Text. A row holds its value in the
// column of its own type (1, 4, 6, 8 or 10).
namespace core {

// What a read or write of the store does when it could not reach the database (a network
// folder that drops): show it in the store's own box like any other database error, or
// raise it to the caller (UnreachableDatabase), as the steps of the start do, which tell it
// once and never take it for an empty value.
enum class Unreachable { Shown, Raised };

// The value of preference Name. A name read for the first time is stored with Default
// (with DataType 10 the default is always empty text) and Default is returned. A row's
// value is read from the column of its own type, or of DataType with UseGivenType, and a
// text row read as another type is converted. Gives Empty when the database can't be
// used; a database error shows a box and gives what was read so far.
vb::Variant GetPreference(const QString& Name, int DataType, const vb::Variant& Default,
                          bool UseGivenType = false, Unreachable unreachable = Unreachable::Shown);

// GetPreference without the box: a database error is raised, with what was read so far
// left in result. A default that can't be stored is shown as StorePreference shows it and
// given all the same, unless the store could not reach the database: that is raised too.
vb::Variant ReadPreference(const QString& Name, int DataType, const vb::Variant& Default,
                           bool UseGivenType, vb::Variant& result);

// Stores Value as preference Name. A new row gets the type DataType (2 and 3 stored as
// 4, 7 as 6); an existing row keeps its type, which chooses the column, unless
// UseGivenType makes DataType choose it. A database error shows a warning box.
void SavePreference(const QString& Name, const vb::Variant& Value, int DataType,
                    bool UseGivenType = false, Unreachable unreachable = Unreachable::Shown);

// SavePreference that, with OnlyWhenMissing, adds the row only while there is none and
// then changes nothing: AlreadyThere when a row was there (as when another workstation
// stored the preference after this one found none).
enum class Stored { Written, AlreadyThere, Failed };
Stored StorePreference(const QString& Name, const vb::Variant& Value, int DataType,
                       bool UseGivenType, bool OnlyWhenMissing,
                       Unreachable unreachable = Unreachable::Shown);

// For tests: called with the name when a read finds no row, before the default is added.
std::function<void(const QString&)>& missingPreferenceHook();

// Reads every program preference into its variable (core/program_preferences.h),
// storing the defaults of names not stored yet. A value that can't be read keeps its
// variable's previous value and is reported; loading goes on with the next one. A read that
// could not reach the database ends the loading: it is raised (UnreachableDatabase).
void LoadPreferences();

}  // namespace core
