#include "TODBCDataSet.h"

#include "AnsiText.h"
#include "EODBC.h"
#include "GeneratedSql.h"
#include "NameQuoting.h"
#include "THdbc.h"

#include <QScopeGuard>

#include <cstring>
#include <optional>

namespace {

const char* const NoTotalMessage =
    "Unable to retrieve blob.  You may have to increase the BlobSize property.";

/// A bound text buffer holds at most this many bytes; longer values are read whole on their own.
constexpr qsizetype MaxBoundText = 65536;

/// No status of a row (SQL_ROW_...): what a driver that does not fill the array leaves.
constexpr SQLUSMALLINT NoRowStatus = 0xFFFF;

// What the one who waits for the database is told.
const QString FetchActivity = QStringLiteral("Fetching rows");
const QString UpdateActivity = TRowStatements::Activity(TRowStatements::TKind::skUpdate);
const QString InsertActivity = TRowStatements::Activity(TRowStatements::TKind::skInsert);
const QString DeleteActivity = TRowStatements::Activity(TRowStatements::TKind::skDelete);
const QString RefreshActivity = TRowStatements::Activity(TRowStatements::TKind::skRefresh);

/// Room for a bookmark whose length the driver does not describe.
constexpr SQLLEN FallbackBookmarkLength = 64;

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

TODBCRecord& odbcRecord(TRecordBuffer& buffer) {
    return static_cast<TODBCRecord&>(buffer);
}

const TODBCRecord& odbcRecord(const TRecordBuffer& buffer) {
    return static_cast<const TODBCRecord&>(buffer);
}

bool infoSaysYes(SQLHDBC connection, SQLUSMALLINT item) {
    char answer[8] = {};
    SQLSMALLINT length = 0;
    return SQL_SUCCEEDED(SQLGetInfo(connection, item, answer, sizeof answer, &length)) &&
           (answer[0] == 'Y' || answer[0] == 'y');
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
    FRowStatements.SetConnection(connection);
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
    FRowStatements.Target().Forget();
}

void TODBCDataSet::SetSQL(const QString& text) {
    ReleaseStatement();
    FSQL = text;
    FTable.clear();
    FRowStatements.Target().Forget();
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
        return QStringLiteral("SELECT * FROM ") + Quoted(FTable);
    return FSQL;
}

QString TODBCDataSet::Quoted(const QString& name) const {
    THdbc* connection = hDbc();
    if (!connection)
        throw EODBCPack("No connection assigned.");
    return odbc::QuoteIdentifier(name, connection->IdentifierQuote());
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
    if (FTable.isEmpty() && FSQL.isEmpty())
        throw EODBCPack("SQL-, Table- or StoredProc-Property must be set.");
    // Typed SQL names its parameters after colons; the driver gets a "?" for each.
    odbc::ParsedStatement parsed =
        FTable.isEmpty() ? odbc::ParseParameterMarkers(FSQL) : odbc::ParsedStatement{};
    if (!FStatement.Allocated())
        PrepareStatement();
    // A table's name is written as the connected driver quotes names.
    if (!FTable.isEmpty())
        parsed.Text = StatementText();
    FRowStatements.Target().ForgetKeys();
    QByteArray statement = odbc::toAnsi(parsed.Text);
    const QString what = Activity();
    FStatement.CallLong(what, odbc::keepAlive(statement), SQLPrepare, odbc::sqlText(statement),
                        SQLINTEGER(SQL_NTS));
    FParameters.Bind(FStatement, parsed.Names.size());
    FStatement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
    // SQL_NO_DATA: an UPDATE or DELETE that reached no row still ran.
    FStatement.CallDataLong(what, FParameters.Buffers(), SQLExecute);
}

QString TODBCDataSet::Activity() const {
    if (!FTable.isEmpty())
        return QStringLiteral("Opening the table ") + FTable;
    // The statement's start, on one line: enough to know it by.
    constexpr qsizetype Shown = 120;
    QString text = FSQL.simplified();
    if (text.size() > Shown)
        text = text.left(Shown) + QStringLiteral("...");
    return QStringLiteral("Running ") + text;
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
        FTraits = TDriverTraits::OfConnection(connection);
        // What a driver offers but was measured to do wrong is not used.
        FDistrusted = 0;
        if (FTraits.WritesIgnoredColumns)
            FDistrusted |= SQL_CA1_POS_UPDATE | SQL_CA1_BULK_ADD;
        if (FTraits.ReachesOtherRows)
            FDistrusted |= SQL_CA1_POS_UPDATE | SQL_CA1_POS_DELETE | SQL_CA1_POSITIONED_UPDATE |
                           SQL_CA1_POSITIONED_DELETE;
        if (FUseBookmarks)
            FStatement.SetAttribute(SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE);
        FNumbersRows = FUseBookmarks && FTraits.BookmarksMayRepeat &&
                       (FCursorAttributes & SQL_CA1_ABSOLUTE) != 0;
    } catch (...) {
        FStatement.Free();
        throw;
    }
}

