#pragma once

#include "OdbcStatement.h"

#include <QtGlobal>

class THdbc;
struct TStatementText;

/// Counts rows on a statement of its own (SELECT COUNT(*) of a table view), as long calls: the
/// count is only ever asked for, never taken on the way.
class TRowCounter {
public:
    void SetConnection(THdbc* connection) { FStatement.SetConnection(connection); }
    /// Runs `count`, a statement whose one row's first column is the count, and gives that.
    qint64 Count(TStatementText count);

private:
    odbc::Statement FStatement;
};
