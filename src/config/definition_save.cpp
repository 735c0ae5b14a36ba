/*
 * Writes edited resource, service and page definitions back to the database, one transaction for
 * each save. Each save first compares the tables' stamps with those the editor read; if any
 * differs, it returns a Conflict outcome before writing anything. The tables are then emptied and
 * refilled from the lists, with the list index as Kennummer and unnamed entries skipped. The new
 * stamps are read before the commit and returned for the next save's check. RowWriter remembers
 * the table and entry last written, and saveErrorText turns a failed outcome into the user's
 * message.
 */
#include "config/definition_save.h"

#include "core/item_removal.h"
#include "platform/db/database.h"
#include "platform/ui/error_boundary.h"
#include "refdata/definition_stamp.h"

namespace config {

namespace {

using vb::Variant;

// Writes rows inside the save transaction, remembering the entry and table being written
// so that a failure can name them.
class RowWriter {
  public:
    explicit RowWriter(db::Database& database) : database_(database) {}

    void execute(const QString& table, const QString& entry, const QString& sql,
                 const QList<Variant>& params) {
        table_ = table;
        entry_ = entry;
        database_.execute(sql, params);
    }

    // The table and entry named are those of the last execute call. An exception raised before any
    // write leaves both empty.
    SaveOutcome failure(std::exception_ptr error) const {
        SaveOutcome outcome;
        outcome.kind = SaveOutcome::Kind::Failed;
        outcome.table = table_;
        outcome.entry = entry_;
        outcome.error = ui::errorDetails(error).text;
        return outcome;
    }

