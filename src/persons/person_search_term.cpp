/*
 * Turns a typed search term into a condition on Patienten with bound values. PersonSearchCondition
 * trims the term, hands terms whose Val is not 0 to numberCondition and all others to
 * nameCondition, then wraps the result in the category filter. Each helper appends its values to
 * condition.params in the same order as the "?" marks it writes into condition.where, so the text
 * and the list must always be built together, step by step.
 */
#include "persons/person_search_term.h"

#include <QStringList>

#include "core/name_pattern.h"
#include "core/person_names.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/val.h"

namespace persons {

namespace {

// The loop accepts an empty text, so the final check is what makes "" count as no digits.
bool allDigits(const QString& text) {
    for (const QChar c : text) {
        if (!c.isDigit())
            return false;
    }
    return !text.isEmpty();
}

core::SqlCondition numberCondition(const QString& term) {
    core::SqlCondition condition;
    vb::OleDate date = 0;
    // A term that reads as a date matches birth dates alone. The cast through qint64 drops the
    // time of day, so a parsed 45000.75 is bound as 45000.
    if (vb::parseDateText(term, date)) {
        condition.where = QStringLiteral("Geburtsdatum = ?");
        condition.params << vb::Variant::fromDate(static_cast<double>(static_cast<qint64>(date)));
        return condition;
    }
    const QString anywhere = QStringLiteral("*") + term + QStringLiteral("*");
    condition.where = QStringLiteral(
        "Telefon Like ? OR Telefon2 Like ? OR Mobilfunk Like ? OR adr_account_nr = ?");
    condition.params << anywhere << anywhere << anywhere << term;
    // At most nine digits keeps the number within an int: 999999999 fits, but a ten-digit term
    // could exceed 2147483647.
    if (allDigits(term) && term.size() <= 9) {
        condition.where += QStringLiteral(" OR PatId = ?");
        condition.params << vb::Variant::fromLong(term.toInt());
    }
    return condition;
}

// "column Like pattern" for a typed name as a prefix, in either Unicode form, so that a person
// that an earlier version stored decomposed is found by the name typed composed.
QString namePrefix(const QString& column, const QString& name, QList<vb::Variant>& params) {
    return core::NameLikeInEitherForm(column, name + QStringLiteral("*"), params);
}

core::SqlCondition nameCondition(const QString& term, bool SurnameOnly) {
    core::SqlCondition condition;
    const QString surname = QStringLiteral("Nachname");
    // Only the first comma splits the term, so "Meier, Anna, x" searches the first name "Anna, x".
    const qsizetype comma = term.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QString S = term.left(comma).trimmed();
        const QString F = term.mid(comma + 1).trimmed();
        // One call after the other: the values are appended in the order of the text.
        const QString spelled = namePrefix(surname, S, condition.params);
        const QString swapped = namePrefix(surname, core::SwapUmlautSpelling(S), condition.params);
        const QString firstName = namePrefix(QStringLiteral("Vorname"), F, condition.params);
        condition.where = QStringLiteral("(") + spelled + QStringLiteral(" OR ") + swapped +
                          QStringLiteral(") AND (") + firstName + QStringLiteral(")");
        return condition;
    }
    QString name = term;
    // Typed stars are dropped and the patterns add their own. "Mü*ller" gives the prefix "Müller*"
    // and the anywhere pattern "*Müller*".
    name.remove(QLatin1Char('*'));
    const QString prefix = name + QStringLiteral("*");
    const QString anywhere = QStringLiteral("*") + prefix;
    QStringList parts{QStringLiteral("(") + namePrefix(surname, name, condition.params) +
                      QStringLiteral(")")};
    if (!SurnameOnly) {
        auto add = [&](const char* column, const QString& pattern) {
            parts << QStringLiteral("(") +
                         core::NameLike(QLatin1String(column), pattern, condition.params) +
                         QStringLiteral(")");
        };
        // The other umlaut spelling only where it differs (Like ignores case): the same
        // pattern twice would test every person's surname twice.
        const QString swapped = core::SwapUmlautSpelling(name);
        if (swapped.compare(name, Qt::CaseInsensitive) != 0)
            parts << QStringLiteral("(") + namePrefix(surname, swapped, condition.params) +
                         QStringLiteral(")");
        parts << QStringLiteral("(") +
                     namePrefix(QStringLiteral("Vorname"), name, condition.params) +
                     QStringLiteral(")");
        add("Firma", anywhere);
        add("Strasse", prefix);
        add("Land", anywhere);
        add("Telefon2", anywhere);
        add("Fax", anywhere);
        add("Info", anywhere);
        add("adr_account_nr", prefix);
    }
    // The surname part is always first in parts, matching the order in which its values were
    // appended.
    condition.where = parts.join(QStringLiteral(" OR "));
    return condition;
}

}  // namespace

core::SqlCondition PersonSearchCondition(const QString& Term, bool SurnameOnly, int category) {
    const QString term = Term.trimmed();
    if (term.isEmpty())
        return {};
    core::SqlCondition condition =
        vb::Val(term) != 0 ? numberCondition(term) : nameCondition(term, SurnameOnly);
    // The category is bound as a value. For example, -3 becomes "NOT adr_category_id = ?" with 3,
    // and kNoCategory leaves the condition unchanged.
    if (category >= 0) {
        condition.where =
            QStringLiteral("(") + condition.where + QStringLiteral(") AND adr_category_id = ?");
        condition.params << vb::Variant::fromLong(category);
    } else if (category != kNoCategory) {
        condition.where =
            QStringLiteral("(") + condition.where + QStringLiteral(") AND NOT adr_category_id = ?");
        condition.params << vb::Variant::fromLong(-category);
    }
    return condition;
}

}  // namespace persons
