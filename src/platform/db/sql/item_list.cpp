#include "platform/db/sql/item_list.h"

#include <QStringList>

namespace db {

QString listWithout(const QString& list, const QString& item) {
    const QString token = item.endsWith(QLatin1Char(';')) ? item.chopped(1) : item;
    const QStringList pieces = list.split(QLatin1Char(';'));
    QString kept;
    // Every piece but the last is an item; the last is the text after the final ";".
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        if (pieces.at(i) != token)
            kept += pieces.at(i) + QLatin1Char(';');
    }
    return kept + pieces.constLast();
}

}  // namespace db
