/*
 * Builds SQL conditions for name searches, appending each value to params in the order of the
 * placeholders.
 */
#include "core/name_pattern.h"

#include <optional>

#include "platform/db/sql/text_collation.h"

namespace core {

QString NameLike(const QString& column, const QString& pattern, QList<vb::Variant>& params) {
    const std::optional<db::JetLikePattern> compiled =
        db::JetLikePattern::compile(pattern.toUtf8().toStdString());
    // A pattern that fails to compile, or yields no range, is tested with Like alone.
    const std::optional<db::JetTextRange> range = compiled ? compiled->prefixRange() : std::nullopt;
    const QString like = column + QStringLiteral(" Like ?");
    if (!range) {
        params << pattern;
        return like;
    }
    // The range first: where a search reads the whole table, the cheap comparison turns
    // most rows away before the pattern is tried on them.
    params << QString::fromStdString(range->low) << QString::fromStdString(range->high) << pattern;
    return column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ? AND ") + like;
}

QStringList NameForms(const QString& name) {
    // Names typed with precomposed and with decomposed letters, such as "ü" as one character or as
    // "u" plus a combining mark, are both matched; when the two forms are equal, only one is used.
    const QString composed = name.normalized(QString::NormalizationForm_C);
    const QString decomposed = name.normalized(QString::NormalizationForm_D);
    return composed == decomposed ? QStringList{composed} : QStringList{composed, decomposed};
}

// For "Müller" the result is "(Name = ? OR Name = ?)", with both forms added to params.
QString NameIs(const QString& column, const QString& name, QList<vb::Variant>& params) {
    QStringList tests;
    for (const QString& form : NameForms(name)) {
        tests << column + QStringLiteral(" = ?");
        params << form;
    }
    return QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString NameLikeInEitherForm(const QString& column, const QString& pattern,
                             QList<vb::Variant>& params) {
    QStringList tests;
    for (const QString& form : NameForms(pattern))
        tests << QLatin1Char('(') + NameLike(column, form, params) + QLatin1Char(')');
    // A single form gives its own bracketed test; two forms give "((A) OR (B))".
    return tests.size() == 1
               ? tests.front()
               : QLatin1Char('(') + tests.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

}  // namespace core
