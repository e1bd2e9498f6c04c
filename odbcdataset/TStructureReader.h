#pragma once

#include "TTableStructure.h"

#include <QString>

#include <vector>

class THdbc;

namespace odbc {
class Statement;
}

/// Reads what the catalog tells of one table (SQLColumns, SQLPrimaryKeys, SQLStatistics,
/// SQLForeignKeys both ways), each call on a statement of its own, as a long call. The table's
/// name goes to every call exactly as the database gave it, escaped where the call reads a
/// pattern, and only the rows of that very table are kept. A function the driver does not offer,
/// or a call that fails or answers nothing, is told in its section; a lost connection or the
/// user's cancel is not passed over.
class TStructureReader {
public:
    explicit TStructureReader(THdbc& connection) : FConnection(connection) {}

    /// The structure of `table`, a name as the table list gives it.
    TTableStructure Read(const QString& table);

    /// The columns of `statement`'s result as the driver describes them (SQLDescribeCol and the
    /// descriptor's type and table names).
    static std::vector<TColumnStructure> DescribeResult(odbc::Statement& statement);

private:
    void ReadColumns(TTableStructure& structure);
    void ReadKey(TTableStructure& structure);
    void ReadIndexes(TTableStructure& structure);
    void ReadForeignKeys(TTableStructure& structure);
    /// Whether a catalog row's schema and table are those of `structure`.
    static bool OfTable(const TTableStructure& structure, const QString& schema,
                        const QString& table);

    THdbc& FConnection;
};
