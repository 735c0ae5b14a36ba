/*
 * Helpers behind the schema update's boxes: the title, quoted names, and the text and number of
 * the exception currently being handled.
 */
#include "core/schema_update_messages.h"

#include "core/pending_events.h"
#include "core/texts.h"
#include "platform/ui/error_boundary.h"

namespace core {

QString updateBoxTitle() {
    return QStringLiteral("Update ") + gTitle;
}

QString quotedName(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString currentErrorText() {
    return ui::errorDetails(std::current_exception()).text;
}

// Looks up the same exception's details a second time, apart from currentErrorText.
int currentErrorNumber() {
    return ui::errorDetails(std::current_exception()).number;
}

void letEventsRun() {
    RunPendingEvents();
}

}  // namespace core
