#pragma once

#include <sql.h>

namespace odbc {

/// The one ODBC 3 environment of the process. Whichever component needs it first allocates it;
/// it is released at program end, after every connection (see EnvironmentLifetime).
class Environment {
public:
    /// The environment handle, allocated on first use; raises EODBC when that fails.
    static SQLHENV Handle();
    static bool Allocated();
    /// Frees the environment; the next use allocates a new one.
    static void Release() noexcept;

    /// How the environment handle is obtained: SQLAllocHandle, or a stand-in that a test uses
    /// to see the program through a failed allocation.
    using Allocator = SQLRETURN (*)(SQLSMALLINT handleType, SQLHANDLE input, SQLHANDLE* output);
    static void SetAllocator(Allocator allocator);
};

/// Held by main() before any window exists, so that the environment goes last.
class EnvironmentLifetime {
public:
    EnvironmentLifetime() = default;
    ~EnvironmentLifetime() { Environment::Release(); }
    EnvironmentLifetime(const EnvironmentLifetime&) = delete;
    EnvironmentLifetime& operator=(const EnvironmentLifetime&) = delete;
};

} // namespace odbc
