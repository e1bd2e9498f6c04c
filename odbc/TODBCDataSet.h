#pragma once

#include "DriverTraits.h"
#include "GeneratedSql.h"
#include "OdbcStatement.h"
#include "ParameterMarkers.h"
#include "TDataSet.h"
#include "TODBCRecord.h"
#include "TRowStatements.h"

#include <QByteArray>
#include <QPointer>

#include <sql.h>
#include <sqlext.h>

#include <map>
#include <set>
#include <vector>

class THdbc;

/// The rows of a table or of an SQL statement on an ODBC connection, on a scrollable cursor
/// fetched one row at a time as the controls need rows.
class TODBCDataSet : public TDataSet {
    Q_OBJECT
public:
    static constexpr qsizetype BlobSize = 32768;

    explicit TODBCDataSet(QObject* owner = nullptr);
    ~TODBCDataSet() override;

    THdbc* hDbc() const { return FStatement.Connection(); }
    void SethDbc(THdbc* connection);

    const QString& Table() const { return FTable; }
    /// A new table ends the statement (closing the data set) and forgets the SQL text.
    void SetTable(const QString& table);
    const QString& SQL() const { return FSQL; }
    /// New SQL text ends the statement (closing the data set) and forgets the table.
    void SetSQL(const QString& text);
    bool Editable() const { return FEditable; }
    /// Ends the statement; the first editable one asks for SQL_CONCUR_VALUES from then on.
    void SetEditable(bool editable);

    /// SQL_CONCUR_READ_ONLY until the first editable statement, SQL_CONCUR_VALUES after it.
    SQLULEN ConcurrencyType() const { return FConcurrencyType; }
    /// What the driver offers on the cursor type it set (SQL_CA1_...).
    SQLUINTEGER CursorAttributes() const { return FCursorAttributes; }
    /// The statement text of the table or the SQL; a table's needs the connection.
    QString StatementText() const;
    /// The statement handle; null while the statement is released.
    SQLHSTMT StatementHandle() const { return FStatement.Handle(); }

    bool CanModify() const override { return Active() && FEditable; }

    /// Runs the statement without opening it: the data set stays closed, and a result set the
    /// statement gives stays pending until the statement is next released.
    void ExecSQL();

protected:
    void InternalOpen() override;
    void InternalClose() noexcept override;
    std::unique_ptr<TRecordBuffer> AllocRecordBuffer() override;
    bool GetRecord(TRecordBuffer& buffer, TGetMode mode) override;
    void InternalSetToRecord(const TRecordBuffer& buffer) override;
    bool HeldByCursor(const TRecordBuffer& buffer) const override;
    QVariant GetFieldValue(const TRecordBuffer& buffer, int field) const override;

    bool RefusesPositioning() const override { return !FUseBookmarks; }
    bool RecordFieldReadOnly(const TRecordBuffer& buffer, int field) const override;

    void InternalEdit(const TRecordBuffer& buffer) override;
    void SetFieldData(TRecordBuffer& buffer, int field, const QVariant& value) override;
    void CopyRecordBuffer(const TRecordBuffer& from, TRecordBuffer& to) const override;
    void InitRecordBuffer(TRecordBuffer& buffer) override;
    void InternalPost(TRecordBuffer& buffer, const TRecordBuffer* original,
                      const std::vector<bool>& modified) override;
    void InternalDelete(TRecordBuffer& buffer) override;
    void InternalRefreshRecord(TRecordBuffer& buffer) override;

private:
    /// Closes the data set and frees its statement; the next open prepares a new one.
    void ReleaseStatement();
    void PrepareStatement();
    /// What opening or running the statement is, for the one who waits.
    QString Activity() const;
    /// Prepares the statement text, binds its parameters and executes it.
    void PrepareAndExecute();
    void DescribeAndBind();
    void BindColumn(TODBCColumn& column, SQLULEN columnSize, SQLLEN octetLength, bool isUnsigned);
    bool Fetch(TGetMode mode);
    void ReadRow(TRecordBuffer& buffer);
    /// The cursor's row number after a fetch in `mode` from row `from` found a row or not.
    SQLLEN RowNumberAfter(TGetMode mode, bool fetched, SQLLEN from) const;
    /// The fetched row's bookmark, or nothing when the cursor offers none.
    void ReadBookmark(TODBCRecord& record);
    /// Reads every column of `statement`'s current row with SQLGetData, in the data set's order.
    void ReadRowByGetData(odbc::Statement& statement, TODBCRecord& record);

