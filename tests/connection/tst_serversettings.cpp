/*
 * Loads simulated registry exports into a fresh Open DB dialog with LoadServerSettings() and
 * compares what the dialog then holds and shows. The data rows state what each stored value, or
 * its absence, turns into, mostly as a change to the shared Defaults. A second test makes the ODBC
 * environment unavailable in the middle of a load, checks the message and the half-filled dialog,
 * and then loads again. A MessageBoxCatcher has to exist before each load, as it collects the
 * boxes that the load raises.
 */
#include "ConnectionTestSupport.h"
#include "OZMDBViewerOpenDlg.h"
#include "OdbcEnvironment.h"
#include "RegFixture.h"
#include "ServerSettings.h"
#include "TestOdbcConfig.h"

#include <QObject>
#include <QScopeGuard>
#include <QTest>

#include <sqlext.h>

#include <functional>
#include <optional>

namespace {

// Compared word for word with the box text in environmentFailureIsReported().
const QString Message = QStringLiteral("Unable to load database settings from the OZM-Server");

/// What a machine without the server's settings shows.
const TOZMDBConnectionDetails Defaults{.Database = dkAccess,
                                       .ConnectionMethod = cmBuildConnectionString,
                                       .SQLSRVDatabase = QStringLiteral("OZMDATA")};

// Works on a copy, so a data row names just the fields that differ from Defaults and the shared
// constant stays as it is.
TOZMDBConnectionDetails defaultsWith(const std::function<void(TOZMDBConnectionDetails&)>& change) {
    TOZMDBConnectionDetails details = Defaults;
    change(details);
    return details;
}

// Takes the place of the call that allocates the environment handle and fails as ODBC does: a null
// output handle together with SQL_ERROR.
SQLRETURN refuseEnvironment(SQLSMALLINT, SQLHANDLE, SQLHANDLE* output) {
    *output = SQL_NULL_HANDLE;
    return SQL_ERROR;
}

} // namespace

/// LoadServerSettings: the OZM-Server's stored values into the Open DB dialog, and the one
/// message when they cannot be shown.
class TestServerSettings : public QObject {
    Q_OBJECT

    // Before any ODBC call of the process: the driver manager reads its folder only once.
    testsupport::TestOdbcConfig FOdbc;

private Q_SLOTS:
    void init();
    void loadsStoredValues_data();
    void loadsStoredValues();
    void environmentFailureIsReported();
};

void TestServerSettings::init() {
    RegFixture::useNoExportFile();
}

void TestServerSettings::loadsStoredValues_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<TOZMDBConnectionDetails>("details");
    // The panel expected to be visible, as shownPanel() names it; an empty string means that none
    // is.
    QTest::addColumn<QString>("panel");

    const auto server = &RegFixture::serverKey;
    QTest::newRow("no export file") << QString() << Defaults << "AccessPanel";
    QTest::newRow("no key") << "[HKEY_LOCAL_MACHINE\\Software\\Halvex\\OZM]\n\"Other\"=\"x\"\n"
                            << Defaults << "AccessPanel";
    // Each text is escaped twice, once for C++ and once for the export file. The password is
    // written p;w\"} in the file and loads as p;w"}, and the server is written srv\\inst and loads
    // as srv\inst.
    QTest::newRow("every value")
        << server("\"SelectedDatabase\"=dword:00000000\n"
                  "\"SQLSRVServer\"=\"srv\\\\inst\"\n"
                  "\"SQLSRVDatabase\"=\"Shop\"\n"
                  "\"AccessDatabase\"=\"/data/Shop.mdb\"\n"
                  "\"DatabaseUsername\"=\"sa\"\n"
                  "\"DatabasePassword\"=\"p;w\\\"}\"\n"
                  "\"ConnectionMethod\"=dword:00000000\n"
                  "\"ODBCDatasource\"=\"OzmNotListed\"\n")
        << TOZMDBConnectionDetails{.Database = dkSQLServer,
                                   .ConnectionMethod = cmBuildConnectionString,
                                   .ODBCDatasource = QStringLiteral("OzmNotListed"),
                                   .DatabaseUsername = QStringLiteral("sa"),
                                   .DatabasePassword = QStringLiteral("p;w\"}"),
                                   .SQLSRVServer = QStringLiteral("srv\\inst"),
                                   .SQLSRVDatabase = QStringLiteral("Shop"),
                                   .AccessDatabase = QStringLiteral("/data/Shop.mdb")}
        << "SQLSRVPanel";
    QTest::newRow("SelectedDatabase 1")
        << server("\"SelectedDatabase\"=dword:00000001\n") << Defaults << "AccessPanel";
    const auto sqlServer = defaultsWith([](auto& d) { d.Database = dkSQLServer; });
    // Of the numbers tried here, 1 selects Access while 0 and 2 select SQL Server.
    QTest::newRow("SelectedDatabase 2")
        << server("\"SelectedDatabase\"=dword:00000002\n") << sqlServer << "SQLSRVPanel";
    // The value has the wrong type, text instead of a number, so it counts as missing and the
    // Access default stays. Read as the number 0 it would have selected SQL Server.
    QTest::newRow("SelectedDatabase as text 0")
        << server("\"SelectedDatabase\"=\"0\"\n") << Defaults << "AccessPanel";
    // An empty text that is stored differs from a missing one: it is taken over and does not fall
    // back to "OZMDATA".
    QTest::newRow("empty SQLSRVDatabase")
        << server("\"SelectedDatabase\"=dword:00000000\n\"SQLSRVDatabase\"=\"\"\n")
        << defaultsWith([](auto& d) {
               d.Database = dkSQLServer;
               d.SQLSRVDatabase.clear();
           })
        << "SQLSRVPanel";
    QTest::newRow("ConnectionMethod 1, data source not listed")
        << server("\"ConnectionMethod\"=dword:00000001\n\"ODBCDatasource\"=\"OzmNotListed\"\n")
        << defaultsWith([](auto& d) {
               d.ConnectionMethod = cmODBCDatasource;
               d.ODBCDatasource = QStringLiteral("OzmNotListed");
           })
        << "ODBCPanel";
    // A stored 3 loads as the data source method, the same as a stored 1 does.
    QTest::newRow("ConnectionMethod 3")
        << server("\"ConnectionMethod\"=dword:00000003\n")
        << defaultsWith([](auto& d) { d.ConnectionMethod = cmODBCDatasource; }) << "ODBCPanel";
    // The dword ffffffff is -1 as a signed 32-bit number. It selects neither method, so no panel
    // shows.
    QTest::newRow("ConnectionMethod -1")
        << server("\"ConnectionMethod\"=dword:ffffffff\n")
        << defaultsWith([](auto& d) { d.ConnectionMethod = cmNone; }) << "";
    QTest::newRow("expandable string taken as stored")
        << server("\"AccessDatabase\"=" +
                  RegFixture::expandableString(QStringLiteral("%HOME%/Shop.mdb")) + "\n")
        << defaultsWith([](auto& d) { d.AccessDatabase = QStringLiteral("%HOME%/Shop.mdb"); })
        << "AccessPanel";
    QTest::newRow("password of the wrong type")
        << server("\"DatabasePassword\"=dword:00000005\n") << Defaults << "AccessPanel";
}

