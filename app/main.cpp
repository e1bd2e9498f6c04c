#include "MallocArena.h"
#include "OZMDBViewer.h"
#include "OZMDBViewerExecSQL.h"
#include "OZMDBViewerOpenDlg.h"
#include "OdbcEnvironment.h"
#include "TApplication.h"
#include "TStatementWaiter.h"

#include <cstdlib>

int main(int argc, char* argv[]) {
    // Before any thread starts: the worker's results come from the main arena.
    allocateFromMainArena();
    // Declared first so that the ODBC environment is released after every window is gone.
    odbc::EnvironmentLifetime environment;
    TApplication application(argc, argv);
    // Statements that may take long run while the windows go on painting, and can be cancelled.
    TStatementWaiter waiter;

    TMainForm MainForm;
    // Owned by the main window's window, so that they are centred over it.
    TOpenDBDlg OpenDBDlg(&MainForm);
    TExecSQLDlg ExecSQLDlg(&MainForm);
    MainForm.SetOpenDBDlg(&OpenDBDlg);
    MainForm.SetExecSQLDlg(&ExecSQLDlg);
    // Only closing the main window ends the program; the other two merely hide.
    OpenDBDlg.setAttribute(Qt::WA_QuitOnClose, false);
    ExecSQLDlg.setAttribute(Qt::WA_QuitOnClose, false);

    MainForm.show();
    const int code = application.exec();
    // A statement given up still runs inside a driver, which nothing may be released under.
    if (waiter.LeftRunning())
        std::quick_exit(code);
    return code;
}
