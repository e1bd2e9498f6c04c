/*
 * Drives a TOZMDBConnectionFrame by record writes, direct index changes and simulated clicks, then
 * compares the record read back, the visible panels, the hints and the sequence of OnChange calls.
 * Table-driven tests take their rows from the matching _data slot and build a new frame for each
 * row. The ODBC configuration is shared by the whole test object, so the test that adds system
 * data sources also removes them. The browse test has its answer to the modal dialog in place
 * before the click that opens it, copies what the dialog shows, and judges that copy afterwards.
 */
#include "ConnectionTestSupport.h"
#include "OZMDBConnectionFrame.h"
#include "TestOdbcConfig.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Keeps the combo box order, so comparing against a list checks order and duplicates as well as
// content. An empty combo box gives an empty list.
QStringList items(const QComboBox* combo) {
    QStringList names;
    for (int index = 0; index < combo->count(); ++index)
        names.append(combo->itemText(index));
    return names;
}

/// Each OnChange call: the panel shown at that moment, and whether the frame was the sender.
struct ChangeLog {
    // One entry per emission, so the size of the list is also the number of OnChange calls.
    QStringList ShownPanels;
    // Once false it stays false. It is also true when nothing was emitted, so it proves something
    // only together with a check of ShownPanels.
    bool SenderAlwaysFrame = true;

    // The lambda keeps a pointer to this log and a reference to the frame, and the connection ends
    // with the frame, not with the log. The log must therefore stay in place, uncopied, for as
    // long as the frame can emit. A second call would record each emission twice.
    void listen(TOZMDBConnectionFrame& frame) {
        // Frame and receiver live in the same thread, so the lambda runs inside the emit and sees
        // the panels as they are at that moment, not after the whole write.
        QObject::connect(&frame, &TOZMDBConnectionFrame::OnChange, &frame,
                         [this, &frame](QObject* sender) {
                             ShownPanels.append(shownPanel(frame));
                             SenderAlwaysFrame = SenderAlwaysFrame && sender == &frame;
                         });
    }
};

} // namespace

/// The connection details frame: the record's round trip, the panels, OnChange, the system data
/// source list and the browse dialog.
class TestConnectionFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with its _data slot by name, so the two must be renamed together.
    void writeThenRead_data();
    void writeThenRead();
    void panelForIndexes_data();
    void panelForIndexes();
    void onChangeFollowsEveryUpdate();
    void userPickShowsPanel();
    void listsSystemDataSourcesAfresh();
    void browseForAccessFile_data();
    void browseForAccessFile();

private:
    // Before any ODBC call of the process: the driver manager reads its folder only once.
    testsupport::TestOdbcConfig FOdbc;
};

// "written" goes into the frame and "read" is what must come back. They differ only in the rows
// with an out-of-range method. QFETCH looks columns up by name and type, so both must match the
// declarations here.
void TestConnectionFrame::writeThenRead_data() {
    QTest::addColumn<TOZMDBConnectionDetails>("written");
    QTest::addColumn<TOZMDBConnectionDetails>("read");
    QTest::addColumn<int>("databaseIndex");
    QTest::addColumn<QString>("panel");

    // The password holds a semicolon and a closing brace, which have a meaning in ODBC connection
    // strings. The record must return them unchanged.
    const TOZMDBConnectionDetails sqlServer{.Database = dkSQLServer,
                                            .ConnectionMethod = cmBuildConnectionString,
                                            .ODBCDatasource = {},
                                            .DatabaseUsername = QStringLiteral("sa"),
                                            .DatabasePassword = QStringLiteral("pw;}x"),
                                            .SQLSRVServer = QStringLiteral("srv\\inst"),
                                            .SQLSRVDatabase = QStringLiteral("Shop"),
                                            .AccessDatabase = {}};
    QTest::newRow("SQL Server, built") << sqlServer << sqlServer << 0 << "SQLSRVPanel";

    // SQLSRVDatabase is filled although Access is selected: fields of the database that is not
    // chosen must survive the round trip too.
    const TOZMDBConnectionDetails access{.Database = dkAccess,
                                         .ConnectionMethod = cmBuildConnectionString,
                                         .ODBCDatasource = {},
                                         .DatabaseUsername = QStringLiteral("admin"),
                                         .DatabasePassword = QStringLiteral("secret"),
                                         .SQLSRVServer = {},
                                         .SQLSRVDatabase = QStringLiteral("OZMDATA"),
                                         .AccessDatabase = QStringLiteral("/nowhere/Shop.mdb")};
    QTest::newRow("Access file that does not exist") << access << access << 1 << "AccessPanel";

    // The name is absent from the combo box list, yet it must come back and appear as the hint, so
    // the frame may not reduce it to a listed entry.
    TOZMDBConnectionDetails unlisted = sqlServer;
    unlisted.ConnectionMethod = cmODBCDatasource;
    unlisted.ODBCDatasource = QStringLiteral("OzmNotListed");
    QTest::newRow("data source that is not listed") << unlisted << unlisted << 0 << "ODBCPanel";

    // A method above the range ends on the last button: 7 selects index 1, which reads back as
    // cmODBCDatasource and shows its panel.
    TOZMDBConnectionDetails seven = access;
    seven.ConnectionMethod = TConnectionMethod(7);
    TOZMDBConnectionDetails one = access;
    one.ConnectionMethod = cmODBCDatasource;
    QTest::newRow("method 7 reads back 1") << seven << one << 1 << "ODBCPanel";

    // A negative method is not raised to the first button. It clears the selection, reads back as
    // cmNone and leaves no panel visible, even though Access is still selected.
    TOZMDBConnectionDetails minusFive = access;
    minusFive.ConnectionMethod = TConnectionMethod(-5);
    TOZMDBConnectionDetails none = access;
    none.ConnectionMethod = cmNone;
    QTest::newRow("method -5 selects nothing") << minusFive << none << 1 << "";

    // A default record does not mean "nothing selected": it gives database index 1 and the Access
    // panel, the same as a built Access connection.
    const TOZMDBConnectionDetails empty{};
    QTest::newRow("empty record") << empty << empty << 1 << "AccessPanel";
}

