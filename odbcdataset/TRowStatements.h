#pragma once

#include "ColumnKinds.h"
#include "OdbcStatement.h"
#include "TODBCRecord.h"
#include "TUpdateTarget.h"

#include <QString>

#include <array>
#include <vector>

class THdbc;

/// A parameter of a generated statement: a column's value, as it goes back to the driver.
struct TRowParameter {
    const TODBCColumn* Column = nullptr;
    odbc::TValueToSend Value;
    /// The C type the value is in where it is not the column's (0).
    SQLSMALLINT CType = 0;
};

/// The statements that write rows when the cursor cannot: each kind on a handle of its own on
/// the data set's connection, prepared and executed with the row's values as parameters.
class TRowStatements {
public:
    enum class TKind { skUpdate, skInsert, skDelete, skRefresh };

    /// What a kind of statement does, for the one who waits for it.
    static QString Activity(TKind kind);

    void SetConnection(THdbc* connection);
    TUpdateTarget& Target() { return FTarget; }

    /// Runs `text` with `parameters` bound in order; returns the rows it reached.
    SQLLEN Execute(TKind kind, const QString& text, std::vector<TRowParameter> parameters);
    /// The handle a kind ran on (a refresh reads its result there).
    odbc::Statement& Statement(TKind kind) { return FStatements[static_cast<size_t>(kind)]; }

private:
    std::array<odbc::Statement, 4> FStatements;
    TUpdateTarget FTarget;
};
