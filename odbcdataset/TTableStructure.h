#pragma once

#include <QString>
#include <QStringList>

#include <sql.h>

#include <optional>
#include <vector>

/// How a driver answered one catalog question.
struct TCatalogAnswer {
    enum class TKind {
        /// The rows that follow are the driver's answer (perhaps none).
        akAnswered,
        /// The driver does not offer the function (SQLGetFunctions).
        akNotOffered,
        /// The driver offers it, but the call failed or gave no result to read.
        akNotAnswered,
        /// Not asked: the user stopped the reading before.
        akStopped
    };
    TKind Kind = TKind::akAnswered;
    /// The driver's message where the call failed; empty otherwise.
    QString Message;

    bool Answered() const { return Kind == TKind::akAnswered; }
    /// What the window says in place of rows that were not answered; empty when answered.
    QString Note() const;
};

/// One column of a table as the catalog describes it (SQLColumns), with its place in the key
/// (SQLPrimaryKeys).
struct TColumnStructure {
    QString Name;
    /// The type as the driver names it (TYPE_NAME: "varchar", "numeric(10,2)", "LONGINT").
    QString TypeName;
    SQLSMALLINT DataType = 0;
    /// COLUMN_SIZE and DECIMAL_DIGITS; none where the driver gives NULL.
    std::optional<qint64> Size;
    std::optional<int> DecimalDigits;
    /// SQL_NO_NULLS, SQL_NULLABLE or SQL_NULLABLE_UNKNOWN.
    SQLSMALLINT Nullable = SQL_NULLABLE_UNKNOWN;
    /// The default as the database writes it; a null string where there is none.
    QString Default;
    /// The place in the primary key (1 for its first column); 0 outside it.
    int KeyPosition = 0;
    /// Of a result's column: the table the driver says it comes from (empty where it names
    /// none), and whether the grid shows it (a type it cannot show is left out).
    QString Table;
    bool Shown = true;
};

/// One index of a table (SQLStatistics), its columns in their order.
struct TIndexStructure {
    QString Name;
    bool Unique = false;
    /// Each column with " DESC" after it where the index sorts it descending; an expression as
    /// the driver gives it.
    QStringList Columns;
};

/// One foreign key (SQLForeignKeys): the referring table's columns and the ones they refer to,
/// in the key's order.
struct TForeignKeyStructure {
    QString Name;
    QString ReferringTable;
    QStringList ReferringColumns;
    QString ReferencedTable;
    QStringList ReferencedColumns;
    /// SQL_CASCADE, SQL_RESTRICT, SQL_SET_NULL, SQL_NO_ACTION, SQL_SET_DEFAULT; -1 where the
    /// driver gives none.
    int UpdateRule = -1;
    int DeleteRule = -1;
};

/// What the catalog tells of one table: its columns in order with their place in the key, its
/// indexes, and its foreign keys both ways, each with how the driver answered.
struct TTableStructure {
    QString Table;
    /// The schema the table was found in; empty where the database has none.
    QString Schema;
    std::vector<TColumnStructure> Columns;
    TCatalogAnswer ColumnsAnswer;
    /// The driver's sizes and decimal digits are worth showing (not so SQLite ODBC's: see
    /// TDriverTraits::MisstatesCatalogSizes); the columns have none where not.
    bool SizesTold = true;
    TCatalogAnswer KeyAnswer;
    std::vector<TIndexStructure> Indexes;
    TCatalogAnswer IndexesAnswer;
    /// This table's keys that refer to other tables.
    std::vector<TForeignKeyStructure> References;
    /// Other tables' keys that refer to this one.
    std::vector<TForeignKeyStructure> ReferencedBy;
    TCatalogAnswer ForeignKeysAnswer;
};

namespace odbc {

/// A referential rule (SQL_CASCADE, ...) as the window names it: "CASCADE", "NO ACTION"; empty
/// for none.
QString referentialRuleName(int rule);
/// An SQL type (SQL_VARCHAR, SQL_INTERVAL_DAY, ...) as ODBC names it ("VARCHAR", "INTERVAL
/// DAY"), for a column whose driver names no type of its own; its number where ODBC names none.
QString sqlTypeName(SQLSMALLINT type);

} // namespace odbc
