#pragma once

#include <QString>
#include <QtGlobal>
#include <utility>

namespace db {

// One value as SQLite stores it: NULL, a 64-bit integer, a double or a text.
struct SqlValue {
    enum class Kind : quint8 { Null, Integer, Real, Text };

    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0.0;
    QString text;

    static SqlValue null() { return {}; }
    static SqlValue fromInteger(qint64 v) {
        SqlValue s;
        s.kind = Kind::Integer;
        s.integer = v;
        return s;
    }
    static SqlValue fromReal(double v) {
        SqlValue s;
        s.kind = Kind::Real;
        s.real = v;
        return s;
    }
    static SqlValue fromText(QString v) {
        SqlValue s;
        s.kind = Kind::Text;
        s.text = std::move(v);
        return s;
    }

    bool isNull() const { return kind == Kind::Null; }
    // The number of an integer or a real; 0 for NULL and texts.
    double number() const {
        return kind == Kind::Integer ? static_cast<double>(integer)
                                     : (kind == Kind::Real ? real : 0.0);
    }
};

}  // namespace db
