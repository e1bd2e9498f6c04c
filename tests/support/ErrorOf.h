#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace testsupport {

/// The message of the `Error` that `action` throws; empty when it throws nothing.
template <typename Error = std::exception> QString errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace testsupport
