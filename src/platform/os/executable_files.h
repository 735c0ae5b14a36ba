#pragma once

#include <QString>

namespace os {

// True when opening path as a document could run a program: a binary, a script with a
// "#!" line, a desktop launcher, or a file whose name or content marks it as one of the
// program or script types of this or another platform. Documents are never opened
// when this holds.
bool isExecutableFile(const QString& path);

}  // namespace os
