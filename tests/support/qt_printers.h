#pragma once

// Lets GoogleTest print Qt values readably in failure messages. Every test program
// includes this header first (see vesk_test in the top CMakeLists.txt).
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os) {
    *os << '"' << value.toStdString() << '"';
}
inline void PrintTo(const QStringList& value, std::ostream* os) {
    *os << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}
inline void PrintTo(const QDate& value, std::ostream* os) {
    *os << value.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QTime& value, std::ostream* os) {
    *os << value.toString(Qt::ISODate).toStdString();
}
inline void PrintTo(const QDateTime& value, std::ostream* os) {
    *os << value.toString(Qt::ISODate).toStdString();
}
