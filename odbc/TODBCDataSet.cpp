#include "TODBCDataSet.h"

#include "AnsiText.h"
#include "EODBC.h"
#include "NameQuoting.h"
#include "THdbc.h"

#include <QDate>
#include <QTime>

#include <cstring>
#include <optional>

namespace {

const char* const NoTotalMessage =
    "Unable to retrieve blob.  You may have to increase the BlobSize property.";

/// A bound text buffer holds at most this many bytes; longer values are read whole on their own.
constexpr qsizetype MaxBoundText = 65536;

/// Room for a bookmark whose length the driver does not describe.
constexpr SQLLEN FallbackBookmarkLength = 64;

/// One fetched row: the bound values as the driver wrote them, the values read on their own, and
/// the row's bookmark.
struct TODBCRecord : TRecordBuffer {
    std::vector<char> Row;
    std::vector<SQLLEN> Indicators;
    /// Long values, and text or bytes that did not fit their bound buffer, read whole.
    std::vector<QByteArray> Whole;
    std::vector<bool> HasWhole;
    /// Bound values cut short that could not be read whole: shown with a mark.
    std::vector<bool> Cut;
    QByteArray Bookmark;
};

SQLSMALLINT narrowType(SQLSMALLINT type) {
    switch (type) {
    case SQL_WCHAR:
        return SQL_CHAR;
    case SQL_WVARCHAR:
        return SQL_VARCHAR;
    case SQL_WLONGVARCHAR:
        return SQL_LONGVARCHAR;
    case SQL_GUID:
        return SQL_BINARY;
    default:
        return type;
    }
}

SQLUINTEGER infoMask(SQLHDBC connection, SQLUSMALLINT item) {
    SQLUINTEGER mask = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(connection, item, &mask, sizeof mask, nullptr)))
        return 0;
    return mask;
}

SQLUSMALLINT cursorAttributesItem(SQLULEN cursorType) {
    switch (cursorType) {
    case SQL_CURSOR_STATIC:
        return SQL_STATIC_CURSOR_ATTRIBUTES1;
    case SQL_CURSOR_DYNAMIC:
        return SQL_DYNAMIC_CURSOR_ATTRIBUTES1;
    case SQL_CURSOR_FORWARD_ONLY:
        return SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1;
    default:
        return SQL_KEYSET_CURSOR_ATTRIBUTES1;
    }
}

/// Text as the grid shows it: trailing blanks and control characters trimmed.
QString trimmedText(const char* data, qsizetype length) {
    while (length > 0 && static_cast<unsigned char>(data[length - 1]) <= ' ')
        --length;
    return QString::fromLocal8Bit(data, length);
}

template <typename T> T boundValue(const TODBCRecord& record, const TODBCColumn& column) {
    T value;
    std::memcpy(&value, record.Row.data() + column.Offset, sizeof value);
    return value;
}

} // namespace

TODBCDataSet::TODBCDataSet(QObject* owner) : TDataSet(owner) {
    // The connection ends the statement before it goes: close without telling anyone now.
    FStatement.SetOnRelease([this]() noexcept { CloseQuietly(); });
}

TODBCDataSet::~TODBCDataSet() {
    blockSignals(true);
    CloseQuietly();
}

void TODBCDataSet::SethDbc(THdbc* connection) {
    if (FStatement.Connection() == connection)
        return;
    Close();
    FStatement.SetConnection(connection);
}

void TODBCDataSet::ReleaseStatement() {
    // The statement goes with its cursor: an open data set is closed first.
    Close();
    FStatement.Free();
}

void TODBCDataSet::SetTable(const QString& table) {
    ReleaseStatement();
    FTable = table;
    FSQL.clear();
}

void TODBCDataSet::SetSQL(const QString& text) {
    ReleaseStatement();
    FSQL = text;
    FTable.clear();
}

void TODBCDataSet::SetEditable(bool editable) {
    ReleaseStatement();
    FEditable = editable;
    // Once asked for, values concurrency stays: read-only is then kept by the data set alone.
    if (editable && FConcurrencyType == SQL_CONCUR_READ_ONLY)
        FConcurrencyType = SQL_CONCUR_VALUES;
}

QString TODBCDataSet::StatementText() const {
    if (!FTable.isEmpty())
        return QStringLiteral("SELECT * FROM ") + odbc::QuoteIdentifier(FTable);
    return FSQL;
}

// ---------------------------------------------------------------------------------------------
// Opening

void TODBCDataSet::InternalOpen() {
    PrepareAndExecute();
    DescribeAndBind();
}