void TestServerSettings::loadsStoredValues() {
    QFETCH(QString, keys);
    QFETCH(TOZMDBConnectionDetails, details);
    QFETCH(QString, panel);

    // Built only for a row with keys. The "no export file" row passes a null QString, so what
    // init() set up stands.
    std::optional<RegFixture> registry;
    if (!keys.isNull())
        registry.emplace(keys);
    TOpenDBDlg dialog;
    // Text left from an earlier showing has to give way, even in rows that store no user name or
    // password, where both edits must end up empty.
    dialog.EdtUsername->setText(QStringLiteral("last time"));
    dialog.EdtPassword->setText(QStringLiteral("last time"));

    const MessageBoxCatcher messages;
    LoadServerSettings(dialog);

    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(dialog.DBFrm->ConnectionDetails(), details);
    QCOMPARE(dialog.EdtUsername->text(), details.DatabaseUsername);
    QCOMPARE(dialog.EdtPassword->text(), details.DatabasePassword);
    QCOMPARE(shownPanel(*dialog.DBFrm), panel);
}

void TestServerSettings::environmentFailureIsReported() {
    const RegFixture registry(RegFixture::serverKey("\"SelectedDatabase\"=dword:00000000\n"
                                                    "\"SQLSRVServer\"=\"srv\"\n"
                                                    "\"DatabaseUsername\"=\"sa\"\n"
                                                    "\"DatabasePassword\"=\"pw\"\n"
                                                    "\"ConnectionMethod\"=dword:00000001\n"
                                                    "\"ODBCDatasource\"=\"OzmNotListed\"\n"));
    TOpenDBDlg dialog;
    dialog.EdtUsername->setText(QStringLiteral("last time"));

    {
        // An environment that already exists would be used again, so it is released first to force
        // a new allocation, which then fails.
        odbc::Environment::Release();
        odbc::Environment::SetAllocator(&refuseEnvironment);
        // A failing QCOMPARE returns from the function early; the guard still puts the normal
        // allocator back for later tests.
        const auto restore = qScopeGuard([] { odbc::Environment::SetAllocator(nullptr); });
        const MessageBoxCatcher messages;
        LoadServerSettings(dialog);
        QCOMPARE(messages.texts(), QStringList({Message}));
    }
    // The write stopped at the listing: what came before it is shown, the rest is as it was.
    QCOMPARE(dialog.DBFrm->RGrpDatabase->ItemIndex(), 0);
    QCOMPARE(dialog.DBFrm->EdtSQLSRVServer->text(), QStringLiteral("srv"));
    QCOMPARE(dialog.DBFrm->RGrpDatasource->ItemIndex(), 1);
    QCOMPARE(shownPanel(*dialog.DBFrm), QStringLiteral("ODBCPanel"));
    // The stored name "OzmNotListed" is not there yet, which places the failure before the data
    // source is written.
    QCOMPARE(dialog.DBFrm->CboODBCDatasource->currentText(), QString());
    QCOMPARE(dialog.EdtUsername->text(), QStringLiteral("last time"));

    // With the environment to be had again, the same settings load without a message.
    {
        const MessageBoxCatcher messages;
        LoadServerSettings(dialog);
        QCOMPARE(messages.texts(), QStringList());
    }
    // The name belongs to no listed data source and yet is kept, as in the data row for
    // ConnectionMethod 1.
    QCOMPARE(dialog.DBFrm->ConnectionDetails().ODBCDatasource, QStringLiteral("OzmNotListed"));
    QCOMPARE(dialog.EdtUsername->text(), QStringLiteral("sa"));
}

QTEST_MAIN(TestServerSettings)
#include "tst_serversettings.moc"
