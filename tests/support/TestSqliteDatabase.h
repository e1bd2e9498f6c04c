#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

/// A fresh SQLite database file in a temporary folder of its own, filled and read through the
/// real SQLite3 ODBC driver (named by absolute path, so it needs no odbcinst.ini). Each call
/// opens its own short connection, so no lock is held between calls. Nothing touches ODBC before
/// the first call: the database may be created before a TestOdbcConfig, but used only after it.
class TestSqliteDatabase {
public:
    TestSqliteDatabase();

    /// The database file; the driver creates it at the first connection.
    QString path() const;
    /// "DRIVER=<absolute driver path>;Database=<file>;"
    QString connectionString() const;

    /// Runs statements one after the other on one connection.
    void exec(const QStringList& statements);
    void exec(const QString& statement) { exec(QStringList{statement}); }
    /// Rows of a query as text; SQL NULL is a null QString.
    QList<QStringList> query(const QString& sql) const;

private:
    QTemporaryDir FDir;
};

} // namespace testsupport