  private:
    db::Database& database_;
    QString table_;
    QString entry_;
};

// A conflict names only the table whose stamp differs; entry and error stay empty.
SaveOutcome conflict(const QString& table) {
    SaveOutcome outcome;
    outcome.kind = SaveOutcome::Kind::Conflict;
    outcome.table = table;
    return outcome;
}

void writeResources(RowWriter& writer, const QList<refdata::ResourceRec>& resources) {
    const QString table = QStringLiteral("DocRooms");
    // The whole table is deleted and then rewritten, so an entry whose name was blanked loses its
    // row. Kennummer is the list index, so ids stay where the list holds them.
    writer.execute(table, QString(), QStringLiteral("DELETE * FROM DocRooms;"), {});
    for (int id = 0; id < resources.size(); ++id) {
        const refdata::ResourceRec& r = resources.at(id);
        if (r.Name.isEmpty())
            continue;
        writer.execute(
            table, r.Name,
            QStringLiteral("INSERT INTO DocRooms (Kennummer, myOrder, Name, Type, "
                           "Farb_id) VALUES (?, ?, ?, ?, ?);"),
            {Variant::fromInteger(static_cast<qint16>(id)), Variant::fromInteger(r.TypePos),
             Variant(r.Name), Variant::fromByte(r.Type), Variant::fromLong(r.ColorId)});
    }
}

void writeMethods(RowWriter& writer, const QList<refdata::MethodRec>& methods) {
    const QString table = QStringLiteral("Untersuchungen");
    writer.execute(table, QString(), QStringLiteral("DELETE * FROM Untersuchungen;"), {});
    for (int id = 0; id < methods.size(); ++id) {
        const refdata::MethodRec& m = methods.at(id);
        if (m.Name.isEmpty())
            continue;
        writer.execute(
            table, m.Name,
            QStringLiteral("INSERT INTO Untersuchungen (Kennummer, myOrder, Name, kurz, Notiz, "
                           "Room_Id, Doc_Id, Dauer, Preis, Farb_id) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"),
            {Variant::fromInteger(static_cast<qint16>(id)), Variant::fromInteger(m.Position),
             Variant(m.Name), Variant(m.kurz), Variant(m.Notiz), Variant::fromInteger(m.Room_Id),
             Variant::fromInteger(m.Doc_Id), Variant::fromDate(m.Dauer),
             Variant::fromCurrencyScaled(m.Preis), Variant::fromInteger(m.Farb_id)});
    }
}

void writePages(RowWriter& writer, const QList<refdata::PageRec>& pages) {
    const QString table = QStringLiteral("Pages");
    writer.execute(table, QString(), QStringLiteral("DELETE * FROM Pages;"), {});
    for (int id = 0; id < pages.size(); ++id) {
        const refdata::PageRec& p = pages.at(id);
        if (p.Name.isEmpty())
            continue;
        writer.execute(
            table, p.Name,
            QStringLiteral("INSERT INTO Pages (Kennummer, Name, Resources, PageType, "
                           "page_order_id, TableTimeDiff, ZeitBeginn, ZeitEnde, DisplayDays, "
                           "pg_min_duration_filter, pg_apptype_filter) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"),
            {Variant::fromInteger(static_cast<qint16>(id)), Variant(p.Name), Variant(p.Resources),
             Variant::fromByte(p.PageType), Variant::fromInteger(p.TabPos),
             Variant::fromInteger(p.TableTimeDiff), Variant::fromDate(p.ZeitBeginn),
             Variant::fromDate(p.ZeitEnde), Variant::fromInteger(p.DisplayDays),
             Variant::fromInteger(p.pg_min_duration_filter), Variant(p.pg_apptype_filter)});
    }
}

}  // namespace

SaveOutcome saveResourceDefinitions(db::Database& database, const ResourceDefinitions& input) {
    RowWriter writer(database);
    SaveOutcome outcome;
    try {
        db::Transaction transaction(database);
        // Stamps are compared before any write, so a conflict writes nothing. Resources are
        // checked before services, so when both differ only DocRooms is reported. The early return
        // leaves the try without reaching commit.
        if (refdata::readDefinitionStamp(database, refdata::kResourcesQuery) !=
            input.resourcesStamp)
            return conflict(QStringLiteral("DocRooms"));
        if (refdata::readDefinitionStamp(database, refdata::kMethodsQuery) != input.methodsStamp)
            return conflict(QStringLiteral("Untersuchungen"));
        writeResources(writer, input.resources);
        writeMethods(writer, input.methods);
        // Removals of deleted services are recorded inside the same transaction, so they commit
        // together with the new rows.
        for (const DeletedService& service : input.deletedServices)
            core::RecordItemRemoval(database, QStringLiteral("U%1;").arg(service.id), service.name);
        // Stamps read after the writes and before the commit describe the rows just written. The
        // caller keeps them for its next conflict check.
        outcome.resourcesStamp = refdata::readDefinitionStamp(database, refdata::kResourcesQuery);
        outcome.methodsStamp = refdata::readDefinitionStamp(database, refdata::kMethodsQuery);
        transaction.commit();
    } catch (...) {
        // Any exception, including one from a stamp read or from commit, returns Failed, and the
        // adaptation of appointments below does not run.
        return writer.failure(std::current_exception());
    }
    // The appointments of the deleted services (and of any deletion left unfinished
    // earlier) are adapted after the commit in short transactions, so that the save holds
    // the write lock only briefly.
    try {
        // Runs only after a commit. An error here goes into adaptError, while the outcome stays a
        // success carrying the new stamps. Only removals that changed at least one appointment are
        // listed.
        for (const core::ItemRemovalDone& done : core::FinishItemRemovals(database)) {
            if (done.appointments > 0)
                outcome.adaptedAppointments.append({done.name, done.appointments});
        }
    } catch (...) {
        outcome.adaptError = ui::errorDetails(std::current_exception()).text;
    }
    return outcome;
}

SaveOutcome savePageDefinitions(db::Database& database, const PageDefinitions& input) {
    RowWriter writer(database);
    SaveOutcome outcome;
    try {
        db::Transaction transaction(database);
        if (refdata::readDefinitionStamp(database, refdata::kPagesQuery) != input.pagesStamp)
            return conflict(QStringLiteral("Pages"));
        writePages(writer, input.pages);
        // Only this workstation's VisiblePages is rewritten; other workstations keep theirs.
        writer.execute(QStringLiteral("Stations"), QStringLiteral("VisiblePages"),
                       QStringLiteral("UPDATE Stations SET VisiblePages = ? WHERE Kennummer = ?;"),
                       {Variant(stationPageList(input.pages)), Variant::fromLong(input.stationId)});
        outcome.pagesStamp = refdata::readDefinitionStamp(database, refdata::kPagesQuery);
        transaction.commit();
    } catch (...) {
        return writer.failure(std::current_exception());
    }
    return outcome;
}

// Lists "P<id>;" for each named page that is visible, but returns "" when no named page is hidden.
// With pages 0 and 2 visible and page 1 hidden the result is "P0;P2;". With every page visible, or
// with no named pages, it is "".
QString stationPageList(const QList<refdata::PageRec>& pages) {
    QString list;
    bool all = true;
    for (int id = 0; id < pages.size(); ++id) {
        const refdata::PageRec& page = pages.at(id);
        if (page.Name.isEmpty())
            continue;
        if (page.Visible != refdata::kFalse)
            list += QStringLiteral("P%1;").arg(id);
        else
            all = false;
    }
    return all ? QString() : list;
}

QString saveErrorText(const QString& subject, const SaveOutcome& outcome) {
    // Subject "resource", entry "Room A" and table "DocRooms" give: Error while saving the
    // resource "Room A" in table "DocRooms". After that come a CR LF, the error text, two CR LFs
    // and the request to correct and save again.
    return QStringLiteral("Error while saving the ") + subject + QStringLiteral(" \"") +
           outcome.entry + QStringLiteral("\" in table \"") + outcome.table +
           QStringLiteral("\". \r\n") + outcome.error +
           QStringLiteral("\r\n\r\nTry to correct your last changes, and then save again.");
}

}  // namespace config
