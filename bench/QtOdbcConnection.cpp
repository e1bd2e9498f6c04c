/*
 * Opens a Qt database connection through the QODBC plugin and removes it when the object goes. The
 * connection name is fixed, so two of these objects must not exist at once.
 */
#include "QtOdbcConnection.h"

#include <QSqlError>

#include <stdexcept>

namespace bench {

QtOdbcConnection::QtOdbcConnection(const Target& target) : FName(QStringLiteral("bench")) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        throw std::runtime_error("Qt's ODBC driver plugin QODBC is missing (Debian package "
                                 "libqt6sql6-odbc)");
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), FName);
    // A connection string with DRIVER= goes to SQLDriverConnect as it is.
    database.setDatabaseName(target.ConnectionString());
    if (!database.open()) {
        const QString message = database.lastError().text();
        // Lets go of the connection first, since removeDatabase expects no QSqlDatabase to be
        // using it.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(FName);
        throw std::runtime_error("QODBC cannot connect: " + message.toStdString());
    }
}

QtOdbcConnection::~QtOdbcConnection() {
    {
        // The inner block ends this handle before removeDatabase; false prevents opening a closed
        // connection.
        QSqlDatabase database = QSqlDatabase::database(FName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(FName);
}

} // namespace bench
