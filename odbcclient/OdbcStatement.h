#pragma once

#include "LongCall.h"
#include "OdbcHandle.h"
#include "THdbc.h"
#include "TODBCStatementOwner.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QPointer>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <functional>
#include <memory>

namespace odbc {

/// Bytes of each piece a long value is read or sent in.
inline constexpr qsizetype BlobSize = 32768;

/// One statement handle on a connection. It owns the handle, knows its connection, and sends
/// every call through the connection's check, so a lost connection (class 08) is handled for
/// statement calls as for the connection's own. The connection ends it before disconnecting.
class Statement : public TODBCStatementOwner {
public:
    Statement() = default;
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    THdbc* Connection() const { return FConnection; }
    /// Frees the handle and follows another connection (or none).
    void SetConnection(THdbc* connection);
    /// Runs when the connection ends the statement before it goes; must not fail.
    void SetOnRelease(std::function<void()> onRelease) { FOnRelease = std::move(onRelease); }

    bool Allocated() const { return static_cast<bool>(FHandle); }
    /// Allocates the handle, connecting first when the connection is not connected.
    void Allocate();
    void Free() noexcept { FHandle.Reset(); }
    SQLHSTMT Handle() const { return FHandle.Get(); }

    /// Calls `function(handle, args...)` for a call whose failure is an answer: the caller
    /// decides what it means.
    template <typename Function, typename... Args> SQLRETURN Run(Function function, Args... args) {
        return function(FHandle.Get(), args...);
    }
    /// Calls `function(handle, args...)`; anything but success (with or without info) raises.
    template <typename Function, typename... Args> SQLRETURN Call(Function function, Args... args) {
        const SQLRETURN status = function(FHandle.Get(), args...);
        Check(status);
        return status;
    }
    /// As Call, but SQL_NO_DATA is an answer too: false then.
    template <typename Function, typename... Args> bool CallData(Function function, Args... args) {
        const SQLRETURN status = function(FHandle.Get(), args...);
        if (status == SQL_NO_DATA)
            return false;
        Check(status);
        return true;
    }
    void Check(SQLRETURN status) {
        if (!SQL_SUCCEEDED(status))
            Fail(status);
    }

    /// A call that may wait for the database, run through the program's waiter (see TWaiter):
    /// `what` tells the one who waits what runs, `keepAlive` holds the buffers the call reads or
    /// writes, for as long as it runs (a shared pointer, or nullptr). A call the user gives up
    /// ends as a lost connection. Without a waiter the call runs at once and `keepAlive` is not
    /// even copied: rows are fetched this way one after another.
    template <typename Keep, typename Function, typename... Args>
    SQLRETURN RunLong(const TActivity& what, Keep&& keepAlive, Function function, Args... args) {
        SQLHSTMT handle = FHandle.Get();
        TWaiter* waiter = odbc::waiter();
        FCancelled = false;
        if (!waiter)
            return function(handle, args...);
        TLongCall call{what.What, what.Done, [=] { return function(handle, args...); },
                       [handle] { SQLCancel(handle); }, std::forward<Keep>(keepAlive)};
        return WaitFor(*waiter, call);
    }
    /// RunLong; anything but success (with or without info) raises.
    template <typename Keep, typename Function, typename... Args>
    SQLRETURN CallLong(const TActivity& what, Keep&& keepAlive, Function function, Args... args) {
        const SQLRETURN status = RunLong(what, std::forward<Keep>(keepAlive), function, args...);
        Check(status);
        return status;
    }
    /// As CallLong, but SQL_NO_DATA is an answer too: false then.
    template <typename Keep, typename Function, typename... Args>
    bool CallDataLong(const TActivity& what, Keep&& keepAlive, Function function, Args... args) {
        const SQLRETURN status = RunLong(what, std::forward<Keep>(keepAlive), function, args...);
        if (status == SQL_NO_DATA)
            return false;
        Check(status);
        return true;
    }

    /// Something that makes many driver calls on the handle in a row: it gets the handle and a
    /// flag, and stops soon after the flag is set.
    using TStoppable = std::function<SQLRETURN(SQLHSTMT handle, const std::atomic<bool>& stop)>;
    /// How the Cancel of a stoppable run stops it: by the flag alone, the driver not asked,
    /// since between its calls it runs nothing it could stop and a cancel then closes the
    /// cursor (a cursor the grid goes on with); or by the flag and asking the driver too, for
    /// a call that waits in it (on a cursor nothing needs afterwards).
    enum class TStopping { spFlagOnly, spDriverToo };
    /// Runs `run` through the program's waiter as one long call, whose Cancel sets the flag
    /// (and asks the driver, `stopping`); `progress` tells the one who waits how far it has
    /// come (see TLongCall::Progress). `run` must own what it uses, since a call given up goes
    /// on with it. Without a waiter it runs at once.
    SQLRETURN RunStoppable(const TActivity& what, const TStoppable& run,
                           TStopping stopping = TStopping::spFlagOnly,
                           std::function<TCallProgress()> progress = {});

