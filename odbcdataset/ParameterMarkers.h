#pragma once

#include <QString>
#include <QStringList>

#include <sql.h>

#include <memory>
#include <vector>

namespace odbc {

class Statement;

/// Typed SQL with each named parameter marker (":name") turned into "?", and the names in the
/// order of the markers.
struct ParsedStatement {
    QString Text;
    QStringList Names;
};

/// Scans typed SQL once from left to right. In plain text (SqlScanner), a colon and the longest
/// run of digits, ASCII letters, "_" and "@" after it become one "?"; a colon without such a name
/// after it fails the statement with EODBCPack. Strings, quoted names and comments are copied
/// untouched, markers and all, and a typed "?" stays as it is. Without markers, the text comes
/// back as it was.
ParsedStatement parseParameterMarkers(const QString& sql);

/// The input parameters of a prepared statement: one per marker, each sent as NULL, since
/// nothing assigns them values. Holds the indicators bound to the handle, so it must outlive
/// the statement's handle (declare it before the statement).
class NullParameters {
public:
    /// Binds `count` parameters, typed by SQLDescribeParam where the driver offers it, as
    /// character data otherwise. Earlier bindings of the statement are reset first.
    void Bind(Statement& statement, qsizetype count);
    /// The buffers bound, for a long call that reads them (see TLongCall::KeepAlive).
    std::shared_ptr<void> Buffers() const { return FIndicators; }

private:
    // Shared with a call that may outlive this object's use of them.
    std::shared_ptr<std::vector<SQLLEN>> FIndicators = std::make_shared<std::vector<SQLLEN>>();
};

} // namespace odbc
