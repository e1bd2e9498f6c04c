#pragma once

#include "Target.h"

#include <QSqlDatabase>
#include <QString>

namespace bench {

/// A connection through Qt's own ODBC driver plugin (QODBC), given the target's connection
/// string; closed and unregistered when it goes.
class QtOdbcConnection {
public:
    explicit QtOdbcConnection(const Target& target);
    ~QtOdbcConnection();
    QtOdbcConnection(const QtOdbcConnection&) = delete;
    QtOdbcConnection& operator=(const QtOdbcConnection&) = delete;

    QSqlDatabase Database() const { return QSqlDatabase::database(FName, false); }

private:
    QString FName;
};

} // namespace bench