void TestConnectionFrame::writeThenRead() {
    QFETCH(TOZMDBConnectionDetails, written);
    QFETCH(TOZMDBConnectionDetails, read);
    QFETCH(int, databaseIndex);
    QFETCH(QString, panel);

    TOZMDBConnectionFrame frame;
    frame.SetConnectionDetails(written);

    QCOMPARE(frame.ConnectionDetails(), read);
    QCOMPARE(frame.RGrpDatabase->ItemIndex(), databaseIndex);
    // Relies on the enumerator values of ConnectionMethod being the button indexes, so reordering
    // either side breaks this check.
    QCOMPARE(frame.RGrpDatasource->ItemIndex(), int(read.ConnectionMethod));
    QCOMPARE(shownPanel(frame), panel);
    // Every edit and the combo box show their text as hint after a write.
    QCOMPARE(frame.EdtSQLSRVServer->toolTip(), read.SQLSRVServer);
    QCOMPARE(frame.EdtSQLSRVDatabase->toolTip(), read.SQLSRVDatabase);
    QCOMPARE(frame.EdtAccessDatabase->toolTip(), read.AccessDatabase);
    QCOMPARE(frame.CboODBCDatasource->toolTip(), read.ODBCDatasource);
}

// The method decides first: 1 shows the ODBC panel for both databases and -1 shows none. Only with
// method 0 does the database index choose the panel.
void TestConnectionFrame::panelForIndexes_data() {
    QTest::addColumn<int>("database");
    QTest::addColumn<int>("datasource");
    QTest::addColumn<QString>("panel");
    QTest::newRow("SQL Server, built") << 0 << 0 << "SQLSRVPanel";
    QTest::newRow("Access, built") << 1 << 0 << "AccessPanel";
    QTest::newRow("no database, built") << -1 << 0 << "";
    QTest::newRow("SQL Server, data source") << 0 << 1 << "ODBCPanel";
    QTest::newRow("Access, data source") << 1 << 1 << "ODBCPanel";
    QTest::newRow("SQL Server, no method") << 0 << -1 << "";
    QTest::newRow("Access, no method") << 1 << -1 << "";
}

void TestConnectionFrame::panelForIndexes() {
    QFETCH(int, database);
    QFETCH(int, datasource);
    QFETCH(QString, panel);

    TOZMDBConnectionFrame frame;
    frame.RGrpDatabase->SetItemIndex(database);
    frame.RGrpDatasource->SetItemIndex(datasource);
    // The explicit run makes the outcome independent of whether setting the two indexes triggered
    // an update by itself.
    frame.UpdateControls(&frame);
    QCOMPARE(shownPanel(frame), panel);
}