    // Writing rows back.
    void CheckHeld(const TODBCRecord& record) const;
    /// What the cursor offers (SQL_CA1_...), less what the driver was measured to do wrong.
    bool Offers(SQLUINTEGER capability) const {
        return (FCursorAttributes & ~FDistrusted & capability) != 0;
    }
    void UpdateRow(TODBCRecord& record, const TODBCRecord& original, const std::vector<bool>& send);
    void InsertRow(TODBCRecord& record, const std::vector<bool>& send);
    /// A positioned operation on the current row, every column bound to the row's values for it;
    /// `send` flags the columns that go (the others are ignored).
    SQLRETURN PositionedOperation(TODBCRecord& record, const std::vector<bool>& send,
                                  SQLUSMALLINT operation);
    /// A positioned operation that reached no row, or more than one, though it reports success.
    bool RowConflict(SQLRETURN status) const;
    void BindFetchBuffers();
    /// Binds the fetch buffers again after a positioned operation, whatever became of it.
    void RebindFetchBuffers() noexcept;
    SQLRETURN BindFetchBuffer(size_t index) noexcept;
    /// How a generated statement finds `row`: "WHERE CURRENT OF" where the cursor offers
    /// `positionedCapability` and may be trusted with the row, else its key as the row holds it.
    odbc::sql::RowCondition FindRow(SQLUINTEGER positionedCapability, const TODBCRecord& row,
                                    std::vector<TRowParameter>& parameters);
    /// Adds the match of a column of `row` to `conditions`, NULL-safe.
    void AddMatch(const TODBCRecord& row, size_t column, QStringList& conditions,
                  std::vector<TRowParameter>& parameters) const;
    /// Adds a match of each column written whose value was read exactly.
    void AddValueChecks(const TODBCRecord& original, const std::vector<bool>& send,
                        QStringList& conditions, std::vector<TRowParameter>& parameters) const;
    /// Whether `row` holds the column's value as the database keeps it, so that sending it back
    /// finds it.
    bool ReadExactly(const TODBCRecord& row, size_t column) const;
    QString TargetTable();
    /// Whether the table and key columns of the result can be found (found once).
    bool FindsRowsByKey();
    /// Whether the cursor itself writes a row (`capability`, SQL_CA1_...): it offers to, the row
    /// (none for a new one) need not be found by its key, and the driver is not known to get the
    /// columns' names wrong.
    bool CursorWrites(SQLUINTEGER capability, const TODBCRecord* row);
    /// Whether `row` must be found by its key rather than by the cursor.
    bool FindsByKey(const TODBCRecord& row);
    /// Whether a key column is among the columns sent.
    bool SendsKey(const std::vector<bool>& send);
    /// A name from the database as one identifier, quoted as the driver quotes names.
    QString Quoted(const QString& name) const;
    /// A column's value of `row` as a generated statement's parameter.
    TRowParameter Parameter(const TODBCRecord& row, size_t column) const;
    /// The quoted names and the values of the columns that `send` flags, in order.
    void SentColumns(const TODBCRecord& record, const std::vector<bool>& send, QStringList& names,
                     std::vector<TRowParameter>& parameters) const;
    /// The values of a row that could not be sent, for the one who typed them.
    QString UnsentValues(const TODBCRecord& record, const std::vector<bool>& send) const;

    QString FTable;
    QString FSQL;
    bool FEditable = false;
    SQLULEN FConcurrencyType = SQL_CONCUR_READ_ONLY;
    SQLUINTEGER FCursorAttributes = 0;
    /// Capabilities the driver offers but was measured to get wrong.
    SQLUINTEGER FDistrusted = 0;
    TDriverTraits FTraits;
    SQLULEN FCursorType = SQL_CURSOR_KEYSET_DRIVEN;
    /// The cursor finds a row again: by its bookmark, or by its number.
    bool FUseBookmarks = false;
    /// Rows are found again by their number in the result (SQL_FETCH_ABSOLUTE), which serves as
    /// their bookmark, since the driver's bookmarks may repeat.
    bool FNumbersRows = false;
    /// Rows in the result, for numbering them from the last one.
    SQLLEN FRowCount = 0;
    /// The number of the row the cursor stands on: 0 before the first, FRowCount + 1 after the
    /// last, -1 where not known.
    SQLLEN FRowNumber = -1;
    /// The driver reads bound columns with SQLGetData too (SQL_GD_BOUND).
    bool FCanReadBoundColumns = false;
    SQLLEN FBookmarkLength = 0;
    /// Long values go as data at execution (SQL_NEED_LONG_DATA_LEN "Y").
    bool FNeedLongDataLen = false;

    // While open: the rows posted or read again (shown in place of what the cursor returns) and
    // the rows deleted (passed over), by bookmark.
    std::map<QByteArray, TODBCRecord> FPostedRows;
    std::set<QByteArray> FDeletedRows;
    TRowStatements FRowStatements;

    // Bound to the statement: declared before it, so they outlive its handle.
    std::vector<TODBCColumn> FColumns;
    /// The columns whose values may not fit their bound buffers, each with the longest value its
    /// buffer holds whole; -1 for a long column, read whole after every fetch. Kept apart from
    /// the columns: it is read for every fetched row.
    std::vector<std::pair<size_t, SQLLEN>> FRooms;
    /// What the driver writes as it fetches: shared with a call that may outlive the data set's
    /// use of it (a call given up goes on with them).
    struct TFetchBuffers {
        /// The bound values and indicators, laid out as in every record, which takes them with
        /// one copy.
        TODBCRecord Row;
        SQLUSMALLINT Status[1] = {SQL_ROW_SUCCESS};
        /// The bookmark the cursor is put back on a row by.
        QByteArray Bookmark;
    };
    std::shared_ptr<TFetchBuffers> FFetch = std::make_shared<TFetchBuffers>();
    /// The driver fills the row status array (seen on a fetch).
    bool FMarksRows = false;
    odbc::NullParameters FParameters;

    odbc::Statement FStatement;
};
