/*
 * Keeps the program's one exception handler, a warning by default, and shields callers from
 * whatever that handler throws.
 */
#include "TExceptionRoute.h"

#include <QtGlobal>

#include <stdexcept>

namespace {

void warnOnly(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    } catch (...) {
        qWarning("unknown exception");
    }
}

TExceptionRoute::Handler CurrentHandler = &warnOnly;

} // namespace

void TExceptionRoute::SetHandler(Handler handler) {
    // CurrentHandler is never null, so Handle can call it without a check.
    CurrentHandler = handler ? handler : &warnOnly;
}

void TExceptionRoute::Handle(std::exception_ptr error) noexcept {
    try {
        CurrentHandler(error);
    } catch (...) {
        // A handler that fails itself has nowhere left to report to.
    }
}
