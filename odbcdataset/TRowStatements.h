#pragma once

#include "ColumnKinds.h"
#include "OdbcStatement.h"
#include "TDataSet.h"
#include "TODBCRecord.h"
#include "TUpdateTarget.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class THdbc;

/// A long value that goes to the driver in pieces while its statement runs (data at
/// execution), read from its source as it goes: never held whole. Its size is told beforehand
/// where the driver asks (SQL_NEED_LONG_DATA_LEN).
using TValueStream = TDataSet::TValueSource;

/// A parameter of a generated statement: a column's value, as it goes back to the driver.
struct TRowParameter {
    const TODBCColumn* Column = nullptr;
    odbc::TValueToSend Value;
    /// The C type the value is in where it is not the column's (0).
    SQLSMALLINT CType = 0;
    /// In place of Value: a long value sent in pieces as the statement runs.
    std::shared_ptr<TValueStream> Stream;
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
