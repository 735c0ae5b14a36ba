#pragma once

#include <QString>
#include <vector>

namespace db {

// The kinds of token in a statement of the Jet SQL dialect.
enum class JetTokenKind {
    Word,       // a bare name or keyword: letters, digits, "_", an optional trailing "$"
    Name,       // a name in brackets, [Name with blanks]; text holds the name alone
    String,     // '...' or "..."; text holds the value with doubled quotes undone
    Number,     // 12, 1.5, .5, 1E-5; text as written
    Date,       // #...#; text holds what stands between the # characters
    Parameter,  // ?
    Symbol,     // an operator or punctuation: = <> < > <= >= + - * / \ ^ & ( ) , . ! ;
    End,        // the end of the statement
};

struct JetToken {
    JetTokenKind kind = JetTokenKind::End;
    QString text;
    int position = 0;  // offset of the token's first character in the statement

    bool isSymbol(const char* symbol) const {
        return kind == JetTokenKind::Symbol && text == QLatin1String(symbol);
    }
    // A bare word equal to the keyword, compared without regard to case.
    bool isWord(const char* keyword) const {
        return kind == JetTokenKind::Word &&
               text.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    }
};

// The characters of the tokens: a word starts with a letter or "_" and goes on with letters,
// digits, "_" and marks; numbers are made of ASCII digits.
inline bool isJetWordStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
inline bool isJetWordPart(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}
inline bool isJetDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Where a number that starts at `start` (with a digit or a point) ends: digits, a point and
// digits, an exponent when digits follow it.
qsizetype jetNumberEnd(QStringView statement, qsizetype start);

// Splits a Jet SQL statement into tokens; the last token is always End. Unbalanced quotes,
// brackets and # characters and characters that belong to no token raise DbError
// (kErrSyntax) naming what is wrong.
std::vector<JetToken> tokenizeJetSql(const QString& statement);

}  // namespace db
