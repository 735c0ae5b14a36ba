/*
 * Turns the typed search text into a WHERE fragment with bound parameters over Termine and
 * Patienten. The Terms helper appends one "column op ?" at a time, so the placeholders and the
 * parameter list always stay in the same order. A text without a comma is searched across several
 * columns joined by OR. "surname,first name" is searched as an AND pair, with the notes added as
 * OR alternatives when a "*" was typed.
 */
#include "calendar/appointment_search.h"

#include "core/program_preferences.h"
#include "platform/vb/val.h"

namespace calendar {

namespace {

// Builds the condition term by term, each value bound in order.
struct Terms {
    // The where text and params grow together: the nth "?" in where is params[n].
    core::SqlCondition condition;

    Terms& add(const QString& joiner, const QString& column, const QString& op,
               const vb::Variant& value) {
        // The first term gets no joiner, so the joiner passed with it has no effect.
        if (!condition.where.isEmpty()) {
            condition.where += QLatin1Char(' ') + joiner + QLatin1Char(' ');
        }
        condition.where += column + QLatin1Char(' ') + op + QStringLiteral(" ?");
        condition.params.append(value);
        return *this;
    }
    Terms& beginsWith(const QString& joiner, const QString& column, const QString& v) {
        // The pattern uses "*" as its match-any sign: "Mei" becomes "Mei*".
        return add(joiner, column, QStringLiteral("LIKE"), v + QLatin1Char('*'));
    }
    Terms& contains(const QString& joiner, const QString& column, const QString& v) {
        // "Mei" becomes "*Mei*"; a "*" the user typed stays inside the pattern and matches there
        // as well.
        return add(joiner, column, QStringLiteral("LIKE"), QLatin1Char('*') + v + QLatin1Char('*'));
    }
    Terms& equals(const QString& joiner, const QString& column, const vb::Variant& v) {
        return add(joiner, column, QStringLiteral("="), v);
    }
};

const QString kOr = QStringLiteral("OR");
const QString kAnd = QStringLiteral("AND");

}  // namespace

core::SqlCondition AppointmentSearchCondition(const QString& typed) {
    const QString x = typed.trimmed();
    Terms t;
    if (x.isEmpty()) {
        return t.condition;
    }
    // This is checked on the whole text before any split; it alone decides whether the person
    // notes are searched.
    const bool wildcard = x.contains(QLatin1Char('*'));
    const qsizetype comma = x.indexOf(QLatin1Char(','));
    if (comma < 0) {
        // A text whose Val is nonzero is matched as PatId. A zero result, such as for typed "0",
        // falls through to the name terms.
        const double number = vb::Val(x);
        if (number != 0) {
            t.equals(kOr, QStringLiteral("Patienten.PatId"), number);
        } else if (core::gPatsDisabled) {
            t.contains(kOr, QStringLiteral("Termine.Name"), x);
        } else {
            t.beginsWith(kOr, QStringLiteral("Patienten.Nachname"), x)
                .beginsWith(kOr, QStringLiteral("Patienten.Firma"), x);
            if (wildcard) {
                t.contains(kOr, QStringLiteral("Patienten.Info"), x);
            }
        }
        // These two terms follow in every case without a comma. For "Meier" with persons on and no
        // "*", the condition is "Patienten.Nachname LIKE ? OR Patienten.Firma LIKE ? OR
        // Patienten.adr_account_nr = ? OR Termine.Info LIKE ?" with the values "Meier*", "Meier*",
        // "Meier" and "*Meier*".
        t.equals(kOr, QStringLiteral("Patienten.adr_account_nr"), x)
            .contains(kOr, QStringLiteral("Termine.Info"), x);
        return t.condition;
    }
    // The text splits only at the first comma: "Meier, Hans" gives "Meier" and "Hans", and any
    // later comma stays in the first-name part.
    const QString s = x.left(comma).trimmed();
    const QString f = x.mid(comma + 1).trimmed();
    if (core::gPatsDisabled) {
        // In free-text mode both parts must occur somewhere in the one Termine.Name column.
        t.contains(kAnd, QStringLiteral("Termine.Name"), s)
            .contains(kAnd, QStringLiteral("Termine.Name"), f);
        return t.condition;
    }
    t.beginsWith(kAnd, QStringLiteral("Patienten.Nachname"), s)
        .beginsWith(kAnd, QStringLiteral("Patienten.Vorname"), f);
    if (wildcard) {
        // The brackets make the surname-and-first-name pair a single alternative to the note
        // terms. The note terms then search for the whole typed text, comma included.
        t.condition.where = QLatin1Char('(') + t.condition.where + QLatin1Char(')');
        t.contains(kOr, QStringLiteral("Patienten.Info"), x)
            .contains(kOr, QStringLiteral("Termine.Info"), x);
    }
    return t.condition;
}

}  // namespace calendar
