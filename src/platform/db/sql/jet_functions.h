#pragma once

#include <QString>
#include <vector>

namespace db {

// What a Jet expression yields, as far as the statement text tells. A Date is a number
// (OLE days) that reads back as a date.
enum class JetValueType { Unknown, Number, Text, Boolean, Date };

// How a Jet function is written in SQLite.
enum class JetFunctionForm {
    Scalar,            // a function registered on the connection under sqlName
    Aggregate,         // an aggregate registered on the connection under sqlName
    BuiltinAggregate,  // one of SQLite's own aggregates (count, sum, avg, min, max)
    IIf,               // IIf(condition, a, b): a CASE expression
    Nz,                // Nz(value[, default]): COALESCE
    IsNull,            // IsNull(value): value IS NULL
};

// A function that Jet SQL statements may call.
struct JetFunction {
    const char* jetName;  // the name in Jet SQL ("Left"; "Left$" is the same function)
    const char* sqlName;  // the name in SQLite
    int minArgs;
    int maxArgs;
    JetValueType result;
    JetFunctionForm form;
};

// Every function the translator knows.
const std::vector<JetFunction>& jetFunctions();

// The function of a name, compared without regard to case and without a trailing "$";
// nullptr when there is none.
const JetFunction* findJetFunction(const QString& name);

}  // namespace db
