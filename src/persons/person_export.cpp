/*
 * Builds and writes the spreadsheet export of a person list. PersonExportRows reads the persons in
 * batches through parameterised IN lists and turns each row into ten text cells with sheetRow. It
 * returns the rows in the order of the given ids. WritePersonExportSheet writes the title,
 * headers, column setup, rows and page setup in four steps, each catching std::exception on its
 * own.
 */
#include "persons/person_export.h"

#include <QHash>
#include <QStringList>
#include <exception>

#include "core/texts.h"
#include "output/excel_ctrl.h"
#include "platform/db/database.h"
#include "platform/ui/error_boundary.h"
#include "platform/vb/val.h"
#include "refdata/column_values.h"

namespace persons {

namespace {

// The columns read, in the sheet's order (A to I); the sex code goes into J.
const QStringList& contactColumns() {
    // Built once. This order is both the SELECT list and the cells A to I.
    static const QStringList columns{
        QStringLiteral("Nachname"), QStringLiteral("Vorname"),   QStringLiteral("Firma"),
        QStringLiteral("Strasse"),  QStringLiteral("PLZ"),       QStringLiteral("Ort"),
        QStringLiteral("Telefon"),  QStringLiteral("Mobilfunk"), QStringLiteral("eMail")};
    return columns;
}

// A value as a text cell: led by an apostrophe, which the sheet does not show.
vb::Variant sheetText(const QString& text) {
    const QString clean = output::ExcelCtrl::CleanCellText(text);
    // Empty text stays an empty cell with no apostrophe. Otherwise, for example, "0815" becomes
    // "'0815".
    return clean.isEmpty() ? vb::Variant(QString()) : vb::Variant(QLatin1Char('\'') + clean);
}

std::vector<vb::Variant> sheetRow(const db::Recordset& rs) {
    std::vector<vb::Variant> row;
    row.reserve(kPersonExportColumns);
    for (const QString& column : contactColumns())
        row.push_back(sheetText(refdata::columnText(rs.value(column))));
    const QString sex = refdata::columnText(rs.value(QStringLiteral("Geschlecht")));
    const bool named = !(refdata::columnText(rs.value(QStringLiteral("Nachname"))) +
                         refdata::columnText(rs.value(QStringLiteral("Vorname"))))
                            .isEmpty();
    // The sex code is kept only for a person with a surname or first name and a code below 3. "2"
    // is kept and "3" is blank, and a row with only a company gets no code.
    row.push_back(sheetText(named && vb::Val(sex) < 3 ? sex : QString()));
    return row;
}

}  // namespace

std::vector<std::vector<vb::Variant>> PersonExportRows(db::Database& database,
                                                       const QList<qint32>& ids, int batchSize) {
    // Rows are keyed by id, so a duplicated id in `ids` yields its row once for each time it
    // appears.
    QHash<qint32, std::vector<vb::Variant>> found;
    found.reserve(ids.size());
    const QString select = QStringLiteral("SELECT Kennummer, Geschlecht, ") +
                           contactColumns().join(QStringLiteral(", ")) +
                           QStringLiteral(" FROM Patienten WHERE Kennummer IN (");
    // Needs batchSize above 0 for start to advance. For example, 1200 ids in batches of 500 run
    // three queries, of 500, 500 and 200 ids.
    for (qsizetype start = 0; start < ids.size(); start += batchSize) {
        const QList<qint32> batch = ids.mid(start, batchSize);
        QList<vb::Variant> params;
        params.reserve(batch.size());
        for (qint32 id : batch)
            params.append(vb::Variant::fromLong(id));
        // One placeholder per id in the batch, bound from params.
        QStringList marks(batch.size(), QStringLiteral("?"));
        db::Recordset rs =
            database.openRecordset(select + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                   db::RecordsetType::ForwardOnly, params);
        for (; !rs.eof(); rs.moveNext())
            found.insert(static_cast<qint32>(rs.value(QStringLiteral("Kennummer")).toDouble()),
                         sheetRow(rs));
    }
    std::vector<std::vector<vb::Variant>> rows;
    rows.reserve(ids.size());
    // Rows follow the order of `ids`. An id with no stored row is skipped.
    for (qint32 id : ids) {
        const auto row = found.constFind(id);
        if (row != found.constEnd())
            rows.push_back(*row);
    }
    return rows;
}

QString WritePersonExportSheet(const std::vector<std::vector<vb::Variant>>& rows) {
    using core::LoadText;
    namespace Excel = output::ExcelCtrl;
    QString firstError;
    // Each step runs even when one before it failed; the first failure is reported.
    const auto step = [&firstError](auto&& body) {
        try {
            body();
        } catch (const std::exception&) {
            if (firstError.isEmpty())
                firstError = ui::errorDetails(std::current_exception()).text;
        }
    };
    step([] {
        Excel::HideExcel();
        Excel::SetWindowCaption(core::gTitle);
        // The title goes into cell A1.
        Excel::SetCellValue(1, 1, core::gTitle);
    });
    step([] {
        std::vector<vb::Variant> headers;
        // The ten headers go into row 3, just above the first person row, and rows 1 to 3 are made
        // bold.
        for (int id : {1320, 1321, 1322, 1323, 1324, 1325, 1328, 1331, 1332, 334})
            headers.push_back(sheetText(LoadText(id)));
        Excel::SetRowValues(kPersonExportFirstRow - 1, headers);
        Excel::SetRowsBold(1, kPersonExportFirstRow - 1);
        const double widths[kPersonExportColumns] = {15, 15, 12, 15, 7, 12, 14, 14, 14, 5};
        for (int col = 1; col <= kPersonExportColumns; ++col)
            Excel::SetColumnWidth(col, widths[col - 1]);
        // Postcodes and phone numbers: text, so their leading zeros stay.
        for (int col : {5, 7, 8})
            Excel::SetColumnNumberFormat(col, QStringLiteral("@"));
    });
    step([&rows] { Excel::SetRangeValues(kPersonExportFirstRow, rows); });
    step([&rows] {
        // Passes the first person row plus the row count, which is 14 for ten rows.
        Excel::PageSetupTable(kPersonExportFirstRow + static_cast<int>(rows.size()), 1,
                              kPersonExportColumns, true, false, false, 0, true);
    });
    return firstError;
}

}  // namespace persons
