#pragma once

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <list>
#include <optional>

namespace db {

// What the translation made of the statements used last, by a key taken from the statement;
// the one used longest ago goes when the cache is full.
template <typename Value>
class JetStatementCache {
  public:
    explicit JetStatementCache(int capacity) : capacity_(capacity) {}

    std::optional<Value> find(const QString& key) {
        QMutexLocker lock(&mutex_);
        const auto it = index_.constFind(key);
        if (it == index_.constEnd())
            return std::nullopt;
        order_.splice(order_.begin(), order_, *it);
        return order_.front().value;
    }

    void insert(const QString& key, const Value& value) {
        QMutexLocker lock(&mutex_);
        const auto it = index_.constFind(key);
        if (it != index_.constEnd()) {
            (*it)->value = value;
            order_.splice(order_.begin(), order_, *it);
            return;
        }
        order_.push_front(Entry{key, value});
        index_.insert(key, order_.begin());
        while (int(order_.size()) > capacity_) {
            index_.remove(order_.back().key);
            order_.pop_back();
        }
    }

  private:
    struct Entry {
        QString key;
        Value value;
    };
    using Order = std::list<Entry>;

    const int capacity_;
    QMutex mutex_;
    Order order_;  // the most recently used first
    QHash<QString, typename Order::iterator> index_;
};

}  // namespace db
