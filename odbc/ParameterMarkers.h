#pragma once

#include <QString>
#include <QStringList>

#include <sql.h>

#include <vector>

namespace odbc {

class Statement;

/// Typed SQL with each named parameter marker (":name") turned into "?", and the names in the
/// order of the markers.
struct ParsedStatement {
    QString Text;
    QStringList Names;
};

/// Scans typed SQL once from left to right. Single quotes open and close literals (a doubled
/// quote stays inside); outside a literal a colon and the longest run of digits, ASCII letters,
/// "_" and "@" after it become one "?". Double quotes, brackets and comments protect nothing,
/// and a typed "?" stays as it is. A colon without such a name after it fails the statement
/// with EODBCPack.
ParsedStatement ParseParameterMarkers(const QString& sql);

/// The input parameters of a prepared statement: one per marker, each sent as NULL, since
/// nothing assigns them values. Holds the indicators bound to the handle, so it must outlive
/// the statement's handle (declare it before the statement).
class NullParameters {
public:
    /// Binds `count` parameters, typed by SQLDescribeParam where the driver offers it, as
    /// character data otherwise. Earlier bindings of the statement are reset first.
    void Bind(Statement& statement, qsizetype count);

private:
    std::vector<SQLLEN> FIndicators;
};

} // namespace odbc
