#pragma once

#include "OdbcTestEnvironment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <sql.h>

namespace testsupport {

/// A raw ODBC connection for test code, on an environment of its own, opened with
/// SQLDriverConnect and no prompt. Failures throw OdbcTestError; connection strings and passwords
/// never appear in its messages.
class OdbcTestConnection {
public:
    explicit OdbcTestConnection(const QString& connectionString);
    ~OdbcTestConnection();
    OdbcTestConnection(const OdbcTestConnection&) = delete;
    OdbcTestConnection& operator=(const OdbcTestConnection&) = delete;

    /// Runs one statement; a result set is discarded.
    void exec(const QString& sql);
    /// Runs one statement and returns its rows as text; SQL NULL is a null QString.
    QList<QStringList> query(const QString& sql);
    /// The first column of the first row, as query() gives it; a null QString without rows.
    QString scalar(const QString& sql);

    SQLHDBC handle() const { return FDbc; }

private:
    OdbcTestEnvironment FEnv;
    SQLHDBC FDbc = SQL_NULL_HDBC;
};

} // namespace testsupport