void TODBCDataSet::DescribeAndBind() {
    SQLHSTMT statement = FStatement.Handle();
    // The cursor the driver made (psqlODBC changes it only at execution).
    FCursorType = SQL_CURSOR_KEYSET_DRIVEN;
    SQLGetStmtAttr(statement, SQL_ATTR_CURSOR_TYPE, &FCursorType, 0, nullptr);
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
        column.ColumnSize = columnSize;
        column.DecimalDigits = digits;
        SQLLEN updatable = SQL_ATTR_READWRITE_UNKNOWN;
        SQLColAttribute(statement, number, SQL_DESC_UPDATABLE, nullptr, 0, nullptr, &updatable);
        column.ReadOnly = updatable == SQL_ATTR_READONLY;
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
    }
    // Typed SQL may name several tables; changes go to one.
    if (FEditable && !FSQL.isEmpty())
        FRowStatements.Target().MarkColumnsOfOtherTables(FStatement, FColumns, StatementText());
    for (const TODBCColumn& column : FColumns)
        AddField(column.Name, column.FieldType,
                 column.FieldType == TFieldType::ftString ||
                         column.FieldType == TFieldType::ftBytes ||
                         column.FieldType == TFieldType::ftBCD
                     ? static_cast<int>(column.ColumnSize)
                     : 0,
                 column.ReadOnly);
    FCanReadBoundColumns = (getDataExtensions & SQL_GD_BOUND) != 0;
    FNeedLongDataLen = infoSaysYes(hDbc()->Handle(), SQL_NEED_LONG_DATA_LEN);

    if (FNumbersRows) {
        // A static cursor's rows, counted by the driver as it made them.
        FRowCount = -1;
        if (!SQL_SUCCEEDED(SQLGetDiagField(SQL_HANDLE_STMT, statement, 0, SQL_DIAG_CURSOR_ROW_COUNT,
                                           &FRowCount, 0, nullptr)) ||
            FRowCount < 0)
            FNumbersRows = false;
        FRowNumber = 0;
    }
    FBookmarkLength = 0;
    if (FNumbersRows) {
        FBookmarkLength = sizeof(SQLLEN);
    } else if (FUseBookmarks) {
        // SQLite ODBC describes no column 0 (07009) though its bookmarks work: a variable
        // bookmark then goes into a buffer large enough for any driver's, and keeps its length.
        if (!SQL_SUCCEEDED(SQLColAttribute(statement, 0, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr,
                                           &FBookmarkLength)) ||
            FBookmarkLength <= 0)
            FBookmarkLength = FallbackBookmarkLength;
    }
    FFetch->Row.Shape(offset, FColumns.size(), FBookmarkLength);
    BindFetchBuffers();
    // MDB Tools refuses a row status array (HY092): its rows are then all taken as usable.
    FMarksRows = false;
    SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, static_cast<SQLPOINTER>(FFetch->Status), 0);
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
        // As exact text, every digit kept: a double holds 15 to 17 of them. Room for the
        // digits, a sign, a point and the terminating zero.
        bind(SQL_C_CHAR, TFieldType::ftBCD,
             std::clamp<qsizetype>(static_cast<qsizetype>(columnSize), 1, MaxBoundText) + 3);
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        bind(SQL_C_DOUBLE, TFieldType::ftFloat, sizeof(SQLDOUBLE));
        break;
    case SQL_REAL:
        bind(SQL_C_FLOAT, TFieldType::ftFloat, sizeof(SQLREAL));
        break;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
        if (FTraits.DescribesIntegersNarrow)
            bind(isUnsigned ? SQL_C_UBIGINT : SQL_C_SBIGINT, TFieldType::ftLargeint,
                 sizeof(SQLBIGINT));
        else if (column.SqlType == SQL_INTEGER)
            bind(isUnsigned ? SQL_C_ULONG : SQL_C_SLONG, TFieldType::ftInteger, sizeof(SQLINTEGER));
        else if (column.SqlType == SQL_SMALLINT)
            bind(isUnsigned ? SQL_C_USHORT : SQL_C_SSHORT,
                 isUnsigned ? TFieldType::ftWord : TFieldType::ftSmallint, sizeof(SQLSMALLINT));
        else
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
        // The time structure has no fraction of a second: a time that may hold one is read as a
        // timestamp, whose date is of no account.
        if (column.DecimalDigits > 0)
            bind(SQL_C_TYPE_TIMESTAMP, TFieldType::ftTime, sizeof(SQL_TIMESTAMP_STRUCT));
        else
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

void TODBCDataSet::BindFetchBuffers() {
    FRooms.clear();
    for (size_t i = 0; i < FColumns.size(); ++i) {
        const TODBCColumn& column = FColumns[i];
        // A number, date or time always fits its buffer: only text and bytes can come cut.
        if (column.Long)
            FRooms.emplace_back(i, SQLLEN(-1));
        else if (column.CType == SQL_C_CHAR)
            FRooms.emplace_back(i, SQLLEN(column.Size - 1));
        else if (column.CType == SQL_C_BINARY)
            FRooms.emplace_back(i, SQLLEN(column.Size));
        FStatement.Check(BindFetchBuffer(i));
    }
}

void TODBCDataSet::RebindFetchBuffers() noexcept {
    // Bound once before without fault: the same arguments again, which a driver only checks
    // for itself.
    for (size_t i = 0; i < FColumns.size(); ++i)
        BindFetchBuffer(i);
}

