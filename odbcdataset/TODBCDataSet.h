#pragma once

#include "OdbcStatement.h"
#include "ParameterMarkers.h"
#include "TChangeHistory.h"
#include "TCursorReader.h"
#include "TCursorSearch.h"
#include "TCursorTraits.h"
#include "TDataSet.h"
#include "TKeyWindows.h"
#include "TODBCRecord.h"
#include "TResultBinding.h"
#include "TResultRows.h"
#include "TRowCounter.h"
#include "TRowWriter.h"
#include "TSqlDialect.h"
#include "TStatementText.h"
#include "TTableQuery.h"
#include "TTableStructure.h"

#include <QByteArray>

#include <sql.h>
#include <sqlext.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

class THdbc;

/// The rows of a table or of an SQL statement on an ODBC connection, on a scrollable cursor
/// fetched one row at a time as the controls need rows, or, for a table with a key where the
/// driver would build a cursor's whole result at once, in windows read by its key. It
/// coordinates: what the driver and cursor offer (TCursorTraits), the result's columns and
/// buffers (TResultBinding), where the rows come from (TRowOrigin: the driver's cursor,
/// TCursorReader, or TKeyWindows) and writing rows back (TRowWriter); it keeps the rows posted and
/// deleted while open, which show in place of what the cursor returns, and the changes saved,
/// to be taken back last first (TChangeHistory).
class TODBCDataSet : public TDataSet {
    Q_OBJECT
public:
    static constexpr qsizetype BlobSize = odbc::BlobSize;

    explicit TODBCDataSet(QObject* owner = nullptr);
    ~TODBCDataSet() override;

    THdbc* hDbc() const { return FStatement.Connection(); }
    void SethDbc(THdbc* connection);

    const QString& Table() const { return FQuery.Table(); }
    /// A new table ends the statement (closing the data set) and forgets the SQL text, and the
    /// order and filter of the table before.
    void SetTable(const QString& table);
    const QString& SQL() const { return FSQL; }
    /// New SQL text ends the statement (closing the data set) and forgets the table.
    void SetSQL(const QString& text);
    /// The statement `shown` opens, on its connection: its table with the order and filter, or
    /// its SQL text. Ends this one's statement, as SetTable does. Export reads the rows a grid
    /// shows again this way, never through the grid's own cursor.
    void SetStatementOf(const TODBCDataSet& shown);
    bool Editable() const { return FEditable; }
    /// Ends the statement; the first editable one asks for SQL_CONCUR_VALUES from then on.
    void SetEditable(bool editable);

    /// Whether a table with a key is read in windows by its key where the driver would build a
    /// cursor's whole result at once (the default); otherwise through the driver's cursor, as
    /// typed SQL, views and tables without a key always are. Ends the statement.
    bool ReadsInKeyWindows() const { return FReadsInKeyWindows; }
    void SetReadsInKeyWindows(bool windows);
    /// Whether the open table is being read in windows by its key.
    bool ReadingKeyWindows() const { return Active() && FRows == &FWindows; }

    /// SQL_CONCUR_READ_ONLY until the first editable statement, SQL_CONCUR_VALUES after it.
    SQLULEN ConcurrencyType() const { return FConcurrencyType; }
    /// What the driver offers on the cursor type it set (SQL_CA1_...).
    SQLUINTEGER CursorAttributes() const { return FCursor.Attributes; }
    /// The statement text of the table or the SQL; a table's needs the connection.
    QString StatementText() const;
    /// The statement handle; null while the statement is released.
    SQLHSTMT StatementHandle() const { return FStatement.Handle(); }

    bool CanModify() const override { return Active() && FEditable; }
    QString WhyValuesNotWritten() const override;
    /// The key columns that changes find rows by (the best row identifier, else the primary
    /// key), where the result holds them all.
    QList<int> KeyFields() override;

    /// The open result's columns as the driver describes them, those the grid leaves out
    /// included (TColumnStructure::Shown).
    std::vector<TColumnStructure> ResultStructure();

    /// Runs the statement without opening it: the data set stays closed, and a result set the
    /// statement gives stays pending until the statement is next released.
    void ExecSQL();

    /// A table opened by name is sorted and filtered; typed SQL is not.
    bool CanOrderRows() const override { return Active() && !FQuery.Table().isEmpty(); }
    TRowCriteria RowCriteria() const override { return FQuery.Criteria(); }
    /// Reopens the table with the order and filter; where the driver refuses them (its message
    /// goes on), the table is opened again as it was.
    void SetRowCriteria(const TRowCriteria& criteria) override;
    /// Counts the rows of the open table as filtered, on a statement of its own.
    qint64 CountRows();
    /// The count last taken, while the table and its filter stay as they were then.
    std::optional<qint64> CountedRows() const { return FCounted; }

    /// Reads every row of the open result (TResultRows) on the thread of one long call, stopping
    /// soon after the flag is set; it owns what it uses, since a walk given up goes on alone.
    using TRowWalk = std::function<void(TResultRows& rows, const std::atomic<bool>& stop)>;
    /// Walks the open result from its first row as one long call through the program's
    /// waiter, `progress` telling the one who waits how far it has come. Its Cancel stops the
    /// walk between rows and asks the driver to stop the call under way, which may close the
    /// cursor: the window no longer stands for it, and the data set is to be closed after a walk.
    /// False when stopped; a failed driver call raises as the statement's calls do, and what
    /// `walk` raises is raised here.
    bool WalkRows(const odbc::TActivity& what, const TRowWalk& walk,
                  std::function<odbc::TCallProgress()> progress);

protected:
    void InternalOpen() override;
    void InternalClose() noexcept override;
    std::unique_ptr<TRecordBuffer> AllocRecordBuffer() override;
    bool GetRecord(TRecordBuffer& buffer, TGetMode mode) override;
    void InternalSetToRecord(const TRecordBuffer& buffer) override;
    bool HeldByCursor(const TRecordBuffer& buffer) const override;
    QVariant GetFieldValue(const TRecordBuffer& buffer, int field) const override;

