#include "platform/db/stored_names.h"

#include <QStringList>

#include "platform/db/connection.h"
#include "platform/db/jet_translator.h"

namespace db {

namespace {

// Calls `name` with the position, length and text of each double-quoted name, skipping
// texts in single quotes.
template <typename Visit>
void forEachQuotedName(const QString& sql, Visit name) {
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c != QLatin1Char('\'') && c != QLatin1Char('"'))
            continue;
        int end = i + 1;
        QString text;
        for (; end < n; ++end) {
            if (sql.at(end) == c) {
                if (end + 1 < n && sql.at(end + 1) == c) {
                    text += c;
                    ++end;
                    continue;
                }
                break;
            }
            text += sql.at(end);
        }
        if (c == QLatin1Char('"'))
            name(i, end - i + 1, text);
        i = end;
    }
}

bool nonAscii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0x7F)
            return true;
    }
    return false;
}

}  // namespace

bool hasNonAsciiName(const QString& sql) {
    bool found = false;
    forEachQuotedName(sql, [&](int, int, const QString& text) { found = found || nonAscii(text); });
    return found;
}

QString withStoredNames(Connection& connection, const QString& sql) {
    QStringList stored;
    {
        Statement names(connection,
                        QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', "
                                       "'view', 'index') UNION SELECT p.name FROM sqlite_master "
                                       "AS m, pragma_table_info(m.name) AS p WHERE m.type = "
                                       "'table'"));
        while (names.step())
            stored << names.column(0).text;
    }
    QString result;
    int copied = 0;
    forEachQuotedName(sql, [&](int at, int length, const QString& text) {
        if (!nonAscii(text))
            return;
        for (const QString& name : std::as_const(stored)) {
            if (name != text && sameName(name, text)) {
                result += sql.mid(copied, at - copied) + quoteName(name);
                copied = at + length;
                return;
            }
        }
    });
    return result + sql.mid(copied);
}

void useStoredNames(Connection& connection, TranslatedSql& translated) {
    if (!translated.nonAsciiNames)
        return;
    translated.sql = withStoredNames(connection, translated.sql);
    if (!translated.rowidSql.isEmpty())
        translated.rowidSql = withStoredNames(connection, translated.rowidSql);
    if (!translated.insertSelect.isEmpty())
        translated.insertSelect = withStoredNames(connection, translated.insertSelect);
}

}  // namespace db
