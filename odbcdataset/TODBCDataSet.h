#pragma once

#include "OdbcStatement.h"
#include "ParameterMarkers.h"
#include "TCursorReader.h"
#include "TCursorTraits.h"
#include "TDataSet.h"
#include "TODBCRecord.h"
#include "TResultBinding.h"
#include "TRowWriter.h"
#include "TTableStructure.h"

#include <QByteArray>

#include <sql.h>
#include <sqlext.h>

#include <map>
#include <set>
#include <vector>

class THdbc;

/// The rows of a table or of an SQL statement on an ODBC connection, on a scrollable cursor
/// fetched one row at a time as the controls need rows. It coordinates: what the driver and
/// cursor offer (TCursorTraits), the result's columns and buffers (TResultBinding), moving and
/// reading (TCursorReader) and writing rows back (TRowWriter); it keeps the rows posted and
/// deleted while open, which show in place of what the cursor returns.
class TODBCDataSet : public TDataSet {
    Q_OBJECT
public:
    static constexpr qsizetype BlobSize = odbc::BlobSize;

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
    SQLUINTEGER CursorAttributes() const { return FCursor.Attributes; }
    /// The statement text of the table or the SQL; a table's needs the connection.
    QString StatementText() const;
    /// The statement handle; null while the statement is released.
    SQLHSTMT StatementHandle() const { return FStatement.Handle(); }

    bool CanModify() const override { return Active() && FEditable; }
    /// The key columns that changes find rows by (the best row identifier, else the primary
    /// key), where the result holds them all.
    QList<int> KeyFields() override;

    /// The open result's columns as the driver describes them, those the grid leaves out
    /// included (TColumnStructure::Shown).
    std::vector<TColumnStructure> ResultStructure();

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
    TValueRead InternalReadValue(const TRecordBuffer& buffer, int field, bool afresh,
                                 const TPieceTaker& take) override;

private:
    /// Closes the data set and frees its statement; the next open prepares a new one.
    void ReleaseStatement();
    /// What opening or running the statement is, for the one who waits.
    QString Activity() const;
    /// Prepares the statement text, binds its parameters and executes it.
    void PrepareAndExecute();
    /// A new statement handle, its cursor asked for with `concurrency`.
    void AllocateStatement(SQLULEN concurrency);
    /// Prepares the parsed text on the statement, binds its parameters and executes it.
    void Execute(const odbc::ParsedStatement& parsed);
    void CheckHeld(const TODBCRecord& record) const;
    /// The values of a row that could not be sent, for the one who typed them.
    QString UnsentValues(const TODBCRecord& record, const std::vector<bool>& send,
                         bool leftRunning) const;

    QString FTable;
    QString FSQL;
    bool FEditable = false;
    SQLULEN FConcurrencyType = SQL_CONCUR_READ_ONLY;

    // While open: the rows posted or read again (shown in place of what the cursor returns) and
    // the rows deleted (passed over), by bookmark.
    std::map<QByteArray, TODBCRecord> FPostedRows;
    std::set<QByteArray> FDeletedRows;

    odbc::NullParameters FParameters;
    TCursorTraits FCursor;
    // Bound to the statement: declared before it, so they outlive its handle.
    TResultBinding FBinding;
    odbc::Statement FStatement;
    TCursorReader FReader{FStatement, FBinding, FCursor};
    TRowWriter FWriter{FStatement, FBinding, FCursor, FReader};
};
