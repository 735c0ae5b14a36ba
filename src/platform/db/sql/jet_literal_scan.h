#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "platform/db/sql/jet_tokenizer.h"

namespace db {

// A number or date literal of a statement: its kind and where its text stands (for a date,
// what stands between the # characters).
struct ScannedLiteral {
    JetTokenKind kind = JetTokenKind::Number;
    qsizetype start = 0;
    qsizetype length = 0;
};

// The statement's shape: its text with every number and date literal replaced by a mark of
// its kind, the literals themselves added to `literals` in the order of the text. Two
// statements of one shape tokenize alike but for the texts of those literals, so the
// translation of one serves the other. One quick pass that follows the tokenizer's rules
// for where a literal starts and ends; nothing where it is unsure (a number that starts
// with a point or runs into a letter, an unclosed quote, bracket or date), and the caller
// then tokenizes as usual.
std::optional<QString> jetStatementShape(const QString& statement,
                                         std::vector<ScannedLiteral>& literals);

}  // namespace db
