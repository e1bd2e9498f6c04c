#pragma once

#include "ColumnKinds.h"

#include <QString>
#include <QStringList>

#include <vector>

class THdbc;

namespace odbc {
class Statement;
}

/// The table that changed rows of a result are written to, and its key columns among the
/// result's columns, for the statements generated when the cursor cannot write rows itself.
class TUpdateTarget {
public:
    /// A new table or statement: both are found again.
    void Forget();
    /// A new opening: the key columns are found again.
    void ForgetKeys();

    /// The table's name as it goes into a statement, found once: from the result's first
    /// column, else from the table opened, else from the text after " FROM ".
    const QString& Table(odbc::Statement& cursor, const QString& openedTable,
                         const QString& statementText);
    /// Marks the columns of a result that changes cannot go to: those of another table than the
    /// one written to, by what the driver describes (the base table, else the table), and,
    /// where the driver names no table for a column, every such column of a statement that
    /// names several tables. Gives the others the name their table knows them by. The rows of
    /// a table opened by name (`openedTable`) are its own, unless the driver names another
    /// table for them (SQLite ODBC names the tables behind a view).
    void MarkColumnsOfOtherTables(odbc::Statement& cursor, std::vector<TODBCColumn>& columns,
                                  const QString& openedTable, const QString& statementText);

    /// The result columns (indexes into `columns`) that find the row again, found once per
    /// opening: the best row identifier, else the primary key.
    const std::vector<size_t>& KeyColumns(THdbc* connection,
                                          const std::vector<TODBCColumn>& columns);

    /// The columns of `table`'s primary key, in their order (SQLPrimaryKeys); none for a view,
    /// and for a table without one.
    static QStringList PrimaryKey(THdbc* connection, const QString& table);
    /// Whether none of the columns `key` of `table` can hold NULL: on a driver whose keys may
    /// hold one (TDriverTraits::KeysMayHoldNull), each is declared NOT NULL or is the rowid.
    static bool KeyHoldsNoNull(THdbc* connection, const QString& table, const QStringList& key);

private:
    bool FTableFound = false;
    QString FTable;
    /// Unquoted, for the catalog functions.
    QString FCatalogTable;
    QString FSchema;
    bool FKeysFound = false;
    std::vector<size_t> FKeys;
};
