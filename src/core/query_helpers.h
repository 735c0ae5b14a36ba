#pragma once

#include <QList>
#include <QString>

#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"

class QComboBox;
class QListWidget;

// Helpers for the common reads of the shared database. Conditions and table texts are Jet
// SQL; values that come from outside (typed by a user, handed over by another program)
// go in as "?" parameters, bound in order.
namespace core {

// A date and time as a Jet SQL literal: "#", month, day and four-digit year, a blank,
// 24-hour time with seconds, "#". The date and time separators are the workstation's,
// except that "." becomes "/" in the date and ":" in the time, so "." and "/" workstations
// give the same literal.
QString SQLDate(vb::OleDate value);

// The value of `fieldExpr` in the first row of `table` that meets `where`, in the order of
// `orderBy` (both may be empty); `defaultValue` when there is no such row, its value is
// Null, the database can't be used or the query fails. Shows no message.
vb::Variant GetFieldValue(const QString& table, const QString& fieldExpr, const QString& where,
                          const QString& orderBy, const vb::Variant& defaultValue,
                          const QList<vb::Variant>& params = {});

// The number of rows of `table` that meet `where`; 0 when the database can't be used or
// the query fails.
qint32 CountRecords(const QString& table, const QString& where = QString(),
                    const QList<vb::Variant>& params = {});

// Fills a combo or list box with the rows of `table`: the text of `captionField` as the
// entry and the number of `idField` as its item data (kItemDataRole). With `skipEmpty`,
// rows whose caption is empty or blanks are left out. `firstEntry`, when given, is put on
// top with item data 0. With `dropWidth` 0 or more, the entry whose item data is
// `selectId` is selected; a width above 0 sets the width of a combo box's drop-down list,
// which then shows up to 300 pixels of entries. A failing query shows the error and the
// statement; the entries read until then stay.
void FillListFromTable(QComboBox* list, const QString& table, const QString& idField,
                       const QString& captionField, const QString& orderBy, qint32 dropWidth,
                       qint32 selectId, const QString& firstEntry = QString(),
                       bool skipEmpty = false, const QList<vb::Variant>& params = {});
void FillListFromTable(QListWidget* list, const QString& table, const QString& idField,
                       const QString& captionField, const QString& orderBy, qint32 dropWidth,
                       qint32 selectId, const QString& firstEntry = QString(),
                       bool skipEmpty = false, const QList<vb::Variant>& params = {});

}  // namespace core