void TODBCDataSet::ExecSQL() {
    Close();
    PrepareAndExecute();
}

void TODBCDataSet::PrepareAndExecute() {
    const QString text = StatementText();
    if (text.isEmpty())
        throw EODBCPack("SQL-, Table- or StoredProc-Property must be set.");
    // Typed SQL names its parameters after colons; the driver gets a "?" for each.
    const odbc::ParsedStatement parsed =
        FTable.isEmpty() ? odbc::ParseParameterMarkers(text) : odbc::ParsedStatement{text, {}};
    if (!FStatement.Allocated())
        PrepareStatement();
    QByteArray statement = odbc::toAnsi(parsed.Text);
    FStatement.Call(SQLPrepare, odbc::sqlText(statement), SQLINTEGER(SQL_NTS));
    FParameters.Bind(FStatement, parsed.Names.size());
    FStatement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
    // SQL_NO_DATA: an UPDATE or DELETE that reached no row still ran.
    FStatement.CallData(SQLExecute);
}

void TODBCDataSet::PrepareStatement() {
    FStatement.Allocate();
    try {
        FStatement.SetAttributeIfDiffers(SQL_ATTR_CONCURRENCY, FConcurrencyType);
        SQLHDBC connection = hDbc()->Handle();
        FCursorAttributes = infoMask(connection, SQL_KEYSET_CURSOR_ATTRIBUTES1);
        FStatement.SetAttributeIfDiffers(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN);
        // A driver that substituted another cursor type (01S02) offers what that type offers.
        SQLULEN cursorType = SQL_CURSOR_KEYSET_DRIVEN;
        if (SQL_SUCCEEDED(SQLGetStmtAttr(FStatement.Handle(), SQL_ATTR_CURSOR_TYPE, &cursorType, 0,
                                         nullptr)) &&
            cursorType != SQL_CURSOR_KEYSET_DRIVEN)
            FCursorAttributes = infoMask(connection, cursorAttributesItem(cursorType));
        FStatement.SetAttributeIfDiffers(SQL_ATTR_ROW_ARRAY_SIZE, 1);
        FUseBookmarks = (FCursorAttributes & SQL_CA1_BOOKMARK) != 0;
        if (FUseBookmarks)
            FStatement.SetAttribute(SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE);
    } catch (...) {
        FStatement.Free();
        throw;
    }
}

void TODBCDataSet::DescribeAndBind() {
    SQLHSTMT statement = FStatement.Handle();
    SQLLEN count = 0;
    const SQLRETURN counted =
        SQLColAttribute(statement, 0, SQL_DESC_COUNT, nullptr, 0, nullptr, &count);
    if (!SQL_SUCCEEDED(counted) || count == 0) {
        // Some drivers (SQLite ODBC) do not answer the count of column 0.
        std::optional<EODBC> failure;
        if (!SQL_SUCCEEDED(counted)) {
            try {
                FStatement.Check(counted);
            } catch (const EODBC& error) {
                failure = error;
            }
        }
        SQLSMALLINT resultColumns = 0;
        FStatement.Call(SQLNumResultCols, &resultColumns);
        if (resultColumns > count)
            count = resultColumns;
        // A statement without a result set (an UPDATE, DDL) has no column 0 to describe
        // either: it opens with no fields, and its first fetch says what the driver thinks.
        else if (failure && (resultColumns != 0 || failure->IsConnectionFailure()))
            throw *failure;
    }

    SQLUINTEGER getDataExtensions = 0;
    SQLGetInfo(hDbc()->Handle(), SQL_GETDATA_EXTENSIONS, &getDataExtensions,
               sizeof getDataExtensions, nullptr);

    FColumns.clear();
    qsizetype offset = 0;
    for (SQLUSMALLINT number = 1; number <= count; ++number) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN columnSize = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        FStatement.Call(SQLDescribeCol, number, name, SQLSMALLINT(sizeof name), &nameLength,
                        &sqlType, &columnSize, &digits, &nullable);
        const bool isUnsigned =
            FStatement.NumericColumnAttribute(number, SQL_DESC_UNSIGNED, SQL_FALSE) == SQL_TRUE;
        TODBCColumn column;
        column.Number = number;
        column.Name = odbc::fromAnsi(name, sizeof name);
        column.SqlType = narrowType(sqlType);
        // Column sizes count characters; a buffer needs bytes (UTF-8 takes up to four each).
        SQLLEN octetLength = 0;
        if (column.SqlType == SQL_CHAR || column.SqlType == SQL_VARCHAR ||
            column.SqlType == SQL_BINARY || column.SqlType == SQL_VARBINARY)
            SQLColAttribute(statement, number, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr,
                            &octetLength);
        BindColumn(column, columnSize, octetLength, isUnsigned);
        if (column.CType == 0)
            continue; // a type the grid cannot show: left out, the rest shows
        if (!column.Long) {
            column.Offset = offset;
            // Keep every value aligned for its type.
            offset += (column.Size + 7) & ~qsizetype(7);
        }
        FColumns.push_back(column);
        AddField(column.Name, column.FieldType,
                 column.FieldType == TFieldType::ftString || column.FieldType == TFieldType::ftBytes
                     ? static_cast<int>(columnSize)
                     : 0);
    }
    FCanReadBoundColumns = (getDataExtensions & SQL_GD_BOUND) != 0;

    FRow.assign(static_cast<size_t>(offset), 0);
    FIndicators.assign(FColumns.size(), 0);
    for (size_t i = 0; i < FColumns.size(); ++i) {
        const TODBCColumn& column = FColumns[i];
        if (column.Long)
            continue;
        FStatement.Call(SQLBindCol, column.Number, column.CType,
                        static_cast<SQLPOINTER>(FRow.data() + column.Offset),
                        static_cast<SQLLEN>(column.Size), &FIndicators[i]);
    }
    if (FUseBookmarks) {
        // SQLite ODBC describes no column 0 (07009) though its bookmarks work: a variable
        // bookmark then goes into a buffer large enough for any driver's, and keeps its length.
        FBookmarkLength = 0;
        if (!SQL_SUCCEEDED(SQLColAttribute(statement, 0, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr,
                                           &FBookmarkLength)) ||
            FBookmarkLength <= 0)
            FBookmarkLength = FallbackBookmarkLength;
    }
    // MDB Tools refuses a row status array (HY092): its rows are then all taken as usable.
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, static_cast<SQLPOINTER>(FRowStatus), 0);
}