SQLRETURN TODBCDataSet::BindFetchBuffer(size_t index) noexcept {
    const TODBCColumn& column = FColumns[index];
    return SQLBindCol(FStatement.Handle(), column.Number, column.CType,
                      column.Long ? nullptr
                                  : static_cast<SQLPOINTER>(FFetch->Row.Row() + column.Offset),
                      column.Long ? SQLLEN(0) : static_cast<SQLLEN>(column.Size),
                      column.Long ? nullptr : FFetch->Row.IndicatorPointer(index));
}

void TODBCDataSet::InternalClose() noexcept {
    if (FStatement.Allocated()) {
        SQLFreeStmt(FStatement.Handle(), SQL_CLOSE);
        // The next statement may have fewer columns: no binding may outlive its buffer.
        SQLFreeStmt(FStatement.Handle(), SQL_UNBIND);
    }
    FColumns.clear();
    FRooms.clear();
    // A call given up may still write into the fetch buffers: it keeps them, and the data set
    // takes new ones.
    if (FFetch.use_count() > 1)
        FFetch = std::make_shared<TFetchBuffers>();
    else
        FFetch->Row.Shape(0, 0, 0);
    FPostedRows.clear();
    FDeletedRows.clear();
}

// ---------------------------------------------------------------------------------------------
// Fetching

std::unique_ptr<TRecordBuffer> TODBCDataSet::AllocRecordBuffer() {
    // Laid out, and with room for the long values, before a row comes in: the spare that the
    // window keeps then takes a row without an allocation.
    auto record = TODBCRecord::LaidOutLike(FFetch->Row);
    record->Whole.resize(FColumns.size());
    for (const auto& [i, room] : FRooms) {
        if (room < 0)
            odbc::Statement::ReserveLongValue(record->Whole[i]);
    }
    return record;
}

bool TODBCDataSet::Fetch(TGetMode mode) {
    FFetch->Status[0] = NoRowStatus;
    // Where a failed fetch left the cursor is not known.
    const SQLLEN from = std::exchange(FRowNumber, -1);
    bool fetched = false;
    switch (mode) {
    case TGetMode::gmNext:
        fetched = FStatement.CallDataLong(FetchActivity, FFetch, SQLFetch);
        break;
    case TGetMode::gmPrior:
        fetched = FStatement.CallDataLong(FetchActivity, FFetch, SQLFetchScroll,
                                          SQLSMALLINT(SQL_FETCH_PRIOR), SQLLEN(0));
        break;
    case TGetMode::gmFirst:
        fetched = FStatement.CallDataLong(FetchActivity, FFetch, SQLFetchScroll,
                                          SQLSMALLINT(SQL_FETCH_FIRST), SQLLEN(0));
        break;
    case TGetMode::gmLast:
        fetched = FStatement.CallDataLong(FetchActivity, FFetch, SQLFetchScroll,
                                          SQLSMALLINT(SQL_FETCH_LAST), SQLLEN(0));
        break;
    }
    if (FNumbersRows)
        FRowNumber = RowNumberAfter(mode, fetched, from);
    if (FFetch->Status[0] != NoRowStatus)
        FMarksRows = FMarksRows || fetched;
    else // drivers that do not fill the status array leave the row usable
        FFetch->Status[0] = SQL_ROW_SUCCESS;
    return fetched;
}

SQLLEN TODBCDataSet::RowNumberAfter(TGetMode mode, bool fetched, SQLLEN from) const {
    switch (mode) {
    case TGetMode::gmFirst:
        return fetched ? 1 : 0;
    case TGetMode::gmLast:
        return fetched ? FRowCount : 0;
    case TGetMode::gmNext:
        return !fetched ? FRowCount + 1 : from < 0 ? -1 : from + 1;
    case TGetMode::gmPrior:
        return !fetched ? 0 : from < 0 ? -1 : from - 1;
    }
    return -1;
}

bool TODBCDataSet::GetRecord(TRecordBuffer& buffer, TGetMode mode) {
    TGetMode step = mode;
    while (Fetch(step)) {
        // Rows gone from the keyset are passed over in the same direction.
        step = mode == TGetMode::gmFirst  ? TGetMode::gmNext
               : mode == TGetMode::gmLast ? TGetMode::gmPrior
                                          : mode;
        const SQLUSMALLINT status = FFetch->Status[0];
        if (status == SQL_ROW_DELETED || status == SQL_ROW_NOROW || status == SQL_ROW_ERROR)
            continue;
        ReadRow(buffer);
        auto& record = odbcRecord(buffer);
        if (!FDeletedRows.empty() && FDeletedRows.count(record.BookmarkKey()) != 0)
            continue;
        if (!FPostedRows.empty()) {
            // What this data set posted shows, whatever the cursor holds for the row.
            const auto posted = FPostedRows.find(record.BookmarkKey());
            if (posted != FPostedRows.end())
                record = posted->second;
        }
        return true;
    }
    return false;
}

