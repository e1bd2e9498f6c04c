/*
 * Presents chosen records of a data set as a row source. FAt walks through FRecords, whose entries
 * are the record numbers passed to the data set. NextRow must have returned true before Value or
 * ReadPieces is called.
 */
#include "TWindowRows.h"

#include "TDataSet.h"

QList<TExportColumn> TWindowRows::Columns() const {
    return exportformat::columnsOf(FDataSet);
}

bool TWindowRows::NextRow() {
    // FAt starts at -1, so the first call lands on entry 0.
    return ++FAt < FRecords.size();
}

QVariant TWindowRows::Value(int column) {
    return FDataSet.FieldValue(FRecords.at(FAt), column);
}

bool TWindowRows::ReadPieces(int column, const TPieceTaker& take) {
    return exportformat::readPieces(FDataSet, FRecords.at(FAt), column, take);
}

namespace exportformat {

// Columns follow field order, so a column's index is also its field's index.
QList<TExportColumn> columnsOf(const TDataSet& dataSet) {
    QList<TExportColumn> columns;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        columns.append({dataSet.Fields(i)->FieldName(), dataSet.Fields(i)->DataType()});
    return columns;
}

bool readPieces(TDataSet& dataSet, int record, int column, const TRowSource::TPieceTaker& take) {
    const TDataSet::TValueRead read =
        dataSet.ReadValue(record, column, [&take](QByteArrayView piece, qint64) {
            take(piece);
            return true;
        });
    return !read.IsNull;
}

} // namespace exportformat
