#pragma once

#include "TRowSource.h"

class TDataSet;

/// Rows of a data set's window as a row source (the rows picked in a grid, by their place in
/// the window, top to bottom): the data set does not move, and their long values are read
/// afresh in pieces (TDataSet::ReadValue).
class TWindowRows : public TRowSource {
public:
    TWindowRows(TDataSet& dataSet, QList<int> records)
        : FDataSet(dataSet), FRecords(std::move(records)) {}

    QList<TExportColumn> Columns() const override;
    bool NextRow() override;
    QVariant Value(int column) override;
    bool ReadPieces(int column, const TPieceTaker& take) override;

private:
    TDataSet& FDataSet;
    QList<int> FRecords;
    qsizetype FAt = -1;
};

namespace exportformat {

/// The fields of a data set as the columns a writer writes.
QList<TExportColumn> columnsOf(const TDataSet& dataSet);
/// Hands the value of `column` in the window's row `record` to `take` piece by piece, read
/// afresh; false for NULL.
bool readPieces(TDataSet& dataSet, int record, int column, const TRowSource::TPieceTaker& take);

} // namespace exportformat