void TODBCDataSet::ReadRow(TRecordBuffer& buffer) {
    auto& record = odbcRecord(buffer);
    record.Added = false;
    record.KeyChanged = false;
    // Values, indicators and cleared marks in one copy.
    record.CopyBlock(FFetch->Row);
    if (record.Whole.size() != FColumns.size())
        record.Whole.resize(FColumns.size());
    for (const auto& [i, room] : FRooms) {
        if (room >= 0) {
            const SQLLEN indicator = record.Indicator(i);
            if (indicator == SQL_NULL_DATA || (indicator != SQL_NO_TOTAL && indicator <= room))
                continue;
            // A value longer than its buffer (01004) is never shown cut as if it were whole.
            if (!FCanReadBoundColumns) {
                record.SetCut(i, true);
                continue;
            }
        }
        const TODBCColumn& column = FColumns[i];
        const bool present =
            FStatement.GetDataInto(record.Whole[i], column.Number, column.CType, BlobSize,
                                   column.Long ? NoTotalMessage : nullptr);
        record.SetHasWhole(i, present);
        record.SetIndicator(i, present ? record.Whole[i].size() : SQL_NULL_DATA);
    }
    ReadBookmark(record);
}

void TODBCDataSet::ReadBookmark(TODBCRecord& record) {
    if (!FUseBookmarks) {
        record.SetBookmarkLength(0);
        return;
    }
    if (FNumbersRows) {
        // A row that cannot be told apart from others must not be found again as one of them.
        if (FRowNumber <= 0 || FRowNumber > FRowCount)
            throw EODBCPack("The row's number in the result is not known.");
        std::memcpy(record.BookmarkAt(), &FRowNumber, sizeof FRowNumber);
        record.SetBookmarkLength(sizeof FRowNumber);
        return;
    }
    FStatement.Call(SQLSetPos, SQLSETPOSIROW(1), SQLUSMALLINT(SQL_POSITION),
                    SQLUSMALLINT(SQL_LOCK_NO_CHANGE));
    // Straight into the record's block, which has the room described for it.
    SQLLEN length = 0;
    const SQLRETURN status =
        FStatement.Call(SQLGetData, SQLUSMALLINT(0), SQLSMALLINT(SQL_C_VARBOOKMARK),
                        static_cast<SQLPOINTER>(record.BookmarkAt()), FBookmarkLength, &length);
    if (status == SQL_SUCCESS_WITH_INFO && length > FBookmarkLength)
        throw EODBCPack("Bookmark longer than its buffer.");
    record.SetBookmarkLength(length > 0 ? std::min(length, FBookmarkLength) : FBookmarkLength);
}

void TODBCDataSet::InternalSetToRecord(const TRecordBuffer& buffer) {
    const auto& record = static_cast<const TODBCRecord&>(buffer);
    if (FNumbersRows) {
        SQLLEN number = 0;
        if (record.BookmarkLength() == sizeof number)
            std::memcpy(&number, record.BookmarkAt(), sizeof number);
        FRowNumber = -1;
        FFetch->Status[0] = SQL_ROW_SUCCESS;
        // A row without a number (added here) is no row of the result: the driver says so.
        FStatement.CallLong(FetchActivity, FFetch, SQLFetchScroll, SQLSMALLINT(SQL_FETCH_ABSOLUTE),
                            number);
        FRowNumber = number;
        return;
    }
    // Without bookmarks the driver refuses this, and says so in its own words.
    FFetch->Bookmark = record.BookmarkLength() == 0 ? QByteArray(8, '\0') : record.Bookmark();
    FStatement.Call(SQLSetStmtAttr, SQLINTEGER(SQL_ATTR_FETCH_BOOKMARK_PTR),
                    static_cast<SQLPOINTER>(FFetch->Bookmark.data()), SQLINTEGER(SQL_IS_POINTER));
    FFetch->Status[0] = SQL_ROW_SUCCESS;
    FStatement.CallLong(FetchActivity, FFetch, SQLFetchScroll, SQLSMALLINT(SQL_FETCH_BOOKMARK),
                        SQLLEN(0));
}

QVariant TODBCDataSet::GetFieldValue(const TRecordBuffer& buffer, int field) const {
    const auto index = static_cast<size_t>(field);
    if (index >= FColumns.size())
        return {};
    return odbc::readValue(odbcRecord(buffer), FColumns[index], index);
}

bool TODBCDataSet::HeldByCursor(const TRecordBuffer& buffer) const {
    return !odbcRecord(buffer).Added;
}

// ---------------------------------------------------------------------------------------------
// Changing rows

void TODBCDataSet::CheckHeld(const TODBCRecord& record) const {
    if (record.Added)
        throw EDatabaseError("This row was added since the table was opened: open the table "
                             "again to change or delete it.");
}

void TODBCDataSet::InternalEdit(const TRecordBuffer& buffer) {
    CheckHeld(odbcRecord(buffer));
}

bool TODBCDataSet::RecordFieldReadOnly(const TRecordBuffer& buffer, int field) const {
    // Only the part shown is held: writing it back would lose the rest.
    const auto index = static_cast<size_t>(field);
    const auto& record = odbcRecord(buffer);
    return index < record.ColumnCount() && record.Cut(index);
}

