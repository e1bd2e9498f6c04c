#include "TDataSetModel.h"

#include "TDataLink.h"

TDataSetModel::TDataSetModel(QObject* parent)
    : QAbstractTableModel(parent), FDataLink(new TDataLink(this)) {
    connect(FDataLink, &TDataLink::StateChanged, this, &TDataSetModel::ActiveChanged);
}

TDataSource* TDataSetModel::DataSource() const {
    return FDataLink->DataSource();
}

void TDataSetModel::SetDataSource(TDataSource* dataSource) {
    FDataLink->SetDataSource(dataSource);
}

void TDataSetModel::ActiveChanged() {
    const bool active = FDataLink->Active();
    QStringList fieldNames = active ? FDataLink->DataSet()->FieldNames() : QStringList();
    // Editing and inserting change the state too; they keep the rows and columns.
    if (active == FActive && fieldNames == FFieldNames)
        return;
    beginResetModel();
    FActive = active;
    FFieldNames = fieldNames;
    endResetModel();
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    // Rows are not fetched into the model: an open data set shows its columns only.
    Q_UNUSED(parent);
    return 0;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FFieldNames.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    Q_UNUSED(index);
    Q_UNUSED(role);
    return {};
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < FFieldNames.size())
        return FFieldNames.at(section);
    return {};
}
