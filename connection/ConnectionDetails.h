#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>

/// The kind of database; the "Database" radio group lists them the other way round. Any kind
/// but the Access file connects to SQL Server.
enum TDatabaseKind : std::uint8_t { dkAccess = 0, dkSQLServer = 1 };

/// How the connection is made: the "Datasource" radio group's index as it stands. Whatever
/// number the server's settings store passes through unchanged (3, -5): the frame shows a larger
/// one as the data source and a smaller one as neither, and a connection names a data source
/// only for cmODBCDatasource itself, building a connection string for every other.
enum TConnectionMethod : qint32 {
    /// Nothing selected.
    cmNone = -1,
    /// "Build Connection String": the Access or SQL Server driver with the kind's fields.
    cmBuildConnectionString = 0,
    /// "ODBC Datasource": the data source named in ODBCDatasource.
    cmODBCDatasource = 1
};

/// One set of connection details, passed whole by value.
struct TOZMDBConnectionDetails {
    TDatabaseKind Database = dkAccess;
    TConnectionMethod ConnectionMethod = cmBuildConnectionString;
    QString ODBCDatasource;
    QString DatabaseUsername;
    QString DatabasePassword;
    QString SQLSRVServer;
    QString SQLSRVDatabase;
    QString AccessDatabase;

    bool operator==(const TOZMDBConnectionDetails&) const = default;
};
