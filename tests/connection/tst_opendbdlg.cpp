/*
 * Drives the Open DB dialog through its widgets, as a user or a screen reader would, and checks
 * the results. Every test builds its own dialog, and init() puts the registry fixture back to
 * having no export file, so a test relies on nothing an earlier one left. ShowModal() returns only
 * once the dialog is closed, so a test that calls it first registers a ModalAction holding the
 * input to send meanwhile. The functions ending in _data supply the rows for the test of the same
 * name.
 */
#include "ConnectionTestSupport.h"
#include "OZMDBViewerOpenDlg.h"
#include "RegFixture.h"
#include "ServerSettings.h"
#include "TestOdbcConfig.h"

#include <QAccessible>
#include <QApplication>
#include <QObject>
#include <QRadioButton>
#include <QTest>

/// The Open DB dialog: modal results, the password edit, tab order, accessible names, and what
/// survives from one showing to the next.
class TestOpenDBDlg : public QObject {
    Q_OBJECT

    // Before any ODBC call of the process: the driver manager reads its folder only once.
    testsupport::TestOdbcConfig FOdbc;

private Q_SLOTS:
    void init();
    void designValues();
    void modalResult_data();
    void modalResult();
    void passwordShowsAsterisksOnly();
    void tabOrder();
    void foundByVisibleText_data();
    void foundByVisibleText();
    void editableChoiceOutlivesNextConnect();
};

// Qt Test calls this before every test function and before every data row, so stored settings have
// to be set up inside the test that wants them.
void TestOpenDBDlg::init() {
    RegFixture::useNoExportFile();
}

void TestOpenDBDlg::designValues() {
    TOpenDBDlg dialog;
    // The dialog's own values for its frame; the frame's handlers have not run, so its panels
    // keep their design visibility but for the one the dialog hides.
    QCOMPARE(dialog.DBFrm->RGrpDatabase->ItemIndex(), 1);
    // Item 0 is "Build Connection String" and item 1 of the database group is "MS Access File",
    // going by the rows of foundByVisibleText_data().
    QCOMPARE(dialog.DBFrm->RGrpDatasource->ItemIndex(), 0);
    QCOMPARE(shownPanel(*dialog.DBFrm), QStringLiteral("SQLSRVPanel+AccessPanel"));
    QCOMPARE(dialog.DBFrm->ConnectionDetails(), TOZMDBConnectionDetails{});
    QVERIFY(!dialog.ChkOpenEditable->isChecked());
    QVERIFY(dialog.EdtUsername->text().isEmpty() && dialog.EdtPassword->text().isEmpty());
}

// The action is a keyword for the if chain in modalResult(). A word the chain does not know falls
// into its last branch and closes the window, so a misspelt action would be tested as a close.
void TestOpenDBDlg::modalResult_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("OK button") << "ok" << int(TOpenDBDlg::mrOk);
    QTest::newRow("Enter in an edit") << "enter" << int(TOpenDBDlg::mrOk);
    // The key goes to the Cancel button itself, so it has to press that button and not the one
    // Enter presses from an edit.
    QTest::newRow("Enter on Cancel") << "enter on cancel" << int(TOpenDBDlg::mrCancel);
    QTest::newRow("Cancel button") << "cancel" << int(TOpenDBDlg::mrCancel);
    QTest::newRow("Esc") << "esc" << int(TOpenDBDlg::mrCancel);
    QTest::newRow("closing the window") << "close" << int(TOpenDBDlg::mrCancel);
}

void TestOpenDBDlg::modalResult() {
    QFETCH(QString, action);
    QFETCH(int, result);

    TOpenDBDlg dialog;
    // Registered before ShowModal(), which blocks. The lambda holds the dialog by reference, so it
    // may run only while this function is active.
    const ModalAction user([&](QWidget*) {
        if (action == QLatin1String("ok"))
            QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
        else if (action == QLatin1String("enter"))
            QTest::keyClick(dialog.EdtUsername, Qt::Key_Return);
        else if (action == QLatin1String("enter on cancel"))
            QTest::keyClick(dialog.BtnCancel, Qt::Key_Return);
        else if (action == QLatin1String("cancel"))
            QTest::mouseClick(dialog.BtnCancel, Qt::LeftButton);
        else if (action == QLatin1String("esc"))
            QTest::keyClick(dialog.EdtPassword, Qt::Key_Escape);
        else
            dialog.close();
    });
    QCOMPARE(dialog.ShowModal(), result);
    // Without this check, a dialog that returned by itself with the expected result would pass
    // although no input was sent.
    QVERIFY(user.ran());
    QVERIFY(dialog.isHidden());
}

// The searches below look for "p;w", the first three of the five characters typed, so a text that
// gives away just the start of the password fails too.
void TestOpenDBDlg::passwordShowsAsterisksOnly() {
    TOpenDBDlg dialog;
    const QString password = QStringLiteral("p;w}1");
    QTest::keyClicks(dialog.EdtPassword, password);
    QCOMPARE(dialog.EdtPassword->text(), password);
    QCOMPARE(dialog.EdtPassword->displayText(), QString(password.size(), QLatin1Char('*')));

    const QList<QAccessibleInterface*> found = accessibleNamed(&dialog, QStringLiteral("Password"));
    // Exactly one match is required before constFirst(), which needs a list that is not empty.
    QCOMPARE(found.size(), 1);
    QAccessibleInterface* edit = found.constFirst();
    QCOMPARE(edit->object(), dialog.EdtPassword);
    QVERIFY(edit->state().passwordEdit);
    for (const auto kind :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
        QVERIFY2(!edit->text(kind).contains(QStringLiteral("p;w")),
                 qPrintable(QString::number(kind)));
    }
    // The text interface is optional, and an edit without one has nothing to check here. Where
    // there is one, the whole text and the line at offset 0 are read through different calls, so
    // both are checked.
    if (QAccessibleTextInterface* text = edit->textInterface()) {
        QVERIFY(!text->text(0, text->characterCount()).contains(QStringLiteral("p;w")));
        int start = 0;
        int end = 0;
        QVERIFY(!text->textAtOffset(0, QAccessible::LineBoundary, &start, &end)
                     .contains(QStringLiteral("p;w")));
    }
}

