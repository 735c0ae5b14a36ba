#pragma once

#include <sqlite3.h>

#include <functional>

namespace db {

// Bytes that the program's file layer gives in place of a read of a database file that failed,
// for one write transaction of a connection: SQLite keeps each page in the journal before it
// writes over it, and a page that the disk can't read could not be kept, so the transaction
// could not write there at all. With a substitute, such a page is kept in the journal as
// `answer` gives it (what a copy of the file holds there), and a rollback puts that back.
// `answer` fills `into` with `amount` bytes at `offset` and tells whether it could; where it
// could not, the read fails as it did.
struct ReadSubstitute {
    std::function<bool(void* into, int amount, sqlite3_int64 offset)> answer;
};

// Sets the substitute of the connection's database file (a ReadSubstitute*), and takes it away
// again (nullptr) once the transaction has ended. The caller keeps it alive meanwhile.
constexpr int kReadSubstituteControl = 0x5645'0020;

}  // namespace db
