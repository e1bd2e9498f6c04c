#pragma once

#include "TField.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

/// One column of the rows a writer writes: its name and the kind of its values.
struct TExportColumn {
    QString Name;
    TFieldType Type = TFieldType::ftString;

    /// Long text and long binary values come in pieces (TRowSource::ReadPieces).
    bool Long() const { return Type == TFieldType::ftMemo || Type == TFieldType::ftBlob; }
};

/// Where a format writer reads rows from, one row after another: a data set, the rows picked
/// in a grid, a statement. Values come in the form the data set hands them out; long ones in
/// pieces, so that no value need be held whole.
class TRowSource {
public:
    /// Takes the next piece of a long value: UTF-8 text of a memo (a piece may end inside a
    /// character), bytes of a blob.
    using TPieceTaker = std::function<void(QByteArrayView piece)>;

    virtual ~TRowSource() = default;

    virtual QList<TExportColumn> Columns() const = 0;
    /// Moves to the next row, the first at the first call; false after the last.
    virtual bool NextRow() = 0;
    /// A value of the current row in a column that is not long, as the data set hands it out
    /// (text, an integer, a double, a decimal's text, a QDate, a TSqlTimeStamp, bytes); null
    /// for NULL.
    virtual QVariant Value(int column) = 0;
    /// Hands a long value of the current row to `take` piece by piece, in order; false for
    /// NULL.
    virtual bool ReadPieces(int column, const TPieceTaker& take) = 0;
};
