/*
 * Turns any exception into an error number and text and shows it in a message box, so a failing
 * event handler ends only itself. Both guarded overloads run their body inside a UserAction and
 * catch everything, and differ only in the title of the box.
 */
#include "platform/ui/error_boundary.h"

#include <new>

#include "platform/db/base/db_error.h"
#include "platform/ui/user_action.h"
#include "platform/vb/vb_error.h"

namespace ui {

ErrorDetails errorDetails(const std::exception_ptr& error) {
    try {
        // Rethrowing lets the ordered catch clauses sort the error by its type; bad_alloc must
        // come before std::exception, from which it derives, or it would come out as error 51.
        std::rethrow_exception(error);
    } catch (const vb::VbError& e) {
        return {e.number(), e.text()};
    } catch (const db::DbError& e) {
        return {e.number(), e.text()};
    } catch (const std::bad_alloc&) {
        return {kErrOutOfMemory, QStringLiteral("Out of memory")};
    } catch (const std::exception& e) {
        return {kErrInternal, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {kErrInternal, QStringLiteral("Internal error")};
    }
}

QString errorNumberTitle(int number) {
    return QStringLiteral("Error #") + QString::number(number);
}

namespace {

// Runs body and gives the error that left it, if any.
std::exception_ptr runCatching(const std::function<void()>& body) {
    try {
        body();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

}  // namespace

bool guarded(const std::function<void()>& body, int icon) {
    // The action lives until the function returns, so its destructor, with whatever it put off,
    // runs only after the error box has been closed.
    UserAction action;
    const std::exception_ptr error = runCatching(body);
    if (!error) {
        return true;
    }
    const ErrorDetails details = errorDetails(error);
    MsgBox(details.text, icon, errorNumberTitle(details.number));
    return false;
}

bool guarded(const QString& title, const std::function<void()>& body, int icon) {
    UserAction action;
    const std::exception_ptr error = runCatching(body);
    if (!error) {
        return true;
    }
    MsgBox(errorDetails(error).text, icon, title);
    return false;
}

}  // namespace ui
