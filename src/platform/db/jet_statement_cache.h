#pragma once

#include <QHash>
#include <QMutex>
#include <QString>
#include <list>
#include <optional>

#include "platform/db/jet_translator.h"

namespace db {

// The translations of the statements used last, by statement text; the one used longest
// ago goes when the cache is full.
class JetStatementCache {
  public:
    explicit JetStatementCache(int capacity) : capacity_(capacity) {}

    std::optional<TranslatedSql> find(const QString& statement);
    void insert(const QString& statement, const TranslatedSql& translation);
    int size() const;
    void clear();

  private:
    struct Entry {
        QString statement;
        TranslatedSql translation;
    };
    using Order = std::list<Entry>;

    const int capacity_;
    mutable QMutex mutex_;
    Order order_;  // the most recently used first
    QHash<QString, Order::iterator> index_;
};

}  // namespace db
