/*
 * Holds the fixed table of Jet functions the translator knows, each with its Jet name, its SQLite
 * name, its range of arguments, its result type and the form in which it is written, and a lookup
 * by name that ignores case and a trailing "$". The table is a function-local static built once
 * and never changed, so the lookup's index can keep pointers into it.
 */
#include "platform/db/sql/jet_functions.h"

#include <QHash>

namespace db {

namespace {
using T = JetValueType;
using F = JetFunctionForm;
}  // namespace

const std::vector<JetFunction>& jetFunctions() {
    // IIf, Nz and IsNull have no SQLite name because they are written as CASE, COALESCE and IS
    // NULL rather than as calls; Sum, First and Last use aggregates registered under their own
    // names, while Count, Avg, Min and Max map onto SQLite's built-ins.
    static const std::vector<JetFunction> kFunctions = {
        {"Now", "vb_now", 0, 0, T::Date, F::Scalar},
        {"Date", "vb_date", 0, 0, T::Date, F::Scalar},
        {"Time", "vb_time", 0, 0, T::Date, F::Scalar},
        {"Int", "vb_int", 1, 1, T::Number, F::Scalar},
        {"Fix", "vb_fix", 1, 1, T::Number, F::Scalar},
        {"Abs", "vb_abs", 1, 1, T::Number, F::Scalar},
        {"Sgn", "vb_sgn", 1, 1, T::Number, F::Scalar},
        {"Round", "vb_round", 1, 2, T::Number, F::Scalar},
        {"Val", "vb_val", 1, 1, T::Number, F::Scalar},
        {"Len", "vb_len", 1, 1, T::Number, F::Scalar},
        {"InStr", "vb_instr", 2, 4, T::Number, F::Scalar},
        {"Left", "vb_left", 2, 2, T::Text, F::Scalar},
        {"Right", "vb_right", 2, 2, T::Text, F::Scalar},
        {"Mid", "vb_mid", 2, 3, T::Text, F::Scalar},
        {"UCase", "vb_ucase", 1, 1, T::Text, F::Scalar},
        {"LCase", "vb_lcase", 1, 1, T::Text, F::Scalar},
        {"Trim", "vb_trim", 1, 1, T::Text, F::Scalar},
        {"LTrim", "vb_ltrim", 1, 1, T::Text, F::Scalar},
        {"RTrim", "vb_rtrim", 1, 1, T::Text, F::Scalar},
        {"StrComp", "vb_strcomp", 2, 3, T::Number, F::Scalar},
        {"CStr", "vb_cstr", 1, 1, T::Text, F::Scalar},
        {"CLng", "vb_clng", 1, 1, T::Number, F::Scalar},
        {"CInt", "vb_cint", 1, 1, T::Number, F::Scalar},
        {"CByte", "vb_cbyte", 1, 1, T::Number, F::Scalar},
        {"CDbl", "vb_cdbl", 1, 1, T::Number, F::Scalar},
        {"CBool", "vb_cbool", 1, 1, T::Number, F::Scalar},
        {"CDate", "vb_cdate", 1, 1, T::Date, F::Scalar},
        {"DateValue", "vb_datevalue", 1, 1, T::Date, F::Scalar},
        {"TimeValue", "vb_timevalue", 1, 1, T::Date, F::Scalar},
        {"DateSerial", "vb_dateserial", 3, 3, T::Date, F::Scalar},
        {"TimeSerial", "vb_timeserial", 3, 3, T::Date, F::Scalar},
        {"Year", "vb_year", 1, 1, T::Number, F::Scalar},
        {"Month", "vb_month", 1, 1, T::Number, F::Scalar},
        {"Day", "vb_day", 1, 1, T::Number, F::Scalar},
        {"Hour", "vb_hour", 1, 1, T::Number, F::Scalar},
        {"Minute", "vb_minute", 1, 1, T::Number, F::Scalar},
        {"Second", "vb_second", 1, 1, T::Number, F::Scalar},
        {"Weekday", "vb_weekday", 1, 2, T::Number, F::Scalar},
        {"DateAdd", "vb_dateadd", 3, 3, T::Date, F::Scalar},
        {"DateDiff", "vb_datediff", 3, 4, T::Number, F::Scalar},
        {"Format", "vb_format", 1, 2, T::Text, F::Scalar},
        {"IIf", "", 3, 3, T::Unknown, F::IIf},
        {"Nz", "", 1, 2, T::Unknown, F::Nz},
        {"IsNull", "", 1, 1, T::Boolean, F::IsNull},
        {"Count", "count", 1, 1, T::Number, F::BuiltinAggregate},
        {"Sum", "jet_sum", 1, 1, T::Number, F::Aggregate},
        {"Avg", "avg", 1, 1, T::Number, F::BuiltinAggregate},
        {"Min", "min", 1, 1, T::Unknown, F::BuiltinAggregate},
        {"Max", "max", 1, 1, T::Unknown, F::BuiltinAggregate},
        {"First", "jet_first", 1, 1, T::Unknown, F::Aggregate},
        {"Last", "jet_last", 1, 1, T::Unknown, F::Aggregate},
    };
    return kFunctions;
}

const JetFunction* findJetFunction(const QString& name) {
    // Built on the first call from the lowercased Jet names; the pointers stay valid because the
    // vector is never changed after it is built.
    static const QHash<QString, const JetFunction*> kByName = [] {
        QHash<QString, const JetFunction*> map;
        for (const JetFunction& f : jetFunctions())
            map.insert(QString::fromLatin1(f.jetName).toLower(), &f);
        return map;
    }();
    // "LEFT$" becomes "left" and finds Left; "Left$$" loses only one "$" and finds nothing, as
    // does any unknown name.
    QString key = name.toLower();
    if (key.endsWith(QLatin1Char('$')))
        key.chop(1);
    return kByName.value(key, nullptr);
}

}  // namespace db
