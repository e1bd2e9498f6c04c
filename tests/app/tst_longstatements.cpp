// Statements that take long, in the real program's windows on real drivers: the windows go on
// painting, the wait dialog shows what runs and cancels it, and a database that does not answer
// at all is given up without freezing the program.
#include "Application.h"
#include "ModalWindows.h"
#include "OdbcEnvironment.h"
#include "OdbcTestConnection.h"
#include "StatementWaiter.h"
#include "TDBGrid.h"
#include "THdbc.h"
#include "TODBCDataSet.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestProgram.h"
#include "TestSqliteDatabase.h"
#include "WaitDialog.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QtTest>

using namespace testsupport;

namespace {

const QString SqliteSource = QStringLiteral("Long SQLite");
const QString PostgresSource = QStringLiteral("Long PostgreSQL");

/// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Count;
        return false;
    }
};

/// While it lives: asks the grid to paint again and again, and works the wait dialog once it
/// shows, noting when that was and how often the grid painted before.
class WaitWatcher : public QObject {
public:
    /// `onDialog` works the dialog; it is called again and again while the dialog shows.
    WaitWatcher(TDBGrid* grid, std::function<bool(TWaitDialog&)> onDialog)
        : FGrid(grid), FCounter(grid->viewport()), FOnDialog(std::move(onDialog)) {
        FSince.start();
        connect(&FTimer, &QTimer::timeout, this, [this] {
            FGrid->viewport()->update();
            auto* dialog = qobject_cast<TWaitDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (DialogAfterMs < 0) {
                DialogAfterMs = FSince.elapsed();
                PaintsBeforeDialog = FCounter.Count;
                WhatShown = dialog->findChildren<QLabel*>().value(0)->text();
            }
            if (!FDone)
                FDone = FOnDialog(*dialog);
        });
        FTimer.start(50);
    }
    qint64 DialogAfterMs = -1;
    int PaintsBeforeDialog = 0;
    QString WhatShown;
    int paints() const { return FCounter.Count; }

private:
    TDBGrid* FGrid;
    PaintCounter FCounter;
    std::function<bool(TWaitDialog&)> FOnDialog;
    QElapsedTimer FSince;
    QTimer FTimer;
    bool FDone = false;
};

/// Presses Cancel at once.
bool cancelAtOnce(TWaitDialog& dialog) {
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    return true;
}

struct Program : TestProgram {
    QComboBox* tables() { return find<QComboBox>("CboTables"); }
    TODBCDataSet* dataSet() { return find<TODBCDataSet>("DSetMain"); }
    THdbc* db() { return find<THdbc>("db"); }

