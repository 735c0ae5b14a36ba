#pragma once

// Whether the error of a file call in a shared folder says that the share's server did not
// answer (EIO, ENOTCONN, ETIMEDOUT, ESTALE, a network that is down ...), as opposed to an
// answer that refuses the call (a missing permission, a missing file, a full disk). Both the
// database's file layer and the platform's file calls tell the first as the network folder out
// of reach.
namespace claim {

bool isNetworkError(int errorNumber);

}  // namespace claim
