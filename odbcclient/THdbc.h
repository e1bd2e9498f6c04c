#pragma once

#include "LongCall.h"
#include "OdbcHandle.h"
#include "TDriverProfile.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <sqlext.h>

#include <memory>
#include <vector>

class TODBCStatementOwner;

/// How the process-wide connection pooling attribute is treated before the environment exists.
enum class TConnectionPooling { cpDefault, cpOff, cpOnePerDriver, cpOnePerEnv };

/// One ODBC connection on the process-wide environment: a named data source through
/// SQLConnect, or a driver connection string through SQLDriverConnect. The handle survives
/// disconnects; statements on it belong to its statement owners. Each connect asks the driver
/// once what it is (Profile), for everything built on the connection.
class THdbc : public QObject {
    Q_OBJECT
public:
    explicit THdbc(QObject* owner = nullptr);
    ~THdbc() override;

    const QString& DataSource() const { return FDataSource; }
    void SetDataSource(const QString& value) { FDataSource = value; }
    const QString& Driver() const { return FDriver; }
    void SetDriver(const QString& value) { FDriver = value; }
    const QString& UserName() const { return FUserName; }
    void SetUserName(const QString& value) { FUserName = value; }
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& value) { FPassword = value; }
    /// "KEYWORD=value" lines appended to the connection string in order.
    QStringList& Attributes() { return FAttributes; }
    const QStringList& Attributes() const { return FAttributes; }
    SQLUSMALLINT InfoPrompt() const { return FInfoPrompt; }
    void SetInfoPrompt(SQLUSMALLINT value) { FInfoPrompt = value; }
    SQLULEN CursorLib() const { return FCursorLib; }
    void SetCursorLib(SQLULEN value) { FCursorLib = value; }
    SQLULEN IsolationLevel() const { return FIsolationLevel; }
    void SetIsolationLevel(SQLULEN value) { FIsolationLevel = value; }
    TConnectionPooling ConnectionPooling() const { return FConnectionPooling; }
    void SetConnectionPooling(TConnectionPooling value) { FConnectionPooling = value; }
    /// Parent window for a driver's own dialog; drivers show none without a prompt mode.
    void SetWindowHandle(SQLHWND window) { FWindow = window; }

    bool Connected() const { return FConnected; }
    void Connect();
    void Disconnect();

    /// The connection string that SQLDriverConnect gets.
    QString ConnectionString() const;

    /// The connection handle; null before the first connect and after a lost connection.
    SQLHDBC Handle() const { return FHdbc.Get(); }
    /// What the driver tells of itself and was measured to do, probed once at each connect;
    /// connects first when not connected.
    const TDriverProfile& Profile();
    /// What the driver offers on cursors of a type (SQL_..._CURSOR_ATTRIBUTES1; 0 without an
    /// answer), asked as each cursor opens: the type is the one the driver set, known then.
    SQLUINTEGER CursorAttributes(SQLULEN cursorType) const;

    /// A new statement on this connection, connecting first when not connected.
    odbc::StmtHandle AllocateStatement();

    /// Calls `function(handle, args...)` on the connection handle; anything but success (with
    /// or without info) raises, a lost connection handled as Check says.
    template <typename Function, typename... Args> SQLRETURN Call(Function function, Args... args) {
        const SQLRETURN status = function(FHdbc.Get(), args...);
        Check(status, SQL_HANDLE_DBC, FHdbc.Get());
        return status;
    }

    /// Raises EODBC for a failed call on this connection or one of its statements. When the
    /// records say the connection is gone (class 08), the connection is closed and its handle
    /// released once the error has been handled.
    void Check(SQLRETURN returnCode, SQLSMALLINT handleType, SQLHANDLE handle);

    /// A call on this connection was given up while it still runs: raises the lost connection
    /// (class 08), which, once handled, abandons the connection: its handles go to `aftermath`,
    /// to be freed once the call has ended, and the connection is closed at once. `write`: the
    /// call writes, and may still do so.
    [[noreturn]] void GiveUp(std::shared_ptr<odbc::TAftermath> aftermath, bool write);

    void AddStatementOwner(TODBCStatementOwner* owner);
    void RemoveStatementOwner(TODBCStatementOwner* owner);

private:
    struct LostConnectionCloser;

    void AllocateConnectionHandle();
    void ApplyCursorLibrary();
    void ApplyLoginTimeout() noexcept;
    void ApplyIsolationLevel();
    void CallConnect();
    void ReleaseStatements() noexcept;
    void CloseLostConnection() noexcept;
    void AbandonConnection(const std::shared_ptr<odbc::TAftermath>& aftermath) noexcept;
    /// The driver says the connection is dead (SQL_ATTR_CONNECTION_DEAD).
    bool ConnectionDead() const noexcept;

    QString FDataSource;
    QString FDriver;
    QString FUserName;
    QString FPassword;
    QStringList FAttributes;
    SQLUSMALLINT FInfoPrompt = SQL_DRIVER_NOPROMPT;
    SQLULEN FCursorLib = SQL_CUR_USE_DRIVER;
    SQLULEN FIsolationLevel = SQL_TXN_READ_COMMITTED;
    TConnectionPooling FConnectionPooling = TConnectionPooling::cpDefault;
    SQLHWND FWindow = nullptr;

    odbc::DbcHandle FHdbc;
    bool FConnected = false;
    TDriverProfile FProfile;
    std::vector<TODBCStatementOwner*> FStatementOwners;
};
