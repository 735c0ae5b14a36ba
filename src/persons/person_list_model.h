#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "persons/date_text_cache.h"

namespace persons {

// One person of the result list: the values its columns show.
struct PersonListEntry {
    qint32 id = 0;
    QString surname;
    QString firstName;
    QString company;
    QString account;  // the account number, else the external id above 0, else empty
    bool hasBirthDate = false;
    double birthDate = 0;  // OLE date
};

// The person window's result list: one row per person with five columns (the entry
// text, which is the surname, else the first name, else the company; first name; company;
// account; birth date) and the person's id. An empty result is one row holding a notice
// and no person. Birth dates are formatted only when a row is shown or sorted, so that a
// list of every person fills quickly.
class PersonListModel : public QAbstractTableModel {
  public:
    static constexpr int kColumns = 5;
    static constexpr int kBirthDateColumn = 4;

    explicit PersonListModel(QObject* parent = nullptr);

    void setHeaders(const QStringList& headers);
    // Replaces the rows with the persons; birth dates are shown in the date format given.
    void setEntries(std::vector<PersonListEntry> entries, const QString& dateFormat);
    // Replaces the rows with one row showing the text and carrying no person.
    void setNotice(const QString& text);
    void clear();
    void removeEntry(int row);
    // Adds a person after the last row, in place of the notice of an empty result.
    void addEntry(PersonListEntry entry);

    // The id of a row's person; 0 for the notice row and outside the rows.
    qint32 personId(int row) const;
    // The first row of a person; -1 when the person is not listed.
    int rowOf(qint32 id) const;
    // The text a row shows in a column.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Orders the persons by a column's texts as the database orders texts (without regard
    // to case); rows with the same text keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  private:
    std::vector<PersonListEntry> entries_;
    QString notice_;
    std::array<QString, kColumns> headers_;
    mutable DateTextCache dates_{QString()};
};

}  // namespace persons
