#pragma once

#include "ConnectionDetails.h"

#include <QString>

/// Connection details records as the Open DB dialog gives them, one per connection method.
namespace detailsfor {

inline TOZMDBConnectionDetails namedSource(const QString& name) {
    TOZMDBConnectionDetails details;
    details.ConnectionMethod = 1;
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

} // namespace detailsfor
