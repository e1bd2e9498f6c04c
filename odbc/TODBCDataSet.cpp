#include "TODBCDataSet.h"

#include "THdbc.h"

TODBCDataSet::TODBCDataSet(QObject* owner) : TDataSet(owner) {}

TODBCDataSet::~TODBCDataSet() {
    if (FHdbc)
        FHdbc->RemoveStatementOwner(this);
}

void TODBCDataSet::SethDbc(THdbc* connection) {
    if (FHdbc == connection)
        return;
    ReleaseStatements();
    if (FHdbc)
        FHdbc->RemoveStatementOwner(this);
    FHdbc = connection;
    if (FHdbc)
        FHdbc->AddStatementOwner(this);
}

void TODBCDataSet::SetTable(const QString& table) {
    ReleaseStatements();
    FTable = table;
    FSQL.clear();
}

void TODBCDataSet::SetSQL(const QString& text) {
    ReleaseStatements();
    FSQL = text;
    FTable.clear();
}

void TODBCDataSet::SetEditable(bool editable) {
    ReleaseStatements();
    FEditable = editable;
}

void TODBCDataSet::Close() {
    if (FStatement)
        SQLFreeStmt(FStatement.get(), SQL_CLOSE);
    SetState(TDataSetState::dsInactive);
}

void TODBCDataSet::ReleaseStatements() noexcept {
    SetState(TDataSetState::dsInactive);
    FreeStatement();
}

void TODBCDataSet::FreeStatement() noexcept {
    FStatement.reset();
}

void TODBCDataSet::CheckActive() const {
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on a closed dataset");
}
