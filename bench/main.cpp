// ozm_bench: how fast the viewer's ways of reading a large table are, next to plain ODBC and
// Qt's own SQL classes. scripts/bench builds and runs it; the tests never do.
#include "ChildRun.h"
#include "MallocArena.h"
#include "OdbcEnvironment.h"
#include "Options.h"
#include "ParentRun.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <stdexcept>

int main(int argc, char* argv[]) {
    // As the program starts: before any thread (the program's window contender has its worker).
    allocateFromMainArena();
    // Declared first so that the ODBC environment is released after every connection.
    odbc::EnvironmentLifetime environment;
    // The grid contender shows a real view, on no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    bool child = false;
    for (int index = 1; index < argc; ++index)
        child = child || std::strcmp(argv[index], "--child") == 0;
    try {
        if (child) {
            QApplication application(argc, argv);
            return bench::runChild(bench::Options::Parse(QApplication::arguments()));
        }
        QCoreApplication application(argc, argv);
        const QStringList arguments = QCoreApplication::arguments();
        return bench::runParent(bench::Options::Parse(arguments), arguments);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "ozm_bench: %s (see --help)\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ozm_bench: %s\n", error.what());
        return 1;
    }
}
