#pragma once

#include <QString>

// Lists of items each closed by ";", as the program stores resources and services of an
// appointment ("D3;U7;") and the pages of a workstation ("P0;P2;"). Text after the last
// ";" is no item.
namespace db {

// The list without any item equal to `item` ("U7;"); items are compared exactly, so
// "U17;" and "u7;" stay. Text after the last ";" is kept. Registered on every connection
// as the SQL function list_without(list, item), so that one UPDATE takes an item out of
// many lists.
QString listWithout(const QString& list, const QString& item);

}  // namespace db
