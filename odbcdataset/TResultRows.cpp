#include "TResultRows.h"

#include "AnsiText.h"
#include "TResultBinding.h"

#include <sqlext.h>

#include <algorithm>

namespace {

/// The first piece a long value is read in, and the largest the pieces after it grow to: most
/// long values are short, and SQLite ODBC fills the whole buffer it is given.
constexpr qsizetype FirstPieceSize = 4096;
constexpr qsizetype LargestPieceSize = 1024 * 1024;

} // namespace

TResultRows::TResultRows(SQLHSTMT handle, std::vector<TODBCColumn> columns,
                         std::shared_ptr<TFetchBuffers> fetch, bool readsBound)
    : FHandle(handle), FColumns(std::move(columns)), FFetch(std::move(fetch)),
      FReadsBound(readsBound) {}

bool TResultRows::Next() {
    for (;;) {
        FFetch->Status[0] = TFetchBuffers::NoStatus;
        // The data set's open read the first row already: the walk starts there again.
        const SQLRETURN status =
            FStarted ? SQLFetch(FHandle) : SQLFetchScroll(FHandle, SQL_FETCH_FIRST, SQLLEN(0));
        FStarted = true;
        if (status == SQL_NO_DATA)
            return false;
        Check(status);
        // Rows gone from the keyset are passed over, as the data set passes them.
        const SQLUSMALLINT row = FFetch->Status[0];
        if (row != SQL_ROW_DELETED && row != SQL_ROW_NOROW && row != SQL_ROW_ERROR)
            return true;
    }
}

template <typename Take> bool TResultRows::ForEachPiece(size_t index, Take take) {
    const TODBCColumn& column = FColumns.at(index);
    const qsizetype terminator = column.CType == SQL_C_CHAR ? 1 : 0;
    if (FPiece.size() < LargestPieceSize + terminator)
        FPiece.resize(LargestPieceSize + terminator);
    for (qsizetype size = FirstPieceSize;; size = std::min(LargestPieceSize, 2 * size)) {
        SQLLEN indicator = 0;
        const SQLRETURN status =
            SQLGetData(FHandle, column.Number, column.CType, static_cast<SQLPOINTER>(FPiece.data()),
                       static_cast<SQLLEN>(size + terminator), &indicator);
        if (status == SQL_NO_DATA)
            return true;
        Check(status);
        if (indicator == SQL_NULL_DATA)
            return false;
        // A piece that did not hold the rest comes back with 01004 and a full buffer.
        const bool more =
            status == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > size);
        take(QByteArrayView(FPiece.constData(),
                            more ? size
                                 : qBound<qsizetype>(0, static_cast<qsizetype>(indicator), size)));
        if (!more)
            return true;
    }
}

QVariant TResultRows::Value(size_t index) {
    const TODBCColumn& column = FColumns.at(index);
    const SQLLEN indicator = FFetch->Row.Indicator(index);
    const bool longer = column.Varies() && !column.Long && indicator != SQL_NULL_DATA &&
                        (indicator == SQL_NO_TOTAL ||
                         indicator > column.Size - (column.CType == SQL_C_CHAR ? 1 : 0));
    if (!column.Long && !(longer && FReadsBound))
        return odbc::recordValue(FFetch->Row, column, index);
    QByteArray whole;
    if (!ForEachPiece(index, [&whole](QByteArrayView piece) { whole.append(piece); }))
        return {};
    if (column.CType == SQL_C_CHAR && !column.Long)
        return odbc::fromAnsi(whole);
    return whole;
}

bool TResultRows::ReadPieces(size_t index, const TPieceTaker& take) {
    if (!FColumns.at(index).Long) {
        const QVariant value = Value(index);
        if (value.isNull())
            return false;
        take(value.userType() == QMetaType::QByteArray ? value.toByteArray()
                                                       : value.toString().toUtf8());
        return true;
    }
    return ForEachPiece(index, take);
}
