/*
 * Runs the duplicate-appointment clean-up for the user. It needs gDB_Open_Temp to succeed, asks
 * for confirmation, shows the wait cursor while DeleteDoubleTermineRows runs, then reports the
 * error, no copies found, or the count, and returns the rows deleted.
 */
#include "booking/double_termine_command.h"

#include <QApplication>

#include "booking/double_termine.h"
#include "core/db_connection.h"
#include "core/texts.h"
#include "platform/ui/prompts.h"

namespace booking {

int DeleteDoubleTermine() {
    if (!core::gDB_Open_Temp()) {
        return 0;
    }
    const QString title = core::LoadText(1700);
    if (ui::MsgBox(
            core::LoadText(1701) + QStringLiteral("\r\n\r\n(This will delete appointments that are "
                                                  "identical in date, time, type and resources.)"),
            ui::vbQuestion | ui::vbOKCancel, title) != ui::vbOK) {
        return 0;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // DeleteDoubleTermineRows catches database errors into result.error, so on that path the call
    // returns and the cursor is restored.
    const DoubleCleanupResult result = DeleteDoubleTermineRows(core::gDB);
    QApplication::restoreOverrideCursor();
    if (!result.error.isEmpty()) {
        ui::MsgBox(result.error, ui::vbExclamation,
                   QStringLiteral("Error while processing ") + title);
    } else if (result.deleted == 0) {
        ui::MsgBox(core::LoadText(1703), ui::vbInformation, title);
    } else {
        // The count is passed to text 1702 as the value for the %s placeholder.
        ui::MsgBox(core::LoadText(1702, {QStringLiteral("%s"), QString::number(result.deleted)}),
                   ui::vbInformation, title);
    }
    // 0 after an error, because the exception skips the assignment of result.deleted.
    return result.deleted;
}

}  // namespace booking