void TODBCDataSet::SetFieldData(TRecordBuffer& buffer, int field, const QVariant& value) {
    const auto index = static_cast<size_t>(field);
    odbc::writeValue(odbcRecord(buffer), FColumns.at(index), index, value);
}

void TODBCDataSet::CopyRecordBuffer(const TRecordBuffer& from, TRecordBuffer& to) const {
    odbcRecord(to) = odbcRecord(from);
}

void TODBCDataSet::InitRecordBuffer(TRecordBuffer& buffer) {
    auto& record = odbcRecord(buffer);
    const size_t count = FColumns.size();
    record.ShapeLike(FFetch->Row);
    record.Whole.assign(count, QByteArray());
    record.Added = false;
    record.KeyChanged = false;
}

void TODBCDataSet::InternalPost(TRecordBuffer& buffer, const TRecordBuffer* original,
                                const std::vector<bool>& modified) {
    auto& record = odbcRecord(buffer);
    const bool inserting = original == nullptr;
    std::vector<bool> send(FColumns.size(), false);
    for (size_t i = 0; i < FColumns.size(); ++i) {
        // Only what the user changed goes back: the rest stays as the database holds it. A new
        // row leaves out fields without a value, so that the database supplies its default.
        const bool changed = i < modified.size() && modified[i];
        send[i] =
            !FColumns[i].ReadOnly && (inserting ? record.Indicator(i) != SQL_NULL_DATA : changed);
    }
    if (!inserting)
        CheckHeld(record);
    if (std::none_of(send.begin(), send.end(), [](bool sent) { return sent; }))
        return;
    try {
        if (inserting)
            InsertRow(record, send);
        else
            UpdateRow(record, odbcRecord(*original), send);
    } catch (const EODBC& error) {
        // The connection goes with this error, and the row with it: what was typed is told.
        if (!error.IsConnectionFailure())
            throw;
        throw error.WithNote(UnsentValues(record, send));
    }
    if (inserting) {
        record.Added = true;
        record.SetBookmarkLength(0);
        return;
    }
    FPostedRows[record.Bookmark()] = record;
}

QString TODBCDataSet::UnsentValues(const TODBCRecord& record, const std::vector<bool>& send) const {
    // Enough of each value to type it again; a long one is summarised.
    constexpr qsizetype Shown = 200;
    QStringList lines{QStringLiteral("The row was not saved. Its changed values:")};
    for (size_t i = 0; i < FColumns.size(); ++i) {
        if (!send[i])
            continue;
        const QVariant value = odbc::readValue(record, FColumns[i], i);
        QString text =
            value.isNull() ? QStringLiteral("NULL") : Fields(static_cast<int>(i))->Text(value);
        if (text.size() > Shown)
            text = text.left(Shown) + QStringLiteral("... (%1 characters in all)").arg(text.size());
        lines << FColumns[i].Name + QStringLiteral(" = ") + text;
    }
    return lines.join(QLatin1Char('\n'));
}

bool TODBCDataSet::CursorWrites(SQLUINTEGER capability, const TODBCRecord* row) {
    if (!Offers(capability) || (row && FindsByKey(*row)))
        return false;
    if (!FTraits.MisquotesColumnNames || capability == SQL_CA1_POS_DELETE)
        return true;
    const QString& quote = hDbc()->IdentifierQuote();
    return quote.isEmpty() ||
           std::none_of(FColumns.begin(), FColumns.end(), [&quote](const TODBCColumn& column) {
               return column.Name.contains(quote);
           });
}

bool TODBCDataSet::FindsByKey(const TODBCRecord& row) {
    return row.KeyChanged && FindsRowsByKey();
}

bool TODBCDataSet::SendsKey(const std::vector<bool>& send) {
    if (!FindsRowsByKey())
        return false;
    const auto& keys = FRowStatements.Target().KeyColumns(hDbc(), FColumns);
    return std::any_of(keys.begin(), keys.end(), [&send](size_t key) { return send[key]; });
}

void TODBCDataSet::UpdateRow(TODBCRecord& record, const TODBCRecord& original,
                             const std::vector<bool>& send) {
    const bool keyChanges = SendsKey(send);
    if (CursorWrites(SQL_CA1_POS_UPDATE, &original)) {
        const SQLRETURN status = PositionedOperation(record, send, SQL_UPDATE);
        // SQLite ODBC and psqlODBC report success for a row gone meanwhile, and tell it only by
        // not marking the row updated (SQLite leaves the status alone, psqlODBC marks it
        // SQL_ROW_SUCCESS_WITH_INFO, with 01001 for a row someone else changed).
        const SQLUSMALLINT rowStatus = FFetch->Status[0];
        if (status == SQL_NO_DATA || RowConflict(status) ||
            (rowStatus == NoRowStatus ? FMarksRows : rowStatus != SQL_ROW_UPDATED))
            throw EODBCPack("No Data Found");
    } else {
        QStringList names;
        std::vector<TRowParameter> parameters;
        SentColumns(record, send, names, parameters);
        const QString table = TargetTable();
        odbc::sql::RowCondition condition =
            FindRow(SQL_CA1_POSITIONED_UPDATE, original, parameters);
        // Values concurrency: the row is written only while the columns written still hold
        // what was read, so that nobody's change in between is overwritten unseen.
        if (!condition.Positioned())
            AddValueChecks(original, send, condition.Matches, parameters);
        if (FRowStatements.Execute(TRowStatements::TKind::skUpdate,
                                   odbc::sql::updateText(table, names, condition.Text()),
                                   std::move(parameters)) == 0)
            throw EODBCPack("No Data Found");
    }
    record.KeyChanged = original.KeyChanged || keyChanges;
}