void TestConnectionFrame::onChangeFollowsEveryUpdate() {
    TOZMDBConnectionFrame frame;
    // At creation UpdateControls has not run: the panels keep their design visibility.
    QCOMPARE(shownPanel(frame), QStringLiteral("SQLSRVPanel+AccessPanel+ODBCPanel"));
    ChangeLog log;
    log.listen(frame);

    // The "Database" change runs UpdateControls before the method is applied, the "Datasource"
    // change runs it again, and the write ends with a run of its own.
    frame.SetConnectionDetails({.Database = dkAccess, .ConnectionMethod = cmODBCDatasource});
    // The first entry is AccessPanel because the method still stands at 0 when the database
    // changes. Then the method moves to 1, and the closing run repeats ODBCPanel.
    QCOMPARE(log.ShownPanels, QStringList({"AccessPanel", "ODBCPanel", "ODBCPanel"}));

    // Back to a built SQL Server connection: the server edit's change comes between the two.
    log.ShownPanels.clear();
    frame.SetConnectionDetails({.Database = dkSQLServer,
                                .ConnectionMethod = cmBuildConnectionString,
                                .SQLSRVServer = QStringLiteral("srv")});
    // The database and server changes both happen while the method is still 1, hence ODBCPanel
    // twice. The method then drops to 0 and shows SQLSRVPanel, and the closing run repeats it.
    QCOMPARE(log.ShownPanels,
             QStringList({"ODBCPanel", "ODBCPanel", "SQLSRVPanel", "SQLSRVPanel"}));
    QVERIFY(log.SenderAlwaysFrame);
}

void TestConnectionFrame::userPickShowsPanel() {
    TOZMDBConnectionFrame frame;
    frame.SetConnectionDetails(
        {.Database = dkSQLServer, .ConnectionMethod = cmBuildConnectionString});
    // The clicks below use button positions and heights, so the frame has to be on screen and laid
    // out first.
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    ChangeLog log;
    log.listen(frame);

    // Clicks near the left edge, on the round indicator. The middle of a wide radio button can lie
    // outside the area that reacts to the mouse.
    const auto pick = [](QRadioButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    };
    pick(frame.RGrpDatabase->Button(1));
    QCOMPARE(frame.RGrpDatabase->ItemIndex(), 1);
    // A pick by the user gives a single OnChange, without the closing run that a record write
    // adds.
    QCOMPARE(log.ShownPanels, QStringList({"AccessPanel"}));

    // Typing runs PropertiesChange per character but leaves the hint as it was.
    QTest::keyClicks(frame.EdtAccessDatabase, QStringLiteral("ab"));
    // One entry from the pick plus one for each of the two characters typed.
    QCOMPARE(log.ShownPanels.size(), 3);
    QCOMPARE(frame.EdtAccessDatabase->toolTip(), QString());

    pick(frame.RGrpDatasource->Button(1));
    QCOMPARE(frame.ConnectionDetails().ConnectionMethod, cmODBCDatasource);
    QCOMPARE(log.ShownPanels.last(), QStringLiteral("ODBCPanel"));
    // The pick refreshes the hints, so the text typed earlier only now reaches the tool tip.
    QCOMPARE(frame.EdtAccessDatabase->toolTip(), QStringLiteral("ab"));
    QVERIFY(log.SenderAlwaysFrame);
}

void TestConnectionFrame::listsSystemDataSourcesAfresh() {
    // B is added before A on purpose: the expected list follows the order of registration, so a
    // sorted list would fail.
    FOdbc.addSystemDataSource(QStringLiteral("OzmSystemB"), QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), QStringLiteral(":memory:")}});
    FOdbc.addSystemDataSource(QStringLiteral("OzmSystemA"), QStringLiteral("SQLite3"));
    FOdbc.addUserDataSource(QStringLiteral("OzmUserOnly"), QStringLiteral("SQLite3"));
    // A failing QCOMPARE returns from the function at once, so the removal sits in a guard that
    // runs on every way out. Otherwise the entries would remain in the configuration that later
    // tests share. OzmSystemC is named too, although an early failure leaves before it is added.
    const auto removeSystemSources = qScopeGuard([this] {
        for (const char* name : {"OzmSystemA", "OzmSystemB", "OzmSystemC"})
            FOdbc.removeSystemDataSource(QString::fromLatin1(name));
    });

    TOZMDBConnectionFrame frame;
    frame.SetConnectionDetails({.Database = dkAccess,
                                .ConnectionMethod = cmODBCDatasource,
                                .ODBCDatasource = QStringLiteral("OzmUserOnly")});
    // The user data source must be missing from the list, while its name still stands as the
    // current text.
    QCOMPARE(items(frame.CboODBCDatasource), QStringList({"OzmSystemB", "OzmSystemA"}));
    QCOMPARE(frame.CboODBCDatasource->currentText(), QStringLiteral("OzmUserOnly"));

    FOdbc.addSystemDataSource(QStringLiteral("OzmSystemC"), QStringLiteral("SQLite3"));
    // A source added meanwhile does not appear by itself; the list keeps its two entries until the
    // method is switched.
    QCOMPARE(items(frame.CboODBCDatasource).size(), 2);
    // Leaving the data source method and returning to it makes the frame read the sources again.
    frame.RGrpDatasource->SetItemIndex(0);
    frame.RGrpDatasource->SetItemIndex(1);
    QCOMPARE(items(frame.CboODBCDatasource),
             QStringList({"OzmSystemB", "OzmSystemA", "OzmSystemC"}));
    // Refilling the list must not replace the unlisted name with one of its entries.
    QCOMPARE(frame.ConnectionDetails().ODBCDatasource, QStringLiteral("OzmUserOnly"));
}

