#pragma once

#include <QString>

// Whether a file is there, told apart from whether it could be looked at: on a network
// folder that drops, a lookup fails although the file is there, and a start that took that
// for "missing" would write defaults over it or send the user to the wrong place.
namespace os {

struct FileLookup {
    enum class State {
        Found,        // the path names a file or a folder
        Missing,      // the system answered that there is no such file (or no such folder on
                      // the way to it)
        Unreachable,  // the lookup itself failed: the file may be there
    };
    State state = State::Missing;
    QString reason;  // the system's text of the failure, for Unreachable

    bool found() const { return state == State::Found; }
    bool missing() const { return state == State::Missing; }
    bool unreachable() const { return state == State::Unreachable; }
};

// Looks path up once (a "\" counts as "/"). An empty path is Missing.
FileLookup lookUpFile(const QString& path);

}  // namespace os