void TODBCDataSet::InsertRow(TODBCRecord& record, const std::vector<bool>& send) {
    // A driver that writes every bound column would write the buffer of a field left out
    // instead of the column's default: a row with fields left out goes by statement.
    bool leavesOut = false;
    for (size_t i = 0; i < FColumns.size(); ++i)
        leavesOut = leavesOut || (!send[i] && !FColumns[i].ReadOnly);
    if (!leavesOut && CursorWrites(SQL_CA1_BULK_ADD, nullptr)) {
        PositionedOperation(record, send, SQL_ADD);
        return;
    }
    QStringList names;
    std::vector<TRowParameter> parameters;
    SentColumns(record, send, names, parameters);
    // Reaching no row is no error for a new row.
    FRowStatements.Execute(TRowStatements::TKind::skInsert,
                           odbc::sql::insertText(TargetTable(), names), std::move(parameters));
}

bool TODBCDataSet::RowConflict(SQLRETURN status) const {
    // 01001: the operation reached no row, or more than one (psqlODBC, for a row changed or
    // deleted by someone else since it was read; its status then says otherwise).
    return status == SQL_SUCCESS_WITH_INFO && FStatement.Reported("01001");
}

SQLRETURN TODBCDataSet::PositionedOperation(TODBCRecord& record, const std::vector<bool>& send,
                                            SQLUSMALLINT operation) {
    const size_t count = FColumns.size();
    // What the driver reads (and, refreshing the row afterwards, writes) while it writes the row.
    struct TRowBuffers {
        std::vector<odbc::TSendValue> Values;
        std::vector<QByteArray> Buffers;
        std::vector<SQLLEN> Lengths;
        std::shared_ptr<TFetchBuffers> Fetch;
        /// Where the driver says which value it wants next.
        SQLPOINTER Token = nullptr;
    };
    const auto row = std::make_shared<TRowBuffers>();
    row->Values.resize(count);
    row->Buffers.resize(count);
    row->Lengths.resize(count);
    row->Fetch = FFetch;
    auto& values = row->Values;
    auto& buffers = row->Buffers;
    auto& lengths = row->Lengths;
    // The fetch buffers are bound again however the operation ends. Binding is the driver's own
    // bookkeeping and reaches no server, so it cannot fail for a lost connection.
    const auto restore = qScopeGuard([this]() noexcept { RebindFetchBuffers(); });
    // Every column is bound to a buffer holding the row's exact value, long ones whole. Some
    // drivers take new bindings only from the next positioning on: the buffers are bound
    // first, the cursor is put on the row, then the values go in.
    for (size_t i = 0; i < count; ++i) {
        const TODBCColumn& column = FColumns[i];
        values[i] = odbc::sendValue(record, column, i);
        // A character buffer keeps its terminating zero.
        buffers[i] = QByteArray(values[i].Data.size() + 1, '\0');
        FStatement.Call(SQLBindCol, column.Number, column.CType,
                        static_cast<SQLPOINTER>(buffers[i].data()),
                        static_cast<SQLLEN>(buffers[i].size()), &lengths[i]);
    }
    if (operation == SQL_ADD)
        SQLSetPos(FStatement.Handle(), 1, SQL_POSITION, SQL_LOCK_NO_CHANGE);
    else
        InternalSetToRecord(record);
    for (size_t i = 0; i < count; ++i) {
        const TODBCColumn& column = FColumns[i];
        std::memcpy(buffers[i].data(), values[i].Data.constData(),
                    static_cast<size_t>(values[i].Data.size()));
        buffers[i][values[i].Data.size()] = '\0';
        const bool atExecution =
            send[i] && column.Long && FNeedLongDataLen && values[i].Length != SQL_NULL_DATA;
        lengths[i] = atExecution ? SQLLEN(SQL_LEN_DATA_AT_EXEC(values[i].Length))
                     : send[i]   ? values[i].Length
                                 : SQLLEN(SQL_COLUMN_IGNORE);
    }
    // Left as it is by a driver that does not fill the row status array.
    FFetch->Status[0] = NoRowStatus;
    const QString what = operation == SQL_ADD ? InsertActivity : UpdateActivity;
    SQLRETURN status = operation == SQL_ADD
                           ? FStatement.RunLong(what, row, SQLBulkOperations, SQLUSMALLINT(SQL_ADD))
                           : FStatement.RunLong(what, row, SQLSetPos, SQLSETPOSIROW(1), operation,
                                                SQLUSMALLINT(SQL_LOCK_NO_CHANGE));
    while (status == SQL_NEED_DATA) {
        status = FStatement.RunLong(what, row, SQLParamData, &row->Token);
        const SQLPOINTER token = row->Token;
        if (status != SQL_NEED_DATA)
            break;
        // Long values go in pieces of the blob size.
        const auto column =
            std::find_if(buffers.begin(), buffers.end(), [token](QByteArray& buffer) {
                return static_cast<SQLPOINTER>(buffer.data()) == token;
            });
        const QByteArray& data = values.at(static_cast<size_t>(column - buffers.begin())).Data;
        qsizetype sent = 0;
        do {
            const qsizetype piece = std::min<qsizetype>(BlobSize, data.size() - sent);
            FStatement.CallLong(what, row, SQLPutData,
                                static_cast<SQLPOINTER>(const_cast<char*>(data.constData() + sent)),
                                static_cast<SQLLEN>(piece));
            sent += piece;
        } while (sent < data.size());
    }
    if (status != SQL_NO_DATA)
        FStatement.Check(status);
    return status;
}

