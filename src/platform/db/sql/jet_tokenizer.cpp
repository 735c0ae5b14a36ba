/*
 * Splits a Jet SQL statement into tokens in one left-to-right pass, choosing each token's kind by
 * its first character: quotes, brackets, # delimiters, digits or a leading point, word characters,
 * "?" and operator symbols. Each token records the offset where it starts. Text literals have
 * doubled quotes undone, and bracketed names and dates keep only what stands between their
 * delimiters. Malformed input throws DbError with kErrSyntax and a shortened excerpt starting at
 * the faulty position. An End token placed at the statement's length closes every list.
 */
#include "platform/db/sql/jet_tokenizer.h"

#include "platform/db/base/db_error.h"

namespace db {

namespace {

// The statement from a position on, shortened for an error text.
QString excerpt(const QString& statement, int from) {
    // Keeps at most 60 characters, so a 100-character rest becomes its first 57 characters plus
    // "...".
    QString rest = statement.mid(from);
    if (rest.size() > 60)
        rest = rest.left(57) + QLatin1String("...");
    return rest;
}

}  // namespace

// Example "12.5e-3" from 0: the digits reach 2, the point and "5" reach 4, and the exponent's sign
// and "3" end it at 7. "1E+" stops at the E, since no digit follows the sign.
qsizetype jetNumberEnd(QStringView statement, qsizetype start) {
    const qsizetype n = statement.size();
    qsizetype j = start;
    while (j < n && isJetDigit(statement[j]))
        ++j;
    if (j < n && statement[j] == QLatin1Char('.')) {
        ++j;
        while (j < n && isJetDigit(statement[j]))
            ++j;
    }
    if (j < n && (statement[j] == QLatin1Char('e') || statement[j] == QLatin1Char('E'))) {
        qsizetype k = j + 1;
        if (k < n && (statement[k] == QLatin1Char('+') || statement[k] == QLatin1Char('-')))
            ++k;
        if (k < n && isJetDigit(statement[k])) {
            while (k < n && isJetDigit(statement[k]))
                ++k;
            j = k;
        }
    }
    return j;
}

std::vector<JetToken> tokenizeJetSql(const QString& statement) {
    std::vector<JetToken> tokens;
    const int n = statement.size();
    int i = 0;
    while (i < n) {
        const QChar c = statement.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        JetToken token;
        token.position = i;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A text literal; the quote that opened it, written twice, stands for itself.
            token.kind = JetTokenKind::String;
            int j = i + 1;
            bool closed = false;
            // Example: 'it''s' gives the text it's; a lone quote of the other kind stays in the
            // text as written.
            while (j < n) {
                if (statement.at(j) == c) {
                    if (j + 1 < n && statement.at(j + 1) == c) {
                        token.text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                token.text += statement.at(j);
                ++j;
            }
            if (!closed) {
                throw DbError(kErrSyntax,
                              QStringLiteral("Syntax error in string in query expression '%1'.")
                                  .arg(excerpt(statement, i)));
            }
            // Steps past the closing quote.
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            token.kind = JetTokenKind::Name;
            int close = statement.indexOf(QLatin1Char(']'), i + 1);
            int nextOpen = statement.indexOf(QLatin1Char('['), i + 1);
            // A "[" before the first "]", as in "[a[b]", means nested or unclosed brackets and is
            // refused.
            if (close < 0 || (nextOpen >= 0 && nextOpen < close)) {
                throw DbError(
                    kErrSyntax,
                    QStringLiteral("Invalid bracketing of name '%1'.").arg(excerpt(statement, i)));
            }
            token.text = statement.mid(i + 1, close - i - 1);
            // A name of blanks only, such as "[  ]", is refused, and the error shows the whole
            // bracketed text.
            if (token.text.trimmed().isEmpty()) {
                throw DbError(kErrSyntax, QStringLiteral("Invalid bracketing of name '%1'.")
                                              .arg(statement.mid(i, close - i + 1)));
            }
            i = close + 1;
        } else if (c == QLatin1Char(']')) {
            // A "]" reaches here only when no "[" opened it, because bracketed names consume their
            // own closing bracket.
            throw DbError(
                kErrSyntax,
                QStringLiteral("Invalid bracketing of name '%1'.").arg(excerpt(statement, i)));
        } else if (c == QLatin1Char('#')) {
            token.kind = JetTokenKind::Date;
            int close = statement.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0) {
                throw DbError(kErrSyntax,
                              QStringLiteral("Syntax error in date in query expression '%1'.")
                                  .arg(excerpt(statement, i)));
            }
            // The date's content is kept unchecked here.
            token.text = statement.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (isJetDigit(c) ||
                   (c == QLatin1Char('.') && i + 1 < n && isJetDigit(statement.at(i + 1)) &&
                    (tokens.empty() ||
                     (tokens.back().kind != JetTokenKind::Word &&
                      tokens.back().kind != JetTokenKind::Name && !tokens.back().isSymbol(")"))))) {
            // A leading point starts a number only where a value can stand: after a word, a
            // bracketed name or ")" it is the member dot, so in "t.5" the point becomes a Symbol.
            token.kind = JetTokenKind::Number;
            const int j = static_cast<int>(jetNumberEnd(statement, i));
            // A number run straight into a letter or "_", as in "12abc" or "1Ex", is refused
            // rather than split into two tokens.
            if (j < n && isJetWordStart(statement.at(j))) {
                throw DbError(
                    kErrSyntax,
                    QStringLiteral("Syntax error (missing operator) in query expression '%1'.")
                        .arg(excerpt(statement, i)));
            }
            token.text = statement.mid(i, j - i);
            i = j;
        } else if (isJetWordStart(c)) {
            token.kind = JetTokenKind::Word;
            int j = i + 1;
            while (j < n && isJetWordPart(statement.at(j)))
                ++j;
            // At most one trailing "$" joins the word.
            if (j < n && statement.at(j) == QLatin1Char('$'))
                ++j;  // Format$, Left$, ...
            token.text = statement.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('?')) {
            token.kind = JetTokenKind::Parameter;
            token.text = c;
            ++i;
        } else {
            token.kind = JetTokenKind::Symbol;
            const QChar next = i + 1 < n ? statement.at(i + 1) : QChar();
            // Two-character operators are matched before single characters, so "<=" is not read as
            // "<" then "=".
            if (c == QLatin1Char('<') && (next == QLatin1Char('>') || next == QLatin1Char('='))) {
                token.text = statement.mid(i, 2);
                i += 2;
            } else if (c == QLatin1Char('>') && next == QLatin1Char('=')) {
                token.text = statement.mid(i, 2);
                i += 2;
            } else if (QStringLiteral("=<>+-*/\\^&(),.!;").contains(c)) {
                token.text = c;
                ++i;
            } else {
                throw DbError(kErrSyntax,
                              QStringLiteral("Invalid character '%1' in query expression '%2'.")
                                  .arg(c)
                                  .arg(excerpt(statement, i)));
            }
        }
        tokens.push_back(std::move(token));
    }
    // Even an empty or blank statement yields this one End token.
    JetToken end;
    end.kind = JetTokenKind::End;
    end.position = n;
    tokens.push_back(end);
    return tokens;
}

}  // namespace db
