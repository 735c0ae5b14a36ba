#include "platform/db/sql/jet_translator.h"

#include <algorithm>
#include <charconv>

#include "platform/db/sql/jet_date_literal.h"
#include "platform/db/sql/jet_literal_scan.h"
#include "platform/db/sql/jet_parser.h"
#include "platform/db/sql/jet_statement_cache.h"
#include "platform/db/sql/jet_tokenizer.h"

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

// A translation that binds literals, by the shape of the statements it serves
// (jetStatementShape): found without tokenizing the statement again.
struct ShapeTranslation {
    TranslatedSql translated;           // without the literals' values
    std::vector<JetTokenKind> kinds;    // of each literal of the shape, in the order of the text
    std::vector<int> parameterLiteral;  // for each bound literal's parameter, its literal
    std::vector<char> bound;            // for each literal: bound, or written into the SQL
    QStringList writtenTexts;           // for each literal written into the SQL: its text
};

JetStatementCache<ShapeTranslation>& shapeCache() {
    static JetStatementCache<ShapeTranslation> instance(256);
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
// other numbers are reals, a date is its OLE date. `usedCurrentYear` is set for a date
// without a year.
SqlValue literalValue(JetTokenKind kind, const QString& literal, bool& usedCurrentYear) {
    if (kind == JetTokenKind::Date) {
        bool withoutYear = false;
        const SqlValue value = SqlValue::fromReal(jetDateLiteralValue(literal, &withoutYear));
        usedCurrentYear = usedCurrentYear || withoutYear;
        return value;
    }
    // A number's text is ASCII: digits, a point, an exponent.
    const QByteArray text = literal.toLatin1();
    const char* begin = text.constData();
    const char* end = begin + text.size();
    qint64 integer = 0;
    const auto whole = std::from_chars(begin, end, integer);
    if (whole.ec == std::errc() && whole.ptr == end)
        return SqlValue::fromInteger(integer);
    double real = 0.0;
    if (std::from_chars(begin, end, real).ec != std::errc())
        real = literal.toDouble();  // beyond the range of a double
    return SqlValue::fromReal(real);
}

// The values of the bound literals, for each parameter the literal `literalOf(parameter)`
// (an index in the order of the text), read in the order of the text, so that the first
// faulty date is the one reported.
template <typename LiteralOf, typename ValueOf>
QList<SqlValue> boundValues(size_t parameters, LiteralOf literalOf, ValueOf valueOf) {
    std::vector<int> order(parameters);
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return literalOf(size_t(a)) < literalOf(size_t(b)); });
    std::vector<SqlValue> values(parameters);
    for (int i : order)
        values[size_t(i)] = valueOf(literalOf(size_t(i)));
    return QList<SqlValue>(values.begin(), values.end());
}

// The translation of a statement of a known shape, with the values of its literals; nothing
// when a literal written into the SQL differs from the one the translation was made with.
std::optional<TranslatedSql> translateByShape(const ShapeTranslation& known,
                                              const QString& statement,
                                              const std::vector<ScannedLiteral>& literals,
                                              bool& usedCurrentYear) {
    if (literals.size() != known.kinds.size())
        return std::nullopt;
    const auto textOf = [&](size_t i) {
        return QStringView(statement).mid(literals[i].start, literals[i].length);
    };
    qsizetype written = 0;
    for (size_t i = 0; i < literals.size(); ++i) {
        if (literals[i].kind != known.kinds[i])
            return std::nullopt;
        if (!known.bound[i] && textOf(i) != known.writtenTexts.at(written++))
            return std::nullopt;
    }
    TranslatedSql translated = known.translated;
    translated.literals = boundValues(
        known.parameterLiteral.size(), [&](size_t p) { return known.parameterLiteral[p]; },
        [&](int literal) {
            return literalValue(literals[size_t(literal)].kind, textOf(size_t(literal)).toString(),
                                usedCurrentYear);
        });
    return translated;
}

// What translateByShape needs to serve the statements of a shape: the literals the
// tokenizer found must be the ones the shape's scan found, else nothing.
std::optional<ShapeTranslation> shapeTranslation(const TranslatedSql& translated,
                                                 const std::vector<JetToken>& tokens,
                                                 const std::vector<int>& boundTokens,
                                                 const QString& statement,
                                                 const std::vector<ScannedLiteral>& literals) {
    ShapeTranslation known;
    known.translated = translated;
    known.translated.literals.clear();
    std::vector<int> literalOfToken(tokens.size(), -1);
    for (size_t t = 0; t < tokens.size(); ++t) {
        if (!isLiteral(tokens[t]))
            continue;
        const size_t i = known.kinds.size();
        if (i >= literals.size() || literals[i].kind != tokens[t].kind ||
            QStringView(statement).mid(literals[i].start, literals[i].length) != tokens[t].text)
            return std::nullopt;
        literalOfToken[t] = int(i);
        known.kinds.push_back(tokens[t].kind);
    }
    if (known.kinds.size() != literals.size())
        return std::nullopt;
    known.bound.assign(literals.size(), 0);
    for (int t : boundTokens) {
        known.parameterLiteral.push_back(literalOfToken[size_t(t)]);
        known.bound[size_t(literalOfToken[size_t(t)])] = 1;
    }
    for (size_t t = 0; t < tokens.size(); ++t)
        if (literalOfToken[t] >= 0 && !known.bound[size_t(literalOfToken[t])])
            known.writtenTexts << tokens[t].text;
    return known;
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
    // A statement of a shape translated before (the day plan of another day) needs only the
    // values of its literals.
    std::vector<ScannedLiteral> literals;
    const std::optional<QString> shape = jetStatementShape(jetSql, literals);
    bool usedCurrentYear = false;
    if (shape) {
        if (const std::optional<ShapeTranslation> known = shapeCache().find(*shape)) {
            if (std::optional<TranslatedSql> translated =
                    translateByShape(*known, jetSql, literals, usedCurrentYear)) {
                if (!usedCurrentYear)
                    bindingCacheByText().insert(jetSql, *translated);
                return *translated;
            }
        }
    }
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
    if (keep && shape) {
        if (std::optional<ShapeTranslation> known =
                shapeTranslation(*translated, tokens, *bound, jetSql, literals))
            shapeCache().insert(*shape, *known);
    }
    translated->literals = boundValues(
        bound->size(), [&](size_t p) { return (*bound)[p]; },
        [&](int token) {
            const JetToken& literal = tokens[size_t(token)];
            return literalValue(literal.kind, literal.text, usedCurrentYear);
        });
    if (keep && !usedCurrentYear)
        bindingCacheByText().insert(jetSql, *translated);
    return *translated;
}

}  // namespace db
