#include "refdata/remove_resource.h"

#include "platform/db/database.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"

namespace refdata {

namespace {

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The note with the item's name appended after one blank, within 255 characters.
QString noteWithName(const QString& note, const QString& name) {
    const qsizetype keep = std::max<qsizetype>(0, 254 - name.size());
    return trimBlanks(note.left(keep) + QLatin1Char(' ') + name);
}

}  // namespace

QString removeResourceItem(const QString& resources, const QString& item) {
    const QString token = item.endsWith(QLatin1Char(';')) ? item.chopped(1) : item;
    const QStringList pieces = resources.split(QLatin1Char(';'));
    QString kept;
    // Every piece but the last is an item; the last is the text after the final ";".
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        if (pieces.at(i) != token)
            kept += pieces.at(i) + QLatin1Char(';');
    }
    return kept + pieces.constLast();
}

int removeItemFromTermine(db::Database& database, const QString& item, const QString& name) {
    int adapted = 0;
    db::Recordset rows = database.openRecordset(
        QStringLiteral("SELECT Kennummer, Resources, Info FROM Termine WHERE Resources LIKE ?;"),
        db::RecordsetType::Snapshot, {vb::Variant(QLatin1Char('*') + item + QLatin1Char('*'))});
    for (; !rows.eof(); rows.moveNext()) {
        const QString resources = columnText(rows.fields(QStringLiteral("Resources")).value());
        const QString rewritten = removeResourceItem(resources, item);
        if (rewritten == resources)
            continue;  // the pattern matched text that is not this item
        const QString note = columnText(rows.fields(QStringLiteral("Info")).value());
        database.execute(
            QStringLiteral("UPDATE Termine SET Resources = ?, Info = ? WHERE Kennummer = ?;"),
            {vb::Variant(rewritten), vb::Variant(noteWithName(note, name)),
             rows.fields(QStringLiteral("Kennummer")).value()});
        ++adapted;
    }
    return adapted;
}

void RemoveResFromTermine(db::Database& database, qint16 ResIndex, qint16 UntersuchungIndex) {
    QString item;
    QString name;
    if (ResIndex >= 1) {
        if (ResIndex >= gResources.size())
            return;
        item = QStringLiteral("D%1;").arg(ResIndex);
        name = gResources.at(ResIndex).Name;
    } else if (UntersuchungIndex >= 1) {
        if (UntersuchungIndex >= gMethods.size())
            return;
        item = QStringLiteral("U%1;").arg(UntersuchungIndex);
        name = gMethods.at(UntersuchungIndex).Name;
    } else {
        return;
    }

    int adapted = 0;
    try {
        ui::WaitCursor hourglass;
        db::Transaction transaction(database);
        adapted = removeItemFromTermine(database, item, name);
        transaction.commit();
    } catch (...) {
        ui::MsgBox(ui::errorDetails(std::current_exception()).text, ui::vbCritical | ui::vbOKOnly,
                   QStringLiteral("Error while transforming ") + quoted(name));
        return;
    }
    if (adapted > 0) {
        ui::MsgBox(QString::number(adapted) + QLatin1Char(' ') + quoted(name) +
                       QStringLiteral(" appointments adapted."),
                   ui::vbInformation | ui::vbOKOnly);
    }
}

}  // namespace refdata
