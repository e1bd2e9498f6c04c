#pragma once

#include <QObject>
#include <QStringList>

enum class TDataSourceType { dsAll, dsUser, dsSystem };

/// Lists the data source names that the driver manager knows.
class TODBCAdministrator : public QObject {
    Q_OBJECT
public:
    explicit TODBCAdministrator(QObject* owner = nullptr);

    TDataSourceType DataSourceType() const { return FDataSourceType; }
    void SetDataSourceType(TDataSourceType type);

    /// The next read of DataSources enumerates afresh.
    void MarkStale() { FStale = true; }
    /// Names in the driver manager's order, duplicates kept; raises EODBC when the environment
    /// cannot be had.
    const QStringList& DataSources();

private:
    void Enumerate();

    TDataSourceType FDataSourceType = TDataSourceType::dsAll;
    bool FStale = true;
    QStringList FDataSources;
};