void TODBCDataSet::BindColumn(TODBCColumn& column, SQLULEN columnSize, SQLLEN octetLength,
                              bool isUnsigned) {
    auto bind = [&](SQLSMALLINT cType, TFieldType fieldType, qsizetype size) {
        column.CType = cType;
        column.FieldType = fieldType;
        column.Size = size;
    };
    switch (column.SqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR: {
        const auto bytes = std::max<qsizetype>(static_cast<qsizetype>(columnSize),
                                               static_cast<qsizetype>(octetLength));
        bind(SQL_C_CHAR, TFieldType::ftString, std::clamp<qsizetype>(bytes, 1, MaxBoundText) + 1);
        break;
    }
    case SQL_NUMERIC:
    case SQL_DECIMAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        bind(SQL_C_DOUBLE, TFieldType::ftFloat, sizeof(SQLDOUBLE));
        break;
    case SQL_REAL:
        bind(SQL_C_FLOAT, TFieldType::ftFloat, sizeof(SQLREAL));
        break;
    case SQL_INTEGER:
        bind(isUnsigned ? SQL_C_ULONG : SQL_C_SLONG, TFieldType::ftInteger, sizeof(SQLINTEGER));
        break;
    case SQL_SMALLINT:
        bind(isUnsigned ? SQL_C_USHORT : SQL_C_SSHORT,
             isUnsigned ? TFieldType::ftWord : TFieldType::ftSmallint, sizeof(SQLSMALLINT));
        break;
    case SQL_TINYINT:
        bind(isUnsigned ? SQL_C_UTINYINT : SQL_C_STINYINT,
             isUnsigned ? TFieldType::ftWord : TFieldType::ftSmallint, sizeof(SQLSCHAR));
        break;
    case SQL_BIGINT:
        bind(isUnsigned ? SQL_C_UBIGINT : SQL_C_SBIGINT, TFieldType::ftLargeint, sizeof(SQLBIGINT));
        break;
    case SQL_BIT:
        bind(SQL_C_BIT, TFieldType::ftBoolean, sizeof(SQLCHAR));
        break;
    case SQL_TYPE_DATE:
        bind(SQL_C_TYPE_DATE, TFieldType::ftDate, sizeof(SQL_DATE_STRUCT));
        break;
    case SQL_TYPE_TIME:
        bind(SQL_C_TYPE_TIME, TFieldType::ftTime, sizeof(SQL_TIME_STRUCT));
        break;
    case SQL_TYPE_TIMESTAMP:
        bind(SQL_C_TYPE_TIMESTAMP, TFieldType::ftDateTime, sizeof(SQL_TIMESTAMP_STRUCT));
        break;
    case SQL_BINARY:
    case SQL_VARBINARY: {
        const auto bytes = std::max<qsizetype>(static_cast<qsizetype>(columnSize),
                                               static_cast<qsizetype>(octetLength));
        bind(SQL_C_BINARY, TFieldType::ftBytes, std::clamp<qsizetype>(bytes, 1, MaxBoundText));
        break;
    }
    case SQL_LONGVARCHAR:
        bind(SQL_C_CHAR, TFieldType::ftMemo, 0);
        column.Long = true;
        break;
    case SQL_LONGVARBINARY:
        bind(SQL_C_BINARY, TFieldType::ftBlob, 0);
        column.Long = true;
        break;
    default:
        column.CType = 0;
        break;
    }
}