// The first two rows tell the suffix rule apart: "NewShop" gains .mdb, while "Shop.mde" keeps its
// own extension. The cancel row types a name as well, which must then be dropped.
void TestConnectionFrame::browseForAccessFile_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // empty: the user cancels
    QTest::newRow("name without extension") << "NewShop"
                                            << "NewShop.mdb";
    QTest::newRow("name with its own extension") << "Shop.mde"
                                                 << "Shop.mde";
    QTest::newRow("cancel") << "Ignored.mdb"
                            << "";
}

void TestConnectionFrame::browseForAccessFile() {
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile existing(dir.filePath(QStringLiteral("Old.mdb")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    TOZMDBConnectionFrame frame;
    frame.SetConnectionDetails({.Database = dkAccess,
                                .ConnectionMethod = cmBuildConnectionString,
                                .AccessDatabase = existing.fileName()});
    // Typed afterwards, so the text and the hint differ: the dialog starts from the text.
    const QString typedPath = dir.filePath(QStringLiteral("Typed.mdb"));
    // Set before the spy exists, so the change it causes is not counted below.
    frame.EdtAccessDatabase->setText(typedPath);
    QSignalSpy changes(&frame, &TOZMDBConnectionFrame::OnChange);

    // Filled while the dialog is open and compared after it has closed. A failing QCOMPARE inside
    // the callback would leave only the callback, with the dialog still waiting. The initial
    // values fail the later checks if nothing was captured.
    struct Seen {
        QStringList FilterCaptions;
        QString SelectedFilter;
        QString DefaultSuffix;
        QString Folder;
        QString FileName;
        bool NonNative = false;
        bool AnyFile = false;
        bool OpenMode = false;
    } seen;
    // Must exist before the click below, because the click does not return until the dialog has
    // been answered.
    const ModalAction browse([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // An unexpected modal window is closed so that the test can go on; the empty snapshot then
        // makes it fail.
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        // Qt gives these object names to the child widgets of its own dialog; a native dialog has
        // no such children, hence the null checks.
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            seen.FilterCaptions = items(types);
        seen.SelectedFilter = dialog->selectedNameFilter();
        seen.DefaultSuffix = dialog->defaultSuffix();
        seen.Folder = dialog->directory().absolutePath();
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen.FileName = name->text();
        seen.NonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
        seen.AnyFile = dialog->fileMode() == QFileDialog::AnyFile;
        seen.OpenMode = dialog->acceptMode() == QFileDialog::AcceptOpen;
        // Comes after the snapshot, since it overwrites the file name the dialog started with.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(typed);
        // QFileDialog::accept applies the default suffix; QDialog's is the public way in.
        QDialog* asDialog = dialog;
        if (chosen.isEmpty())
            asDialog->reject();
        else
            asDialog->accept();
    });
    frame.BtnOpenSrcDatabase->click();

    QVERIFY(browse.ran());
    QCOMPARE(seen.FilterCaptions,
             QStringList({"Access Database (*.mdb,*.mde)", "All Files (*.*)"}));
    QVERIFY(seen.SelectedFilter.startsWith(QStringLiteral("Access Database")));
    QCOMPARE(seen.DefaultSuffix, QStringLiteral("mdb"));
    QCOMPARE(seen.Folder, QDir(dir.path()).absolutePath());
    QCOMPARE(seen.FileName, QStringLiteral("Typed.mdb"));
    QVERIFY(seen.NonNative && seen.AnyFile && seen.OpenMode);
    // No dialog may stay behind as a child of the frame once the click is handled.
    QVERIFY(frame.findChildren<QFileDialog*>().isEmpty());

    if (chosen.isEmpty()) {
        // Cancelling leaves the frame as it was: text and hint still differ, which shows that no
        // update ran.
        QCOMPARE(frame.EdtAccessDatabase->text(), typedPath);
        QCOMPARE(frame.EdtAccessDatabase->toolTip(), existing.fileName());
        QCOMPARE(changes.size(), 0);
    } else {
        const QString path = QDir(dir.path()).absoluteFilePath(chosen);
        QCOMPARE(frame.EdtAccessDatabase->text(), path);
        QCOMPARE(frame.EdtAccessDatabase->toolTip(), path);
        // A chosen file sets both text and hint but must be reported only once.
        QCOMPARE(changes.size(), 1);
    }
}

QTEST_MAIN(TestConnectionFrame)
#include "tst_connectionframe.moc"
