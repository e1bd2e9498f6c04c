#include "TestConnectionFrame.h"
#include "TestOdbcConfig.h"
#include "TestOpenDBDlg.h"
#include "TestServerSettings.h"

#include <QApplication>
#include <QTest>

// One process for the area: the driver manager reads its configuration folder once, so the
// test configuration is in place before any class makes an ODBC call.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    testsupport::TestOdbcConfig odbc;

    int failures = 0;
    TestConnectionFrame frame(odbc);
    failures += QTest::qExec(&frame, argc, argv);
    TestOpenDBDlg dialog;
    failures += QTest::qExec(&dialog, argc, argv);
    TestServerSettings settings;
    failures += QTest::qExec(&settings, argc, argv);
    return failures;
}
