#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>

/// The kind of database; the "Database" radio group lists them the other way round.
enum TDatabaseKind : std::uint8_t { dkAccess = 0, dkSQLServer = 1 };

/// One set of connection details, passed whole by value.
struct TOZMDBConnectionDetails {
    TDatabaseKind Database = dkAccess;
    /// The "Datasource" index as it stands: 0 builds a connection string, 1 names a data source,
    /// -1 selects neither.
    qint32 ConnectionMethod = 0;
    QString ODBCDatasource;
    QString DatabaseUsername;
    QString DatabasePassword;
    QString SQLSRVServer;
    QString SQLSRVDatabase;
    QString AccessDatabase;

    bool operator==(const TOZMDBConnectionDetails&) const = default;
};