void TODBCDataSet::SentColumns(const TODBCRecord& record, const std::vector<bool>& send,
                               QStringList& names, std::vector<TRowParameter>& parameters) const {
    for (size_t i = 0; i < FColumns.size(); ++i) {
        if (!send[i])
            continue;
        names << Quoted(FColumns[i].TableColumnName());
        parameters.push_back(Parameter(record, i));
    }
}

TRowParameter TODBCDataSet::Parameter(const TODBCRecord& row, size_t column) const {
    const TODBCColumn& described = FColumns[column];
    TRowParameter parameter{&described, odbc::sendValue(row, described, column)};
    const bool dateTime = described.CType == SQL_C_TYPE_DATE ||
                          described.CType == SQL_C_TYPE_TIME ||
                          described.CType == SQL_C_TYPE_TIMESTAMP;
    // A time read as a timestamp goes as the time of day it is, not with a date of no account.
    const bool timeOfDay = described.SqlType == SQL_TYPE_TIME && dateTime;
    if ((FTraits.KeepsDateTimesAsText || timeOfDay) && dateTime &&
        parameter.Value.Length != SQL_NULL_DATA) {
        // In the form the grid shows, which is what was typed.
        parameter.Value.Data = odbc::toAnsi(
            Fields(static_cast<int>(column))->Text(odbc::readValue(row, described, column)));
        parameter.Value.Length = parameter.Value.Data.size();
        parameter.CType = SQL_C_CHAR;
    }
    return parameter;
}

QString TODBCDataSet::TargetTable() {
    return FRowStatements.Target().Table(FStatement, FTable, StatementText());
}

odbc::sql::RowCondition TODBCDataSet::FindRow(SQLUINTEGER positionedCapability,
                                              const TODBCRecord& row,
                                              std::vector<TRowParameter>& parameters) {
    odbc::sql::RowCondition condition;
    if (Offers(positionedCapability) && !FindsByKey(row)) {
        InternalSetToRecord(row);
        SQLCHAR name[256] = {};
        SQLSMALLINT length = 0;
        FStatement.Call(SQLGetCursorName, name, SQLSMALLINT(sizeof name), &length);
        condition.CursorName = odbc::fromAnsi(name, sizeof name);
        return condition;
    }
    // The key as the database holds it now: as posted here, else as fetched. A key not held
    // exactly could find another row.
    for (size_t key : FRowStatements.Target().KeyColumns(hDbc(), FColumns)) {
        if (!ReadExactly(row, key))
            throw EODBCPack(QStringLiteral("The row cannot be found by its key: the value of the "
                                           "key column %1 is not read exactly.")
                                .arg(FColumns[key].Name)
                                .toStdString());
        AddMatch(row, key, condition.Matches, parameters);
    }
    return condition;
}

void TODBCDataSet::AddMatch(const TODBCRecord& row, size_t column, QStringList& conditions,
                            std::vector<TRowParameter>& parameters) const {
    const bool isNull = row.Indicator(column) == SQL_NULL_DATA;
    conditions << odbc::sql::matchCondition(Quoted(FColumns[column].TableColumnName()), isNull);
    if (!isNull)
        parameters.push_back(Parameter(row, column));
}

void TODBCDataSet::AddValueChecks(const TODBCRecord& original, const std::vector<bool>& send,
                                  QStringList& conditions,
                                  std::vector<TRowParameter>& parameters) const {
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (send[i] && ReadExactly(original, i))
            AddMatch(original, i, conditions, parameters);
}

bool TODBCDataSet::ReadExactly(const TODBCRecord& row, size_t column) const {
    // A value that is not held as the database keeps it would never compare equal, and the row
    // could not be changed at all: such a column is left out of the check.
    const TODBCColumn& described = FColumns[column];
    if (described.Long || row.Cut(column))
        return false;
    switch (described.CType) {
    case SQL_C_DOUBLE:
    case SQL_C_FLOAT:
        return FTraits.ReadsFloatsExactly;
    case SQL_C_TYPE_TIME:
        // The structure has no fraction of a second.
        return FTraits.ReadsDateTimesExactly && described.DecimalDigits == 0;
    case SQL_C_TYPE_DATE:
    case SQL_C_TYPE_TIMESTAMP:
        return FTraits.ReadsDateTimesExactly;
    default:
        return true;
    }
}

