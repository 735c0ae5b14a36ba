/*
 * Converts database column values into the numbers and texts of the reference model. Null, Empty
 * and a text with no number never raise an error; they give 0 or an empty text.
 */
#include "refdata/column_values.h"

#include "platform/db/row_reader.h"
#include "platform/vb/conversions.h"
#include "platform/vb/val.h"

namespace refdata {

double columnNumber(const vb::Variant& value) {
    switch (value.type()) {
        case vb::VarType::Empty:
        case vb::VarType::Null:
            return 0.0;
        case vb::VarType::String:
            return vb::Val(value.toString());
        default:
            return value.toDouble();
    }
}

double columnNumber(const db::RowReader& rows, int column) {
    double number = 0;
    // storedNumber fills number only for a column held as a number; otherwise a value is built and
    // read.
    if (!rows.storedNumber(column, number)) {
        return columnNumber(rows.value(column));
    }
    return number;
}

qint16 toInteger(double value) {
    return vb::CInt(vb::Variant(value));
}

quint8 toByte(double value) {
    return vb::CByte(vb::Variant(value));
}

qint32 toLong(double value) {
    return vb::CLng(vb::Variant(value));
}

qint64 toCurrencyScaled(const vb::Variant& value) {
    // A Currency keeps its exact scaled value instead of passing through a Double.
    if (value.type() == vb::VarType::Currency)
        return value.currencyScaled();
    return vb::CCur(vb::Variant(columnNumber(value))).currencyScaled();
}

QString columnText(const vb::Variant& value) {
    if (value.isNull() || value.isEmpty())
        return QString();
    return value.toString();
}

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only spaces are removed; tabs and line feeds stay.
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

}  // namespace refdata
