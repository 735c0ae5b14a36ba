/*
 * Builds SQL text for the shared connection gDB and reads the results. SQLDate makes a date
 * literal, GetFieldValue reads one value from the first row with a default for every failure, and
 * CountRecords counts rows through it. The two FillListFromTable overloads wrap a combo box or a
 * list widget in a ListAccess of callbacks and pass it to one fill routine, so the query, the
 * skipping of blank captions, the first entry and the selection are shared. Each read first makes
 * sure the database is open through gDB_Open_Temp.
 */
#include "core/query_helpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <exception>
#include <functional>

#include "core/db_connection.h"
#include "core/window_utils.h"
#include "platform/db/base/db_error.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/conversions.h"
#include "platform/vb/format.h"
#include "platform/vb/val.h"

namespace core {

namespace {

constexpr int kDropDownHeight = 300;

// The text without leading and trailing blanks (spaces only, as the language's Trim).
QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    // Only spaces are removed: "  a b " gives "a b", while tabs stay.
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

// What FillListFromTable needs of a combo or list box.
struct ListAccess {
    std::function<void()> clear;
    std::function<void(const QString&, qint64)> add;
    std::function<void(const QString&)> insertFirst;
    std::function<int()> count;
    std::function<qint64(int)> data;
    std::function<void(int)> select;
    // Receives dropWidth; the list widget's version does nothing.
    std::function<void(int)> sizeDropDown;
};

void fill(const ListAccess& list, const QString& table, const QString& idField,
          const QString& captionField, const QString& orderBy, qint32 dropWidth, qint32 selectId,
          const QString& firstEntry, bool skipEmpty, const QList<vb::Variant>& params) {
    // Without an open database nothing happens: the list keeps its entries and no box is shown.
    if (!gDB_Open_Temp())
        return;
    QString sql = QStringLiteral("SELECT ") + idField + QStringLiteral(" AS id, ") + captionField +
                  QStringLiteral(" AS caption FROM ") + table;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy + QStringLiteral(";");
    // The error text is kept and the box is shown only after the wait cursor's scope has ended.
    QString failure;
    {
        ui::WaitCursor wait;
        // The list is cleared before the query runs, so a failed query leaves it empty or holding
        // the rows read before the error.
        list.clear();
        try {
            db::Recordset rs = gDB.openRecordset(sql, db::RecordsetType::ForwardOnly, params);
            for (; !rs.eof(); rs.moveNext()) {
                const vb::Variant caption = rs.value(QStringLiteral("caption"));
                // A Null caption becomes empty text; with skipEmpty a caption made only of spaces,
                // such as "   ", is left out too.
                const QString text = caption.isNull() ? QString() : caption.toString();
                if (skipEmpty && trimBlanks(text).isEmpty())
                    continue;
                const vb::Variant id = rs.value(QStringLiteral("id"));
                // The id is read as text, a Null id as empty text, converted with vb::Val and
                // stored as a 64-bit number in the item's data.
                list.add(text,
                         static_cast<qint64>(vb::Val(id.isNull() ? QString() : id.toString())));
            }
            rs.close();
            // The first entry is inserted after the rows, at index 0 with data 0, so with a
            // selectId of 0 it is found before any row whose id is 0.
            if (!firstEntry.isEmpty())
                list.insertFirst(firstEntry);
            int found = -1;
            // The first item whose data equals selectId wins; when none matches, found stays -1
            // and nothing is selected.
            for (int i = 0; i < list.count() && found < 0; ++i)
                if (list.data(i) == selectId)
                    found = i;
            // A negative dropWidth skips both the selection and the sizing, so this call selects
            // nothing.
            if (dropWidth >= 0) {
                if (found >= 0)
                    list.select(found);
                list.sizeDropDown(dropWidth);
            }
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (!failure.isEmpty())
        ui::MsgBox(failure + QStringLiteral("\n") + sql, ui::vbExclamation,
                   QStringLiteral("Fehler beim Füllen der Liste aus Tabelle \"") + table +
                       QStringLiteral("\""));
}

}  // namespace

QString SQLDate(vb::OleDate value) {
    QString literal =
        QStringLiteral("#") +
        vb::Format(vb::Variant::fromDate(value), QStringLiteral("mm/dd/yyyy hh:nn:ss")) +
        QStringLiteral("#");
    const qsizetype blank = literal.indexOf(QLatin1Char(' '));
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal.at(i) == QLatin1Char('.'))
            literal[i] = blank < 0 || i < blank ? QLatin1Char('/') : QLatin1Char(':');
    }
    return literal;
}

vb::Variant GetFieldValue(const QString& table, const QString& fieldExpr, const QString& where,
                          const QString& orderBy, const vb::Variant& defaultValue,
                          const QList<vb::Variant>& params) {
    // When gDBOpenOK is false, gDB_Open_Temp is not tried and the default is returned.
    if (!gDBOpenOK || !gDB_Open_Temp())
        return defaultValue;
    QString sql =
        QStringLiteral("SELECT ") + fieldExpr + QStringLiteral(" AS myField FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    sql += QStringLiteral(";");
    try {
        db::Recordset rs = gDB.openRecordset(sql, db::RecordsetType::ForwardOnly, params);
        // Only the first row counts. No row, a Null value or a thrown std::exception all give
        // defaultValue, so the caller cannot tell a failure from a missing value.
        if (rs.eof())
            return defaultValue;
        const vb::Variant value = rs.value(QStringLiteral("myField"));
        return value.isNull() ? defaultValue : value;
    } catch (const std::exception&) {
        return defaultValue;
    }
}

// Count(*) goes through GetFieldValue, where any failure gives the default 0; a value that CLng
// cannot convert also gives 0.
qint32 CountRecords(const QString& table, const QString& where, const QList<vb::Variant>& params) {
    const vb::Variant count =
        GetFieldValue(table, QStringLiteral("Count(*)"), where, QString(), vb::Variant(0), params);
    try {
        return vb::CLng(count);
    } catch (const std::exception&) {
        return 0;
    }
}

void FillListFromTable(QComboBox* list, const QString& table, const QString& idField,
                       const QString& captionField, const QString& orderBy, qint32 dropWidth,
                       qint32 selectId, const QString& firstEntry, bool skipEmpty,
                       const QList<vb::Variant>& params) {
    // Adding to an empty combo box would select the entry; the list stays without a
    // selection until the entry of selectId is chosen.
    ListAccess access;
    access.clear = [list] {
        list->clear();
        list->setCurrentIndex(-1);
    };
    access.add = [list](const QString& text, qint64 data) {
        const int current = list->currentIndex();
        list->addItem(text, QVariant::fromValue<qint64>(data));
        list->setCurrentIndex(current);
    };
    access.insertFirst = [list](const QString& text) {
        const int current = list->currentIndex();
        list->insertItem(0, text, QVariant::fromValue<qint64>(0));
        // Inserting at 0 moves a selected entry down by one, so the index is raised to keep the
        // same entry selected; -1 stays -1.
        list->setCurrentIndex(current < 0 ? -1 : current + 1);
    };
    access.count = [list] { return list->count(); };
    access.data = [list](int i) { return list->itemData(i, kItemDataRole).toLongLong(); };
    access.select = [list](int i) { list->setCurrentIndex(i); };
    // A positive width widens the popup. The visible row count fits about 300 pixels: rows 20
    // pixels high give 15 visible items. The qMax calls keep at least one row when the row height
    // is 0 or above 300.
    access.sizeDropDown = [list](int width) {
        if (width > 0)
            list->view()->setMinimumWidth(width);
        const int row = qMax(1, list->view()->sizeHintForRow(0));
        list->setMaxVisibleItems(qMax(1, kDropDownHeight / row));
    };
    fill(access, table, idField, captionField, orderBy, dropWidth, selectId, firstEntry, skipEmpty,
         params);
}

void FillListFromTable(QListWidget* list, const QString& table, const QString& idField,
                       const QString& captionField, const QString& orderBy, qint32 dropWidth,
                       qint32 selectId, const QString& firstEntry, bool skipEmpty,
                       const QList<vb::Variant>& params) {
    ListAccess access;
    access.clear = [list] { list->clear(); };
    access.add = [list](const QString& text, qint64 data) {
        // Each item is created with the list as its parent, so the widget owns it; the inserted
        // first entry becomes owned through insertItem.
        auto* item = new QListWidgetItem(text, list);
        item->setData(kItemDataRole, QVariant::fromValue<qint64>(data));
    };
    access.insertFirst = [list](const QString& text) {
        auto* item = new QListWidgetItem(text);
        item->setData(kItemDataRole, QVariant::fromValue<qint64>(0));
        list->insertItem(0, item);
    };
    access.count = [list] { return list->count(); };
    // item(i) stays in range because fill asks only for indexes below count().
    access.data = [list](int i) { return list->item(i)->data(kItemDataRole).toLongLong(); };
    access.select = [list](int i) { list->setCurrentRow(i); };
    access.sizeDropDown = [](int) {};
    fill(access, table, idField, captionField, orderBy, dropWidth, selectId, firstEntry, skipEmpty,
         params);
}

}  // namespace core