// Records the name of the focused control before each Tab. Nine readings cover eight different
// controls, and the ninth is the first one again, which shows that the order closes into a ring.
void TestOpenDBDlg::tabOrder() {
    TOpenDBDlg dialog;
    // With Access and a built connection string chosen, the expected ring holds the Access file's
    // edit and none of the SQL Server or data source controls.
    dialog.DBFrm->SetConnectionDetails(
        {.Database = dkAccess, .ConnectionMethod = cmBuildConnectionString});
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    dialog.DBFrm->RGrpDatabase->Button(1)->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (int step = 0; step < 9; ++step) {
        order.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, QStringList({"RGrpDatabaseItem1", "EdtAccessDatabase", "RGrpDatasourceItem0",
                                 "BtnOk", "BtnCancel", "ChkOpenEditable", "EdtUsername",
                                 "EdtPassword", "RGrpDatabaseItem1"}));
}

void TestOpenDBDlg::foundByVisibleText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    const struct {
        const char* Name;
        const char* Control;
        QAccessible::Role Role;
    } rows[] = {
        {"SQL SERVER", "EdtSQLSRVServer", QAccessible::EditableText},
        {"DATABASE", "EdtSQLSRVDatabase", QAccessible::EditableText},
        {"DATABASE LOCATION", "EdtAccessDatabase", QAccessible::EditableText},
        {"DATA SOURCE", "CboODBCDatasource", QAccessible::ComboBox},
        {"Username", "EdtUsername", QAccessible::EditableText},
        {"Password", "EdtPassword", QAccessible::EditableText},
        {"MS SQL Server", "RGrpDatabaseItem0", QAccessible::RadioButton},
        {"MS Access File", "RGrpDatabaseItem1", QAccessible::RadioButton},
        {"Build Connection String", "RGrpDatasourceItem0", QAccessible::RadioButton},
        {"ODBC Datasource", "RGrpDatasourceItem1", QAccessible::RadioButton},
        {"Open Database Editable", "ChkOpenEditable", QAccessible::CheckBox},
        {"OK", "BtnOk", QAccessible::Button},
        {"Cancel", "BtnCancel", QAccessible::Button},
        {"Open", "BtnOpenSrcDatabase", QAccessible::Button},
    };
    for (const auto& row : rows)
        QTest::newRow(row.Name) << row.Name << row.Control << int(row.Role);
}

// One match for each name means that the label reaches its control and that no second control
// answers to the same name. The dialog is never shown, and controls of panels for other choices
// are looked up as well.
void TestOpenDBDlg::foundByVisibleText() {
    QFETCH(QString, name);
    QFETCH(QString, control);
    QFETCH(int, role);

    TOpenDBDlg dialog;
    const QList<QAccessibleInterface*> found = accessibleNamed(&dialog, name);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.constFirst()->object()->objectName(), control);
    QCOMPARE(int(found.constFirst()->role()), role);
}

// Shows one dialog object twice, loading the settings before each showing. The stored settings
// hold no value for the check box, so its state has to come from the dialog itself.
void TestOpenDBDlg::editableChoiceOutlivesNextConnect() {
    const RegFixture stored(RegFixture::serverKey("\"DatabaseUsername\"=\"stored\"\n"));
    TOpenDBDlg dialog;
    QVERIFY(!dialog.ChkOpenEditable->isChecked());

    LoadServerSettings(dialog);
    const ModalAction firstShowing([&](QWidget*) {
        QTest::mouseClick(dialog.ChkOpenEditable, Qt::LeftButton);
        dialog.EdtUsername->setText(QStringLiteral("typed"));
        dialog.DBFrm->EdtSQLSRVDatabase->setText(QStringLiteral("typed"));
        QTest::mouseClick(dialog.BtnOk, Qt::LeftButton);
    });
    QCOMPARE(dialog.ShowModal(), int(TOpenDBDlg::mrOk));
    QVERIFY(dialog.ChkOpenEditable->isChecked());

    // The next Connect: the stored settings replace what was typed, the box stays ticked.
    LoadServerSettings(dialog);
    QCOMPARE(dialog.EdtUsername->text(), QStringLiteral("stored"));
    // The fixture stores just a user name. "OZMDATA" is the database name the loader falls back
    // on, so the typed name is replaced even where nothing is stored.
    QCOMPARE(dialog.DBFrm->EdtSQLSRVDatabase->text(), QStringLiteral("OZMDATA"));
    // Read inside the lambda, while the dialog is up; the check after ShowModal() covers the state
    // once Esc has closed it.
    bool tickedWhenShown = false;
    const ModalAction secondShowing([&](QWidget*) {
        tickedWhenShown = dialog.ChkOpenEditable->isChecked();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(dialog.ShowModal(), int(TOpenDBDlg::mrCancel));
    QVERIFY(tickedWhenShown);
    QVERIFY(dialog.ChkOpenEditable->isChecked());
}

QTEST_MAIN(TestOpenDBDlg)
#include "tst_opendbdlg.moc"
