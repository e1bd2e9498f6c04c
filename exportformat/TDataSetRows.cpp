#include "TDataSetRows.h"

#include "TDataSet.h"

QList<TExportColumn> TDataSetRows::Columns() const {
    QList<TExportColumn> columns;
    for (int i = 0; i < FDataSet.FieldCount(); ++i)
        columns.append({FDataSet.Fields(i)->FieldName(), FDataSet.Fields(i)->DataType()});
    return columns;
}

bool TDataSetRows::NextRow() {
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
    const TDataSet::TValueRead read =
        FDataSet.ReadValue(column, [&take](QByteArrayView piece, qint64) {
            take(piece);
            return true;
        });
    return !read.IsNull;
}
