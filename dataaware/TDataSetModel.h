#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class TDataLink;
class TDataSource;

/// The rows and fields of a data source's data set as a table for item views: one column per
/// field, titled with its name. Nothing while the data set is closed.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* dataSource);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    /// Re-reads the fields after the data set was opened, closed or replaced.
    void ActiveChanged();

    TDataLink* FDataLink;
    bool FActive = false;
    QStringList FFieldNames;
};
