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

namespace exportformat {

/// The fields of a data set as the columns a writer writes.
QList<TExportColumn> columnsOf(const TDataSet& dataSet);
/// Hands the value of `column` in the window's row `record` to `take` piece by piece, read
/// afresh; false for NULL.
bool readPieces(TDataSet& dataSet, int record, int column, const TRowSource::TPieceTaker& take);

} // namespace exportformat
