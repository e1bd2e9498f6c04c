#pragma once

#include "OdbcStatement.h"

#include <QObject>
#include <QStringList>

class THdbc;

enum class TTableType {
    ttTable,
    ttView,
    ttSystemTable,
    ttGlobalTemporary,
    ttLocalTemporary,
    ttAlias,
    ttSynonym
};
using TTableTypes = QList<TTableType>;

/// Catalog queries on a connection: the names of its tables.
class TODBCCatalog : public QObject {
    Q_OBJECT
public:
    explicit TODBCCatalog(QObject* owner = nullptr);

    THdbc* hDbc() const { return FStatement.Connection(); }
    void SethDbc(THdbc* connection);

    const QString& TableOwner() const { return FTableOwner; }
    void SetTableOwner(const QString& value) { FTableOwner = value; }
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& value) { FTableName = value; }
    const TTableTypes& TableType() const { return FTableType; }
    void SetTableType(const TTableTypes& value) { FTableType = value; }
    const QString& ProcedureName() const { return FProcedureName; }
    void SetProcedureName(const QString& value) { FProcedureName = value; }

    /// The type filter of SQLTables, for example 'TABLE', 'VIEW', in the form the connected
    /// driver reads ('TABLE','VIEW' for SQLite ODBC).
    QString TableTypeFilter() const;

    /// The next read of TableNames asks the connection again.
    void MarkTablesStale() { FTablesStale = true; }
    /// Table names in the driver's row order, unqualified and unsorted.
    const QStringList& TableNames();

    /// Frees the catalog's statement; the next query allocates a fresh one.
    void FreeStatement() noexcept { FStatement.Free(); }

private:
    void ListTables();
    bool ListsEverything() const;

    QString FTableOwner;
    QString FTableName = QStringLiteral("%");
    TTableTypes FTableType{TTableType::ttTable, TTableType::ttView};
    QString FProcedureName = QStringLiteral("%");

    odbc::Statement FStatement;
    bool FTablesStale = true;
    QStringList FTableNames;
};
