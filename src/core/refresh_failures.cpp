/*
 * Counts the open RefreshScope objects; the outermost scope clears the shown flag, so each refresh
 * reports one lost connection or unreadable part and keeps later ones quiet.
 */
#include "core/refresh_failures.h"

#include "platform/db/base/db_error.h"

namespace core {

namespace {

int openRefreshes = 0;
bool lostConnectionShown = false;

}  // namespace

RefreshScope::RefreshScope() {
    if (openRefreshes++ == 0)
        lostConnectionShown = false;
}

RefreshScope::~RefreshScope() {
    --openRefreshes;
}

bool ShowInRefresh(const std::exception_ptr& failure) {
    if (openRefreshes == 0 || !failure)
        return true;
    try {
        std::rethrow_exception(failure);
    } catch (const db::DbError& error) {
        // Any other database error is shown each time, as is any exception that is no database
        // error.
        if (!error.isUnreachable() && !error.isUnreadablePart())
            return true;
    } catch (...) {
        return true;
    }
    if (lostConnectionShown)
        return false;
    lostConnectionShown = true;
    return true;
}

}  // namespace core
