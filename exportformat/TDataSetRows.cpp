/*
 * Feeds the rows of a data set to a format writer. NextRow moves the active record and the two
 * read methods take their value from it, so NextRow must have returned true before a value is
 * read.
 */
#include "TDataSetRows.h"

#include "TDataSet.h"

QList<TExportColumn> TDataSetRows::Columns() const {
    return exportformat::columnsOf(FDataSet);
}

bool TDataSetRows::NextRow() {
    // The first call goes to the first row instead of moving on, or that row would be skipped.
    if (!FStarted) {
        FStarted = true;
        FDataSet.First();
        return !FDataSet.IsEmpty();
    }
    // At the last row Next stays there and says so.
    return FDataSet.MoveBy(1) == 1;
}

QVariant TDataSetRows::Value(int column) {
    return FDataSet.ActiveFieldValue(column);
}

bool TDataSetRows::ReadPieces(int column, const TPieceTaker& take) {
    return exportformat::readPieces(FDataSet, FDataSet.ActiveRecord(), column, take);
}

namespace exportformat {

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
    // An empty value still gives true, so writers can tell it from NULL.
    return !read.IsNull;
}

} // namespace exportformat
