#include "THdbc.h"

#include "AnsiText.h"
#include "ConnectionString.h"
#include "DriverInfo.h"
#include "EODBC.h"
#include "OdbcEnvironment.h"
#include "TODBCStatementOwner.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

/// Seconds a login may wait for the server: the default of the drivers the program was made for.
constexpr SQLULEN LoginTimeoutSeconds = 15;

SQLULEN poolingAttribute(TConnectionPooling pooling) {
    switch (pooling) {
    case TConnectionPooling::cpOnePerDriver:
        return SQL_CP_ONE_PER_DRIVER;
    case TConnectionPooling::cpOnePerEnv:
        return SQL_CP_ONE_PER_HENV;
    default:
        return SQL_CP_OFF;
    }
}

} // namespace

/// Closes a connection whose error said it is gone, once that error has been handled.
struct THdbc::LostConnectionCloser {
    QPointer<THdbc> Connection;
    /// Set where a call still runs on the connection, which is then abandoned, not closed.
    std::shared_ptr<odbc::TAftermath> Aftermath;
    ~LostConnectionCloser() {
        if (!Connection)
            return;
        if (Aftermath)
            Connection->AbandonConnection(Aftermath);
        else
            Connection->CloseLostConnection();
    }
};

THdbc::THdbc(QObject* owner) : QObject(owner) {}

THdbc::~THdbc() {
    ReleaseStatements();
    // A raw call: a destructor has no one to tell of a failed disconnect.
    if (FConnected)
        SQLDisconnect(FHdbc.Get());
}

QString THdbc::ConnectionString() const {
    return odbc::buildConnectionString({FDataSource, FUserName, FPassword, FDriver, FAttributes});
}

void THdbc::Connect() {
    // The pooling attribute belongs to the process and only counts before the environment
    // (a raw call on no handle, with no diagnostics to read: without pooling it still connects).
    if (FConnectionPooling != TConnectionPooling::cpDefault && !odbc::Environment::Allocated())
        SQLSetEnvAttr(SQL_NULL_HANDLE, SQL_ATTR_CONNECTION_POOLING,
                      reinterpret_cast<SQLPOINTER>(poolingAttribute(FConnectionPooling)),
                      SQL_IS_UINTEGER);
    if (!FHdbc) {
        AllocateConnectionHandle();
        ApplyCursorLibrary();
    }
    if (FConnected)
        return;
    ApplyCursorLibrary();
    ApplyLoginTimeout();
    CallConnect();
    FConnected = true;
    // What the driver is, asked once for the whole connection (a new one may be another's).
    FProfile = TDriverProfile::Probe(FHdbc.Get());
    ApplyIsolationLevel();
}

void THdbc::AllocateConnectionHandle() {
    SQLHENV environment = odbc::Environment::Handle();
    SQLHANDLE handle = SQL_NULL_HANDLE;
    odbc::check(SQLAllocHandle(SQL_HANDLE_DBC, environment, &handle), SQL_HANDLE_ENV, environment);
    FHdbc = odbc::DbcHandle(handle);
}

void THdbc::ApplyCursorLibrary() {
    // Some drivers report success without writing the value: start from the wanted one.
    SQLULEN current = FCursorLib;
    Call(SQLGetConnectAttr, SQLINTEGER(SQL_ATTR_ODBC_CURSORS), static_cast<SQLPOINTER>(&current),
         SQLINTEGER(0), static_cast<SQLINTEGER*>(nullptr));
    if (current != FCursorLib)
        Call(SQLSetConnectAttr, SQLINTEGER(SQL_ATTR_ODBC_CURSORS),
             reinterpret_cast<SQLPOINTER>(FCursorLib), SQLINTEGER(SQL_IS_UINTEGER));
}

void THdbc::ApplyLoginTimeout() noexcept {
    // Without a limit a server that takes the link but never answers holds the program for
    // good. A driver without login timeouts (HYC00) still connects, only without that limit:
    // so a refusal is not an error of the connect.
    // (A raw call: its result is of no account.)
    SQLSetConnectAttr(FHdbc.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(LoginTimeoutSeconds), SQL_IS_UINTEGER);
}

void THdbc::CallConnect() {
    const bool namedDataSource =
        FInfoPrompt == SQL_DRIVER_NOPROMPT && FDriver.isEmpty() && FAttributes.isEmpty();
    if (namedDataSource) {
        auto dataSource = odbc::toAnsi(FDataSource);
        auto userName = odbc::toAnsi(FUserName);
        auto password = odbc::toAnsi(FPassword);
        Call(SQLConnect, odbc::sqlText(dataSource), SQLSMALLINT(SQL_NTS), odbc::sqlText(userName),
             SQLSMALLINT(SQL_NTS), odbc::sqlText(password), SQLSMALLINT(SQL_NTS));
        return;
    }
    auto connectionString = odbc::toAnsi(ConnectionString());
    SQLCHAR completed[256] = {};
    SQLSMALLINT completedLength = 0;
    Call(SQLDriverConnect, FWindow, odbc::sqlText(connectionString), SQLSMALLINT(SQL_NTS),
         static_cast<SQLCHAR*>(completed), SQLSMALLINT(sizeof completed), &completedLength,
         FInfoPrompt);
}

