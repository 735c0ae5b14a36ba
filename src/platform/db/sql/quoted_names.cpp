/*
 * Scans a statement's text for double-quoted names, reading a doubled quote inside as one quote
 * character and stepping over single-quoted texts, so that a double quote inside a string literal
 * starts no name. Both public functions share this one scan: hasNonAsciiName only tests for a
 * match, while forEachNonAsciiName reports the position, length and text of each match.
 */
#include "platform/db/sql/quoted_names.h"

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
        // The scan runs to the matching closing quote of the same kind; a doubled quote adds one
        // quote to the text, so "a""b" gives the name a"b.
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
        // The length spans both quotes, so `at` and `length` cover the whole quoted token as it
        // stands in the statement.
        if (c == QLatin1Char('"'))
            name(i, end - i + 1, text);
        // Jumping to the closing quote makes the loop's ++i resume right after it.
        i = end;
    }
}

// Any UTF-16 unit above 0x7F counts, not only letters.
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

void forEachNonAsciiName(
    const QString& sql, const std::function<void(int at, int length, const QString& name)>& visit) {
    forEachQuotedName(sql, [&](int at, int length, const QString& text) {
        if (nonAscii(text))
            visit(at, length, text);
    });
}

}  // namespace db
