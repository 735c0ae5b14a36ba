/*
 * Keeps translations by statement text and drops the least recently used first, all under one
 * mutex: a list holds entries most recent first and a hash maps each text to its list node, so
 * find and insert both move a hit to the front.
 */
#include "platform/db/jet_statement_cache.h"

#include <QMutexLocker>

namespace db {

std::optional<TranslatedSql> JetStatementCache::find(const QString& statement) {
    QMutexLocker lock(&mutex_);
    const auto it = index_.constFind(statement);
    if (it == index_.constEnd())
        return std::nullopt;
    // Splice moves the node without invalidating any iterator, so the iterators stored in index_
    // stay valid.
    order_.splice(order_.begin(), order_, *it);
    return order_.front().translation;
}

void JetStatementCache::insert(const QString& statement, const TranslatedSql& translation) {
    QMutexLocker lock(&mutex_);
    const auto it = index_.constFind(statement);
    if (it != index_.constEnd()) {
        (*it)->translation = translation;
        order_.splice(order_.begin(), order_, *it);
        return;
    }
    order_.push_front(Entry{statement, translation});
    index_.insert(statement, order_.begin());
    // With a capacity of zero or less, the entry just added is evicted too.
    while (int(order_.size()) > capacity_) {
        index_.remove(order_.back().statement);
        order_.pop_back();
    }
}

int JetStatementCache::size() const {
    QMutexLocker lock(&mutex_);
    return int(order_.size());
}

void JetStatementCache::clear() {
    QMutexLocker lock(&mutex_);
    index_.clear();
    order_.clear();
}

}  // namespace db
