/*
 * Keeps a SQLite file in a temporary folder that is removed with the object, and reaches it
 * through an ODBC connection string built on demand. The constructor checks the folder and the
 * driver but opens no connection.
 */
#include "TestSqliteDatabase.h"

#include "OdbcDriverPaths.h"
#include "OdbcTestConnection.h"

#include <QDir>

#include <stdexcept>

namespace testsupport {

TestSqliteDatabase::TestSqliteDatabase()
    : FDir(QDir::tempPath() + QStringLiteral("/ozm-sqlite-XXXXXX")) {
    if (!FDir.isValid())
        throw std::runtime_error("cannot create a temporary folder for a SQLite database");
    // The folder member is already built here, so throwing still removes the folder.
    if (drivers::sqlite().isEmpty())
        throw std::runtime_error("the SQLite3 ODBC driver (libsqliteodbc) is not installed");
}

QString TestSqliteDatabase::path() const {
    return FDir.filePath(QStringLiteral("test.sqlite"));
}

QString TestSqliteDatabase::connectionString() const {
    return QStringLiteral("DRIVER=%1;Database=%2;").arg(drivers::sqlite(), path());
}

void TestSqliteDatabase::exec(const QStringList& statements) {
    // Shared by the whole list, so connection state such as temporary tables carries over between
    // statements.
    OdbcTestConnection connection(connectionString());
    for (const QString& statement : statements)
        connection.exec(statement);
}

QList<QStringList> TestSqliteDatabase::query(const QString& sql) const {
    return OdbcTestConnection(connectionString()).query(sql);
}

} // namespace testsupport
