#pragma once

#include "ColumnKinds.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>

#include <sql.h>

#include <functional>
#include <memory>
#include <vector>

struct TFetchBuffers;

/// The rows of a data set's open result read straight from its cursor, from the first row to
/// the last, on the thread of one long call (TODBCDataSet::WalkRows): each row's values as the
/// data set hands them out, long ones in pieces. Plain driver calls, none checked here: the
/// first that fails ends the walk with its status (TFailed), told by the data set's statement
/// afterwards, its diagnostics still on the handle.
class TResultRows {
public:
    /// A driver call failed: the walk ends.
    struct TFailed {
        SQLRETURN Status;
    };
    /// Takes the next piece of a long value.
    using TPieceTaker = std::function<void(QByteArrayView piece)>;

    /// `readsBound`: SQLGetData reads a bound column again (a value longer than its buffer is
    /// then read whole; otherwise it stays as the buffer holds it, as the data set shows it).
    TResultRows(SQLHSTMT handle, std::vector<TODBCColumn> columns,
                std::shared_ptr<TFetchBuffers> fetch, bool readsBound);

    /// Moves to the next row the cursor holds, the first at the first call; false after the
    /// last.
    bool Next();
    /// A value of the current row as the data set hands it out; null for NULL.
    QVariant Value(size_t index);
    /// Hands a long value of the current row to `take` piece by piece; false for NULL.
    bool ReadPieces(size_t index, const TPieceTaker& take);

private:
    /// Reads the value of column `index` with SQLGetData in pieces, each handed to `take` as
    /// it comes; false for NULL.
    template <typename Take> bool ForEachPiece(size_t index, Take take);
    void Check(SQLRETURN status) const {
        if (!SQL_SUCCEEDED(status))
            throw TFailed{status};
    }

    SQLHSTMT FHandle;
    std::vector<TODBCColumn> FColumns;
    std::shared_ptr<TFetchBuffers> FFetch;
    bool FReadsBound;
    bool FStarted = false;
    QByteArray FPiece;
};
