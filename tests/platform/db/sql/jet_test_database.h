#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QList>
#include <QString>
#include <QVariant>

#include "platform/db/sql/jet_translator.h"
#include "platform/db/sql/sql_functions.h"
#include "platform/vb/ole_date.h"

namespace db::testing {

using Row = QVariantList;
using Rows = QList<Row>;

// An in-memory SQLite database prepared for Jet SQL, running Jet statements through the
// translator. Values come back as qlonglong (INTEGER), double (REAL), QString (TEXT) or an
// invalid QVariant (NULL).
class JetTestDatabase {
  public:
    JetTestDatabase() {
        sqlite3_open(":memory:", &db_);
        registerJetExtensions(db_);
    }
    ~JetTestDatabase() { sqlite3_close(db_); }
    JetTestDatabase(const JetTestDatabase&) = delete;
    JetTestDatabase& operator=(const JetTestDatabase&) = delete;

    sqlite3* handle() const { return db_; }

    // Runs a Jet statement; the rows it returns. Fails the test when SQLite refuses it.
    Rows query(const QString& jet, const QVariantList& params = {}) {
        const TranslatedSql translated = translateJetSql(jet);
        EXPECT_EQ(translated.parameterCount, params.size()) << jet.toStdString();
        return run(translated.sql, params, jet);
    }

    // Runs a Jet statement that changes rows; the number of rows changed.
    int execute(const QString& jet, const QVariantList& params = {}) {
        query(jet, params);
        return sqlite3_changes(db_);
    }

    // The first value of the first row.
    QVariant value(const QString& jet, const QVariantList& params = {}) {
        const Rows rows = query(jet, params);
        if (rows.isEmpty() || rows.front().isEmpty()) {
            ADD_FAILURE() << "no row: " << jet.toStdString();
            return QVariant();
        }
        return rows.front().front();
    }

    // The SQLite error message of a Jet statement that translates but fails to run.
    QString failure(const QString& jet) {
        const QByteArray sql = translateJetSql(jet).sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        QString message;
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            message = QString::fromUtf8(sqlite3_errmsg(db_));
        } else {
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE)
                message = QString::fromUtf8(sqlite3_errmsg(db_));
        }
        sqlite3_finalize(stmt);
        return message;
    }

    // Runs SQLite's own SQL (PRAGMA statements).
    Rows sqlite(const QString& sql) { return run(sql, {}, sql); }

  private:
    Rows run(const QString& sql, const QVariantList& params, const QString& shown) {
        Rows rows;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, utf8.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "prepare: " << sqlite3_errmsg(db_) << "\n  " << shown.toStdString()
                          << "\n  " << sql.toStdString();
            return rows;
        }
        for (int i = 0; i < params.size(); ++i)
            bind(stmt, i + 1, params.at(i));
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row.append(column(stmt, c));
            rows.append(row);
        }
        if (rc != SQLITE_DONE) {
            ADD_FAILURE() << "step: " << sqlite3_errmsg(db_) << "\n  " << shown.toStdString()
                          << "\n  " << sql.toStdString();
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    static void bind(sqlite3_stmt* stmt, int index, const QVariant& value) {
        if (!value.isValid() || value.isNull()) {
            sqlite3_bind_null(stmt, index);
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(stmt, index, value.toDouble());
        } else if (value.typeId() == QMetaType::QString) {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt, index, value.toLongLong());
        }
    }

    static QVariant column(sqlite3_stmt* stmt, int c) {
        switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                return QVariant(qlonglong(sqlite3_column_int64(stmt, c)));
            case SQLITE_FLOAT:
                return QVariant(sqlite3_column_double(stmt, c));
            case SQLITE_NULL:
                return QVariant();
            default:
                return QVariant(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                      sqlite3_column_bytes(stmt, c)));
        }
    }

    sqlite3* db_ = nullptr;
};

// A value of the type given and equal to it: qlonglong, double, QString or NULL.
inline ::testing::AssertionResult sameValue(const QVariant& actual, const QVariant& expected) {
    const bool bothNull = !actual.isValid() && !expected.isValid();
    if (bothNull || (actual.isValid() && expected.isValid() &&
                     actual.typeId() == expected.typeId() && actual == expected)) {
        return ::testing::AssertionSuccess();
    }
    auto show = [](const QVariant& v) {
        if (!v.isValid())
            return std::string("NULL");
        return std::string(v.typeName()) + " " + v.toString().toStdString();
    };
    return ::testing::AssertionFailure()
           << "got " << show(actual) << ", expected " << show(expected);
}

inline QVariant integer(qlonglong v) {
    return QVariant(v);
}
inline QVariant real(double v) {
    return QVariant(v);
}
inline QVariant text(const char* v) {
    return QVariant(QString::fromUtf8(v));
}
inline QVariant null() {
    return QVariant();
}

// An OLE date and an OLE time of day, for expected values.
inline double ole(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return vb::toOleDate(QDateTime(QDate(y, m, d), QTime(h, n, s)));
}

inline double oleTime(int h, int n, int s = 0) {
    return vb::toOleTime(QTime(h, n, s));
}

}  // namespace db::testing