void THdbc::ApplyIsolationLevel() {
    SQLULEN current = FIsolationLevel;
    // A driver that cannot tell its isolation level keeps its own (a raw call: the answer
    // decides).
    if (!SQL_SUCCEEDED(
            SQLGetConnectAttr(FHdbc.Get(), SQL_ATTR_TXN_ISOLATION, &current, 0, nullptr)))
        return;
    if (current != FIsolationLevel)
        Call(SQLSetConnectAttr, SQLINTEGER(SQL_ATTR_TXN_ISOLATION),
             reinterpret_cast<SQLPOINTER>(FIsolationLevel), SQLINTEGER(SQL_IS_UINTEGER));
}

void THdbc::Disconnect() {
    if (!FConnected)
        return;
    ReleaseStatements();
    Call(SQLDisconnect);
    FConnected = false;
}

const TDriverProfile& THdbc::Profile() {
    if (!FConnected)
        Connect();
    return FProfile;
}

SQLUINTEGER THdbc::CursorAttributes(SQLULEN cursorType) const {
    return odbc::infoMask(FHdbc.Get(), odbc::cursorAttributesItem(cursorType));
}

odbc::StmtHandle THdbc::AllocateStatement() {
    if (!FConnected)
        Connect();
    SQLHANDLE statement = SQL_NULL_HANDLE;
    Call(
        [](SQLHDBC connection, SQLHANDLE* allocated) {
            return SQLAllocHandle(SQL_HANDLE_STMT, connection, allocated);
        },
        &statement);
    return odbc::StmtHandle(statement);
}

void THdbc::Check(SQLRETURN returnCode, SQLSMALLINT handleType, SQLHANDLE handle) {
    if (SQL_SUCCEEDED(returnCode))
        return;
    auto error = EODBC::FromHandle(returnCode, handleType, handle);
    // Some drivers tell a lost connection in words of their own (psqlODBC: 57P01 when the
    // server ended the session during a fetch); the driver is asked besides.
    if (!error.IsConnectionFailure() && ConnectionDead())
        error = error.AsConnectionLost();
    if (error.IsConnectionFailure()) {
        auto closer = std::make_shared<LostConnectionCloser>();
        closer->Connection = this;
        error.RunWhenHandled(std::move(closer));
    }
    throw error;
}

void THdbc::GiveUp(std::shared_ptr<odbc::TAftermath> aftermath, bool write) {
    EODBC error(SQL_ERROR, {{QStringLiteral("08S01"), 0,
                             QStringLiteral("The database did not answer, and the connection was "
                                            "given up")}});
    if (write)
        error.MarkWriteLeftRunning();
    auto closer = std::make_shared<LostConnectionCloser>();
    closer->Connection = this;
    closer->Aftermath = std::move(aftermath);
    error.RunWhenHandled(std::move(closer));
    throw error;
}

void THdbc::AbandonConnection(const std::shared_ptr<odbc::TAftermath>& aftermath) noexcept {
    // Nothing of the connection may be touched while the call runs, not even to free it: every
    // handle goes to the aftermath, and the owners forget theirs.
    std::vector<void*> statements;
    const auto owners = FStatementOwners;
    for (auto* owner : owners)
        owner->AbandonStatements(statements);
    SQLHANDLE connection = FHdbc.Release();
    const bool connected = std::exchange(FConnected, false);
    if (!connection)
        return;
    aftermath->Add([statements, connection, connected] {
        for (void* statement : statements)
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
        if (connected)
            SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
    });
}

bool THdbc::ConnectionDead() const noexcept {
    if (!FHdbc || !FConnected)
        return false;
    // A driver that does not answer, or answers without writing, has not said so.
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(
               SQLGetConnectAttr(FHdbc.Get(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
           dead == SQL_CD_TRUE;
}

void THdbc::CloseLostConnection() noexcept {
    ReleaseStatements();
    // A raw call: the link is gone, and what the driver says of it is of no account.
    if (FConnected)
        SQLDisconnect(FHdbc.Get());
    FConnected = false;
    FHdbc.Reset();
}

void THdbc::AddStatementOwner(TODBCStatementOwner* owner) {
    if (std::find(FStatementOwners.begin(), FStatementOwners.end(), owner) ==
        FStatementOwners.end())
        FStatementOwners.push_back(owner);
}

void THdbc::RemoveStatementOwner(TODBCStatementOwner* owner) {
    std::erase(FStatementOwners, owner);
}

void THdbc::ReleaseStatements() noexcept {
    // A copy: an owner may leave the list while it releases.
    const auto owners = FStatementOwners;
    for (auto* owner : owners)
        owner->ReleaseStatements();
}
