#include "platform/db/sql/jet_literal_scan.h"

namespace db {

namespace {

// The mark that stands for a literal in a shape: a noncharacter (a statement that holds one
// has no shape), followed by the literal's kind.
constexpr char16_t kMark = 0xFFFF;

void writeMark(QString& shape, JetTokenKind kind) {
    shape += QChar(kMark);
    shape += QChar(static_cast<char16_t>(u'A' + static_cast<int>(kind)));
}

}  // namespace

std::optional<QString> jetStatementShape(const QString& statement,
                                         std::vector<ScannedLiteral>& literals) {
    literals.clear();
    if (statement.contains(QChar(kMark)))
        return std::nullopt;
    const QChar* text = statement.constData();
    const qsizetype n = statement.size();
    QString shape;
    shape.reserve(n);
    qsizetype copiedUpTo = 0;  // the text before it is in the shape
    const auto literal = [&](JetTokenKind kind, qsizetype from, qsizetype to, qsizetype start,
                             qsizetype length) {
        shape.append(text + copiedUpTo, from - copiedUpTo);
        writeMark(shape, kind);
        literals.push_back({kind, start, length});
        copiedUpTo = to;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A text: a quote written twice stands for itself.
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= n)
                    return std::nullopt;
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            qsizetype j = i + 1;
            while (j < n && text[j] != QLatin1Char(']') && text[j] != QLatin1Char('['))
                ++j;
            if (j >= n || text[j] == QLatin1Char('['))
                return std::nullopt;
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            qsizetype j = i + 1;
            while (j < n && text[j] != QLatin1Char('#'))
                ++j;
            if (j >= n)
                return std::nullopt;
            literal(JetTokenKind::Date, i, j + 1, i + 1, j - i - 1);
            i = j + 1;
        } else if (isJetDigit(c)) {
            const qsizetype j = jetNumberEnd(statement, i);
            if (j < n && (isJetWordStart(text[j]) || text[j] == QLatin1Char('.')))
                return std::nullopt;
            literal(JetTokenKind::Number, i, j, i, j - i);
            i = j;
        } else if (c == QLatin1Char('.') && i + 1 < n && isJetDigit(text[i + 1])) {
            // A number that starts with a point, or a point after a name: the tokens
            // before it decide.
            return std::nullopt;
        } else if (isJetWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isJetWordPart(text[j]))
                ++j;
            i = j;
        } else {
            ++i;
        }
    }
    shape.append(text + copiedUpTo, n - copiedUpTo);
    return shape;
}

}  // namespace db
