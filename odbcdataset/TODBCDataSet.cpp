#include "TODBCDataSet.h"

#include "AnsiText.h"
#include "EODBC.h"
#include "NameQuoting.h"
#include "THdbc.h"
#include "TStructureReader.h"

#include <algorithm>

namespace {

TODBCRecord& odbcRecord(TRecordBuffer& buffer) {
    return static_cast<TODBCRecord&>(buffer);
}

const TODBCRecord& odbcRecord(const TRecordBuffer& buffer) {
    return static_cast<const TODBCRecord&>(buffer);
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
    FWriter.SetConnection(connection);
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
    FWriter.Forget();
}

void TODBCDataSet::SetSQL(const QString& text) {
    ReleaseStatement();
    FSQL = text;
    FTable.clear();
    FWriter.Forget();
}

void TODBCDataSet::SetEditable(bool editable) {
    ReleaseStatement();
    FEditable = editable;
    // Once asked for, values concurrency stays: read-only is then kept by the data set alone.
    if (editable && FConcurrencyType == SQL_CONCUR_READ_ONLY)
        FConcurrencyType = SQL_CONCUR_VALUES;
}

QString TODBCDataSet::StatementText() const {
    if (FTable.isEmpty())
        return FSQL;
    THdbc* connection = hDbc();
    if (!connection)
        throw EODBCPack("No connection assigned.");
    return QStringLiteral("SELECT * FROM ") +
           odbc::quoteIdentifier(FTable, connection->Profile().IdentifierQuote);
}

// ---------------------------------------------------------------------------------------------
// Opening

void TODBCDataSet::InternalOpen() {
    PrepareAndExecute();
    FCursor.Probe(FStatement);
    FBinding.Describe(FStatement, FCursor);
    // Typed SQL may name several tables, and so may a view; changes go to one.
    if (FEditable)
        FWriter.MarkColumnsOfOtherTables();
    for (const TODBCColumn& column : FBinding.Columns())
        AddField(column.Name, column.FieldType,
                 column.FieldType == TFieldType::ftString ||
                         column.FieldType == TFieldType::ftBytes ||
                         column.FieldType == TFieldType::ftBCD
                     ? static_cast<int>(column.ColumnSize)
                     : 0,
                 column.ReadOnly);
    FBinding.Bind(FStatement);
    FReader.Opened();
}

std::vector<TColumnStructure> TODBCDataSet::ResultStructure() {
    if (!Active())
        throw EODBCPack("The data set is not open.");
    std::vector<TColumnStructure> columns = TStructureReader::DescribeResult(FStatement);
    // Described in the result's order, numbered from 1.
    for (size_t i = 0; i < columns.size(); ++i)
        columns[i].Shown =
            std::any_of(FBinding.Columns().begin(), FBinding.Columns().end(),
                        [i](const TODBCColumn& bound) { return bound.Number == i + 1; });
    return columns;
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
        FTable.isEmpty() ? odbc::parseParameterMarkers(FSQL) : odbc::ParsedStatement{};
    if (!FStatement.Allocated())
        AllocateStatement(FConcurrencyType);
    // A table's name is written as the connected driver quotes names.
    const QString text = StatementText();
    if (!FTable.isEmpty())
        parsed.Text = text;
    FWriter.Opened(FTable, text);
    try {
        Execute(parsed);
    } catch (const EODBC& error) {
        // psqlODBC's cursor asks a view for a row identity it has not, and the statement did
        // nothing: it runs again on a read-only cursor, the rows then written by statement.
        if (FCursor.Concurrency == SQL_CONCUR_READ_ONLY ||
            !FCursor.Driver.Measured.LacksRowIdentity(error))
            throw;
        FStatement.Free();
        AllocateStatement(SQL_CONCUR_READ_ONLY);
        Execute(parsed);
    }
}

void TODBCDataSet::AllocateStatement(SQLULEN concurrency) {
    FStatement.Allocate();
    try {
        FCursor.Prepare(FStatement, concurrency);
    } catch (...) {
        FStatement.Free();
        throw;
    }
}

void TODBCDataSet::Execute(const odbc::ParsedStatement& parsed) {
    QByteArray statement = odbc::toAnsi(parsed.Text);
    // Typed SQL may change rows: what it did is told when it ran to its end though cancelled.
    const odbc::TActivity what{
        Activity(), FTable.isEmpty() ? QStringLiteral("The statement ran to its end") : QString()};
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

void TODBCDataSet::InternalClose() noexcept {
    if (FStatement.Allocated()) {
        // Closing and unbinding cannot fail on a valid handle; nothing is left to do if they do.
        FStatement.Run(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
        // The next statement may have fewer columns: no binding may outlive its buffer.
        FStatement.Run(SQLFreeStmt, SQLUSMALLINT(SQL_UNBIND));
    }
    FBinding.Clear();
    FPostedRows.clear();
    FDeletedRows.clear();
}

// ---------------------------------------------------------------------------------------------
// Fetching

std::unique_ptr<TRecordBuffer> TODBCDataSet::AllocRecordBuffer() {
    // Laid out, and with room for the long values, before a row comes in: the spare that the
    // window keeps then takes a row without an allocation.
    auto record = TODBCRecord::LaidOutLike(FBinding.Fetch().Row);
    record->Apart.resize(FBinding.Columns().size());
    for (const auto& [i, room] : FBinding.VaryingColumns()) {
        if (room < 0)
            odbc::Statement::ReserveLongValue(record->Apart[i]);
    }
    return record;
}

bool TODBCDataSet::GetRecord(TRecordBuffer& buffer, TGetMode mode) {
    TGetMode step = mode;
    while (FReader.Fetch(step)) {
        // Rows gone from the keyset are passed over in the same direction.
        step = mode == TGetMode::gmFirst  ? TGetMode::gmNext
               : mode == TGetMode::gmLast ? TGetMode::gmPrior
                                          : mode;
        const SQLUSMALLINT status = FReader.RowStatus();
        if (status == SQL_ROW_DELETED || status == SQL_ROW_NOROW || status == SQL_ROW_ERROR)
            continue;
        auto& record = odbcRecord(buffer);
        FReader.ReadRow(record);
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

void TODBCDataSet::InternalSetToRecord(const TRecordBuffer& buffer) {
    FReader.SetTo(odbcRecord(buffer));
}

QVariant TODBCDataSet::GetFieldValue(const TRecordBuffer& buffer, int field) const {
    const auto index = static_cast<size_t>(field);
    const auto& columns = FBinding.Columns();
    if (index >= columns.size())
        return {};
    return odbc::recordValue(odbcRecord(buffer), columns[index], index);
}

bool TODBCDataSet::HeldByCursor(const TRecordBuffer& buffer) const {
    return !odbcRecord(buffer).Added;
}

bool TODBCDataSet::RecordFieldCut(const TRecordBuffer& buffer, int field) const {
    const auto index = static_cast<size_t>(field);
    const auto& record = odbcRecord(buffer);
    return index < record.ColumnCount() && record.CutShort(index);
}

TDataSet::TValueRead TODBCDataSet::InternalReadValue(const TRecordBuffer& buffer, int field,
                                                     bool afresh, const TPieceTaker& take) {
    // Large enough that a value of many megabytes takes few calls, small enough to hold.
    constexpr qsizetype PieceSize = 1024 * 1024;
    const auto index = static_cast<size_t>(field);
    const TODBCColumn& column = FBinding.Columns().at(index);
    if (!column.Varies())
        throw EDatabaseError("Only text and binary values are read piece by piece.");
    // SQLGetData reads a bound column only where the driver says so (SQL_GD_BOUND).
    if (afresh && (column.Long || FCursor.Driver.CanReadBoundColumns)) {
        const bool present = FStatement.ReadPieces(column.Number, column.CType, PieceSize, take);
        return {!present, true};
    }
    const TODBCRecord& record = odbcRecord(buffer);
    if (record.CutShort(index))
        throw EDatabaseError("The driver handed this value over cut short, and cannot give it "
                             "whole.");
    const odbc::TValueToSend held = odbc::valueToSend(record, column, index);
    if (held.Length == SQL_NULL_DATA)
        return {true, false};
    take(QByteArrayView(held.Data), held.Data.size());
    return {false, false};
}

QList<int> TODBCDataSet::KeyFields() {
    QList<int> fields;
    if (Active() && FWriter.FindsRowsByKey())
        for (const size_t key : FWriter.KeyColumns())
            fields << static_cast<int>(key);
    return fields;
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

void TODBCDataSet::SetFieldData(TRecordBuffer& buffer, int field, const QVariant& value) {
    const auto index = static_cast<size_t>(field);
    odbc::setRecordValue(odbcRecord(buffer), FBinding.Columns().at(index), index, value);
}

void TODBCDataSet::CopyRecordBuffer(const TRecordBuffer& from, TRecordBuffer& to) const {
    odbcRecord(to) = odbcRecord(from);
}

void TODBCDataSet::InitRecordBuffer(TRecordBuffer& buffer) {
    FReader.Clear(odbcRecord(buffer));
}

void TODBCDataSet::InternalPost(TRecordBuffer& buffer, const TRecordBuffer* original,
                                const std::vector<bool>& modified) {
    auto& record = odbcRecord(buffer);
    const auto& columns = FBinding.Columns();
    const bool inserting = original == nullptr;
    std::vector<bool> send(columns.size(), false);
    for (size_t i = 0; i < columns.size(); ++i) {
        // Only what the user changed goes back: the rest stays as the database holds it. A new
        // row leaves out fields without a value, so that the database supplies its default.
        const bool changed = i < modified.size() && modified[i];
        send[i] =
            !columns[i].ReadOnly && (inserting ? record.Indicator(i) != SQL_NULL_DATA : changed);
    }
    if (!inserting)
        CheckHeld(record);
    if (std::none_of(send.begin(), send.end(), [](bool sent) { return sent; }))
        return;
    try {
        if (inserting)
            FWriter.Insert(record, send);
        else
            FWriter.Update(record, odbcRecord(*original), send);
    } catch (const EODBC& error) {
        // The connection goes with this error, and the row with it: what was typed is told.
        if (!error.IsConnectionFailure())
            throw;
        throw error.WithNote(UnsentValues(record, send, error.WriteLeftRunning()));
    }
    if (inserting) {
        record.Added = true;
        record.SetBookmarkLength(0);
        return;
    }
    FPostedRows[record.Bookmark()] = record;
}

QString TODBCDataSet::UnsentValues(const TODBCRecord& record, const std::vector<bool>& send,
                                   bool leftRunning) const {
    // Enough of each value to type it again; a long one is summarised.
    constexpr qsizetype Shown = 200;
    const auto& columns = FBinding.Columns();
    // A statement given up goes on alone: it may still write the row once the database answers.
    QStringList lines{leftRunning
                          ? QStringLiteral("The statement was left to end on its own and may "
                                           "still save the row once the database answers; look "
                                           "before you type it again. Its changed values:")
                          : QStringLiteral("The row was not saved. Its changed values:")};
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!send[i])
            continue;
        const QVariant value = odbc::recordValue(record, columns[i], i);
        QString text =
            value.isNull() ? QStringLiteral("NULL") : Fields(static_cast<int>(i))->Text(value);
        if (text.size() > Shown)
            text = text.left(Shown) + QStringLiteral("... (%1 characters in all)").arg(text.size());
        lines << columns[i].Name + QStringLiteral(" = ") + text;
    }
    return lines.join(QLatin1Char('\n'));
}

void TODBCDataSet::InternalDelete(TRecordBuffer& buffer) {
    auto& record = odbcRecord(buffer);
    CheckHeld(record);
    FWriter.Delete(record);
    FPostedRows.erase(record.BookmarkKey());
    FDeletedRows.insert(record.Bookmark());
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
    const bool insensitive = FCursor.CursorType == SQL_CURSOR_STATIC || record.KeyChanged;
    const bool byKey =
        insensitive ? FWriter.FindsRowsByKey() : !FCursor.Offers(SQL_CA1_POS_REFRESH);
    const auto posted = FPostedRows.find(bookmark);
    if (insensitive && !byKey && posted != FPostedRows.end()) {
        // The cursor can only give the row as it was before this data set posted it.
        record = posted->second;
        return;
    }
    FWriter.ReadAgain(record, byKey);
    record.SetBookmark(bookmark);
    // What was read here shows from now on in place of what the cursor holds.
    if (byKey || posted != FPostedRows.end())
        FPostedRows[bookmark] = record;
}
