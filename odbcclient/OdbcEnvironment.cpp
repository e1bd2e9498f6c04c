/*
 * Creates the process's ODBC environment on demand and keeps it in a static handle that later
 * calls reuse until it is released.
 */
#include "OdbcEnvironment.h"

#include "EODBC.h"
#include "OdbcHandle.h"

#include <sqlext.h>

namespace odbc {

namespace {

EnvHandle& sharedEnvironment() {
    static EnvHandle Environment;
    return Environment;
}

Environment::Allocator& allocator() {
    static Environment::Allocator Current = &SQLAllocHandle;
    return Current;
}

} // namespace

SQLHENV Environment::Handle() {
    auto& environment = sharedEnvironment();
    if (!environment) {
        SQLHANDLE handle = SQL_NULL_HANDLE;
        check(allocator()(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle), SQL_HANDLE_ENV, handle);
        // Owned from here, so a raise from the next check frees it; the shared handle is set only
        // once the version is accepted.
        EnvHandle allocated(handle);
        check(SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0),
              SQL_HANDLE_ENV, handle);
        environment = std::move(allocated);
    }
    return environment.Get();
}

bool Environment::Allocated() {
    return static_cast<bool>(sharedEnvironment());
}

void Environment::Release() noexcept {
    sharedEnvironment().Reset();
}

void Environment::SetAllocator(Allocator replacement) {
    // Null brings back SQLAllocHandle. An environment already allocated stays, so a replacement is
    // first called after Release.
    allocator() = replacement ? replacement : &SQLAllocHandle;
}

} // namespace odbc