    void pick(const QString& table) {
        const int index = tables()->findText(table);
        QVERIFY2(index >= 0, qPrintable(table));
        tables()->setCurrentIndex(index);
        Q_EMIT tables()->activated(index);
        QCoreApplication::processEvents();
    }
    void exec(const QString& sql) {
        find<QPushButton>("BtnExecSQL")->click();
        ExecSQLDlg.SQLMemo->setPlainText(sql);
        QTest::mouseClick(ExecSQLDlg.BtnExecSQL, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestLongStatements : public QObject {
    Q_OBJECT

    TestOdbcConfig FOdbc;
    TestSqliteDatabase FSqlite;
    TestPostgresServer FPostgres;
    QString FPostgresDatabase;
    // As the program sets it.
    TStatementWaiter FWaiter;

    void connect(Program& program, const QString& source) {
        const bool postgres = source == PostgresSource;
        program.connectThrough([&](TOpenDBDlg& dialog) {
            dialog.DBFrm->RGrpDatasource->SetItemIndex(1);
            dialog.DBFrm->CboODBCDatasource->setEditText(source);
            if (postgres) {
                dialog.EdtUsername->setText(FPostgres.user());
                dialog.EdtPassword->setText(FPostgres.password());
            }
            dialog.BtnOk->click();
        });
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { odbc::Environment::Release(); }
    void cancelRunningStatement_data();
    void cancelRunningStatement();
    void databaseThatDoesNotAnswerIsGivenUp_data();
    void databaseThatDoesNotAnswerIsGivenUp();
};

void TestLongStatements::initTestCase() {
    FSqlite.exec({QStringLiteral("CREATE TABLE items (id integer PRIMARY KEY, name varchar(20))"),
                  QStringLiteral("INSERT INTO items VALUES (1, 'one'), (2, 'two')")});
    FOdbc.addSystemDataSource(SqliteSource, QStringLiteral("SQLite3"),
                              {{QStringLiteral("Database"), FSqlite.path()}});
    if (!FPostgres.isAvailable())
        return;
    FPostgresDatabase = FPostgres.createDatabase(QStringLiteral("long"));
    FPostgres.exec(FPostgresDatabase,
                   QStringLiteral("CREATE TABLE items (id integer PRIMARY KEY, name varchar(20))"));
    FPostgres.exec(FPostgresDatabase, QStringLiteral("INSERT INTO items VALUES (1, 'one')"));
    FOdbc.addSystemDataSource(PostgresSource, QStringLiteral("PostgreSQL"),
                              {{QStringLiteral("Servername"), FPostgres.host()},
                               {QStringLiteral("Port"), QString::number(FPostgres.port())},
                               {QStringLiteral("Database"), FPostgresDatabase}});
}

void TestLongStatements::cancelRunningStatement_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");
    QTest::newRow("PostgreSQL, pg_sleep") << PostgresSource << "SELECT pg_sleep(30)"
                                          << "canceling statement due to user request";
    QTest::newRow("SQLite, endless recursive CTE")
        << SqliteSource
        << "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"
        << "interrupted";
}

void TestLongStatements::cancelRunningStatement() {
    QFETCH(QString, source);
    QFETCH(QString, sql);
    QFETCH(QString, message);
    if (source == PostgresSource)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    Program program;
    program.MainForm.show();
    connect(program, source);
    QVERIFY(program.db()->Connected());

    QElapsedTimer running;
    running.start();
    MessageBoxCatcher boxes;
    bool closed = true;
    WaitWatcher watcher(program.grid(), [&](TWaitDialog& dialog) {
        // Closing the program meanwhile asks first (the box is answered No).
        closed = program.MainForm.close();
        return cancelAtOnce(dialog);
    });
    program.exec(sql);
    QVERIFY(!closed);
    QVERIFY(program.MainForm.isVisible());
    // Shown after about a second, the window painting all along; cancelled, it ends at once.
    QVERIFY2(watcher.DialogAfterMs >= 900 && watcher.DialogAfterMs < 5000,
             qPrintable(QString::number(watcher.DialogAfterMs)));
    QVERIFY(watcher.PaintsBeforeDialog > 5);
    QVERIFY(watcher.WhatShown.contains(sql.left(20)));
    QVERIFY2(running.elapsed() < 15000, qPrintable(QString::number(running.elapsed())));
    QCOMPARE(boxes.texts().size(), 2);
    QVERIFY2(boxes.texts().front().contains(QLatin1String("still running")),
             qPrintable(boxes.texts().front()));
    QVERIFY2(boxes.texts().back().contains(message), qPrintable(boxes.texts().back()));
    // The connection goes on.
    QVERIFY(program.db()->Connected());
    program.pick(QStringLiteral("items"));
    QVERIFY(program.dataSet()->Active());
    QCOMPARE(program.cell(0, 1), QStringLiteral("one"));
}

void TestLongStatements::databaseThatDoesNotAnswerIsGivenUp_data() {
    QTest::addColumn<QString>("source");
    QTest::newRow("PostgreSQL, server stopped") << PostgresSource;
    // SQLite ODBC waits 100 s for the lock, and Cancel does not shorten that.
    QTest::newRow("SQLite, file locked by another writer") << SqliteSource;
}

void TestLongStatements::databaseThatDoesNotAnswerIsGivenUp() {
    QFETCH(QString, source);
    const bool postgres = source == PostgresSource;
    if (postgres)
        TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    Program program;
    program.MainForm.show();
    connect(program, source);
    QVERIFY(program.db()->Connected());

    // Stopped, or held off by another connection's lock, until the end of the test at the
    // latest.
    std::unique_ptr<OdbcTestConnection> holder;
    const auto answerAgain = [&] {
        if (postgres)
            FPostgres.resume();
        else if (holder)
            holder->exec(QStringLiteral("ROLLBACK"));
        holder.reset();
    };
    if (postgres) {
        FPostgres.pause();
    } else {
        holder = std::make_unique<OdbcTestConnection>(FSqlite.connectionString());
        holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    }
    auto answer = qScopeGuard(answerAgain);
    MessageBoxCatcher boxes;
    bool cancelled = false;
    bool disconnectWaited = false;
    QElapsedTimer sinceCancel;
    WaitWatcher watcher(program.grid(), [&](TWaitDialog& dialog) {
        if (!cancelled) {
            cancelled = true;
            sinceCancel.start();
            QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
            return false;
        }
        if (!dialog.DisconnectButton()->isEnabled())
            return false;
        // Offered only once the database has had its chance to answer Cancel.
        disconnectWaited = sinceCancel.elapsed() >= TWaitDialog::DisconnectAfterMs - 100;
        QTest::mouseClick(dialog.DisconnectButton(), Qt::LeftButton);
        return true;
    });
    program.pick(QStringLiteral("items"));
    QVERIFY(cancelled);
    QVERIFY(disconnectWaited);
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().front().contains(QLatin1String("did not answer")),
             qPrintable(boxes.texts().front()));
    // The program is usable at once, without the connection; the call goes on alone.
    QVERIFY(!program.db()->Connected());
    QVERIFY(!program.dataSet()->Active());
    QVERIFY(FWaiter.LeftRunning());
    QVERIFY(!FWaiter.Busy());

    // Once the database answers again, the call ends on its own, and the next choice connects
    // again.
    answer.dismiss();
    answerAgain();
    QTRY_VERIFY_WITH_TIMEOUT(!FWaiter.LeftRunning(), 30000);
    program.pick(QStringLiteral("items"));
    QVERIFY(program.dataSet()->Active());
    QCOMPARE(program.cell(0, 1), QStringLiteral("one"));
}

int main(int argc, char* argv[]) {
    // The program's own application object, so that errors reach its error box.
    TApplication application(argc, argv);
    TestLongStatements test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_longstatements.moc"
