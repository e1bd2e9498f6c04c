/*
 * Turns stored connection details into the data source, driver and attribute lines of a THdbc,
 * replacing what an earlier call set there.
 */
#include "ConnectionProperties.h"

#include "ConnectionDetails.h"
#include "THdbc.h"

QString AccessFileFolder(const QString& AccessDatabase) {
    // Without a slash lastIndexOf gives -1, so left(0) is empty; "C:/db/a.mdb" has its last slash
    // at 5 and gives "C:/db/".
    return AccessDatabase.left(AccessDatabase.lastIndexOf(QLatin1Char('/')) + 1);
}

void SetConnectionProperties(THdbc& db, const TOZMDBConnectionDetails& Details) {
    db.Attributes().clear();
    if (Details.ConnectionMethod == 1) {
        db.SetDataSource(Details.ODBCDatasource);
        // Emptied so that a driver set by an earlier call does not stay beside the data source.
        db.SetDriver(QString());
        return;
    }
    db.SetDataSource(QString());
    if (Details.Database == dkAccess) {
        db.SetDriver(QLatin1String(AccessDriverName));
        db.Attributes() << QStringLiteral("DEFAULTDIR=") + AccessFileFolder(Details.AccessDatabase)
                        << QStringLiteral("DBQ=") + Details.AccessDatabase;
    } else {
        db.SetDriver(QLatin1String(SQLServerDriverName));
        db.Attributes() << QStringLiteral("SERVER=") + Details.SQLSRVServer
                        << QStringLiteral("DATABASE=") + Details.SQLSRVDatabase
                        << QStringLiteral("LANGUAGE=British");
    }
}
