// Statements that take long, in the real program's windows on real drivers: the windows go on
// painting, the wait dialog shows what runs and cancels it, and a database that does not answer
// at all is given up without freezing the program.
#include "ErrorOf.h"
#include "ModalWindows.h"
#include "OZMDBViewerValueView.h"
#include "OdbcEnvironment.h"
#include "OdbcTestConnection.h"
#include "TApplication.h"
#include "TDBFindBar.h"
#include "TDBGrid.h"
#include "TExceptionRoute.h"
#include "THdbc.h"
#include "TODBCDataSet.h"
#include "TStatementWaiter.h"
#include "TWaitDialog.h"
#include "TestOdbcConfig.h"
#include "TestPostgresServer.h"
#include "TestProgram.h"
#include "TestSqliteDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace testsupport;

namespace {

const QString SqliteSource = QStringLiteral("Long SQLite");
const QString PostgresSource = QStringLiteral("Long PostgreSQL");
/// Through a server-side cursor a row at a time: fetching a row again needs the server.
const QString DeclareFetchSource = QStringLiteral("Long PostgreSQL declare fetch");
/// Through the server-side cursor a row at a time, far more than a second's worth.
constexpr int ManyRows = 100000;

/// The windows shown modally besides `except`: what may stand between the user and it.
QStringList otherModalWindows(const QWidget* except) {
    QStringList others;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != except && window->isVisible() && window->windowModality() != Qt::NonModal)
            others << window->metaObject()->className() + QStringLiteral(" ") +
                          window->windowTitle();
    return others;
}

/// Changes the name of the current row and posts it.
void postName(TDataSet& dataSet, const QString& name) {
    dataSet.Edit();
    dataSet.Fields(1)->SetValue(name);
    dataSet.Post();
}

