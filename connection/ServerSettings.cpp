/*
 * Collects the stored settings into one TOZMDBConnectionDetails, gives it to the dialog's frame
 * and copies the user name and password into the dialog's own boxes. The registry readers turn
 * their failures into the fallback passed in, so a missing key yields a full set of defaults and
 * no error box.
 */
#include "ServerSettings.h"

#include "ErrorBox.h"
#include "OZMDBViewerOpenDlg.h"
#include "RegistryReaders.h"

#include <exception>

namespace {

const QString ServerKey = QStringLiteral("Software\\Halvex\\OZM\\OZM-Server");

QString readServerString(const QString& name, const QString& fallback) {
    return ReadRegistryString(registry::HKEY_LOCAL_MACHINE, ServerKey, name, fallback);
}

qint32 readServerInteger(const QString& name, qint32 fallback) {
    return ReadRegistryInteger(registry::HKEY_LOCAL_MACHINE, ServerKey, name, fallback);
}

} // namespace

void LoadServerSettings(TOpenDBDlg& openDbDlg) {
    try {
        // A SelectedDatabase of 1, stored or by default, selects Access below; any other number,
        // such as 0 or 2, selects SQL Server.
        TOZMDBConnectionDetails details;
        // The server stores 1 for the Access file, the opposite of TDatabaseKind.
        details.Database =
            readServerInteger(QStringLiteral("SelectedDatabase"), 1) == 1 ? dkAccess : dkSQLServer;
        details.SQLSRVServer = readServerString(QStringLiteral("SQLSRVServer"), QString());
        // The fallback stands in for a missing value only, not for an empty one: a name stored as
        // empty text stays empty.
        details.SQLSRVDatabase =
            readServerString(QStringLiteral("SQLSRVDatabase"), QStringLiteral("OZMDATA"));
        details.AccessDatabase = readServerString(QStringLiteral("AccessDatabase"), QString());
        details.DatabaseUsername = readServerString(QStringLiteral("DatabaseUsername"), QString());
        details.DatabasePassword = readServerString(QStringLiteral("DatabasePassword"), QString());
        // Any number stored stays as it is (see TConnectionMethod).
        details.ConnectionMethod =
            TConnectionMethod(readServerInteger(QStringLiteral("ConnectionMethod"), 0));
        details.ODBCDatasource = readServerString(QStringLiteral("ODBCDatasource"), QString());

        // The frame is filled first: if it throws, the two boxes below keep their text.
        openDbDlg.DBFrm->SetConnectionDetails(details);
        openDbDlg.EdtUsername->setText(details.DatabaseUsername);
        openDbDlg.EdtPassword->setText(details.DatabasePassword);
    } catch (const std::exception&) {
        // In practice the data source listing, when the ODBC environment cannot be had.
        ShowErrorBox(QStringLiteral("Unable to load database settings from the OZM-Server"));
    }
}
