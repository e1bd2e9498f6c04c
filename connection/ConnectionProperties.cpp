/*
 * Translates connection details into the data source, driver and attribute lines of a THdbc. Each
 * branch writes both the data source and the driver, one of them empty, so that nothing from an
 * earlier setup remains.
 */
#include "ConnectionProperties.h"

#include "ConnectionDetails.h"
#include "THdbc.h"

QString accessFileFolder(const QString& accessDatabase) {
    // Without a slash lastIndexOf gives -1 and left(0) is empty; in "/db/a.mdb" the last slash is
    // at 3, so left(4) gives "/db/".
    return accessDatabase.left(accessDatabase.lastIndexOf(QLatin1Char('/')) + 1);
}

void setConnectionProperties(THdbc& db, const TOZMDBConnectionDetails& details) {
    db.Attributes().clear();
    if (details.ConnectionMethod == cmODBCDatasource) {
        db.SetDataSource(details.ODBCDatasource);
        db.SetDriver(QString());
        return;
    }
    db.SetDataSource(QString());
    if (details.Database == dkAccess) {
        db.SetDriver(QLatin1String(AccessDriverName));
        db.Attributes() << QStringLiteral("DEFAULTDIR=") + accessFileFolder(details.AccessDatabase)
                        << QStringLiteral("DBQ=") + details.AccessDatabase;
    } else {
        db.SetDriver(QLatin1String(SQLServerDriverName));
        db.Attributes() << QStringLiteral("SERVER=") + details.SQLSRVServer
                        << QStringLiteral("DATABASE=") + details.SQLSRVDatabase
                        << QStringLiteral("LANGUAGE=British");
    }
}