void TODBCDataSet::InternalDelete(TRecordBuffer& buffer) {
    auto& record = odbcRecord(buffer);
    CheckHeld(record);
    if (CursorWrites(SQL_CA1_POS_DELETE, &record)) {
        InternalSetToRecord(record);
        const SQLRETURN status =
            FStatement.RunLong(DeleteActivity, FFetch, SQLSetPos, SQLSETPOSIROW(1),
                               SQLUSMALLINT(SQL_DELETE), SQLUSMALLINT(SQL_LOCK_NO_CHANGE));
        if (status != SQL_NO_DATA)
            FStatement.Check(status);
        if (status == SQL_NO_DATA || RowConflict(status))
            throw EODBCPack("No Data Found");
    } else {
        std::vector<TRowParameter> parameters;
        const QString table = TargetTable();
        const odbc::sql::RowCondition condition =
            FindRow(SQL_CA1_POSITIONED_DELETE, record, parameters);
        if (FRowStatements.Execute(TRowStatements::TKind::skDelete,
                                   odbc::sql::deleteText(table, condition.Text()),
                                   std::move(parameters)) == 0)
            throw EODBCPack("No Data Found");
    }
    FPostedRows.erase(record.BookmarkKey());
    FDeletedRows.insert(record.Bookmark());
}

bool TODBCDataSet::FindsRowsByKey() {
    try {
        TargetTable();
        FRowStatements.Target().KeyColumns(hDbc(), FColumns);
        return true;
    } catch (const EODBCPack&) {
        return false;
    } catch (const EODBC& error) {
        // A lost connection is never passed over: it ends the operation and the connection.
        if (error.IsConnectionFailure())
            throw;
        return false;
    }
}

void TODBCDataSet::InternalRefreshRecord(TRecordBuffer& buffer) {
    auto& record = odbcRecord(buffer);
    // A row added here is not in the cursor: there is nothing to read again.
    if (record.Added)
        return;
    const QByteArray bookmark = record.Bookmark();
    // A static cursor keeps a row as it first read it, SQL_REFRESH or not, and a cursor that
    // finds rows by what it fetched no longer finds a row whose key changed: the row is read
    // from the table by its key where the key can be found.
    const bool insensitive = FCursorType == SQL_CURSOR_STATIC || record.KeyChanged;
    const bool byKey = insensitive ? FindsRowsByKey() : !Offers(SQL_CA1_POS_REFRESH);
    const bool posted = FPostedRows.count(bookmark) != 0;
    if (insensitive && !byKey && posted) {
        // The cursor can only give the row as it was before this data set posted it.
        record = FPostedRows[bookmark];
        return;
    }
    if (byKey) {
        std::vector<TRowParameter> parameters;
        QStringList names;
        for (const TODBCColumn& column : FColumns)
            names << Quoted(column.TableColumnName());
        const QString table = TargetTable();
        const odbc::sql::RowCondition condition = FindRow(0, record, parameters);
        const bool keyChanged = record.KeyChanged;
        FRowStatements.Execute(TRowStatements::TKind::skRefresh,
                               odbc::sql::selectText(names, table, condition.Text()), parameters);
        odbc::Statement& statement = FRowStatements.Statement(TRowStatements::TKind::skRefresh);
        // No row found is no error: the row keeps what it showed.
        if (statement.CallDataLong(RefreshActivity, nullptr, SQLFetch))
            ReadRowByGetData(statement, record);
        statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
        record.KeyChanged = keyChanged;
    } else {
        InternalSetToRecord(record);
        FStatement.CallLong(RefreshActivity, FFetch, SQLSetPos, SQLSETPOSIROW(1),
                            SQLUSMALLINT(SQL_REFRESH), SQLUSMALLINT(SQL_LOCK_NO_CHANGE));
        // psqlODBC leaves its buffers on the next row after a refresh: the row is fetched
        // again by its bookmark.
        InternalSetToRecord(record);
        ReadRow(record);
    }
    record.SetBookmark(bookmark);
    // What was read here shows from now on in place of what the cursor holds.
    if (byKey || posted)
        FPostedRows[bookmark] = record;
}

void TODBCDataSet::ReadRowByGetData(odbc::Statement& statement, TODBCRecord& record) {
    // Every field starts without a value; the caller keeps the row's bookmark.
    InitRecordBuffer(record);
    for (size_t i = 0; i < FColumns.size(); ++i) {
        const TODBCColumn& column = FColumns[i];
        const auto number = static_cast<SQLUSMALLINT>(i + 1);
        if (column.Long || column.CType == SQL_C_CHAR || column.CType == SQL_C_BINARY) {
            const bool present = statement.GetDataInto(record.Whole[i], number, column.CType,
                                                       BlobSize, NoTotalMessage);
            record.SetHasWhole(i, present);
            record.SetIndicator(i, present ? record.Whole[i].size() : SQL_NULL_DATA);
            continue;
        }
        statement.Call(SQLGetData, number, column.CType,
                       static_cast<SQLPOINTER>(record.Row() + column.Offset),
                       static_cast<SQLLEN>(column.Size), record.IndicatorPointer(i));
    }
}
