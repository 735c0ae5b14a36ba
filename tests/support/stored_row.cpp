/*
 * Renders each column of the current row as its SQLite type code and its raw bytes in hex, joined
 * by '|'.
 */
#include "support/stored_row.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QStringList>

QString StoredRowText(sqlite3_stmt* row) {
    QStringList values;
    for (int i = 0; i < sqlite3_column_count(row); ++i) {
        // The blob pointer is taken before the byte count, the order SQLite asks for, so the
        // length matches those bytes.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, i));
        values << QStringLiteral("%1:%2")
                      .arg(sqlite3_column_type(row, i))
                      .arg(QString::fromLatin1(
                          QByteArray(bytes, sqlite3_column_bytes(row, i)).toHex()));
    }
    return values.join(QLatin1Char('|'));
}