/// A key typed as the keyboard types it: to the window that has the keyboard.
void typeKey(Qt::Key key) {
    if (QWindow* window = QGuiApplication::focusWindow())
        QTest::keyClick(window, key);
}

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
        ExecSQLDlg.SQLMemo->setText(sql);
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

    void connect(Program& program, const QString& source, bool editable = false) {
        const bool postgres = source != SqliteSource;
        program.connectThrough([&](TOpenDBDlg& dialog) {
            dialog.DBFrm->RGrpDatasource->SetItemIndex(1);
            dialog.DBFrm->CboODBCDatasource->setEditText(source);
            dialog.ChkOpenEditable->setChecked(editable);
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
    void viewerWaitsInOneReachableWindow_data();
    void viewerWaitsInOneReachableWindow();
    void keysTypedDuringWaitActNowhere();
    void cancelledPostIsNotWrittenLater();
    void cancelThatComesTooLateIsTold();
    void writeGivenUpIsNotCalledUnsaved();
    void findThroughManyRowsIsCancelled();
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
    FPostgres.exec(FPostgresDatabase,
                   QStringLiteral("CREATE TABLE blobs (id integer PRIMARY KEY, data bytea)"));
    FPostgres.exec(FPostgresDatabase, QStringLiteral("INSERT INTO blobs SELECT g, "
                                                     "decode(repeat('41', 100000), 'hex') FROM "
                                                     "generate_series(1, 30) g"));
    FPostgres.exec(FPostgresDatabase, QStringLiteral("CREATE SEQUENCE typed"));
    FPostgres.exec(FPostgresDatabase,
                   QStringLiteral("CREATE TABLE many (id integer PRIMARY KEY, name varchar(20))"));
    FPostgres.exec(FPostgresDatabase, QStringLiteral("INSERT INTO many SELECT g, 'row ' || g "
                                                     "FROM generate_series(1, %1) g")
                                          .arg(ManyRows));
    const OdbcAttributes server{{QStringLiteral("Servername"), FPostgres.host()},
                                {QStringLiteral("Port"), QString::number(FPostgres.port())},
                                {QStringLiteral("Database"), FPostgresDatabase}};
    FOdbc.addSystemDataSource(PostgresSource, QStringLiteral("PostgreSQL"), server);
    FOdbc.addSystemDataSource(
        DeclareFetchSource, QStringLiteral("PostgreSQL"),
        server + OdbcAttributes{{QStringLiteral("UseDeclareFetch"), QStringLiteral("1")},
                                {QStringLiteral("Fetch"), QStringLiteral("1")}});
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

void TestLongStatements::viewerWaitsInOneReachableWindow_data() {
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("pointer") << false;
    QTest::newRow("keyboard") << true;
}

void TestLongStatements::viewerWaitsInOneReachableWindow() {
    // The viewer fetches the row again and reads the value, from a server that stopped
    // answering: one wait window, whose Cancel and then Disconnect the user reaches.
    QFETCH(bool, keyboard);
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    Program program;
    program.MainForm.show();
    connect(program, DeclareFetchSource);
    program.pick(QStringLiteral("blobs"));
    QVERIFY(program.dataSet()->Active());
    program.grid()->setFocus();
    program.grid()->setCurrentIndex(program.grid()->model()->index(0, 1));

    FPostgres.pause();
    auto answer = qScopeGuard([this] { FPostgres.resume(); });
    MessageBoxCatcher boxes;
    QElapsedTimer since;
    since.start();
    QStringList others;
    bool cancelled = false;
    bool disconnected = false;
    WaitWatcher watcher(program.grid(), [&](TWaitDialog& dialog) {
        others << otherModalWindows(&dialog);
        if (!cancelled) {
            if (!keyboard) {
                QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
            } else if (QApplication::focusWidget() == &dialog && since.elapsed() > 1800) {
                // Once the keyboard has been still a moment, Escape is the window's Cancel.
                typeKey(Qt::Key_Escape);
            }
            cancelled = dialog.Cancelled();
            return false;
        }
        if (!dialog.DisconnectButton()->isEnabled())
            return false;
        if (keyboard) {
            // Tab moves to Disconnect, Space presses it.
            typeKey(Qt::Key_Tab);
            if (QApplication::focusWidget() != dialog.DisconnectButton())
                return false;
            typeKey(Qt::Key_Space);
        } else {
            QTest::mouseClick(dialog.DisconnectButton(), Qt::LeftButton);
        }
        disconnected = true;
        return true;
    });
    // Should the window be out of reach, the server answers again in time to end the test.
    QTimer::singleShot(20000, [this] { FPostgres.resume(); });
    QTest::keyClick(program.grid(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(cancelled);
    QVERIFY(disconnected);
    QVERIFY2(others.isEmpty(), qPrintable(others.join(QLatin1String(", "))));
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().front().contains(QLatin1String("did not answer")),
             qPrintable(boxes.texts().front()));
    QVERIFY(!program.db()->Connected());
    QVERIFY(program.MainForm.findChildren<TValueViewDlg*>().isEmpty());

    answer.dismiss();
    FPostgres.resume();
    QTRY_VERIFY_WITH_TIMEOUT(!FWaiter.LeftRunning(), 30000);
}

void TestLongStatements::keysTypedDuringWaitActNowhere() {
    // Typing meant for the grid goes on while a statement runs and its wait window shows: no
    // key presses a button there, and none reaches a window once the wait is over.
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    Program program;
    program.MainForm.show();
    connect(program, PostgresSource);
    program.find<QPushButton>("BtnExecSQL")->click();
    const QString sql = QStringLiteral("SELECT pg_sleep(3), nextval('typed')");
    program.ExecSQLDlg.SQLMemo->setText(sql);
    const QList<Qt::Key> keys{Qt::Key_Space, Qt::Key_Return, Qt::Key_X,
                              Qt::Key_Tab,   Qt::Key_Escape, Qt::Key_Enter};
    int typed = 0;
    bool dialogSeen = false;
    QTimer typing;
    QObject::connect(&typing, &QTimer::timeout, [&] {
        dialogSeen = dialogSeen || qobject_cast<TWaitDialog*>(QApplication::activeModalWidget());
        typeKey(keys.at(typed++ % keys.size()));
    });
    typing.start(80);
    MessageBoxCatcher boxes;
    QTest::mouseClick(program.ExecSQLDlg.BtnOpenSQL, Qt::LeftButton);
    typing.stop();
    QVERIFY(dialogSeen);
    QVERIFY(typed > 30);
    // Whatever came late is not delivered now either.
    QTest::qWait(300);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(program.ExecSQLDlg.SQLMemo->text(), sql);
    QVERIFY(program.dataSet()->Active());
    QCOMPARE(program.cell(0, 1), QStringLiteral("1"));
    // Run once: no Enter pressed Open again.
    QCOMPARE(FPostgres.query(FPostgresDatabase, QStringLiteral("SELECT last_value FROM typed")),
             QList<QStringList>{{QStringLiteral("1")}});
}

void TestLongStatements::cancelledPostIsNotWrittenLater() {
    // The first post on a table finds its key, which SQLite cannot read while another
    // connection holds the database: cancelled there, the post ends, and nothing is written
    // once the lock goes.
    Program program;
    program.MainForm.show();
    connect(program, SqliteSource, true);
    program.pick(QStringLiteral("items"));
    QVERIFY(program.dataSet()->Active());
    OdbcTestConnection holder(FSqlite.connectionString());
    holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    bool held = true;
    const auto release = [&] {
        if (std::exchange(held, false))
            holder.exec(QStringLiteral("ROLLBACK"));
    };
    const auto releaseAtEnd = qScopeGuard(release);
    QElapsedTimer sinceCancel;
    WaitWatcher watcher(program.grid(), [&](TWaitDialog& dialog) {
        if (!sinceCancel.isValid()) {
            QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
            sinceCancel.start();
            return false;
        }
        // Another wait comes up for the same post: the lock goes meanwhile.
        if (sinceCancel.elapsed() < 1500)
            return false;
        release();
        return true;
    });
    MessageBoxCatcher boxes;
    TDataSet& dataSet = *program.dataSet();
    const QString failed = errorOf([&] { postName(dataSet, QStringLiteral("late")); });
    QVERIFY(sinceCancel.isValid());
    QVERIFY2(failed.contains(QLatin1String("interrupted")), qPrintable(failed));
    release();
    // Not saved, and shown so: the row stays as typed, to post again or cancel.
    QCOMPARE(dataSet.State(), TDataSetState::dsEdit);
    QCOMPARE(dataSet.Fields(1)->Value().toString(), QStringLiteral("late"));
    QTest::qWait(300);
    QCOMPARE(FSqlite.query(QStringLiteral("SELECT name FROM items WHERE id = 1")),
             QList<QStringList>{{QStringLiteral("one")}});
    QCOMPARE(boxes.texts(), QStringList());
    dataSet.Cancel();
}

void TestLongStatements::cancelThatComesTooLateIsTold() {
    // A call that ends by succeeding though the user cancelled it (the driver did not stop):
    // the user is told what it did.
    std::atomic<bool> cancelAsked = false;
    odbc::TLongCall call{QStringLiteral("Saving the changed row"),
                         QStringLiteral("The row was saved"),
                         [] {
                             std::this_thread::sleep_for(std::chrono::milliseconds(1800));
                             return SQLRETURN(SQL_SUCCESS);
                         },
                         [&cancelAsked] { cancelAsked = true; }, nullptr};
    bool cancelled = false;
    ModalAction cancel([&cancelled](QWidget* modal) {
        if (auto* dialog = qobject_cast<TWaitDialog*>(modal)) {
            QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
            cancelled = true;
        }
    });
    MessageBoxCatcher boxes;
    SQLRETURN result = SQL_ERROR;
    QVERIFY(!FWaiter.Wait(call, result));
    QVERIFY(cancelled);
    QVERIFY(cancelAsked);
    QCOMPARE(result, SQLRETURN(SQL_SUCCESS));
    QTRY_COMPARE(boxes.texts(),
                 QStringList{QStringLiteral("The row was saved before the cancel took effect.")});
}

void TestLongStatements::writeGivenUpIsNotCalledUnsaved() {
    // The write itself is given up while the lock is held elsewhere: it goes on alone, and what
    // it does once the lock goes is not known yet. The user is not told that it was not saved.
    Program program;
    program.MainForm.show();
    connect(program, SqliteSource, true);
    program.pick(QStringLiteral("items"));
    postName(*program.dataSet(), QStringLiteral("known"));
    auto holder = std::make_unique<OdbcTestConnection>(FSqlite.connectionString());
    holder->exec(QStringLiteral("BEGIN EXCLUSIVE"));
    const auto release = [&holder] {
        if (holder)
            holder->exec(QStringLiteral("ROLLBACK"));
        holder.reset();
    };
    auto released = qScopeGuard(release);
    bool cancelled = false;
    WaitWatcher watcher(program.grid(), [&](TWaitDialog& dialog) {
        if (!cancelled) {
            cancelled = true;
            QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
            return false;
        }
        if (!dialog.DisconnectButton()->isEnabled())
            return false;
        QTest::mouseClick(dialog.DisconnectButton(), Qt::LeftButton);
        return true;
    });
    MessageBoxCatcher boxes;
    TExceptionRoute::Guard([&] { postName(*program.dataSet(), QStringLiteral("given up")); });
    QCOMPARE(boxes.texts().size(), 1);
    const QString told = boxes.texts().front();
    QVERIFY2(!told.contains(QLatin1String("not saved")), qPrintable(told));
    QVERIFY2(told.contains(QLatin1String("may still")), qPrintable(told));
    QVERIFY2(told.contains(QLatin1String("name = given up")), qPrintable(told));
    released.dismiss();
    release();
    QTRY_VERIFY_WITH_TIMEOUT(!FWaiter.LeftRunning(), 30000);
    FSqlite.exec(QStringLiteral("UPDATE items SET name = 'one' WHERE id = 1"));
}

void TestLongStatements::findThroughManyRowsIsCancelled() {
    // A find walks the rows as one long call: the window paints, the wait window shows what
    // runs after a second, and its Cancel stops the search, the current row staying.
    TESTSUPPORT_REQUIRE_POSTGRES(FPostgres);
    Program program;
    program.MainForm.show();
    connect(program, DeclareFetchSource);
    program.pick(QStringLiteral("many"));
    QVERIFY(program.dataSet()->Active());
    TDBFindBar* bar = program.MainForm.FindBar();
    bar->ShowBar();
    bar->findChild<QLineEdit*>(QStringLiteral("EdtFind"))
        ->setText(QStringLiteral("row %1").arg(ManyRows));
    bar->findChild<QCheckBox*>(QStringLiteral("ChkAllColumns"))->setChecked(true);
    QElapsedTimer running;
    running.start();
    MessageBoxCatcher boxes;
    WaitWatcher watcher(program.grid(), cancelAtOnce);
    bar->FindNext();
    QVERIFY2(watcher.DialogAfterMs >= 900 && watcher.DialogAfterMs < 5000,
             qPrintable(QString::number(watcher.DialogAfterMs)));
    QVERIFY(watcher.PaintsBeforeDialog > 5);
    QCOMPARE(watcher.WhatShown, QStringLiteral("Finding \"row %1\"").arg(ManyRows));
    QVERIFY2(running.elapsed() < 10000, qPrintable(QString::number(running.elapsed())));
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(bar->Result(), QStringLiteral("Stopped"));
    QCOMPARE(program.cell(program.grid()->currentIndex().row(), 0), QStringLiteral("1"));
    // The table is as it was: it walks on from the first row.
    QVERIFY(program.db()->Connected());
    program.dataSet()->Next();
    QCOMPARE(program.dataSet()->Fields(0)->DisplayText(), QStringLiteral("2"));
}

int main(int argc, char* argv[]) {
    // The program's own application object, so that errors reach its error box.
    TApplication application(argc, argv);
    TestLongStatements test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_longstatements.moc"
