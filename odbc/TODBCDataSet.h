#pragma once

#include "OdbcStatement.h"
#include "ParameterMarkers.h"
#include "TDataSet.h"

#include <QByteArray>
#include <QPointer>

#include <sql.h>
#include <sqlext.h>

#include <vector>

class THdbc;

/// How a result column is bound and read.
struct TODBCColumn {
    SQLUSMALLINT Number = 0;
    QString Name;
    SQLSMALLINT SqlType = 0;
    SQLSMALLINT CType = 0;
    TFieldType FieldType = TFieldType::ftString;
    /// Long values are not bound: read with SQLGetData after each fetch.
    bool Long = false;
    /// Where the value lies in the bound row, and its size there.
    qsizetype Offset = 0;
    qsizetype Size = 0;
};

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
    /// The statement text of the table or the SQL.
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
    QVariant GetFieldValue(const TRecordBuffer& buffer, int field) const override;

private:
    /// Closes the data set and frees its statement; the next open prepares a new one.
    void ReleaseStatement();
    void PrepareStatement();
    /// Prepares the statement text, binds its parameters and executes it.
    void PrepareAndExecute();
    void DescribeAndBind();
    void BindColumn(TODBCColumn& column, SQLULEN columnSize, SQLLEN octetLength, bool isUnsigned);
    bool Fetch(TGetMode mode);
    void ReadRow(TRecordBuffer& buffer);

    QString FTable;
    QString FSQL;
    bool FEditable = false;
    SQLULEN FConcurrencyType = SQL_CONCUR_READ_ONLY;
    SQLUINTEGER FCursorAttributes = 0;
    bool FUseBookmarks = false;
    /// The driver reads bound columns with SQLGetData too (SQL_GD_BOUND).
    bool FCanReadBoundColumns = false;
    SQLLEN FBookmarkLength = 0;

    // Bound to the statement: declared before it, so they outlive its handle.
    std::vector<TODBCColumn> FColumns;
    std::vector<char> FRow;
    std::vector<SQLLEN> FIndicators;
    SQLUSMALLINT FRowStatus[1] = {SQL_ROW_SUCCESS};
    QByteArray FFetchBookmark;
    odbc::NullParameters FParameters;

    odbc::Statement FStatement;
};
