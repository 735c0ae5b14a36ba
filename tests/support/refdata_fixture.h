#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <utility>

#include "platform/db/database.h"
#include "platform/vb/variant.h"
#include "refdata/reference_loader.h"
#include "refdata/reference_model.h"

// Builds reference models for tests: in memory, installed as the program's model.
//
//   ReferenceModelBuilder()
//       .resource(3, "Dr. Adler", 0, 2)
//       .method(7, "Massage")
//       .color(2, "FF0000")
//       .install();
//
// install() sets the bounds as a load would (gResourceMax, gMethodMax and gColorMax the
// highest ids; an empty table gives a single empty element 0), the TypePos of every
// resource by kind and id, Position of every service by id, and gStatuses 0 to 20 with
// the day-note element.
class ReferenceModelBuilder {
  public:
    ReferenceModelBuilder();

    // A loaded resource (Defined and Active set).
    ReferenceModelBuilder& resource(int id, const QString& name, int type = 0, int colorId = 0);
    // A loaded service (Defined and Active set).
    ReferenceModelBuilder& method(int id, const QString& name, int colorId = 0);
    ReferenceModelBuilder& page(int id, const refdata::PageRec& page);
    // A colour text as Farben holds it ("FF0000" is blue).
    ReferenceModelBuilder& color(int id, const QString& hexText);
    ReferenceModelBuilder& status(int id, const refdata::StatusRec& status);
    ReferenceModelBuilder& op(int id, const QString& name, const QString& kurz = QString());

    // The model being built, for fields the methods above do not set.
    refdata::ReferenceModel& model() { return model_; }

    // The model with its bounds and positions set as a load sets them.
    refdata::ReferenceModel build() const;
    // Replaces the program's model with the one built. (Defined here, like load() below,
    // so that the program's model is reached from the test itself and the support library
    // needs nothing of the reference data at link time.)
    void install() const { refdata::gReferenceModel = build(); }

  private:
    refdata::ReferenceModel model_;
};

// A page of the day plan with a name, a resource list, a slot length and a day window
// given as "hh:mm".
refdata::PageRec dayPlanPage(const QString& name, const QString& resources, int slotMinutes = 15,
                             const QString& begin = QStringLiteral("07:30"),
                             const QString& end = QStringLiteral("18:00"));

// A time of day given as "hh:mm" as an OLE time value.
double timeOfDay(const QString& hhmm);

// A database file in a temporary folder with every table of the schema and no rows, to
// which a test adds the rows it needs.
//
//   ReferenceDatabase data;
//   data.row("DocRooms", {{"Kennummer", 3}, {"Name", "Dr. Adler"}, {"Type", 0}})
//       .row("Pages", {{"Kennummer", 0}, {"Name", "Day"}, {"Resources", "D3;"}});
//   data.load();  // FillResourceArrays over this database
class ReferenceDatabase {
  public:
    using Values = QList<std::pair<QString, vb::Variant>>;

    ReferenceDatabase();

    db::Database& database() { return database_; }
    QString path() const;

    // Adds one row to a table, each value bound to its column.
    ReferenceDatabase& row(const QString& table, const Values& values);
    // Re-creates a table of the schema without its indexes, so that ids may repeat or be
    // Null; the rows it held are gone.
    ReferenceDatabase& withoutIndexes(const QString& table);
    ReferenceDatabase& dropTable(const QString& table);

    // An environment for FillResourceArrays over this database.
    refdata::LoadEnvironment environment(const QString& visiblePages = QString());
    // Loads the reference model from this database.
    void load(const QString& visiblePages = QString()) {
        refdata::FillResourceArrays(environment(visiblePages));
    }

  private:
    QTemporaryDir folder_;
    db::Database database_;
};