    /// Whether the last call's diagnostic records hold one of SQLSTATE `state` (a warning that
    /// came with SQL_SUCCESS_WITH_INFO, say).
    bool Reported(const char* state) const;
    /// A numeric field of the last call's diagnostics header (SQL_DIAG_CURSOR_ROW_COUNT);
    /// `fallback` when the driver does not answer.
    SQLLEN DiagnosticFieldOr(SQLSMALLINT field, SQLLEN fallback) const;

    /// A numeric statement attribute; `fallback` when the driver does not answer, or reports
    /// success without writing (MDB Tools).
    SQLULEN AttributeOr(SQLINTEGER attribute, SQLULEN fallback) const;
    /// Sets an attribute only when the driver reports another value.
    void SetAttributeIfDiffers(SQLINTEGER attribute, SQLULEN value);
    void SetAttribute(SQLINTEGER attribute, SQLULEN value);

    /// A numeric column attribute (SQLColAttribute); `fallback` when not written.
    SQLLEN NumericColumnAttribute(SQLUSMALLINT column, SQLUSMALLINT field, SQLLEN fallback = 0);
    /// The same where a driver that does not answer means `fallback` (SQLite ODBC describes no
    /// column 0, MDB Tools no base tables).
    SQLLEN NumericColumnAttributeOr(SQLUSMALLINT column, SQLUSMALLINT field, SQLLEN fallback) const;
    /// A text column attribute (SQLColAttribute), trimmed of trailing blanks by the caller.
    QByteArray TextColumnAttribute(SQLUSMALLINT column, SQLUSMALLINT field);
    /// The same where a driver that does not answer (MDB Tools for base tables) means none:
    /// empty then. A lost connection is never passed over.
    QByteArray TextColumnAttributeOr(SQLUSMALLINT column, SQLUSMALLINT field);

    /// The whole value of a column of the current row, read with SQLGetData in pieces of
    /// `pieceSize` bytes (a character piece has room for the terminating zero besides);
    /// `isNull` tells NULL apart. A driver that cannot tell the total size (SQL_NO_TOTAL)
    /// fails with `noTotalMessage` when one is given.
    QByteArray GetData(SQLUSMALLINT column, SQLSMALLINT targetType, qsizetype pieceSize,
                       bool* isNull, const char* noTotalMessage = nullptr);
    /// As GetData, into `value` (whose storage is reused); false for NULL.
    bool GetDataInto(QByteArray& value, SQLUSMALLINT column, SQLSMALLINT targetType,
                     qsizetype pieceSize, const char* noTotalMessage = nullptr);
    /// Takes one piece of a value and what is left of it with this piece (-1 where the driver
    /// cannot tell); false stops the reading.
    using PieceTaker = std::function<bool(QByteArrayView piece, qint64 remaining)>;
    /// Reads a column of the current row with SQLGetData in pieces of `pieceSize` bytes, each
    /// handed to `take` as it comes; false for NULL.
    bool ReadPieces(SQLUSMALLINT column, SQLSMALLINT targetType, qsizetype pieceSize,
                    const PieceTaker& take);
    /// Whether a column of the current row holds a value (not NULL), asked with SQLGetData into
    /// a buffer without room for data: nothing of a long value is read.
    bool HoldsValue(SQLUSMALLINT column, SQLSMALLINT targetType) {
        return ValueLength(column, targetType) != SQL_NULL_DATA;
    }
    /// The length of a column's value in the current row as `targetType` (SQL_NULL_DATA for
    /// NULL, SQL_NO_TOTAL where the driver cannot tell), asked as HoldsValue asks.
    SQLLEN ValueLength(SQLUSMALLINT column, SQLSMALLINT targetType);
    /// Gives `value` the room that GetDataInto gives a long value when it first grows.
    static void ReserveLongValue(QByteArray& value);

    void ReleaseStatements() noexcept override;
    void AbandonStatements(std::vector<void*>& handles) noexcept override;

private:
    [[noreturn]] void Fail(SQLRETURN status);
    /// Reads a column of the current row piece by piece: `take(data, size, indicator)` for each
    /// piece, false from it stops; false for NULL.
    template <typename Take>
    bool ForEachPiece(SQLUSMALLINT column, SQLSMALLINT targetType, qsizetype pieceSize,
                      const char* noTotalMessage, Take take);
    /// Runs `call` through `waiter`; a call given up hands this statement's handle to its
    /// aftermath and ends as a lost connection.
    SQLRETURN WaitFor(TWaiter& waiter, TLongCall& call);

    QPointer<THdbc> FConnection;
    StmtHandle FHandle;
    /// The last long call failed after the user cancelled it.
    bool FCancelled = false;
    std::function<void()> FOnRelease;
    /// Where SQLGetData writes each piece and its length; shared with a call that may outlive
    /// its use here.
    struct TPiece {
        QByteArray Buffer;
        SQLLEN Indicator = 0;
    };
    std::shared_ptr<TPiece> FPiece = std::make_shared<TPiece>();
};

} // namespace odbc
