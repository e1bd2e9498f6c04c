#include "TWindowRows.h"

#include "TDataSet.h"
#include "TDataSetRows.h"

QList<TExportColumn> TWindowRows::Columns() const {
    return exportformat::columnsOf(FDataSet);
}

bool TWindowRows::NextRow() {
    return ++FAt < FRecords.size();
}

QVariant TWindowRows::Value(int column) {
    return FDataSet.FieldValue(FRecords.at(FAt), column);
}

bool TWindowRows::ReadPieces(int column, const TPieceTaker& take) {
    return exportformat::readPieces(FDataSet, FRecords.at(FAt), column, take);
}