void TODBCDataSet::InternalClose() noexcept {
    if (FStatement.Allocated()) {
        SQLFreeStmt(FStatement.Handle(), SQL_CLOSE);
        // The next statement may have fewer columns: no binding may outlive its buffer.
        SQLFreeStmt(FStatement.Handle(), SQL_UNBIND);
    }
    FColumns.clear();
    FRow.clear();
    FIndicators.clear();
}

// ---------------------------------------------------------------------------------------------
// Fetching

std::unique_ptr<TRecordBuffer> TODBCDataSet::AllocRecordBuffer() {
    return std::make_unique<TODBCRecord>();
}

bool TODBCDataSet::Fetch(TGetMode mode) {
    // Drivers that do not fill the status array leave the row usable.
    FRowStatus[0] = SQL_ROW_SUCCESS;
    switch (mode) {
    case TGetMode::gmNext:
        return FStatement.CallData(SQLFetch);
    case TGetMode::gmPrior:
        return FStatement.CallData(SQLFetchScroll, SQLSMALLINT(SQL_FETCH_PRIOR), SQLLEN(0));
    case TGetMode::gmFirst:
        return FStatement.CallData(SQLFetchScroll, SQLSMALLINT(SQL_FETCH_FIRST), SQLLEN(0));
    case TGetMode::gmLast:
        return FStatement.CallData(SQLFetchScroll, SQLSMALLINT(SQL_FETCH_LAST), SQLLEN(0));
    }
    return false;
}

bool TODBCDataSet::GetRecord(TRecordBuffer& buffer, TGetMode mode) {
    TGetMode step = mode;
    while (Fetch(step)) {
        // Rows gone from the keyset are passed over in the same direction.
        step = mode == TGetMode::gmFirst  ? TGetMode::gmNext
               : mode == TGetMode::gmLast ? TGetMode::gmPrior
                                          : mode;
        const SQLUSMALLINT status = FRowStatus[0];
        if (status == SQL_ROW_DELETED || status == SQL_ROW_NOROW || status == SQL_ROW_ERROR)
            continue;
        ReadRow(buffer);
        return true;
    }
    return false;
}

void TODBCDataSet::ReadRow(TRecordBuffer& buffer) {
    auto& record = static_cast<TODBCRecord&>(buffer);
    record.Row.assign(FRow.begin(), FRow.end());
    record.Indicators.assign(FIndicators.begin(), FIndicators.end());
    const size_t count = FColumns.size();
    record.Whole.resize(count);
    record.HasWhole.assign(count, false);
    record.Cut.assign(count, false);
    for (size_t i = 0; i < count; ++i) {
        const TODBCColumn& column = FColumns[i];
        const SQLLEN indicator = record.Indicators[i];
        bool readWhole = column.Long;
        if (!column.Long && indicator != SQL_NULL_DATA) {
            // A value longer than its buffer (01004) is never shown cut as if it were whole.
            const qsizetype room = column.CType == SQL_C_CHAR ? column.Size - 1 : column.Size;
            if (indicator == SQL_NO_TOTAL || indicator > room) {
                readWhole = FCanReadBoundColumns;
                record.Cut[i] = !FCanReadBoundColumns;
            }
        }
        if (!readWhole)
            continue;
        const bool present =
            FStatement.GetDataInto(record.Whole[i], column.Number, column.CType, BlobSize,
                                   column.Long ? NoTotalMessage : nullptr);
        record.HasWhole[i] = present;
        record.Indicators[i] = present ? record.Whole[i].size() : SQL_NULL_DATA;
    }
    record.Bookmark.clear();
    if (FUseBookmarks) {
        FStatement.Call(SQLSetPos, SQLSETPOSIROW(1), SQLUSMALLINT(SQL_POSITION),
                        SQLUSMALLINT(SQL_LOCK_NO_CHANGE));
        record.Bookmark.resize(FBookmarkLength);
        SQLLEN length = 0;
        const SQLRETURN status =
            FStatement.Call(SQLGetData, SQLUSMALLINT(0), SQLSMALLINT(SQL_C_VARBOOKMARK),
                            static_cast<SQLPOINTER>(record.Bookmark.data()),
                            static_cast<SQLLEN>(record.Bookmark.size()), &length);
        if (status == SQL_SUCCESS_WITH_INFO && length > FBookmarkLength)
            throw EODBCPack("Bookmark longer than its buffer.");
        if (length > 0)
            record.Bookmark.truncate(length);
    }
}

