#pragma once

#include <vector>

/// A component that allocates statements on a connection. The connection ends them all (a data
/// set is closed first) before it disconnects, since a statement cannot outlive its connection.
class TODBCStatementOwner {
public:
    virtual void ReleaseStatements() noexcept = 0;
    /// The connection was given up while a call on it still runs: hands every statement handle
    /// over (appended to `handles`) without touching it, and forgets it.
    virtual void AbandonStatements(std::vector<void*>& handles) noexcept = 0;

protected:
    ~TODBCStatementOwner() = default;
};
