#pragma once

#include "OdbcHandle.h"
#include "TDataSet.h"
#include "TODBCStatementOwner.h"

#include <QPointer>

class THdbc;

/// The rows of a table or of an SQL statement on an ODBC connection.
class TODBCDataSet : public TDataSet, public TODBCStatementOwner {
    Q_OBJECT
public:
    explicit TODBCDataSet(QObject* owner = nullptr);
    ~TODBCDataSet() override;

    THdbc* hDbc() const { return FHdbc; }
    void SethDbc(THdbc* connection);

    const QString& Table() const { return FTable; }
    /// A new table ends the statement (closing the data set) and forgets the SQL text.
    void SetTable(const QString& table);
    const QString& SQL() const { return FSQL; }
    /// New SQL text ends the statement (closing the data set) and forgets the table.
    void SetSQL(const QString& text);
    bool Editable() const { return FEditable; }
    void SetEditable(bool editable);

    bool CanModify() const override { return Active() && FEditable; }
    bool Bof() const override { return true; }
    bool Eof() const override { return true; }
    QStringList FieldNames() const override { return {}; }

    void Close() override;
    void First() override { CheckActive(); }
    void Prior() override { CheckActive(); }
    void Next() override { CheckActive(); }
    void Last() override { CheckActive(); }
    void Insert() override { CheckActive(); }
    void Append() override { CheckActive(); }
    void Edit() override { CheckActive(); }
    void Post() override { CheckActive(); }
    void Cancel() override { CheckActive(); }
    void Delete() override { CheckActive(); }
    void Refresh() override { CheckActive(); }

    /// Closes the data set and frees its statement; the connection is about to go.
    void ReleaseStatements() noexcept override;

private:
    void CheckActive() const;
    void FreeStatement() noexcept;

    QPointer<THdbc> FHdbc;
    QString FTable;
    QString FSQL;
    bool FEditable = false;
    odbc::StmtHandle FStatement;
};