void TODBCDataSet::InternalSetToRecord(const TRecordBuffer& buffer) {
    const auto& record = static_cast<const TODBCRecord&>(buffer);
    // Without bookmarks the driver refuses this, and says so in its own words.
    FFetchBookmark = record.Bookmark.isEmpty() ? QByteArray(8, '\0') : record.Bookmark;
    FStatement.Call(SQLSetStmtAttr, SQLINTEGER(SQL_ATTR_FETCH_BOOKMARK_PTR),
                    static_cast<SQLPOINTER>(FFetchBookmark.data()), SQLINTEGER(SQL_IS_POINTER));
    FRowStatus[0] = SQL_ROW_SUCCESS;
    FStatement.Call(SQLFetchScroll, SQLSMALLINT(SQL_FETCH_BOOKMARK), SQLLEN(0));
}

QVariant TODBCDataSet::GetFieldValue(const TRecordBuffer& buffer, int field) const {
    const auto& record = static_cast<const TODBCRecord&>(buffer);
    const auto index = static_cast<size_t>(field);
    if (index >= FColumns.size() || index >= record.Indicators.size())
        return {};
    const TODBCColumn& column = FColumns[index];
    const SQLLEN indicator = record.Indicators[index];
    if (indicator == SQL_NULL_DATA)
        return {};
    if (record.HasWhole[index]) {
        const QByteArray& whole = record.Whole[index];
        if (column.CType == SQL_C_CHAR && !column.Long)
            return trimmedText(whole.constData(), whole.size());
        return whole;
    }
    const char* data = record.Row.data() + column.Offset;
    switch (column.CType) {
    case SQL_C_CHAR: {
        const qsizetype length = qstrnlen(data, static_cast<size_t>(column.Size));
        QString text = trimmedText(data, length);
        if (record.Cut[index])
            text += QChar(0x2026); // the rest could not be read: never shown as whole
        return text;
    }
    case SQL_C_BINARY: {
        const qsizetype length = std::clamp<qsizetype>(
            indicator == SQL_NO_TOTAL ? column.Size : indicator, 0, column.Size);
        return QByteArray(data, length);
    }
    case SQL_C_DOUBLE:
        return boundValue<SQLDOUBLE>(record, column);
    case SQL_C_FLOAT:
        return static_cast<double>(boundValue<SQLREAL>(record, column));
    case SQL_C_SLONG:
        return boundValue<SQLINTEGER>(record, column);
    case SQL_C_ULONG:
        return boundValue<SQLUINTEGER>(record, column);
    case SQL_C_SSHORT:
        return boundValue<SQLSMALLINT>(record, column);
    case SQL_C_USHORT:
        return boundValue<SQLUSMALLINT>(record, column);
    case SQL_C_STINYINT:
        return static_cast<int>(boundValue<SQLSCHAR>(record, column));
    case SQL_C_UTINYINT:
        return static_cast<int>(boundValue<SQLCHAR>(record, column));
    case SQL_C_SBIGINT:
        return static_cast<qlonglong>(boundValue<SQLBIGINT>(record, column));
    case SQL_C_UBIGINT:
        return static_cast<qulonglong>(boundValue<SQLUBIGINT>(record, column));
    case SQL_C_BIT:
        return boundValue<SQLCHAR>(record, column) != 0;
    case SQL_C_TYPE_DATE: {
        const auto date = boundValue<SQL_DATE_STRUCT>(record, column);
        return QDate(date.year, date.month, date.day);
    }
    case SQL_C_TYPE_TIME: {
        const auto time = boundValue<SQL_TIME_STRUCT>(record, column);
        return QTime(time.hour, time.minute, time.second);
    }
    case SQL_C_TYPE_TIMESTAMP: {
        const auto stamp = boundValue<SQL_TIMESTAMP_STRUCT>(record, column);
        return QVariant::fromValue(TSqlTimeStamp{stamp.year, stamp.month, stamp.day, stamp.hour,
                                                 stamp.minute, stamp.second, stamp.fraction});
    }
    default:
        return {};
    }
}
