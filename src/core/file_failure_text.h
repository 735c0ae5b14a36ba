#pragma once

#include <QString>

#include "platform/os/whole_file.h"

namespace core {

// The user's text of a file that could not be read or written: the file's name and the
// system's reason, and, where its folder did not answer, that the network folder can't be
// reached at the moment (as the database layer says of the database).
QString FileFailureText(const os::FileFailure& failure);

}  // namespace core
