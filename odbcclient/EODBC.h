#pragma once

#include "EDatabaseError.h"

#include <QString>

#include <sql.h>

#include <memory>
#include <stdexcept>
#include <vector>

/// One diagnostic record of a failed ODBC call.
struct TODBCDiagnostic {
    QString SqlState;
    SQLINTEGER NativeError = 0;
    QString Message;
};

/// A failed ODBC call, with every diagnostic record of the failing handle. Its message is the
/// text of the first record.
class EODBC : public EDatabaseError {
public:
    EODBC(SQLRETURN returnCode, std::vector<TODBCDiagnostic> records);

    /// Reads the diagnostic records of a handle whose call returned `returnCode`.
    static EODBC FromHandle(SQLRETURN returnCode, SQLSMALLINT handleType, SQLHANDLE handle);

    SQLRETURN ReturnCode() const { return FReturnCode; }
    const std::vector<TODBCDiagnostic>& Records() const { return FRecords; }
    QString Message() const;
    /// The connection is gone: a record of SQLSTATE class 08, or the driver said so when asked.
    bool IsConnectionFailure() const;
    /// The same failure once the driver says the connection is dead, whatever the records say.
    /// Where no record is the driver's own (a fetch that found no data, an error without
    /// records), the lost connection's record comes first and gives the message.
    EODBC AsConnectionLost() const;
    /// A write was given up while it still ran: what it does, it may still do.
    bool WriteLeftRunning() const { return FWriteLeftRunning; }
    void MarkWriteLeftRunning() { FWriteLeftRunning = true; }
    /// The call failed after the user cancelled it: the user's answer, not the driver's.
    bool Cancelled() const { return FCancelled; }
    void MarkCancelled() { FCancelled = true; }
    /// The same failure, records and handling included, with `note` after its message for
    /// the one who reads it.
    EODBC WithNote(const QString& note) const;

    /// Runs `action` once the last copy of this error is gone, that is when whoever handled it
    /// (normally the error box) is done with it.
    void RunWhenHandled(std::shared_ptr<void> action) { FWhenHandled = std::move(action); }

private:
    EODBC(const std::string& message, SQLRETURN returnCode, std::vector<TODBCDiagnostic> records);

    SQLRETURN FReturnCode;
    std::vector<TODBCDiagnostic> FRecords;
    bool FConnectionLost = false;
    bool FWriteLeftRunning = false;
    bool FCancelled = false;
    std::shared_ptr<void> FWhenHandled;
};

/// A check of the data-access components themselves failed (not an ODBC call).
class EODBCPack : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

namespace odbc {

/// Whether no caller may pass `error` over (taking another way instead): the connection is
/// gone, or the user cancelled the call.
inline bool mustNotPassOver(const EDatabaseError& error) {
    const auto* failed = dynamic_cast<const EODBC*>(&error);
    return failed && (failed->IsConnectionFailure() || failed->Cancelled());
}

} // namespace odbc

namespace odbc {

/// Success and success-with-info pass; anything else raises EODBC with the handle's records.
inline SQLRETURN check(SQLRETURN returnCode, SQLSMALLINT handleType, SQLHANDLE handle) {
    if (SQL_SUCCEEDED(returnCode))
        return returnCode;
    throw EODBC::FromHandle(returnCode, handleType, handle);
}

} // namespace odbc
