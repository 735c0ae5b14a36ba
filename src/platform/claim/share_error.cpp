/*
 * Tells whether an error number is one of a fixed set that a lost connection or remote side gives,
 * such as a timeout or a stale handle.
 */
#include "platform/claim/share_error.h"

#include <cerrno>

namespace claim {

bool isNetworkError(int errorNumber) {
    switch (errorNumber) {
        case EIO:
        case ENOTCONN:
        case ETIMEDOUT:
        case ESTALE:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETDOWN:
        case ENETUNREACH:
        case ENETRESET:
        case ECONNRESET:
        case ECONNABORTED:
        case ENOLINK:
        case ECOMM:
        case EREMOTEIO:
            return true;
        // Any other number, zero among them, gives false.
        default:
            return false;
    }
}

}  // namespace claim
