/*
 * Writes every table of the database into one string. Each table gives a "table" line, then its
 * columns and indexes, then one "row" line per record read through a snapshot recordset, with the
 * values in field order.
 */
#include "support/database_contents.h"

#include <QTextStream>

#include "platform/db/database.h"
#include "platform/db/recordset.h"

QString DatabaseContents(db::Database& database, const LeftOutValue& leaveOut) {
    QString text;
    QTextStream out(&text);
    const db::TableDefs tables = database.tableDefs();
    for (int t = 0; t < tables.count(); ++t) {
        const db::TableDef table = tables.item(t);
        const QString name = table.name();
        out << "table " << name << '\n';
        const db::FieldDefs fields = table.fields();
        for (int f = 0; f < fields.count(); ++f)
            out << "  column " << fields.item(f).name() << ' ' << fields.item(f).type() << ' '
                << fields.item(f).size() << '\n';
        for (const db::IndexDef& index : table.indexes().toList())
            out << "  index " << index.name() << ' ' << index.fieldsText() << ' ' << index.primary()
                << index.unique() << '\n';
        // Each table is read whole, with its name quoted in brackets.
        db::Recordset row = database.openRecordset(QStringLiteral("SELECT * FROM [%1]").arg(name),
                                                   db::RecordsetType::Snapshot);
        for (; !row.eof(); row.moveNext()) {
            out << "  row";
            for (int f = 0; f < row.fieldCount(); ++f) {
                const db::Field field = row.fields(f);
                // A left-out value is dropped along with its separator. A row 1, 2, 3 with the
                // second value left out prints "  row | 1 | 3".
                if (leaveOut && leaveOut(name, row, field.name()))
                    continue;
                out << " | "
                    << (field.value().isNull() ? QStringLiteral("Null") : field.value().toString());
            }
            out << '\n';
        }
    }
    return text;
}