    bool RefusesPositioning() const override { return !FCursor.UseBookmarks; }
    bool RecordFieldCut(const TRecordBuffer& buffer, int field) const override;

    void InternalEdit(const TRecordBuffer& buffer) override;
    void SetFieldData(TRecordBuffer& buffer, int field, const QVariant& value) override;
    void CopyRecordBuffer(const TRecordBuffer& from, TRecordBuffer& to) const override;
    void InitRecordBuffer(TRecordBuffer& buffer) override;
    void InternalPost(TRecordBuffer& buffer, const TRecordBuffer* original,
                      const std::vector<bool>& modified) override;
    void InternalDelete(TRecordBuffer& buffer) override;
    void InternalRefreshRecord(TRecordBuffer& buffer) override;
    void InternalWriteValue(TRecordBuffer& buffer, int field,
                            const std::shared_ptr<TValueSource>& source) override;
    TValueRead InternalReadValue(const TRecordBuffer& buffer, int field, bool afresh,
                                 const TPieceTaker& take) override;
    TSearchResult FindBeyond(const TRowSearch& search, bool forward, const TRecordBuffer& from,
                             TRecordBuffer& found) override;

    bool HasSavedChange() const override { return !FHistory.Empty(); }
    QString SavedChangeText() const override { return TChangeHistory::Text(FHistory.Last()); }
    TUndone InternalUndo() override;

private:
    /// Closes the data set and frees its statement; the next open prepares a new one.
    void ReleaseStatement();
    /// How the connected database's SQL is written.
    TSqlDialect Dialect() const;
    /// What opening or running the statement is, for the one who waits.
    QString Activity() const;
    /// Prepares the statement text, binds its parameters and executes it.
    void PrepareAndExecute();
    /// Opens the table in windows by its key where it and the driver are read so, the result
    /// described; false where the driver's cursor is to be opened instead.
    bool OpenKeyWindows();
    /// A new statement handle, its cursor asked for with `concurrency`.
    void AllocateStatement(SQLULEN concurrency);
    /// Prepares the parsed text on the statement, binds its parameters and executes it.
    void Execute(const odbc::ParsedStatement& parsed);
    void CheckHeld(const TODBCRecord& record) const;
    /// The values of a row that could not be sent, for the one who typed them.
    QString UnsentValues(const TODBCRecord& record, const std::vector<bool>& send,
                         bool leftRunning) const;

    /// What taking back a change of `kind` to the row `before` (none for an insert), writing the
    /// columns `sent`, takes: learnt before anything is written. A change that cannot be taken
    /// back says why; an error that must not be passed over stops the change.
    TChangeHistory::TChange ChangeToUndo(TChangeHistory::TKind kind, const TODBCRecord* before,
                                         const std::vector<bool>& sent);
    /// A change written: it can be taken back, and the rows counted are not known any more.
    void Written(TChangeHistory::TChange undo);
    /// The row by its key's values as the grid shows them ("id = 7"); empty without a key, or
    /// where a key value is not known (a new row's that the database gives).
    QString RowByKey(const TODBCRecord& record);
    /// Shows `record`, just written back, as the database now holds it.
    TUndone ShowAgain(TODBCRecord record, TUndone::TEffect effect);
    /// Shows `record`, just written back to a row that the cursor deleted and this data set
    /// added back, in the place of that row as it was (`shown`).
    TUndone ShowAddedBack(TODBCRecord record, const TODBCRecord& shown);
    /// Makes `record` a row of this data set's own, which the cursor does not hold.
    static void MakeOwnRow(TODBCRecord& record);
    /// Whether `record` is the new row `inserted`, added here.
    bool IsNewRow(const TODBCRecord& record, const TODBCRecord& inserted) const;
    /// Whether `record` holds the key values of `row`.
    bool SameKey(const TODBCRecord& record, const TODBCRecord& row);

    TTableQuery FQuery;
    QString FSQL;
    bool FEditable = false;
    bool FReadsInKeyWindows = true;
    /// The statement handle was set up for key windows.
    bool FHandleForWindows = false;
    SQLULEN FConcurrencyType = SQL_CONCUR_READ_ONLY;

    // While open: the rows posted or read again (shown in place of what the cursor returns) and
    // the rows deleted (passed over), by bookmark.
    std::map<QByteArray, TODBCRecord> FPostedRows;
    std::set<QByteArray> FDeletedRows;
    // While open: the changes saved, to be taken back; the rows the cursor deleted itself that
    // were added back by taking the delete back, rows of this data set's own since, found by
    // their key; the row an undone change shows.
    TChangeHistory FHistory;
    std::set<QByteArray> FAddedBack;
    TODBCRecord FUndoneRow;

    odbc::NullParameters FParameters;
    /// The table's statement with its parameters, bound while it runs.
    std::shared_ptr<TStatementText> FQueryText;
    TCursorTraits FCursor;
    // Bound to the statement: declared before it, so they outlive its handle.
    TResultBinding FBinding;
    odbc::Statement FStatement;
    TCursorReader FReader{FStatement, FBinding, FCursor};
    TKeyWindows FWindows{FStatement, FBinding, FReader};
    /// Where the open data set's rows come from.
    TRowOrigin* FRows = &FReader;
    TRowWriter FWriter{FStatement, FBinding, FCursor, FReader};
    TCursorSearch FSearch{FStatement, FBinding, FCursor, FReader};
    TRowCounter FCounter;
    std::optional<qint64> FCounted;
};
