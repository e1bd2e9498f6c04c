#pragma once

#include <QFileInfo>
#include <QString>
#include <QTest>

/// Real data files kept beside the project in ../shared/data; tests read them there and never
/// copy them into the tree.
namespace testsupport {

/// The path of a file in ../shared/data (whether or not it exists).
QString sharedDataPath(const QString& fileName);
/// The small real Access file DateTestDatabase.mdb.
QString dateTestDatabasePath();

} // namespace testsupport

/// Skips the current test, saying why, when a shared data file is absent.
#define TESTSUPPORT_REQUIRE_SHARED_FILE(path)                                                      \
    do {                                                                                           \
        if (!QFileInfo::exists(path))                                                              \
            QSKIP(qPrintable(QStringLiteral("%1 is absent: the shared data folder ../shared is "   \
                                            "not beside the project")                              \
                                 .arg(path)));                                                     \
    } while (false)
