/*
 * Holds the hand-over desk's entries for the run in one function-local static list. Each entry
 * gets its id from a counter that only grows, so an id is never reused, even after entries are
 * forgotten or the whole list is cleared. A question whose key is already held is not stored
 * twice.
 */
#include "calendar/desk_entries.h"

#include <algorithm>

namespace calendar {

namespace {

struct Held {
    QList<DeskEntry> entries;
    quint64 lastId = 0;
};

Held& held() {
    static Held desk;
    return desk;
}

quint64 keep(DeskEntry entry) {
    // The pre-increment makes the first id 1, so 0 remains the id of an entry that was never kept.
    entry.id = ++held().lastId;
    held().entries.append(std::move(entry));
    return held().lastId;
}

}  // namespace

quint64 KeepDeskQuestion(HandOverQuestion question) {
    // A linear search that compares only questions; refusals have no question and never match.
    for (const DeskEntry& entry : held().entries) {
        if (entry.question && entry.question->key == question.key)
            return entry.id;
    }
    DeskEntry entry;
    entry.question = std::move(question);
    return keep(std::move(entry));
}

quint64 KeepDeskRefusal(const QString& told) {
    DeskEntry entry;
    entry.refusal = told;
    return keep(std::move(entry));
}

QList<DeskEntry> DeskEntries() {
    // Returns a copy of the list, oldest entry first, in the order entries were appended.
    return held().entries;
}

std::optional<DeskEntry> DeskEntryWith(quint64 id) {
    const auto found = std::find_if(held().entries.begin(), held().entries.end(),
                                    [id](const DeskEntry& entry) { return entry.id == id; });
    if (found == held().entries.end())
        return std::nullopt;
    return *found;
}

void ForgetDeskEntry(quint64 id) {
    // An unknown id removes nothing.
    held().entries.removeIf([id](const DeskEntry& entry) { return entry.id == id; });
}

void ForgetDeskEntries() {
    held().entries.clear();
}

}  // namespace calendar
