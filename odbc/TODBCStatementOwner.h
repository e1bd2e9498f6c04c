#pragma once

/// A component that allocates statements on a connection. The connection ends them all (a data
/// set is closed first) before it disconnects, since a statement cannot outlive its connection.
class TODBCStatementOwner {
public:
    virtual void ReleaseStatements() noexcept = 0;

protected:
    ~TODBCStatementOwner() = default;
};
