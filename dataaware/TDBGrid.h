#pragma once

#include <QTableView>

class TDataSetModel;
class TDataSource;

/// The data grid: a data source's data set with the field names as column titles, a row
/// indicator before the rows, column and row lines, resizable columns and Tab between cells.
class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* dataSource);

private:
    TDataSetModel* FModel;
};
