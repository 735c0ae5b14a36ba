/*
 * Finds what the window's help and first-steps commands open. One function maps a view number to
 * the name of its help page, one maps an interface language code to a file name pattern, and one
 * finds the first file in a folder that matches a pattern.
 */
#include "calendar/window_commands.h"

#include <QDir>

#include "platform/os/file_patterns.h"

namespace calendar {

QString HelpTopicOfView(int tableMode) {
    // Some view numbers share a page (0 and 9, 8 and 11). Any number not listed returns an empty
    // string.
    switch (tableMode) {
        case 0:
        case 9:
            return QStringLiteral("Tagesplan.htm");
        case 1:
            return QStringLiteral("Patiententermine.htm");
        case 4:
            return QStringLiteral("SQL_Termine.htm");
        case 5:
            return QStringLiteral("Terminluecken.htm");
        case 7:
            return QStringLiteral("Urlaubsplan.htm");
        case 8:
        case 11:
            return QStringLiteral("Wochenplan.htm");
        case 10:
            return QStringLiteral("Grobuebersicht.htm");
        case 15:
            return QStringLiteral("Jahresplan1.htm");
        case 16:
            return QStringLiteral("Jahresplan2.htm");
        default:
            return {};
    }
}

QString FirstStepsPattern(const QString& language) {
    if (language == QLatin1String("DE"))
        return QStringLiteral("*Schritte.pdf");
    if (language == QLatin1String("EN"))
        return QStringLiteral("*steps.pdf");
    if (language == QLatin1String("SP"))
        return QStringLiteral("*introducc*.pdf");
    return {};
}

QString FirstMatchingFile(const QString& folder, const QString& pattern) {
    // Empty arguments return "" without listing the folder.
    if (folder.isEmpty() || pattern.isEmpty())
        return {};
    const QStringList names = os::findEntries(folder, pattern);
    // The first name that os::findEntries returns is joined to the folder: "docs" and "a.pdf" give
    // "docs/a.pdf".
    return names.isEmpty() ? QString() : QDir(folder).filePath(names.first());
}

}  // namespace calendar
