#pragma once

#include <sql.h>

#include <utility>

namespace odbc {

/// Owns one ODBC handle of one type; frees it when it goes.
template <SQLSMALLINT HandleType> class Handle {
public:
    Handle() noexcept = default;
    explicit Handle(SQLHANDLE handle) noexcept : FHandle(handle) {}
    ~Handle() { Reset(); }

    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : FHandle(std::exchange(other.FHandle, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Reset();
            FHandle = std::exchange(other.FHandle, nullptr);
        }
        return *this;
    }

    SQLHANDLE Get() const noexcept { return FHandle; }
    explicit operator bool() const noexcept { return FHandle != nullptr; }

    /// Gives the handle up without freeing it: whoever takes it frees it.
    SQLHANDLE Release() noexcept { return std::exchange(FHandle, nullptr); }

    void Reset() noexcept {
        if (FHandle != nullptr)
            SQLFreeHandle(HandleType, std::exchange(FHandle, nullptr));
    }

private:
    SQLHANDLE FHandle = nullptr;
};

using EnvHandle = Handle<SQL_HANDLE_ENV>;
using DbcHandle = Handle<SQL_HANDLE_DBC>;
using StmtHandle = Handle<SQL_HANDLE_STMT>;

} // namespace odbc
