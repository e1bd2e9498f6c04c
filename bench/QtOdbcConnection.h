#pragma once

#include "Contender.h"
#include "Target.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>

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

/// A contender over Qt's own SQL classes, connected through QODBC to the target's table. Its
/// query or model, declared in the contender, goes before the connection.
class QtContender : public Contender {
public:
    void Connect(const Target& target) override {
        FConnection = std::make_unique<QtOdbcConnection>(target);
        FTable = target.Table;
    }

protected:
    std::unique_ptr<QtOdbcConnection> FConnection;
    QString FTable;
    /// Rows of the first screen; the jump to the last row reads as many.
    int FScreenRows = 0;
};

} // namespace bench
