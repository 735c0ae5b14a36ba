#include "platform/db/jet_translator.h"

#include <algorithm>
#include <charconv>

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

// The same with the values of the literals, by statement text: a view refreshed with the
// text it ran last is not read again. Only the texts used last are kept (a day plan's text
// is long, and the next day's shares the translation anyway).
JetStatementCache<TranslatedSql>& bindingCacheByText() {
    static JetStatementCache<TranslatedSql> instance(256);
    return instance;
}

bool isLiteral(const JetToken& token) {
    return token.kind == JetTokenKind::Number || token.kind == JetTokenKind::Date;
}

// Writes a token's text after its length (two characters).
QChar* writeText(QChar* out, const QString& text) {
    const qsizetype length = text.size();
    *out++ = QChar(static_cast<char16_t>(length & 0xFFFF));
    *out++ = QChar(static_cast<char16_t>(length >> 16));
    std::copy(text.constBegin(), text.constEnd(), out);
    return out + length;
}

// The tokens of a statement written one after the other, each as its kind, its length and
// its text, except the literals, which stand as their kind alone. Written into a buffer of
// the final size: a statement's form is made at every call.
QString statementForm(const std::vector<JetToken>& tokens) {
    qsizetype size = 0;
    for (const JetToken& token : tokens)
        size += isLiteral(token) ? 1 : 3 + token.text.size();
    QString form(size, Qt::Uninitialized);
    QChar* out = form.data();
    for (const JetToken& token : tokens) {
        *out++ = QChar(static_cast<char16_t>(u'A' + static_cast<int>(token.kind)));
        if (!isLiteral(token))
            out = writeText(out, token.text);
    }
    return form;
}

// The form followed by the literals that are not among `bound` (token indexes), each with
// its length and text: the statements that share one translation.
QString formWithUnboundLiterals(const QString& form, const std::vector<JetToken>& tokens,
                                const std::vector<int>& bound) {
    std::vector<char> isBound(tokens.size(), 0);
    for (int i : bound)
        isBound[size_t(i)] = 1;
    qsizetype size = form.size();
    for (size_t i = 0; i < tokens.size(); ++i)
        if (isLiteral(tokens[i]) && !isBound[i])
            size += 2 + tokens[i].text.size();
    QString key(size, Qt::Uninitialized);
    QChar* out = std::copy(form.constBegin(), form.constEnd(), key.data());
    for (size_t i = 0; i < tokens.size(); ++i)
        if (isLiteral(tokens[i]) && !isBound[i])
            out = writeText(out, tokens[i].text);
    return key;
}

// The value a literal gives in SQLite: a whole number that fits 64 bits is an integer,
// other numbers are reals, a date is its OLE date.
SqlValue literalValue(const JetToken& token) {
    if (token.kind == JetTokenKind::Date)
        return SqlValue::fromReal(jetDateLiteralValue(token.text));
    // A number's text is ASCII: digits, a point, an exponent.
    const QByteArray text = token.text.toLatin1();
    const char* begin = text.constData();
    const char* end = begin + text.size();
    qint64 integer = 0;
    const auto whole = std::from_chars(begin, end, integer);
    if (whole.ec == std::errc() && whole.ptr == end)
        return SqlValue::fromInteger(integer);
    double real = 0.0;
    if (std::from_chars(begin, end, real).ec != std::errc())
        real = token.text.toDouble();  // beyond the range of a double
    return SqlValue::fromReal(real);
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
    if (std::optional<TranslatedSql> cached = bindingCacheByText().find(jetSql))
        return *cached;
    std::vector<JetToken> tokens = tokenizeJetSql(jetSql);
    const QString form = statementForm(tokens);
    std::optional<TranslatedSql> translated;
    std::optional<std::vector<int>> bound = boundLiteralsByForm().find(form);
    if (bound)
        translated = bindingCache().find(formWithUnboundLiterals(form, tokens, *bound));
    // A date without a year is read anew at every call.
    bool keep = true;
    if (!translated) {
        JetParseResult result = parseJetStatementBindingLiterals(jetSql, tokens);
        translated = std::move(result.translated);
        bound = std::move(result.boundLiterals);
        keep = !result.dependsOnToday;
        if (keep) {
            boundLiteralsByForm().insert(form, *bound);
            bindingCache().insert(formWithUnboundLiterals(form, tokens, *bound), *translated);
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
    if (keep)
        bindingCacheByText().insert(jetSql, *translated);
    return *translated;
}

}  // namespace db
