#include "core/name_pattern.h"

#include <optional>

#include "platform/db/text_collation.h"

namespace core {

QString NameLike(const QString& column, const QString& pattern, QList<vb::Variant>& params) {
    QString condition = column + QStringLiteral(" Like ?");
    params << pattern;
    const std::optional<db::JetLikePattern> compiled =
        db::JetLikePattern::compile(pattern.toUtf8().toStdString());
    const std::optional<db::JetTextRange> range = compiled ? compiled->prefixRange() : std::nullopt;
    if (range) {
        condition += QStringLiteral(" AND ") + column + QStringLiteral(" >= ? AND ") + column +
                     QStringLiteral(" < ?");
        params << QString::fromStdString(range->low) << QString::fromStdString(range->high);
    }
    return condition;
}

}  // namespace core
