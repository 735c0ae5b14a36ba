#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "core/person_change_count.h"
#include "platform/vb/variant.h"
#include "views/timeslot/cell_texts.h"

namespace db {
class Database;
class ParallelRead;
}  // namespace db

namespace timeslot {

// The person fields of cell texts (Nachname to PersInfo of PersonField, as a join of
// Termine with Patienten gives them) of the persons shown, kept in memory while the
// file's count of person changes stands still. A refresh then reads no person row, and
// after another workstation's booking, whose commit empties the page cache, only the new
// persons. The texts are those of the join: the fields are read with its expressions.
class PersonCellCache {
  public:
    // Reads the count of person changes (one statement, only once the connection has seen a
    // commit since the last read) and forgets every person kept when it moved, when the
    // database is another, or when the triggers that keep the count are missing (then
    // nothing is kept until they are back). Then reads the persons among `ids` that are not
    // kept, in statements of up to kIdsPerRead persons. Ids below 2 (none, the dummy person)
    // are no persons to read. Raises the database's errors.
    void load(db::Database& database, const std::vector<qint32>& ids);
    // As `load`, but for the persons not kept at all it reads only the fields of their
    // names (Nachname, Vorname, Geschlecht, Firma): the lines of the overviews show no
    // more, and a year names most persons of the file. A later `load` reads the other
    // fields of these persons. With `parallel` (while `database` holds a shared read that
    // has read), many persons are read half on its second connection at the same time.
    void loadNames(db::Database& database, const std::vector<qint32>& ids,
                   db::ParallelRead* parallel = nullptr);
    // The field of a person that `load` was given, or a name field of one that
    // `loadNames` was given; Null for an id that no person has.
    vb::Variant field(qint32 personId, PersonField field) const;
    // The fields of a person as `field` gives them (Patient_id and TName Null), the person
    // looked up once: for a text made of several fields. Valid until the next load or clear.
    PersonFields fieldsOf(qint32 personId) const;
    // Forgets every person kept.
    void clear();
    // The persons kept (for tests and benchmarks).
    int size() const { return static_cast<int>(persons_.size()); }

    static constexpr int kIdsPerRead = 500;

  private:
    static constexpr int kFirstField = static_cast<int>(PersonField::Nachname);
    static constexpr int kNameFields = 4;  // Nachname, Vorname, Geschlecht, Firma
    using Names = std::array<vb::Variant, kNameFields>;
    using Details = std::array<vb::Variant, kPersonFieldCount - kFirstField - kNameFields>;
    struct Person {
        Names names;
        // The other fields; none while only the names are read (by loadNames).
        std::unique_ptr<Details> details;
    };
    // Forgets the persons when the file or its person changes moved (see `load`).
    void checkKept(db::Database& database);
    // The person kept with `id`; null for none.
    const Person* kept(qint32 id) const;
    static vb::Variant fieldOf(const Person* person, PersonField field);
    // The persons among `ids` that are to be read: those not kept, and with `namesEnough`
    // false also those kept with their names only.
    std::vector<qint32> missing(const std::vector<qint32>& ids, bool namesEnough) const;
    // Reads the persons of `ids` (sorted, each once): with `namesOnly` their names alone.
    void read(db::Database& database, const std::vector<qint32>& ids, bool namesOnly,
              db::ParallelRead* parallel = nullptr);
    // Read the persons of `ids` (from `first` to before `last`) into their places among
    // those kept, `places` by the position of their id in `ids`.
    void readRange(const db::Database& database, std::span<const qint32> ids, bool namesOnly,
                   std::span<const qint32> places);
    void readListed(db::Database& database, const std::vector<qint32>& ids, size_t first,
                    size_t last, bool namesOnly, const std::vector<qint32>& places);
    // A range of numbers is read when it holds at most this many numbers per person asked.
    static constexpr int kRangeDensity = 4;

    // The persons kept, in the order they were first read, and their positions by id: a
    // year plan keeps most persons of a file, so they are kept close together.
    std::vector<Person> persons_;
    QHash<qint32, qint32> positions_;
    quint64 connectionSerial_ = 0;  // of the connection the persons were read through
    QString path_;
    core::PersonChangeState state_;  // the persons may stay while it is kept
    int dataVersion_ = 0;            // the connection's data version when it was read
};

// The persons of the day plan and of the views that show the same texts.
extern PersonCellCache gPersonCellCache;

}  // namespace timeslot
