/*
 * Hashes the rows a query returns into one stamp. The same rows in the same order always add the
 * same bytes to hash_, while a changed name, kind or value changes them. Rows are added in the
 * order the forward-only recordset returns them.
 */
#include "refdata/definition_stamp.h"

#include "platform/db/database.h"

namespace refdata {

void DefinitionStamp::addRow(const db::Recordset& rows) {
    QByteArray row;
    for (int i = 0; i < rows.fieldCount(); ++i) {
        const db::Field field = rows.fields(i);
        const vb::Variant value = field.value();
        // The bytes 0x1f, 0x1e and 0x1d end each part, field and row, so values cannot run into
        // one another. The kind's number tells Null from Empty, neither of which adds a value.
        row += field.name().toUtf8() + '\x1f' + QByteArray::number(static_cast<int>(value.type())) +
               '\x1f';
        if (value.isNumericType())
            row += QByteArray::number(value.toDouble(), 'g', 17);
        else if (!value.isNull() && !value.isEmpty())
            row += value.toString().toUtf8();
        row += '\x1e';
    }
    hash_.addData(row + '\x1d');
}

QByteArray readDefinitionStamp(db::Database& database, const char* query) {
    db::Recordset rows =
        database.openRecordset(QString::fromLatin1(query), db::RecordsetType::ForwardOnly);
    DefinitionStamp stamp;
    for (; !rows.eof(); rows.moveNext())
        stamp.addRow(rows);
    return stamp.result();
}

}  // namespace refdata
