#pragma once

#include <gtest/gtest.h>

#include <QList>
#include <QString>
#include <memory>

#include "booking/termin_statement.h"
#include "platform/vb/ole_date.h"
#include "support/refdata_fixture.h"

// Installs the reference model of the fixture below (also in the child processes of the
// tests that book from several processes).
void installBookingModel();

// Another workstation's connection to the file that holds the write lock while it lives;
// connections opened meanwhile wait for it only 200 ms.
class WriteLockHolder {
  public:
    explicit WriteLockHolder(const QString& path);
    ~WriteLockHolder();

  private:
    int previousTimeout_;
    db::Database holder_;
};

// A database of the schema opened as the program's connection gDB, with a reference
// model of three resources (1 to 3), two services (7, 8) and the types used by the
// booking rules, a fixed clock (Wednesday 2 June 2027, 08:00) and English texts.
//
//   int id = addTermin(at("10:00"), at("11:00"), 12, "D1;");
//   booking::TerminFields fields = newAppointment({1});
class BookingFixture : public ::testing::Test {
  public:
    // The types of the model.
    static constexpr int kPlaceholderType = 1;  // may be overbooked
    static constexpr int kBlockingType = 3;     // may not be overbooked

    // The window's values of a new appointment on the resources, for person 0 and type 0.
    static booking::TerminFields newAppointment(const QList<int>& resources);

  protected:
    void SetUp() override;
    void TearDown() override;

    // A time of the fixture's day ("hh:mm"), or of a day that many days later.
    static vb::OleDate at(const QString& hhmm, int dayOffset = 0);
    static vb::OleDate now();

    db::Database& database();
    QString path() const { return data_->path(); }

    // A row of Termine; returns its Kennummer.
    int addTermin(vb::OleDate begin, vb::OleDate end, int personId, const QString& resources,
                  int statusId = kPlaceholderType, const ReferenceDatabase::Values& more = {});

    // A row of Patienten with the given Kennummer and surname, for appointments that name
    // a person: a booking refuses a person that is not stored.
    void addPerson(int id, const QString& surname = QStringLiteral("Person"));

    // The number of rows of a table that meet the condition.
    int count(const QString& table, const QString& where = QString());
    // A column of one appointment.
    vb::Variant column(int id, const QString& name);
    // The appointments that carry an edit stamp.
    int rowsWithStamp(vb::OleDate stamp);

  private:
    std::unique_ptr<ReferenceDatabase> data_;
};
