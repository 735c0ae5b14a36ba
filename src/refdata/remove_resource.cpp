#include "refdata/remove_resource.h"

#include "core/item_removal.h"
#include "core/resource_item_uses.h"
#include "platform/db/database.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "refdata/reference_model.h"

namespace refdata {

namespace {

QString inQuotes(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

int removeItemFromTermine(db::Database& database, const QString& item, const QString& name) {
    if (!core::AppointmentsNameItem(database, item))
        return 0;
    return core::TakeItemOutOfAppointments(database, item, name);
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
                   QStringLiteral("Error while transforming ") + inQuotes(name));
        return;
    }
    if (adapted > 0) {
        ui::MsgBox(QString::number(adapted) + QLatin1Char(' ') + inQuotes(name) +
                       QStringLiteral(" appointments adapted."),
                   ui::vbInformation | ui::vbOKOnly);
    }
}

}  // namespace refdata
