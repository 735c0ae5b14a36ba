#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

namespace db {
class Database;
class Recordset;
}  // namespace db

// A fingerprint of the rows of a definition table (resources, services, pages) as one
// query reads them. The load of the reference model keeps the fingerprint of the rows it
// read; an editor that rewrites a table compares it with the table inside its save
// transaction, so that a change another workstation made since is never overwritten.
namespace refdata {

// The queries with which the load reads the definition tables; the fingerprints are taken
// over the rows in this order.
inline constexpr const char* kResourcesQuery =
    "SELECT * FROM DocRooms ORDER BY Type, myOrder, Kennummer;";
inline constexpr const char* kMethodsQuery =
    "SELECT * FROM Untersuchungen ORDER BY myOrder, Kennummer;";
inline constexpr const char* kPagesQuery = "SELECT * FROM Pages ORDER BY page_order_id, Kennummer;";

// Builds a fingerprint row by row: every field's name, type and value enter it.
class DefinitionStamp {
  public:
    DefinitionStamp() : hash_(QCryptographicHash::Sha256) {}
    // Adds the current row of the recordset.
    void addRow(const db::Recordset& rows);
    QByteArray result() const { return hash_.result(); }

  private:
    QCryptographicHash hash_;
};

// The fingerprint of the rows of a query as they stand now.
QByteArray readDefinitionStamp(db::Database& database, const char* query);

}  // namespace refdata
