/*
 * Copies the server's database settings from the registry into the Open DB dialog. The values are
 * gathered in a local record first, then go to the connection frame, and last to the user name and
 * password boxes.
 */
#include "ServerSettings.h"

#include "ErrorBox.h"
#include "OZMDBViewerOpenDlg.h"
#include "RegistryReaders.h"

#include <exception>

namespace {

const QString ServerKey = QStringLiteral("Software\\Halvex\\OZM\\OZM-Server");

QString ReadServerString(const QString& Name, const QString& Default) {
    return ReadRegistryString(registry::HKEY_LOCAL_MACHINE, ServerKey, Name, Default);
}

qint32 ReadServerInteger(const QString& Name, qint32 Default) {
    return ReadRegistryInteger(registry::HKEY_LOCAL_MACHINE, ServerKey, Name, Default);
}

} // namespace

void LoadServerSettings(TOpenDBDlg& OpenDBDlg) {
    // The function returns nothing, so a caller cannot tell from the call that loading failed; the
    // user learns it from the error box.
    try {
        // Any number other than 1, such as 0 or 2, selects SQL Server; the default passed here, 1,
        // selects Access.
        TOZMDBConnectionDetails details;
        // The server stores 1 for the Access file, the opposite of TDatabaseKind.
        details.Database =
            ReadServerInteger(QStringLiteral("SelectedDatabase"), 1) == 1 ? dkAccess : dkSQLServer;
        details.SQLSRVServer = ReadServerString(QStringLiteral("SQLSRVServer"), QString());
        details.SQLSRVDatabase =
            ReadServerString(QStringLiteral("SQLSRVDatabase"), QStringLiteral("OZMDATA"));
        details.AccessDatabase = ReadServerString(QStringLiteral("AccessDatabase"), QString());
        details.DatabaseUsername = ReadServerString(QStringLiteral("DatabaseUsername"), QString());
        details.DatabasePassword = ReadServerString(QStringLiteral("DatabasePassword"), QString());
        details.ConnectionMethod = ReadServerInteger(QStringLiteral("ConnectionMethod"), 0);
        details.ODBCDatasource = ReadServerString(QStringLiteral("ODBCDatasource"), QString());

        // All reads are done before the dialog is touched, so an exception in one leaves it
        // unchanged; one thrown by this call skips both boxes below.
        OpenDBDlg.DBFrm->SetConnectionDetails(details);
        OpenDBDlg.EdtUsername->setText(details.DatabaseUsername);
        OpenDBDlg.EdtPassword->setText(details.DatabasePassword);
    } catch (const std::exception&) {
        // In practice the data source listing, when the ODBC environment cannot be had.
        ShowErrorBox(QStringLiteral("Unable to load database settings from the OZM-Server"));
    }
}
