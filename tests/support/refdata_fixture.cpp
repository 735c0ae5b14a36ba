/*
 * Builds reference models and reference databases for tests. ReferenceModelBuilder gathers records
 * in model_ through chained calls, each growing its list until the id is a valid index; build()
 * copies model_ and sets on the copy the upper bounds, the TypePos of each resource by kind, the
 * Position of each service and the day-note status flags. ReferenceDatabase creates, opens and
 * fills with the schema a database file in its own temporary folder; row() then inserts
 * parameterised rows, and environment() hands FillResourceArrays a getter that points back at this
 * object, so the object must outlive any environment it returns.
 */
#include "support/refdata_fixture.h"

#include <QTime>
#include <algorithm>

#include "core/database_schema.h"
#include "platform/vb/ole_date.h"

using refdata::kTrue;

namespace {

// Only grows, never shrinks, and keeps existing elements: id 3 on an empty list gives the four
// default elements 0 to 3.
template <typename T>
void growTo(QList<T>& list, int id) {
    if (list.size() <= id)
        list.resize(id + 1);
}

// Changes the list as well: an empty list gets one default element, so an empty table reports
// bound 0 and still has element 0.
template <typename T>
qint16 upperBound(QList<T>& list) {
    if (list.isEmpty())
        list.resize(1);
    return static_cast<qint16>(list.size() - 1);
}

}  // namespace

ReferenceModelBuilder::ReferenceModelBuilder() {
    // gColors starts with element 0 and gColorMax at -1, so the first color() call sets the bound:
    // color(2) alone gives gColorMax 2.
    model_.gColors = QStringList{QStringLiteral("0")};
    model_.gColorMax = -1;
    model_.gWeekdays.resize(8);
    model_.gStatuses.resize(refdata::kStatusMax + 1);
    model_.gStatusMax = refdata::kStatusMax;
    model_.gDayNoteStatusId = refdata::kDayNoteStatusId;
    model_.gSlotMinutes = 15;
    model_.gSlotsPerDay = 96;
}

ReferenceModelBuilder& ReferenceModelBuilder::resource(int id, const QString& name, int type,
                                                       int colorId) {
    growTo(model_.gResources, id);
    refdata::ResourceRec& resource = model_.gResources[id];
    resource.Name = name;
    resource.Type = static_cast<quint8>(type);
    resource.ColorId = colorId;
    resource.Defined = kTrue;
    resource.Active = kTrue;
    return *this;
}

ReferenceModelBuilder& ReferenceModelBuilder::method(int id, const QString& name, int colorId) {
    growTo(model_.gMethods, id);
    refdata::MethodRec& method = model_.gMethods[id];
    method.Name = name;
    method.Farb_id = static_cast<qint16>(colorId);
    method.Defined = kTrue;
    method.Active = kTrue;
    return *this;
}

ReferenceModelBuilder& ReferenceModelBuilder::page(int id, const refdata::PageRec& page) {
    growTo(model_.gPages, id);
    model_.gPages[id] = page;
    return *this;
}

ReferenceModelBuilder& ReferenceModelBuilder::color(int id, const QString& hexText) {
    growTo(model_.gColors, id);
    model_.gColors[id] = hexText;
    // Keeps the highest id whatever the call order: color(5) then color(2) leaves gColorMax at 5.
    model_.gColorMax = std::max<qint16>(model_.gColorMax, static_cast<qint16>(id));
    return *this;
}

ReferenceModelBuilder& ReferenceModelBuilder::status(int id, const refdata::StatusRec& status) {
    growTo(model_.gStatuses, id);
    model_.gStatuses[id] = status;
    return *this;
}

ReferenceModelBuilder& ReferenceModelBuilder::op(int id, const QString& name, const QString& kurz) {
    growTo(model_.gOperators, id);
    // The short name is stored in lower case.
    model_.gOperators[id] = refdata::OperatorRec{name, kurz.toLower()};
    return *this;
}

