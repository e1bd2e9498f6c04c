#pragma once

#include "TRowSource.h"

class TDataSet;

/// The rows of an open data set as a row source, from its first row to its last: the data set
/// moves (give it one of its own, not the grid's), and its long values are read afresh in
/// pieces (TDataSet::ReadValue).
class TDataSetRows : public TRowSource {
public:
    explicit TDataSetRows(TDataSet& dataSet) : FDataSet(dataSet) {}

    QList<TExportColumn> Columns() const override;
    bool NextRow() override;
    QVariant Value(int column) override;
    bool ReadPieces(int column, const TPieceTaker& take) override;

private:
    TDataSet& FDataSet;
    bool FStarted = false;
};
