#include "platform/db/jet_translator.h"

#include <algorithm>

#include "platform/db/jet_date_literal.h"
#include "platform/db/jet_parser.h"
#include "platform/db/jet_statement_cache.h"
#include "platform/db/jet_tokenizer.h"

namespace db {

namespace {

constexpr int kCapacity = 4096;

JetStatementCache<TranslatedSql>& cache() {
    static JetStatementCache<TranslatedSql> instance(kCapacity);
    return instance;
}

// The literals that a statement's translation binds, by the index of their token, in the
// order of their parameters; by the statement's form with every literal left out.
JetStatementCache<std::vector<int>>& boundLiteralsByForm() {
    static JetStatementCache<std::vector<int>> instance(kCapacity);
    return instance;
}

// Translations that bind literals, by the statement's form without the bound literals.
JetStatementCache<TranslatedSql>& bindingCache() {
    static JetStatementCache<TranslatedSql> instance(kCapacity);
    return instance;
}

// The tokens of a statement written one after the other, each as its kind, its length and
// its text; the literals among `bound` (token indexes), or without it all of them, stand as
// their kind alone.
QString statementForm(const std::vector<JetToken>& tokens, const std::vector<int>* bound) {
    std::vector<char> leftOut(tokens.size(), bound ? 0 : 1);
    if (bound)
        for (int i : *bound)
            leftOut[size_t(i)] = 1;
    QString form;
    form.reserve(int(tokens.size()) * 8);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const JetToken& token = tokens[i];
        form += QChar(static_cast<char16_t>(u'A' + static_cast<int>(token.kind)));
        const bool literal = token.kind == JetTokenKind::Number || token.kind == JetTokenKind::Date;
        if (literal && leftOut[i])
            continue;
        const qsizetype length = token.text.size();
        form += QChar(static_cast<char16_t>(length & 0xFFFF));
        form += QChar(static_cast<char16_t>(length >> 16));
        form += token.text;
    }
    return form;
}

// The value a literal gives in SQLite: a whole number that fits 64 bits is an integer,
// other numbers are reals, a date is its OLE date.
SqlValue literalValue(const JetToken& token) {
    if (token.kind == JetTokenKind::Date)
        return SqlValue::fromReal(jetDateLiteralValue(token.text));
    bool whole = false;
    const qint64 integer = token.text.toLongLong(&whole);
    return whole ? SqlValue::fromInteger(integer) : SqlValue::fromReal(token.text.toDouble());
}

}  // namespace

TranslatedSql translateJetSql(const QString& jetSql) {
    if (std::optional<TranslatedSql> cached = cache().find(jetSql))
        return *cached;
    JetParseResult result = parseJetStatement(jetSql);
    if (!result.dependsOnToday)
        cache().insert(jetSql, result.translated);
    return result.translated;
}

TranslatedSql translateJetSqlBindingLiterals(const QString& jetSql) {
    std::vector<JetToken> tokens = tokenizeJetSql(jetSql);
    const QString form = statementForm(tokens, nullptr);
    std::optional<TranslatedSql> translated;
    std::optional<std::vector<int>> bound = boundLiteralsByForm().find(form);
    if (bound)
        translated = bindingCache().find(statementForm(tokens, &*bound));
    if (!translated) {
        JetParseResult result = parseJetStatementBindingLiterals(jetSql, tokens);
        translated = std::move(result.translated);
        bound = std::move(result.boundLiterals);
        if (!result.dependsOnToday) {
            boundLiteralsByForm().insert(form, *bound);
            bindingCache().insert(statementForm(tokens, &*bound), *translated);
        }
    }
    // In the order of the tokens, so that the first faulty date is the one reported.
    std::vector<int> order(bound->size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return (*bound)[size_t(a)] < (*bound)[size_t(b)]; });
    std::vector<SqlValue> values(bound->size());
    for (int i : order)
        values[size_t(i)] = literalValue(tokens[size_t((*bound)[size_t(i)])]);
    translated->literals = QList<SqlValue>(values.begin(), values.end());
    return *translated;
}

}  // namespace db
