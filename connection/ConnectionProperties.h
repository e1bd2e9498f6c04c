#pragma once

#include <QString>

class THdbc;
struct TOZMDBConnectionDetails;

inline constexpr auto AccessDriverName = "Microsoft Access Driver (*.mdb)";
inline constexpr auto SQLServerDriverName = "SQL Server";

/// The folder of an Access file: its text up to and including the last "/", empty without one.
QString accessFileFolder(const QString& accessDatabase);

/// Sets the connection's data source, driver and attribute lines for the chosen method: the
/// named data source (cmODBCDatasource), or for any other method the Access or SQL Server driver
/// with their lines in order. The attribute lines are replaced; the user name and password are
/// the caller's.
void setConnectionProperties(THdbc& db, const TOZMDBConnectionDetails& details);
