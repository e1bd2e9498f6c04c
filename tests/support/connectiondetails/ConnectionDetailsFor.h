#pragma once

#include "ConnectionDetails.h"
#include "ConnectionProperties.h"
#include "THdbc.h"
#include "TestPostgresServer.h"

#include <QString>

/// Connection details records as the Open DB dialog gives them, one per connection method.
namespace detailsfor {

inline TOZMDBConnectionDetails namedSource(const QString& name) {
    TOZMDBConnectionDetails details;
    details.ConnectionMethod = cmODBCDatasource;
    details.ODBCDatasource = name;
    return details;
}

inline TOZMDBConnectionDetails accessFile(const QString& path) {
    TOZMDBConnectionDetails details;
    details.Database = dkAccess;
    details.AccessDatabase = path;
    return details;
}

inline TOZMDBConnectionDetails sqlServer(const QString& server, const QString& database) {
    TOZMDBConnectionDetails details;
    details.Database = dkSQLServer;
    details.SQLSRVServer = server;
    details.SQLSRVDatabase = database;
    return details;
}

/// Sets `db` up for a database of the test's PostgreSQL server, as the SQL Server method does.
inline void connectToServer(THdbc& db, const testsupport::TestPostgresServer& server,
                            const QString& database) {
    db.SetUserName(server.user());
    db.SetPassword(server.password());
    setConnectionProperties(db, sqlServer(server.host(), database));
}

} // namespace detailsfor
