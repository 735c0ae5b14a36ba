/*
 * Builds a new reference model from the configuration tables of the database and puts it in place
 * of the program's one only once every table has been read. FillResourceArrays gets the database
 * from the load environment and runs a ReferenceLoader, which starts from a copy of
 * gReferenceModel and reads the tables one after another in run(). Each table goes through open(),
 * then forEachRow(), then attempt(), so one failing read is reported and skipped while the rest of
 * the table still loads. The loader keeps the last table and field, the fingerprint of the table
 * being read and the messages already shown in its own members. For the duration of the resource,
 * method and page reads, stamp_ points at a local DefinitionStamp, and the result is kept in the
 * model for editors to compare against later.
 */
#include "refdata/reference_loader.h"

#include <QSet>
#include <iterator>
#include <optional>
#include <utility>

#include "core/texts.h"
#include "core/unreachable_database.h"
#include "platform/db/database.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/clock.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "platform/vb/vb_error.h"
#include "refdata/colors.h"
#include "refdata/column_values.h"
#include "refdata/definition_stamp.h"
#include "refdata/reference_model.h"

namespace refdata {

namespace {

// Message boxes join their parts with CR LF.
const QString kLineBreak = QStringLiteral("\r\n");
// Used when a page gives no slot length above 1 minute, and for the day grid when page 0's slot
// length is below 1.
constexpr int kDefaultSlotMinutes = 15;

// Constructed on first use, so before setLoadEnvironment() runs it holds empty functions.
// FillResourceArrays() then finds no openDatabase and does nothing.
LoadEnvironment& installedEnvironment() {
    static LoadEnvironment environment;
    return environment;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Grows `list` so that it ends at `id` when `id` is above the highest id so far.
template <typename T>
void growTo(QList<T>& list, int& highest, int id) {
    // Assumes the list size is highest + 1. Example: with highest -1, id 3 resizes the list to 4
    // and sets highest to 3; a later id 1 leaves both alone. Resizing keeps existing entries and
    // default-constructs the new ones.
    if (id > highest) {
        highest = id;
        list.resize(id + 1);
    }
}

// Case-insensitive substring match; the words are decoded as UTF-8 so that a word like "Überstun"
// matches.
bool containsAny(const QString& text, std::initializer_list<const char*> words) {
    for (const char* word : words) {
        if (text.contains(QString::fromUtf8(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// One run of the load: builds a new model from a copy of the program's one, table by
// table, and hands it back at the end. A table whose query cannot be opened keeps the
// contents of the copy.
class ReferenceLoader {
  public:
    // Copying gReferenceModel here is what lets a table that cannot be opened keep the contents of
    // the previous load.
    ReferenceLoader(db::Database& database, const LoadEnvironment& environment)
        : database_(database), environment_(environment), model_(gReferenceModel) {}

    // The order matters: readStatuses() comes after readPages() because it may set type filters on
    // the pages just read, and setDayGrid() comes last because it reads page 0. The memo read
    // catches its own errors and does not go through attempt().
    ReferenceModel run() {
        readResources();
        readMethods();
        readOperators();
        readPages();
        readStations();
        readColors();
        readWeekdays();
        readStatuses();
        readTerms();
        readDocumentationTypes();
        model_.gCompanyHeader = GetMemoText(database_, 3);
        setDayGrid();
        return std::move(model_);
    }

  private:
    // Runs one step of the load. A failure is reported in the error box naming the table
    // and field read last, and the load goes on with the next step. The same failure is
    // reported once per load, however many rows repeat it. A read that could not reach the
    // file ends the load instead, raised to the caller with the model in memory unchanged.
    template <typename Step>
    bool attempt(Step&& step) {
        // Every exception is caught. PassOnUnreachable() runs first, so the unreachable case never
        // reaches the message box. The false return lets callers skip the rest of a row.
        try {
            step();
            return true;
        } catch (...) {
            core::PassOnUnreachable();
            const QString message = QStringLiteral(
                                        "Error in {FillResourceArrays} while reading the resource "
                                        "table/field ") +
                                    table_ + QLatin1Char('!') + field_ + kLineBreak + kLineBreak +
                                    ui::errorDetails(std::current_exception()).text;
            // The key is the whole message text, including table, field and error details. The
            // same error on another table or field therefore shows again, while a repeat on every
            // row shows once.
            if (!reported_.contains(message)) {
                reported_.insert(message);
                ui::MsgBox(message, ui::vbOKOnly);
            }
            return false;
        }
    }

    // Opens the query of a table; a query that cannot be opened is reported and the
    // table is not read.
    std::optional<db::Recordset> open(const QString& table, const QString& source) {
        // The error box names this table for every failure until the next open(). field_ is
        // cleared because only readResources() sets it.
        table_ = table;
        field_.clear();
        std::optional<db::Recordset> rows;
        // If openRecordset throws, rows stays empty and the caller returns, leaving the copy's
        // contents for that table.
        attempt(
            [&] { rows.emplace(database_.openRecordset(source, db::RecordsetType::ForwardOnly)); });
        return rows;
    }

    // Calls `row` for each row of the query; reading stops when moving fails.
    // While a table's fingerprint is taken (stamp_), every row read enters it.
    template <typename Row>
    void forEachRow(db::Recordset& rows, Row&& row) {
        // A failing eof() ends the loop just like the end of the rows. A failing fingerprint read
        // does not stop the row. A failing moveNext() ends the loop so the same row is not
        // processed again forever. row() itself is not guarded; each row lambda wraps its own
        // reads.
        for (;;) {
            bool atEnd = true;
            if (!attempt([&] { atEnd = rows.eof(); }) || atEnd)
                return;
            if (stamp_ != nullptr)
                attempt([&] { stamp_->addRow(rows); });
            row();
            if (!attempt([&] { rows.moveNext(); }))
                return;
        }
    }

    // Throws when the column cannot be read; every caller runs it inside attempt().
    static vb::Variant value(db::Recordset& rows, const char* column) {
        return rows.fields(QString::fromLatin1(column)).value();
    }

    // An id that indexes an array: 16 bits and not negative.
    static int indexOf(const vb::Variant& id) {
        // Example: an id of 5 gives 5, while -2 raises subscript out of range, which the
        // surrounding attempt() reports and the row is skipped.
        const qint16 index = toInteger(columnNumber(id));
        if (index < 0)
            throw vb::VbError(vb::kErrSubscriptOutOfRange,
                              QStringLiteral("Subscript out of range"));
        return index;
    }

    // Shown immediately, once for each duplicate row; the caller then overwrites the stored entry
    // with the new row.
    void showDuplicateId(const QString& title, int id, const QString& storedName,
                         const QString& newName, const QString& table) {
        ui::MsgBox(QStringLiteral("ID ") + QString::number(id) +
                       QStringLiteral(" is already in use by ") + quoted(storedName) +
                       QStringLiteral(" in resource table ") + quoted(table) +
                       QStringLiteral("  and will now be replaced by ") + quoted(newName) +
                       QStringLiteral(". Please care about definite resources."),
                   ui::vbExclamation | ui::vbOKOnly, title);
    }

    // All issues of one table are collected into a single box, and no box appears when there are
    // none.
    static void showIssues(const QString& issues, const char* opening, const char* closing) {
        if (issues.isEmpty())
            return;
        ui::MsgBox(QString::fromUtf8(opening) + kLineBreak + kLineBreak + issues + kLineBreak +
                       kLineBreak + QString::fromUtf8(closing),
                   ui::vbInformation | ui::vbOKOnly, QStringLiteral("Inconsistent resources"));
    }

    static QString invalidIdIssue(const QString& name) {
        return QStringLiteral("The Entry ") + quoted(name) +
               QStringLiteral(" was created without a valid ID (Kennummer).") + kLineBreak;
    }

    // Each named row with a usable id lands at index Kennummer. Rows without a name are skipped
    // silently, and a Null id gets its own box. A fingerprint row is added before the row is
    // judged, so skipped rows still enter the fingerprint.
    void readResources() {
        std::optional<db::Recordset> rows =
            open(QStringLiteral("DocRooms"), QString::fromLatin1(kResourcesQuery));
        if (!rows)
            return;
        DefinitionStamp stamp;
        stamp_ = &stamp;
        QList<ResourceRec> resources;
        QString issues;
        int highest = -1;
        qint16 position = 0;
        int lastKind = 0;
        forEachRow(*rows, [&] {
            // Set before Name and Kennummer are read, so failures of the Name, Kennummer and Type
            // reads all name Kennummer in the error box.
            field_ = QStringLiteral("Kennummer");
            QString name;
            vb::Variant id;
            if (!attempt([&] {
                    name = columnText(value(*rows, "Name"));
                    id = value(*rows, "Kennummer");
                }))
                return;
            // A blank name skips the row before the id is looked at, so nameless rows with bad ids
            // raise nothing.
            if (trimBlanks(name).isEmpty())
                return;
            if (id.isNull()) {
                ui::MsgBox(QStringLiteral("Missing ID (Kennummer) for ") + quoted(name) +
                               QStringLiteral(" in resource table ") + quoted(table_) +
                               QStringLiteral(".") + kLineBreak +
                               QStringLiteral("Please create unique resource IDs."),
                           ui::vbExclamation | ui::vbOKOnly,
                           QStringLiteral("Indefinite resource IDs"));
                return;
            }
            int index = 0;
            if (!attempt([&] { index = indexOf(id); }))
                return;
            // The list is built fresh for this load, so a new index starts from a default
            // ResourceRec.
            growTo(resources, highest, index);
            ResourceRec& resource = resources[index];
            // A duplicate id is both shown at once and listed among the issues; the later row
            // wins.
            if (!resource.Name.isEmpty()) {
                showDuplicateId(QStringLiteral("Indefinite resources"), index, resource.Name, name,
                                table_);
                issues += QStringLiteral("Multiple ID assignment at ") + quoted(name) +
                          QStringLiteral(" (") + QString::number(index) + QStringLiteral(")") +
                          kLineBreak;
            }
            resource.Name = name;
            resource.Defined = kTrue;
            resource.Active = kTrue;
            // On a failed read the entry keeps what it held: defaults for a new id, the earlier
            // row's value for a duplicate.
            attempt([&] { resource.Type = toByte(columnNumber(value(*rows, "Type"))); });
            field_ = QStringLiteral("Farb_Id");
            attempt([&] {
                const vb::Variant color = value(*rows, "Farb_id");
                if (!color.isNull())
                    resource.ColorId = toLong(columnNumber(color));
            });
            // Because the query sorts by Type, this numbers resources within each type. Example:
            // types 1, 1, 2 give TypePos 0, 1, 0.
            if (resource.Type != lastKind) {
                position = 0;
                lastKind = resource.Type;
            }
            resource.TypePos = position++;
        });
        // Cleared while the local stamp still exists; the fingerprint is stored even when some
        // rows failed.
        stamp_ = nullptr;
        model_.gResourcesStamp = stamp.result();
        // With no usable rows, the model gets one empty entry at index 0, a gResourceMax of 0 and
        // an issue line.
        if (highest < 0) {
            issues += QStringLiteral("No resources defined") + kLineBreak;
            resources = QList<ResourceRec>(1);
            highest = 0;
        }
        model_.gResources = resources;
        model_.gResourceMax = static_cast<qint16>(highest);
        showIssues(issues, "The following inconsistencies showed up on reading your resources : ",
                   "Please correct this in the resource definitions. Read the corresponding "
                   "help items.");
    }

    // Unlike resources, methods need an id of at least 1, and a missing or zero id becomes an
    // issue instead of a box. Position counts stored rows in query order, duplicates included.
    void readMethods() {
        std::optional<db::Recordset> rows =
            open(QStringLiteral("Untersuchungen"), QString::fromLatin1(kMethodsQuery));
        if (!rows)
            return;
        DefinitionStamp stamp;
        stamp_ = &stamp;
        QList<MethodRec> methods;
        QString issues;
        int highest = -1;
        qint16 position = 0;
        forEachRow(*rows, [&] {
            QString name;
            qint16 id = 0;
            // Kennummer is converted only for named rows; a failed conversion skips the row with
            // an error box.
            if (!attempt([&] {
                    name = columnText(value(*rows, "Name"));
                    if (!trimBlanks(name).isEmpty())
                        id = toInteger(columnNumber(value(*rows, "Kennummer")));
                }))
                return;
            if (trimBlanks(name).isEmpty())
                return;
            if (id <= 0) {
                issues += invalidIdIssue(name);
                return;
            }
            growTo(methods, highest, id);
            MethodRec& method = methods[id];
            method.Position = position;
            // A duplicate is shown in a box but not added to the issue list.
            if (!method.Name.isEmpty())
                showDuplicateId(QStringLiteral("Indefinite methods resources"), id, method.Name,
                                name, table_);
            method.Name = name;
            method.Defined = kTrue;
            method.Active = kTrue;
            // Each column is taken only when it holds a value.
            const auto take = [&](const char* column, auto store) {
                attempt([&] {
                    const vb::Variant v = value(*rows, column);
                    if (!v.isNull())
                        store(v);
                });
            };
            take("kurz", [&](const vb::Variant& v) { method.kurz = columnText(v); });
            take("Room_Id",
                 [&](const vb::Variant& v) { method.Room_Id = toInteger(columnNumber(v)); });
            take("Doc_Id",
                 [&](const vb::Variant& v) { method.Doc_Id = toInteger(columnNumber(v)); });
            // Dauer is read as a date value.
            take("Dauer", [&](const vb::Variant& v) { method.Dauer = vb::CDate(v); });
            take("Farb_id",
                 [&](const vb::Variant& v) { method.Farb_id = toInteger(columnNumber(v)); });
            take("Preis", [&](const vb::Variant& v) { method.Preis = toCurrencyScaled(v); });
            take("Notiz", [&](const vb::Variant& v) { method.Notiz = columnText(v); });
            ++position;
        });
        stamp_ = nullptr;
        model_.gMethodsStamp = stamp.result();
        // Unlike resources, an empty table adds no issue; it only leaves one empty entry at index
        // 0.
        if (highest < 0) {
            methods = QList<MethodRec>(1);
            highest = 0;
        }
        model_.gMethods = methods;
        model_.gMethodMax = static_cast<qint16>(highest);
        showIssues(issues,
                   "The following inconsistencies showed up on reading your methods definition : ",
                   "Please correct this in the calendar methods definitions. Read the "
                   "corresponding help items.");
    }

    // Operators get no fingerprint, and the query is the bare table name. An id below 1 is an
    // issue.
    void readOperators() {
        std::optional<db::Recordset> rows =
            open(QStringLiteral("Bearbeiter"), QStringLiteral("Bearbeiter"));
        if (!rows)
            return;
        QList<OperatorRec> operators;
        QString issues;
        int highest = -1;
        forEachRow(*rows, [&] {
            QString name;
            qint16 id = 0;
            if (!attempt([&] {
                    name = columnText(value(*rows, "Name"));
                    if (!trimBlanks(name).isEmpty())
                        id = toInteger(columnNumber(value(*rows, "Kennummer")));
                }))
                return;
            if (trimBlanks(name).isEmpty())
                return;
            if (id < 1) {
                issues += invalidIdIssue(name);
                return;
            }
            growTo(operators, highest, id);
            OperatorRec& op = operators[id];
            if (!op.Name.isEmpty())
                showDuplicateId(QStringLiteral("Indefinite operators resources"), id, op.Name, name,
                                table_);
            op.Name = name;
            attempt([&] {
                // Short names are stored in lower case.
                const vb::Variant kurz = value(*rows, "Kurz");
                if (!kurz.isNull())
                    op.Kurz = columnText(kurz).toLower();
            });
        });
        // With no usable operator, the user may open the help topic (if a help callback is set).
        // The list then holds one "please select" entry.
        if (highest < 0) {
            const int answer = ui::MsgBox(
                QStringLiteral("You didn't define operators (Sachbearbeiter / operadores).") +
                    kLineBreak + kLineBreak +
                    QStringLiteral("Please correct this in the referees definition. Do you want "
                                   "to see the corresponding online help item?"),
                ui::vbQuestion | ui::vbOKCancel,
                QStringLiteral("Wrong operators definition (Sachbearbeiter fehlen)"));
            if (answer == ui::vbOK && environment_.showHelpTopic)
                environment_.showHelpTopic(QStringLiteral("Bearbeiter.htm"));
            operators = QList<OperatorRec>{OperatorRec{core::gLabelPleaseSelect, QString()}};
        }
        model_.gOperators = operators;
        showIssues(issues,
                   "The following inconsistencies showed up on reading your referees definition : ",
                   "Please correct this in the calendar referees definitions. Read the "
                   "corresponding help items.");
    }

    // The visible-page list is fetched once per load. Duplicate ids are only listed among the
    // issues, not shown at once.
    void readPages() {
        std::optional<db::Recordset> rows =
            open(QStringLiteral("Pages"), QString::fromLatin1(kPagesQuery));
        if (!rows)
            return;
        DefinitionStamp stamp;
        stamp_ = &stamp;
        const QString visiblePages =
            environment_.visiblePages ? environment_.visiblePages() : QString();
        QList<PageRec> pages;
        QString issues;
        int highest = -1;
        qint16 tabs = 0;
        forEachRow(*rows, [&] {
            QString name;
            vb::Variant id;
            if (!attempt([&] {
                    name = columnText(value(*rows, "Name"));
                    id = value(*rows, "Kennummer");
                }))
                return;
            if (trimBlanks(name).isEmpty())
                return;
            // Counted before the id is checked, so a named row with a bad id still uses up a tab
            // number. Example: rows A, B (bad id), C give TabPos 1 and 3.
            ++tabs;
            int index = 0;
            if (!attempt([&] { index = indexOf(id); }))
                return;
            growTo(pages, highest, index);
            PageRec& page = pages[index];
            if (!page.Name.isEmpty()) {
                issues += QStringLiteral("Page ID ") + QString::number(index) +
                          QStringLiteral(" is already in use by ") + quoted(page.Name) +
                          QStringLiteral(" in resource table ") + quoted(table_) +
                          QStringLiteral("  and will now be replaced by ") + quoted(name) +
                          QStringLiteral(". Please care about definite page resources.") +
                          kLineBreak;
            }
            page.Name = name;
            attempt([&] { page.Resources = columnText(value(*rows, "Resources")); });
            attempt([&] { page.PageType = toByte(columnNumber(value(*rows, "PageType"))); });
            // Example: page 2 is visible when the list contains "P2;", or when the list is empty.
            page.Visible = toFlag(visiblePages.isEmpty() ||
                                  visiblePages.contains(QStringLiteral("P%1;").arg(index)));
            // A column value of 0 or 1 also keeps the 15-minute default, because only values above
            // 1 are taken.
            page.TableTimeDiff = kDefaultSlotMinutes;
            attempt([&] {
                const vb::Variant slot = value(*rows, "TableTimeDiff");
                if (!slot.isNull() && columnNumber(slot) > 1)
                    page.TableTimeDiff = toInteger(columnNumber(slot));
            });
            // Days as OLE fractions: 7.5 / 24 is 07:30, and 18 / 24 is 18:00.
            page.ZeitBeginn = timeOfDay(*rows, "ZeitBeginn", 7.5 / 24.0);
            page.ZeitEnde = timeOfDay(*rows, "ZeitEnde", 18.0 / 24.0);
            // A failed read leaves DisplayDays at its default for a new id.
            attempt(
                [&] { page.DisplayDays = toInteger(columnNumber(value(*rows, "DisplayDays"))); });
            attempt([&] {
                page.pg_min_duration_filter =
                    toInteger(columnNumber(value(*rows, "pg_min_duration_filter")));
            });
            attempt(
                [&] { page.pg_apptype_filter = columnText(value(*rows, "pg_apptype_filter")); });
            page.TabPos = tabs;
        });
        stamp_ = nullptr;
        model_.gPagesStamp = stamp.result();
        // With no pages the issue is added without a line break, and one empty page stands at
        // index 0.
        if (highest < 0) {
            issues += QStringLiteral("You didn't define calendar pages.");
            pages = QList<PageRec>(1);
        }
        model_.gPages = pages;
        showIssues(issues,
                   "The following inconsistencies showed up on reading your calendar pages : ",
                   "Please correct this in the calendar pages definitions. Read the "
                   "corresponding help items.");
    }

    // The time of day of a column that holds a valid date or time, else `otherwise`.
    vb::OleDate timeOfDay(db::Recordset& rows, const char* column, vb::OleDate otherwise) {
        // TimeValue keeps only the time part; a value that IsDate rejects keeps `otherwise`, as
        // does a failed read.
        vb::OleDate time = otherwise;
        attempt([&] {
            const vb::Variant v = value(rows, column);
            if (vb::IsDate(v))
                time = vb::TimeValue(v);
        });
        return time;
    }

    // Stored by id, although sorted by name. Index 0 stays as an empty placeholder, and a
    // duplicate id is replaced silently.
    void readStations() {
        std::optional<db::Recordset> rows =
            open(QStringLiteral("Stations"),
                 QStringLiteral("SELECT * FROM Stations ORDER BY Name ASC;"));
        if (!rows)
            return;
        QStringList names(1);
        int highest = 0;
        forEachRow(*rows, [&] {
            QString name;
            int index = 0;
            if (!attempt([&] {
                    name = columnText(value(*rows, "Name"));
                    if (!trimBlanks(name).isEmpty())
                        index = indexOf(value(*rows, "Kennummer"));
                }))
                return;
            if (trimBlanks(name).isEmpty())
                return;
            growTo(names, highest, index);
            names[index] = name;
        });
        model_.gStationNames = names;
    }

    // Entry 0 is the text "0". gColorMax stays -1 when no colour row is stored.
    void readColors() {
        std::optional<db::Recordset> rows =
            open(QStringLiteral("Farben"), QStringLiteral("Farben"));
        if (!rows)
            return;
        QStringList colors{QStringLiteral("0")};
        int highest = -1;
        forEachRow(*rows, [&] {
            QString text;
            int index = 0;
            if (!attempt([&] {
                    text = columnText(value(*rows, "Name"));
                    if (!trimBlanks(text).isEmpty())
                        index = indexOf(value(*rows, "Kennummer"));
                }))
                return;
            if (trimBlanks(text).isEmpty())
                return;
            growTo(colors, highest, index);
            // Black is kept as 010101: a colour of 0 or less stands for no colour.
            colors[index] = colorTextValue(text) < 1 ? QStringLiteral("010101") : text;
        });
        model_.gColors = colors;
        model_.gColorMax = static_cast<qint16>(highest);
    }

    void readWeekdays() {
        // Sized 8 so that every index vb::Weekday returns fits. The names come from the next seven
        // days, so each index gets its own formatted long and short name.
        QList<WeekdayRec> weekdays(8);
        const vb::OleDate today = vb::Date();
        for (int day = 0; day < 7; ++day) {
            const vb::Variant date = vb::Variant::fromDate(today + day);
            WeekdayRec& weekday = weekdays[vb::Weekday(today + day)];
            weekday.LongName = vb::Format(date, QStringLiteral("dddd"));
            weekday.ShortName = vb::Format(date, QStringLiteral("ddd"));
        }
        std::optional<db::Recordset> rows =
            open(QStringLiteral("Wochentage"), QStringLiteral("SELECT * FROM Wochentage ;"));
        if (!rows) {
            // The worked days stay as the previous load found them.
            if (model_.gWeekdays.size() == weekdays.size()) {
                for (int day = 0; day < weekdays.size(); ++day)
                    weekdays[day].Enabled = model_.gWeekdays.at(day).Enabled;
            }
            model_.gWeekdays = weekdays;
            return;
        }
        // Rows whose enabled value is Null are ignored; any index from 8 up raises an error that
        // the box reports.
        forEachRow(*rows, [&] {
            attempt([&] {
                const vb::Variant enabled = value(*rows, "enabled");
                if (enabled.isNull())
                    return;
                const int index = indexOf(value(*rows, "Kennummer"));
                if (index >= weekdays.size())
                    throw vb::VbError(vb::kErrSubscriptOutOfRange,
                                      QStringLiteral("Subscript out of range"));
                weekdays[index].Enabled = toFlag(columnNumber(enabled) != 0);
            });
        });
        model_.gWeekdays = weekdays;
    }

    void readStatuses() {
        std::optional<db::Recordset> rows =
            open(QStringLiteral("Status_Termin"), QStringLiteral("Status_Termin"));
        if (rows) {
            // Reset only when the table opened, so a failed open keeps the previous filter and
            // ids.
            model_.gAbsenceStatusFilter.clear();
            model_.gVacationStatusId = 0;
            model_.gXXXStatusId = 0;
            QList<StatusRec> statuses;
            QString absences;
            int highest = -1;
            forEachRow(*rows, [&] {
                QString name;
                int index = 0;
                if (!attempt([&] {
                        name = columnText(value(*rows, "Bezeichnung"));
                        if (!trimBlanks(name).isEmpty())
                            index = indexOf(value(*rows, "Kennummer"));
                    }))
                    return;
                if (trimBlanks(name).isEmpty())
                    return;
                growTo(statuses, highest, index);
                StatusRec& status = statuses[index];
                status.Bezeichnung = name;
                const auto takeFlag = [&](const char* column, Flag& flag) {
                    attempt([&] {
                        const vb::Variant v = value(*rows, column);
                        if (!v.isNull())
                            flag = toFlag(columnNumber(v) != 0);
                    });
                };
                attempt([&] {
                    const vb::Variant color = value(*rows, "Color");
                    if (!color.isNull())
                        status.Color = toLong(columnNumber(color));
                });
                takeFlag("CollisionAllowed", status.CollisionAllowed);
                takeFlag("No_Pats", status.No_Pats);
                takeFlag("customer_required", status.customer_required);
                const QString id = QString::number(index);
                // Breaks and absences take no person.
                if (containsAny(name, {"pause", "pausa", "vaca", "urlau", "xxx"}))
                    status.No_Pats = kTrue;
                if (containsAny(name, {"urlau", "ferien", "vaca"})) {
                    if (model_.gVacationStatusId == 0)
                        model_.gVacationStatusId = index;
                    absences += id + QLatin1Char(',');
                }
                if (name.contains(QStringLiteral("XXX"), Qt::CaseInsensitive)) {
                    model_.gXXXStatusId = index;
                    absences += id + QLatin1Char(',');
                }
                if (containsAny(name, {"Feiertag", "Überstun", "Freizeit"}))
                    absences += id + QLatin1Char(',');
            });
            model_.gStatuses = statuses;
            if (!absences.isEmpty()) {
                // Drops the trailing comma.
                absences.chop(1);
                model_.gAbsenceStatusFilter =
                    QStringLiteral("Status_Id IN (") + absences + QLatin1Char(')');
            }
        }
        // Also when the table could not be read: the pages just read then follow the
        // statuses that the previous load found.
        if (!model_.gAbsenceStatusFilter.isEmpty())
            setVacationPageFilters();
        // The day-note status is always there, whatever the table holds.
        model_.gStatuses.resize(kStatusMax + 1);
        // Overwrites whatever the table put at kDayNoteStatusId. The resize above also drops any
        // status id above kStatusMax.
        StatusRec& dayNote = model_.gStatuses[kDayNoteStatusId];
        dayNote.Bezeichnung = core::LoadText(281);
        dayNote.Hidden = kTrue;
        dayNote.No_Pats = kTrue;
        model_.gDayNoteStatusId = kDayNoteStatusId;
        model_.gStatusMax = kStatusMax;
    }

    // Vacation pages without a type filter of their own show the vacation status; without
    // a vacation status they keep no filter.
    void setVacationPageFilters() {
        // Works on model_.gPages, which readPages() set earlier in this load, or which still holds
        // the previous load's pages.
        if (model_.gVacationStatusId == 0)
            return;
        for (PageRec& page : model_.gPages) {
            if (page.pg_apptype_filter.isEmpty() &&
                containsAny(page.Name, {"urlaub", "ferien", "vaca", "holiday"}))
                page.pg_apptype_filter = QString::number(model_.gVacationStatusId);
        }
    }

    // Terms that no row mentions keep the previous load's words.
    void readTerms() {
        std::optional<db::Recordset> rows =
            open(QStringLiteral("GUI_Terms"), QStringLiteral("SELECT * FROM GUI_Terms ;"));
        if (!rows)
            return;
        forEachRow(*rows, [&] {
            attempt([&] {
                const qint16 id = toInteger(columnNumber(value(*rows, "gui_term_id")));
                // The singular and plural word of each term id, in id order.
                using Words = std::pair<QString ReferenceModel::*, QString ReferenceModel::*>;
                static const Words kWords[] = {
                    {&ReferenceModel::gTermPractitioner, &ReferenceModel::gTermPractitioners},
                    {&ReferenceModel::gTermRoom, &ReferenceModel::gTermRooms},
                    {&ReferenceModel::gTermAssistant, &ReferenceModel::gTermAssistants},
                    {&ReferenceModel::gTermDevice, &ReferenceModel::gTermDevices},
                    {&ReferenceModel::gTermMethod, &ReferenceModel::gTermMethods},
                    {&ReferenceModel::gTermPerson, &ReferenceModel::gTermPersons},
                };
                // Ids outside 0 to 5 are ignored; id 5 also takes the genitive.
                if (id < 0 || id >= qint16(std::size(kWords)))
                    return;
                if (id == 5)
                    model_.gTermPersonGenitive = columnText(value(*rows, "GenitivSingular"));
                // The words are written in order, so a failure on Plural leaves the new Singular
                // (and for id 5 the genitive) already set.
                QString* singular = &(model_.*kWords[id].first);
                QString* plural = &(model_.*kWords[id].second);
                *singular = columnText(value(*rows, "Singular"));
                *plural = columnText(value(*rows, "Plural"));
            });
        });
    }

    // Index 0 is an empty placeholder; a row with a bad tdt_id is reported and skipped.
    void readDocumentationTypes() {
        std::optional<db::Recordset> rows =
            open(QStringLiteral("tbl_treatment_documentation_type"),
                 QStringLiteral("SELECT * FROM tbl_treatment_documentation_type ;"));
        if (!rows)
            return;
        QStringList names(1);
        int highest = 0;
        forEachRow(*rows, [&] {
            attempt([&] {
                const int index = indexOf(value(*rows, "tdt_id"));
                growTo(names, highest, index);
                names[index] = columnText(value(*rows, "tdt_name"));
            });
        });
        model_.gDocTypeNames = names;
    }

    // The working values of the day grid come from page 0.
    void setDayGrid() {
        // Since pages are indexed by id, the first entry is the page with id 0; an empty list
        // gives a default PageRec.
        const PageRec page = model_.gPages.isEmpty() ? PageRec{} : model_.gPages.first();
        model_.gDayStart = page.ZeitBeginn;
        model_.gDayEnd = page.ZeitEnde;
        model_.gSlotMinutes = page.TableTimeDiff < 1 ? kDefaultSlotMinutes : page.TableTimeDiff;
        // Slots per day is 1440 divided by the slot minutes. Example: 15 minutes give 96.
        model_.gSlotsPerDay =
            static_cast<float>(1.0 / (static_cast<double>(model_.gSlotMinutes) / (24.0 * 60.0)));
    }

    db::Database& database_;
    // A reference, so the environment must outlive the loader; FillResourceArrays() keeps it for
    // the whole run.
    const LoadEnvironment& environment_;
    ReferenceModel model_;
    QString table_;                     // the table read last, for the error box
    QString field_;                     // the field named last while resources are read
    DefinitionStamp* stamp_ = nullptr;  // the fingerprint of the table being read
    // Belongs to one loader, which is why each message is shown at most once per load.
    QSet<QString> reported_;
};

}  // namespace

// Replaces the whole environment, so any function left empty disables that service.
void setLoadEnvironment(LoadEnvironment environment) {
    installedEnvironment() = std::move(environment);
}

void FillResourceArrays() {
    FillResourceArrays(installedEnvironment());
}

void FillResourceArrays(const LoadEnvironment& environment) {
    // Shows the wait cursor until the function returns.
    ui::WaitCursor hourglass;
    db::Database* database = environment.openDatabase ? environment.openDatabase() : nullptr;
    if (database == nullptr)
        return;
    // The model is moved into gReferenceModel only after run() returns; an exception leaving run()
    // leaves the program's model as it was.
    ReferenceModel model = ReferenceLoader(*database, environment).run();
    gReferenceModel = std::move(model);
}

QString GetMemoText(db::Database& database, qint16 Kennummer) {
    // Kennummer is bound as a parameter. Only std::exception is caught here, and any such error
    // gives an empty text.
    try {
        db::Recordset rows = database.openRecordset(
            QStringLiteral("SELECT Notizen FROM Memos WHERE Kennummer = ?"),
            db::RecordsetType::ForwardOnly, {vb::Variant(static_cast<int>(Kennummer))});
        if (rows.eof())
            return QString();
        return trimBlanks(columnText(rows.fields(QStringLiteral("Notizen")).value()));
    } catch (const std::exception&) {
        return QString();
    }
}

}  // namespace refdata
