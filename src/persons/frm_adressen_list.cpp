/*
 * Runs the person window's search and result list: a condition built from the search box, a
 * register letter or the category filter selects persons from the Patienten table, and their rows
 * fill the list model. LastSearchWhere keeps the last condition so a save or the list button can
 * show the same result again, and LastSortColumn and LastSortOrder keep the user's sort across
 * these refreshes. Changes to the model are made inside core::IgnoreEventsGuard, and the click
 * handlers return early while core::gIgnoreEvents is set. Clicking a row asks to save the current
 * edits and then loads that person.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/preferences.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "persons/frm_adressen.h"
#include "persons/person_list_model.h"
#include "persons/person_search_term.h"
#include "platform/db/base/field_type.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/val.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"

namespace persons {

namespace {

// The persons that meet the condition, as the result list shows them, by name.
std::vector<PersonListEntry> readListEntries(const core::SqlCondition& Where) {
    // +Nachname: a search matching parts of several columns reads the whole table
    // anyway; sorting only its hits beats reading every person along the name index.
    db::Recordset rows = core::gDB.openRecordset(
        QStringLiteral("SELECT Kennummer, Vorname, Nachname, Firma, PatId, adr_account_nr, "
                       "Geburtsdatum FROM Patienten WHERE ") +
            Where.where + QStringLiteral(" ORDER BY +Nachname, Vorname"),
        db::RecordsetType::ForwardOnly, Where.params);
    // The columns by position: the statement above names them in this order.
    enum Column { Id, FirstName, Surname, Company, PatId, Account, Born };
    // A negative record count, as a forward-only read may give, reserves nothing.
    std::vector<PersonListEntry> entries;
    entries.reserve(static_cast<size_t>(std::max(0, rows.recordCount())));
    // The fields are fetched once; each value() then reads the row the recordset stands on.
    const db::Field id = rows.fields(Id), firstName = rows.fields(FirstName),
                    surname = rows.fields(Surname), company = rows.fields(Company),
                    patId = rows.fields(PatId), account = rows.fields(Account),
                    born = rows.fields(Born);
    for (; !rows.eof(); rows.moveNext()) {
        PersonListEntry& entry = entries.emplace_back();
        entry.id = static_cast<qint32>(id.value().toDouble());
        entry.surname = refdata::columnText(surname.value());
        entry.firstName = refdata::columnText(firstName.value());
        entry.company = refdata::columnText(company.value());
        entry.account = refdata::columnText(account.value());
        // An empty account number falls back to PatId when it is above zero, shown as a whole
        // number: a PatId of 1234 gives "1234"; zero or null leaves the account empty.
        if (entry.account.isEmpty()) {
            const vb::Variant external = patId.value();
            if (!external.isNull() && external.toDouble() > 0)
                entry.account = QString::number(static_cast<qint64>(external.toDouble()));
        }
        const vb::Variant birthDate = born.value();
        // Null and empty both count as no birth date; a date is kept as its double value for the
        // model to format.
        entry.hasBirthDate = !birthDate.isNull() && !birthDate.isEmpty();
        if (entry.hasBirthDate)
            entry.birthDate = birthDate.toDouble();
    }
    rows.close();
    return entries;
}

}  // namespace

void FrmAdressen::SearchAdressen(const QString& Term, bool SurnameOnly) {
    // A blank term changes nothing, neither the list nor LastSearchWhere.
    if (Term.trimmed().isEmpty())
        return;
    // With no entry chosen in the filter, the search runs for kNoCategory.
    const int category = listCategoriesFilter->currentIndex() >= 0
                             ? listCategoriesFilter->currentData().toInt()
                             : kNoCategory;
    vb::OleDate date = 0;
    if (vb::Val(Term.trimmed()) != 0 && vb::parseDateText(Term.trimmed(), date))
        tbSuche->setText(Term.trimmed());
    // Kept so later refreshes repeat exactly this search.
    LastSearchWhere = PersonSearchCondition(Term, SurnameOnly, category);
    ShowSimilarRecordsX(LastSearchWhere, -1, true);
}

int FrmAdressen::ShowSimilarRecordsX(const core::SqlCondition& Where, qint32,
                                     bool ActivateListEntry) {
    // An empty condition returns 0 without showing the window or touching the list.
    if (Where.where.trimmed().isEmpty())
        return 0;
    rememberCaller();
    core::ShowFormRestored(this);
    core::RunPendingEvents();
    const ui::WaitCursor busy;
    if (!core::gDB_Open_Temp())
        return 0;
    std::vector<PersonListEntry> entries;
    try {
        entries = readListEntries(Where);
    } catch (const std::exception&) {
        ui::MsgBox(ui::errorDetails(std::current_exception()).text, ui::vbCritical,
                   QStringLiteral("Error in your search term"));
        return 0;
    }
    // Counted before the entries are moved into the model.
    const int count = static_cast<int>(entries.size());
    {
        const core::IgnoreEventsGuard ignore;
        // No hits show a notice line instead of persons; ListView1_ItemClick loads nothing for a
        // row whose person id is 0.
        if (entries.empty())
            ListModel->setNotice(core::LoadText(1352));
        else
            ListModel->setEntries(std::move(entries), core::gDateFormat);
        // LastSortColumn counts from 1 and is 0 while unsorted, so clicked column 3 sorts model
        // column 2.
        if (LastSortColumn > 0)
            ListModel->sort(LastSortColumn - 1, LastSortOrder);
    }
    if (count > 0 && ActivateListEntry) {
        // The current person's row is preferred so a refresh after a save keeps it, else the first
        // row; SwitchToAdresse skips the load when the person is already shown.
        const int current = ListModel->rowOf(CurrentAdrId);
        const QModelIndex chosen = ListModel->index(current >= 0 ? current : 0, 0);
        ListView1->setCurrentIndex(chosen);
        ListView1->scrollTo(chosen);
        ListView1->setFocus();
        ListView1_ItemClick(chosen.row());
        lbListCount->setText(QString::number(count) + QLatin1Char(' ') + refdata::gTermPersons);
    } else if (count > 0) {
        lbListCount->clear();
    }
    return count;
}

void FrmAdressen::ListNewPerson(qint32 AdrId) {
    if (ListModel->rowOf(AdrId) >= 0) {
        SelectListEntry(AdrId);
        return;
    }
    std::vector<PersonListEntry> entries;
    try {
        // Reads only this one person, with the id passed as a parameter.
        entries =
            readListEntries({QStringLiteral("Kennummer = ?"), {vb::Variant::fromLong(AdrId)}});
    } catch (const std::exception&) {
        return;  // saved all the same; the next search lists the person
    }
    if (entries.empty())
        return;
    {
        const core::IgnoreEventsGuard ignore;
        // The row joins the list as it stands, without a new search.
        ListModel->addEntry(std::move(entries.front()));
    }
    SelectListEntry(AdrId);
}

void FrmAdressen::FillCategoryLists() {
    listCategoriesFilter->clear();
    listCategories->clear();
    // The first entry of each box means no category: all persons for the filter, none for the
    // record.
    listCategoriesFilter->addItem(core::gLabelAll, kNoCategory);
    listCategories->addItem(QStringLiteral("- - -"), kNoCategory);
    if (!core::gDB_Open_Temp())
        return;
    // Categories without a name are left out of both boxes.
    QList<std::pair<int, QString>> categories;
    for (db::Recordset rs = core::gDB.openRecordset(QStringLiteral("SELECT * FROM AdrCategories"),
                                                    db::RecordsetType::ForwardOnly);
         !rs.eof(); rs.moveNext()) {
        const QString name = refdata::columnText(rs.value(QStringLiteral("adrcat_name")));
        if (!name.isEmpty())
            categories.append(
                {static_cast<int>(rs.value(QStringLiteral("adrcat_id")).toDouble()), name});
    }
    for (const auto& [id, name] : categories) {
        listCategoriesFilter->addItem(name, id);
        listCategories->addItem(name, id);
    }
    // A second pass adds each category again with its id negated, after all plain entries;
    // category 5 gives -5, in the filter box only.
    for (const auto& [id, name] : categories)
        listCategoriesFilter->addItem(
            QStringLiteral("- ") + core::LoadText(1318) + QStringLiteral(" - ") + name, -id);
    listCategoriesFilter->setCurrentIndex(0);
    // The record's box starts with nothing chosen until a person is loaded.
    listCategories->setCurrentIndex(-1);
}

void FrmAdressen::SelectListEntry(qint32 AdrId) {
    if (ListModel->rowCount() == 0)
        return;
    const core::IgnoreEventsGuard ignore;
    const ui::WaitCursor busy;
    // An id of -1, or a person not in the list, clears the selection.
    const int row = AdrId == -1 ? -1 : ListModel->rowOf(AdrId);
    if (row >= 0) {
        const QModelIndex index = ListModel->index(row, 0);
        ListView1->scrollTo(index);
        ListView1->setCurrentIndex(index);
        ListView1->setFocus();
        return;
    }
    ListView1->clearSelection();
    ListView1->setCurrentIndex({});
}

void FrmAdressen::SwitchToAdresse(qint32 AdrId) {
    // The same person again neither reloads nor asks to save.
    if (AdrId == CurrentAdrId)
        return;
    core::RunPendingEvents();
    AskSaveChanges();
    LoadAdresse(AdrId);
}

void FrmAdressen::btnSearch_Click() {
    QString term = tbSuche->text().trimmed();
    if (term.isEmpty()) {
        tbSuche->setFocus();
        ui::MsgBox(core::LoadText(1350), ui::vbInformation,
                   refdata::gTermPersons + QStringLiteral("-Suche"));
        // After the message an empty box searches with the term "*", which goes to
        // PersonSearchCondition like any other term.
        term = QStringLiteral("*");
    }
    SearchAdressen(term, false);
}

void FrmAdressen::cmdAlphabeticRegister_Click(int Index) {
    // The button's own text is the term, matched against surnames only.
    SearchAdressen(cmdAlphabeticRegister[Index]->text(), true);
}

void FrmAdressen::listCategoriesFilter_Click() {
    if (core::gIgnoreEvents || listCategoriesFilter->currentIndex() < 0)
        return;
    const int value = listCategoriesFilter->currentData().toInt();
    // Negated entries, and the all entry while the search box is blank, empty the list; any other
    // choice reruns the search with the box's text.
    if ((value < 0 && value != kNoCategory) ||
        (value == kNoCategory && tbSuche->text().trimmed().isEmpty())) {
        ListModel->clear();
        return;
    }
    btnSearch_Click();
}

void FrmAdressen::ListView1_ItemClick(int Row) {
    if (core::gIgnoreEvents || Row < 0 || Row >= ListModel->rowCount())
        return;
    // Stored one above the row, so 0 means no row was clicked and a double click before any click
    // hands nothing back.
    ListClickedIndex = Row + 1;
    if (const qint32 id = ListModel->personId(Row))
        SwitchToAdresse(id);
}

void FrmAdressen::ListView1_DblClick() {
    if (ListClickedIndex > 0)
        btnPassData_Click();
}

void FrmAdressen::ListView1_ColumnClick(int Column) {
    // The order is the window's own: the header turns its indicator by itself before it
    // tells of the click, so its indicator can't tell which order came before.
    LastSortOrder = LastSortColumn == Column && LastSortOrder == Qt::AscendingOrder
                        ? Qt::DescendingOrder
                        : Qt::AscendingOrder;
    LastSortColumn = Column;
    QHeaderView* header = ListView1->header();
    header->setSortIndicatorShown(true);
    // The window's column numbers are one above the header's sections.
    header->setSortIndicator(Column - 1, LastSortOrder);
    ListModel->sort(Column - 1, LastSortOrder);
}

void FrmAdressen::chkKeepAdrList_Click() {
    if (core::gIgnoreEvents)
        return;
    core::gKeepAdrList = chkKeepAdrList->isChecked();
    // The choice is stored only while the database opens, and a failed store is ignored.
    if (core::gDB_Open_Temp()) {
        try {
            core::SavePreference(QStringLiteral("KeepAdrList"), core::gKeepAdrList, db::dbBoolean);
        } catch (const std::exception&) {
            // The option still applies for the rest of the run.
        }
    }
}

void FrmAdressen::btnListView_Click() {
    // A stored person whose names were all emptied goes to the delete question instead of being
    // saved; either way the list is then shown again with the current person activated.
    if (IsEmptyAdresse() && CurrentAdrId > 0) {
        // Emptied names delete the person only after the delete question.
        btnDelete_Click();
    } else {
        SaveAdresse(false);
    }
    ShowSimilarRecordsX(LastSearchWhere, CurrentAdrId, true);
}

}  // namespace persons