refdata::ReferenceModel ReferenceModelBuilder::build() const {
    // Works on a copy, so build() leaves model_ untouched and may be called again.
    refdata::ReferenceModel model = model_;
    model.gResourceMax = upperBound(model.gResources);
    model.gMethodMax = upperBound(model.gMethods);
    // Called only to give an empty page or operator table its element 0; the bound itself is not
    // kept.
    upperBound(model.gPages);
    upperBound(model.gOperators);
    // Positions within each kind, counted in id order as the load counts them.
    for (int type = 0; type <= 3; ++type) {
        qint16 position = 0;
        // Only types 0 to 3 are counted and the default slots that growTo left are skipped:
        // resources 1 (type 0), 2 (type 1) and 5 (type 0) get TypePos 0, 0 and 1.
        for (refdata::ResourceRec& resource : model.gResources) {
            if (resource.Defined != 0 && resource.Type == type)
                resource.TypePos = position++;
        }
    }
    qint16 position = 0;
    for (refdata::MethodRec& method : model.gMethods) {
        if (method.Defined != 0)
            method.Position = position++;
    }
    // Statuses added by status() above kStatusMax are dropped here, and the day-note element is
    // known to exist.
    model.gStatuses.resize(refdata::kStatusMax + 1);
    model.gStatuses[refdata::kDayNoteStatusId].Hidden = kTrue;
    model.gStatuses[refdata::kDayNoteStatusId].No_Pats = kTrue;
    return model;
}

refdata::PageRec dayPlanPage(const QString& name, const QString& resources, int slotMinutes,
                             const QString& begin, const QString& end) {
    refdata::PageRec page;
    page.Name = name;
    page.Resources = resources;
    page.PageType = 0;
    page.TableTimeDiff = static_cast<qint16>(slotMinutes);
    page.ZeitBeginn = timeOfDay(begin);
    page.ZeitEnde = timeOfDay(end);
    return page;
}

double timeOfDay(const QString& hhmm) {
    return vb::toOleTime(QTime::fromString(hhmm, QStringLiteral("hh:mm")));
}

ReferenceDatabase::ReferenceDatabase() {
    // Create, open, then schema; path() already works because folder_ is constructed before
    // database_.
    db::Database::create(path());
    database_.open(path());
    core::createDatabaseSchema(database_);
}

QString ReferenceDatabase::path() const {
    return folder_.filePath(QStringLiteral("vesk.mdb"));
}

ReferenceDatabase& ReferenceDatabase::row(const QString& table, const Values& values) {
    QStringList columns;
    QStringList marks;
    QList<vb::Variant> params;
    // Column names go into the text in brackets and the values are bound as parameters in the same
    // order; the table name is formatted straight into the statement.
    for (const auto& [column, value] : values) {
        columns << QLatin1Char('[') + column + QLatin1Char(']');
        marks << QStringLiteral("?");
        params << value;
    }
    database_.execute(
        QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        params);
    return *this;
}

ReferenceDatabase& ReferenceDatabase::withoutIndexes(const QString& table) {
    // Copies the schema's definition, so the table must be one the schema knows; dropping it first
    // is why its rows are lost.
    core::SchemaTable definition = *core::schemaTable(table);
    definition.indexes.clear();
    dropTable(table);
    core::createSchemaTable(database_, definition);
    return *this;
}

ReferenceDatabase& ReferenceDatabase::dropTable(const QString& table) {
    database_.execute(QStringLiteral("DROP TABLE [%1]").arg(table));
    return *this;
}

refdata::LoadEnvironment ReferenceDatabase::environment(const QString& visiblePages) {
    refdata::LoadEnvironment environment;
    // Captures this: the environment is only usable while this ReferenceDatabase exists. The page
    // list is captured by value.
    environment.openDatabase = [this] { return &database_; };
    environment.visiblePages = [visiblePages] { return visiblePages; };
    return environment;
}
