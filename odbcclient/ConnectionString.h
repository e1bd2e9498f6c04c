#pragma once

#include <QString>
#include <QStringList>

namespace odbc {

/// The parts of a driver connection: keyword values and "KEY=value" attribute lines.
struct ConnectionParts {
    QString DataSource;
    QString UserName;
    QString Password;
    QString Driver;
    QStringList Attributes;
};

/// "DSN=..;UID=..;PWD=..;DRIVER=..;" then each attribute line and ";", leaving out empty
/// keywords. A value that holds ";", starts with "{" or holds "}" is braced with "}" doubled, so
/// that it stays one value; every other value is copied byte for byte.
QString buildConnectionString(const ConnectionParts& parts);

/// One value as it goes into a connection string (see BuildConnectionString).
QString quoteConnectionValue(const QString& value);

} // namespace odbc
