#include "core/name_pattern.h"

#include <optional>

#include "platform/db/sql/text_collation.h"

namespace core {

QString NameLike(const QString& column, const QString& pattern, QList<vb::Variant>& params) {
    const std::optional<db::JetLikePattern> compiled =
        db::JetLikePattern::compile(pattern.toUtf8().toStdString());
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

}  // namespace core
