/*
 * Builds search conditions over Patienten with bound parameters, hands them back in a SqlCondition
 * and counts the matches through CountRecords. NameLikeInEitherForm and NameIs append their
 * parameters while returning their text, so the texts and the parameters must be built in the same
 * order. GuessGeschlecht reads the sex codes already stored for a first name and, for a first name
 * nobody has, judges by its last letter.
 */
#include "core/person_search.h"

#include "core/db_connection.h"
#include "core/name_pattern.h"
#include "core/person_names.h"
#include "core/query_helpers.h"
#include "core/text_utils.h"
#include "platform/ui/scope_guard.h"

#include <QStringList>
#include <utility>

namespace core {

namespace {

const QString kPersons = QStringLiteral("Patienten");

}  // namespace

qint32 BuildPatSearchWhere(const QString& Nachname, const QString& Vorname, const QString& FreeText,
                           SqlCondition& Where) {
    // Composed, so that the other umlaut spelling is found for a name typed decomposed too;
    // each pattern then looks for both forms.
    const QString n = TrimBlanks(Nachname).normalized(QString::NormalizationForm_C);
    const QString v = TrimBlanks(Vorname).normalized(QString::NormalizationForm_C);
    const QString star = QStringLiteral("*");
    const QString nachname = QStringLiteral("Nachname");
    const QString vorname = QStringLiteral("Vorname");
    // One branch for each spelling of the typed names; the parameters follow in the order
    // of the text.
    using NamePatterns = QList<std::pair<QString, QString>>;
    QList<NamePatterns> branches;
    // With both names each branch tests surname and first name together. With only one, just the
    // surname is tested, so an empty surname gives the pattern "*", which matches every surname.
    if (!n.isEmpty() && !v.isEmpty()) {
        branches = {
            {{nachname, n + star}, {vorname, v + star}},
            {{nachname, SwapUmlautSpelling(n) + star}, {vorname, SwapUmlautSpelling(v) + star}}};
    } else {
        branches = {{{nachname, n + star}}, {{nachname, SwapUmlautSpelling(n) + star}}};
    }
    SqlCondition condition;
    QStringList parts;
    // The branches are joined by OR, e.g. Müller/Anna gives (Müller* and Anna*) OR (mueller* and
    // anna*), each test also in both Unicode forms.
    for (const NamePatterns& branch : branches) {
        QStringList tests;
        for (const auto& [column, pattern] : branch)
            tests << NameLikeInEitherForm(column, pattern, condition.params);
        parts << QLatin1Char('(') + tests.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    condition.where = parts.join(QStringLiteral(" OR "));
    // Free-text tests are appended with OR after the name branches, so a row that matches only the
    // free text is counted too. Typed "*" characters are removed and the text is wrapped in stars,
    // e.g. "12*3" becomes "*123*".
    if (!FreeText.isEmpty()) {
        const QString text = ReplaceText(FreeText, star, QString());
        static const char* const columns[] = {"Info",     "Firma", "Land",
                                              "Telefon2", "Fax",   "adr_account_nr"};
        for (const char* column : columns) {
            condition.where +=
                QStringLiteral(" OR (") + QString::fromLatin1(column) + QStringLiteral(" Like ?)");
            condition.params << star + text + star;
        }
    }
    // Where is set before counting, so the caller has it even when the count fails.
    Where = condition;
    return CountRecords(kPersons, Where.where, Where.params);
}

qint32 CountPatByName(const QString& Nachname, const QString& Vorname, SqlCondition& Where) {
    const QString n = TrimBlanks(Nachname);
    const QString v = TrimBlanks(Vorname);
    // Either name empty: return 0 before Where is touched.
    if (n.isEmpty() || v.isEmpty())
        return 0;
    SqlCondition exact;
    // One call after the other: the values are appended in the order of the text.
    exact.where = NameIs(QStringLiteral("Nachname"), n, exact.params);
    exact.where += QStringLiteral(" AND ") + NameIs(QStringLiteral("Vorname"), v, exact.params);
    Where = exact;
    return CountRecords(kPersons, Where.where, Where.params);
}

int GuessGeschlecht(const QString& Vorname) {
    const QString name = TrimBlanks(Vorname);
    if (name.isEmpty() || !gDB_Open_Temp())
        return 0;
    // The wait cursor is held until the function returns, on every path.
    ui::WaitCursor wait;
    QList<vb::Variant> params;
    const QString sameName = NameIs(QStringLiteral("Vorname"), name, params);
    db::Recordset rs = gDB.openRecordset(
        QStringLiteral("SELECT Geschlecht FROM Patienten WHERE ") + sameName + QLatin1Char(';'),
        db::RecordsetType::ForwardOnly, params);
    // No stored person has this first name, so the last letter decides, compared case-sensitively:
    // "Maria" 1, "Marco" 0, "Peter" 3, and "MARIA" 3.
    if (rs.eof()) {
        const QChar last = name.back();
        if (last == QLatin1Char('a') || last == QLatin1Char('i'))
            return 1;
        if (last == QLatin1Char('o') || last == QLatin1Char('z'))
            return 0;
        return 3;
    }
    // Rows with a Null code or a code other than 0 or 1 are skipped, and the first 0 or 1 in the
    // recordset's order wins.
    for (; !rs.eof(); rs.moveNext()) {
        const vb::Variant code = rs.value(QStringLiteral("Geschlecht"));
        if (code.isNull() || code.isEmpty())
            continue;
        const double value = code.toDouble();
        if (value == 0 || value == 1)
            return static_cast<int>(value);
    }
    return 3;
}

}  // namespace core
