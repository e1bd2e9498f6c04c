#pragma once

#include "GeneratedSql.h"
#include "TODBCRecord.h"
#include "TRowStatements.h"

#include <QString>
#include <QStringList>

#include <sql.h>

#include <vector>

struct TCursorTraits;
class TCursorReader;
class THdbc;
class TResultBinding;

namespace odbc {
class Statement;
}

/// Writes changed, new and deleted rows back and reads a row again: by the cursor itself
/// (SQLSetPos, SQLBulkOperations) where it offers that and may be trusted with the row, else by
/// statements it generates, which find the row "WHERE CURRENT OF" the cursor or by its key
/// (TUpdateTarget). Every write that reaches no row raises "No Data Found".
class TRowWriter {
public:
    TRowWriter(odbc::Statement& cursor, TResultBinding& binding, TCursorTraits& traits,
               TCursorReader& reader);

    void SetConnection(THdbc* connection);
    /// A new table or statement: its table and key are found again.
    void Forget();
    /// The statement was opened on `table` (empty for typed SQL) with `statementText`.
    void Opened(const QString& table, const QString& statementText);
    /// For typed SQL, which may name several tables, and a view, whose columns the driver may
    /// tell apart by table: marks the columns changes cannot go to.
    void MarkColumnsOfOtherTables();

    /// Writes the columns `send` flags of `record`, the row read as `original`; marks the row
    /// as found by its key from then on where its key changed.
    void Update(TODBCRecord& record, const TODBCRecord& original, const std::vector<bool>& send);
    /// Writes the long value of `column` in `row` alone, from `value` in pieces as the statement
    /// runs (null: NULL), by a generated UPDATE that finds the row by its key.
    void WriteLongValue(const TODBCRecord& row, size_t column,
                        const std::shared_ptr<TValueStream>& value);
    /// Adds `record` with the columns `send` flags; the database supplies the others.
    void Insert(TODBCRecord& record, const std::vector<bool>& send);
    /// Deletes `record`'s row; true where the cursor deleted it itself, and holds it no longer.
    bool Delete(const TODBCRecord& record);
    /// Reads `record`'s row again, by its key (a statement) or by the cursor (SQL_REFRESH); the
    /// caller keeps its bookmark. A row not found by its key keeps what it held.
    void ReadAgain(TODBCRecord& record, bool byKey);

    // Taking a change back.
    /// Why `row`'s values of the columns `columns` flags could not be written back as the
    /// database keeps them; empty where they can. A value the driver does not hand over exactly
    /// counts only where the database, asked by the row's key, holds it as read. Long values
    /// are left to the caller, who reads them whole.
    QString WhyNotExact(const TODBCRecord& row, const std::vector<bool>& columns);
    /// Why `row` could not be added again whole; empty where it can: every column of the table
    /// is in the result (a table opened by name, none left out), and every value is exact.
    QString WhyNotWhole(const TODBCRecord& row);
    /// Deletes the row added as `inserted` with the columns `sent` flags, while it holds the
    /// values typed. It is found by its key as typed; a key the database gave (a default, a
    /// sequence) is read back by the values typed, where exactly one row holds them. Returns
    /// the row deleted, its key as the database held it.
    TODBCRecord Withdraw(const TODBCRecord& inserted, const std::vector<bool>& sent);
    /// Adds `row` again by a statement, with every value it holds (NULL as NULL, not as the
    /// column's default).
    void Restore(const TODBCRecord& row);

    /// Whether the table and key columns of the result can be found (found once).
    bool FindsRowsByKey();
    /// The key columns (indexes into the result's columns); raises where FindsRowsByKey is
    /// false.
    const std::vector<size_t>& KeyColumns();

private:
    /// Whether the cursor itself writes a row (`capability`, SQL_CA1_...): it offers to, the row
    /// (none for a new one) need not be found by its key, and the driver is not known to get the
    /// columns' names wrong.
    bool CursorWrites(SQLUINTEGER capability, const TODBCRecord* row);
    /// Whether `row` must be found by its key rather than by the cursor.
    bool FindsByKey(const TODBCRecord& row);
    /// Whether a key column is among the columns sent.
    bool SendsKey(const std::vector<bool>& send);
    /// A positioned operation on the current row, every column bound to the row's values for it;
    /// `send` flags the columns that go (the others are ignored).
    SQLRETURN PositionedOperation(TODBCRecord& record, const std::vector<bool>& send,
                                  SQLUSMALLINT operation);
    /// A positioned operation that reached no row, or more than one, though it reports success.
    bool RowConflict(SQLRETURN status) const;
    /// How a generated statement finds `row`: "WHERE CURRENT OF" where the cursor offers
    /// `positionedCapability` and may be trusted with the row, else its key as the row holds it.
    /// The condition on `row`'s key, its values added to `parameters`.
    odbc::sql::RowCondition KeyCondition(const TODBCRecord& row,
                                         std::vector<TRowParameter>& parameters);
    odbc::sql::RowCondition FindRow(SQLUINTEGER positionedCapability, const TODBCRecord& row,
                                    std::vector<TRowParameter>& parameters);
    /// Adds the match of a column of `row` to `conditions`, NULL-safe.
    void AddMatch(const TODBCRecord& row, size_t column, QStringList& conditions,
                  std::vector<TRowParameter>& parameters) const;
    /// Adds a match of each column written whose value was read exactly.
    void AddValueChecks(const TODBCRecord& original, const std::vector<bool>& send,
                        QStringList& conditions, std::vector<TRowParameter>& parameters) const;
    /// Whether `row` holds the column's value as the database keeps it, so that sending it back
    /// finds it.
    bool ReadExactly(const TODBCRecord& row, size_t column) const;
    /// A column's value of `row` as a generated statement's parameter.
    TRowParameter Parameter(const TODBCRecord& row, size_t column) const;
    /// The quoted names and the values of the columns that `send` flags, in order.
    void SentColumns(const TODBCRecord& record, const std::vector<bool>& send, QStringList& names,
                     std::vector<TRowParameter>& parameters) const;
    QString TargetTable();
    /// Runs `select` (a generated SELECT) with `parameters` and reads its first row into `row`
    /// where `row` is given; the rows it gives, up to two.
    int SelectRows(const QString& select, std::vector<TRowParameter> parameters, TODBCRecord* row);
    /// A name from the database as one identifier, quoted as the driver quotes names.
    QString Quoted(const QString& name) const;

    odbc::Statement& FCursor;
    TResultBinding& FBinding;
    TCursorTraits& FTraits;
    TCursorReader& FReader;
    QString FTable;
    QString FStatementText;
    TRowStatements FStatements;
};
