#include "TODBCDataSet.h"

#include "AnsiText.h"
#include "EODBC.h"
#include "THdbc.h"
#include "TSqlDialect.h"
#include "TStructureReader.h"

#include <algorithm>
#include <exception>

namespace {

TODBCRecord& odbcRecord(TRecordBuffer& buffer) {
    return static_cast<TODBCRecord&>(buffer);
}

const TODBCRecord& odbcRecord(const TRecordBuffer& buffer) {
    return static_cast<const TODBCRecord&>(buffer);
}

/// Whether two rows hold the same value in the column, NULL as NULL.
bool sameValue(const TODBCRecord& first, const TODBCRecord& second, const TODBCColumn& column,
               size_t index) {
    const odbc::TValueToSend one = odbc::valueToSend(first, column, index);
    const odbc::TValueToSend other = odbc::valueToSend(second, column, index);
    return one.Length == other.Length && (one.Length == SQL_NULL_DATA || one.Data == other.Data);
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
    FCounter.SetConnection(connection);
}

void TODBCDataSet::ReleaseStatement() {
    // The statement goes with its cursor: an open data set is closed first.
    Close();
    FStatement.Free();
}

void TODBCDataSet::SetTable(const QString& table) {
    ReleaseStatement();
    FQuery.SetTable(table);
    FCounted.reset();
    FSQL.clear();
    FWriter.Forget();
}

void TODBCDataSet::SetSQL(const QString& text) {
    ReleaseStatement();
    FSQL = text;
    FQuery.SetTable({});
    FCounted.reset();
    FWriter.Forget();
}

void TODBCDataSet::SetReadsInKeyWindows(bool windows) {
    ReleaseStatement();
    FReadsInKeyWindows = windows;
}

void TODBCDataSet::SetStatementOf(const TODBCDataSet& shown) {
    SethDbc(shown.hDbc());
    ReleaseStatement();
    FQuery = shown.FQuery;
    FSQL = shown.FSQL;
    FCounted.reset();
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
    if (FQuery.Table().isEmpty())
        return FSQL;
    return FQuery.Select(Dialect()).Text;
}

TSqlDialect TODBCDataSet::Dialect() const {
    THdbc* connection = hDbc();
    if (!connection)
        throw EODBCPack("No connection assigned.");
    return TSqlDialect::OfConnection(*connection);
}

// ---------------------------------------------------------------------------------------------
// Opening

void TODBCDataSet::InternalOpen() {
    if (!OpenKeyWindows()) {
        FRows = &FReader;
        if (FHandleForWindows)
            FStatement.Free();
        FHandleForWindows = false;
        PrepareAndExecute();
        FCursor.Probe(FStatement);
        FBinding.Describe(FStatement, FCursor);
        FReader.Opened();
    }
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
}

bool TODBCDataSet::OpenKeyWindows() {
    const QString& table = FQuery.Table();
    if (!FReadsInKeyWindows || table.isEmpty())
        return false;
    const TSqlDialect dialect = Dialect();
    if (!TKeyWindows::Reads(dialect))
        return false;
    // A view has no key, nor has a table without one: those go through the driver's cursor.
    const QStringList key = TUpdateTarget::PrimaryKey(hDbc(), table);
    // Windows by a key that holds NULL would pass its rows over.
    if (key.isEmpty() || !TUpdateTarget::KeyHoldsNoNull(hDbc(), table, key))
        return false;
    FStatement.Free();
    FStatement.Allocate();
    FHandleForWindows = true;
    FCursor.PrepareWindows(FStatement);
    FWriter.Opened(table, FQuery.Select(dialect).Text);
    FWindows.Start(FQuery, dialect, key, Activity());
    FBinding.Describe(FStatement, FCursor);
    if (!FWindows.Described()) {
        FBinding.Clear();
        return false;
    }
    FRows = &FWindows;
    return true;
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
    const QString& table = FQuery.Table();
    if (table.isEmpty() && FSQL.isEmpty())
        throw EODBCPack("SQL-, Table- or StoredProc-Property must be set.");
    // Typed SQL names its parameters after colons; the driver gets a "?" for each.
    odbc::ParsedStatement parsed =
        table.isEmpty() ? odbc::parseParameterMarkers(FSQL) : odbc::ParsedStatement{};
    if (!FStatement.Allocated())
        AllocateStatement(FConcurrencyType);
    // A table's names are written as the connected driver quotes names, its values are
    // parameters.
    if (!table.isEmpty()) {
        FQueryText = std::make_shared<TStatementText>(FQuery.Select(Dialect()));
        parsed.Text = FQueryText->Text;
    }
    FWriter.Opened(table, table.isEmpty() ? FSQL : parsed.Text);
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
    if (!FQuery.Table().isEmpty()) {
        odbc::executeStatement(FStatement, Activity(), FQueryText);
        return;
    }
    QByteArray statement = odbc::toAnsi(parsed.Text);
    // Typed SQL may change rows: what it did is told when it ran to its end though cancelled.
    const odbc::TActivity what{Activity(), QStringLiteral("The statement ran to its end")};
    FStatement.CallLong(what, odbc::keepAlive(statement), SQLPrepare, odbc::sqlText(statement),
                        SQLINTEGER(SQL_NTS));
    FParameters.Bind(FStatement, parsed.Names.size());
    FStatement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
    // SQL_NO_DATA: an UPDATE or DELETE that reached no row still ran.
    FStatement.CallDataLong(what, FParameters.Buffers(), SQLExecute);
}

QString TODBCDataSet::Activity() const {
    if (!FQuery.Table().isEmpty())
        return QStringLiteral("Opening the table ") + FQuery.Table();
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
    FHistory.Clear();
    FAddedBack.clear();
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
    while (FRows->Fetch(step)) {
        // Rows gone from the keyset are passed over in the same direction.
        step = mode == TGetMode::gmFirst  ? TGetMode::gmNext
               : mode == TGetMode::gmLast ? TGetMode::gmPrior
                                          : mode;
        const SQLUSMALLINT status = FRows->RowStatus();
        if (status == SQL_ROW_DELETED || status == SQL_ROW_NOROW || status == SQL_ROW_ERROR)
            continue;
        auto& record = odbcRecord(buffer);
        FRows->ReadRow(record);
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
    FRows->SetTo(odbcRecord(buffer));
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
        FRows->StandOn(odbcRecord(buffer));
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

QString TODBCDataSet::WhyValuesNotWritten() const {
    if (hDbc() && hDbc()->Connected() && Dialect().WritesNothing)
        return QStringLiteral("This driver opens the database read-only: the value cannot be "
                              "saved.");
    return {};
}

void TODBCDataSet::InternalWriteValue(TRecordBuffer& buffer, int field,
                                      const std::shared_ptr<TValueSource>& source) {
    TODBCRecord& record = odbcRecord(buffer);
    CheckHeld(record);
    const auto index = static_cast<size_t>(field);
    std::vector<bool> sent(FBinding.Columns().size(), false);
    sent.at(index) = true;
    TChangeHistory::TChange undo = ChangeToUndo(TChangeHistory::TKind::ckUpdate, &record, sent);
    FWriter.WriteLongValue(record, index, source);
    // Written by a statement of its own, beside the cursor: a cursor that writes rows itself
    // (psqlODBC's) now takes the row for changed by someone else, and it is found by its key
    // from now on, as a row whose key changed is.
    record.KeyChanged = true;
    undo.After = record;
    undo.Row = RowByKey(record);
    FHistory.Add(std::move(undo));
}

QList<int> TODBCDataSet::KeyFields() {
    QList<int> fields;
    if (Active() && FWriter.FindsRowsByKey())
        for (const size_t key : FWriter.KeyColumns())
            fields << static_cast<int>(key);
    return fields;
}

// ---------------------------------------------------------------------------------------------
// Sorting, filtering, counting and finding

void TODBCDataSet::SetRowCriteria(const TRowCriteria& criteria) {
    if (!CanOrderRows())
        throw EODBCPack("Only a table chosen from the list is sorted and filtered.");
    const TTableQuery previous = FQuery;
    const std::optional<qint64> counted = FCounted;
    FQuery.SetCriteria(criteria, FBinding.Columns());
    // Another order counts the same rows, another filter other rows.
    if (criteria.Conditions != previous.Criteria().Conditions)
        FCounted.reset();
    ReleaseStatement();
    try {
        Open();
    } catch (const EDatabaseError& error) {
        // The rows as they were, unless the connection went with the failure.
        const auto* failed = dynamic_cast<const EODBC*>(&error);
        if (!failed || !failed->IsConnectionFailure()) {
            FQuery = previous;
            FCounted = counted;
            ReleaseStatement();
            Open();
        }
        throw;
    }
}

qint64 TODBCDataSet::CountRows() {
    if (FQuery.Table().isEmpty())
        throw EODBCPack("Only a table chosen from the list is counted.");
    FCounted = FCounter.Count(FQuery.Count(Dialect()));
    return *FCounted;
}

TSearchResult TODBCDataSet::FindBeyond(const TRowSearch& search, bool forward,
                                       const TRecordBuffer& from, TRecordBuffer& found) {
    if (!FCursor.UseBookmarks || FRows != &FReader) {
        // The cursor finds no row again, or the rows come in windows: each is read as moving on
        // reads it, and the wait's Cancel stops between rows.
        odbc::TWaitRun run(TCursorSearch::Activity(search));
        const TGetMode mode = forward ? TGetMode::gmNext : TGetMode::gmPrior;
        for (qint64 rows = 1; GetRecord(found, mode); ++rows) {
            const int field = MatchingField(search, found);
            if (field >= 0)
                return {field, false};
            if (!run.Progress(rows, -1))
                return {-1, true};
        }
        return {};
    }
    auto& record = odbcRecord(found);
    const TSearchResult result =
        FSearch.Find(search, forward, odbcRecord(from), record, FPostedRows, FDeletedRows);
    if (result.Found() && !FPostedRows.empty()) {
        const auto posted = FPostedRows.find(record.BookmarkKey());
        if (posted != FPostedRows.end())
            record = posted->second;
    }
    return result;
}

bool TODBCDataSet::WalkRows(const odbc::TActivity& what, const TRowWalk& walk,
                            std::function<odbc::TCallProgress()> progress) {
    if (!Active())
        throw EODBCPack("The data set is not open.");
    auto rows =
        std::make_shared<TResultRows>(FStatement.Handle(), FBinding.Columns(),
                                      FBinding.FetchShared(), FCursor.Driver.CanReadBoundColumns);
    // What the walk raised on the worker's thread, raised again on this one.
    auto raised = std::make_shared<std::exception_ptr>();
    const SQLRETURN status = FStatement.RunStoppable(
        what,
        [rows, walk, raised](SQLHSTMT, const std::atomic<bool>& stop) -> SQLRETURN {
            try {
                walk(*rows, stop);
            } catch (const TResultRows::TFailed& failed) {
                return failed.Status;
            } catch (...) {
                *raised = std::current_exception();
                return SQL_ERROR;
            }
            // The driver's cancel may have ended the rows early: stopped all the same.
            return stop.load() ? SQL_NO_DATA : SQL_SUCCESS;
        },
        odbc::Statement::TStopping::spDriverToo, std::move(progress));
    if (*raised)
        std::rethrow_exception(*raised);
    if (status == SQL_NO_DATA)
        return false;
    FStatement.Check(status);
    return true;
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
    TChangeHistory::TChange undo;
    try {
        undo = inserting
                   ? ChangeToUndo(TChangeHistory::TKind::ckInsert, nullptr, send)
                   : ChangeToUndo(TChangeHistory::TKind::ckUpdate, &odbcRecord(*original), send);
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
    } else {
        FPostedRows[record.Bookmark()] = record;
    }
    undo.After = record;
    undo.Row = RowByKey(record);
    Written(std::move(undo));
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
    TChangeHistory::TChange undo = ChangeToUndo(TChangeHistory::TKind::ckDelete, &record, {});
    undo.LeftCursor = FWriter.Delete(record);
    FPostedRows.erase(record.BookmarkKey());
    FDeletedRows.insert(record.Bookmark());
    undo.Row = RowByKey(record);
    Written(std::move(undo));
}

void TODBCDataSet::Written(TChangeHistory::TChange undo) {
    FHistory.Add(std::move(undo));
    // A row written may be one more or one less of the rows counted.
    FCounted.reset();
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

// ---------------------------------------------------------------------------------------------
// Taking changes back

TChangeHistory::TChange TODBCDataSet::ChangeToUndo(TChangeHistory::TKind kind,
                                                   const TODBCRecord* before,
                                                   const std::vector<bool>& sent) {
    TChangeHistory::TChange change;
    change.Kind = kind;
    change.Sent = sent;
    if (before)
        change.Before = *before;
    const auto& columns = FBinding.Columns();
    for (size_t i = 0; i < sent.size(); ++i)
        if (sent[i])
            change.Columns << columns[i].Name;
    const QString tooLong = QStringLiteral("its long values hold more than %1 MiB, which are not "
                                           "kept")
                                .arg(TChangeHistory::RowLongValuesLimit / (1024 * 1024));
    const bool writesLong = std::any_of(columns.begin(), columns.end(), [&](const auto& column) {
        const auto at = static_cast<size_t>(&column - columns.data());
        return column.Long && at < sent.size() && sent[at];
    });
    try {
        switch (kind) {
        case TChangeHistory::TKind::ckUpdate:
            // A long value written goes back whole: the old one is read now, or never again.
            if (writesLong &&
                !FReader.ReadLongValues(*FRows, change.Before, TChangeHistory::RowLongValuesLimit))
                change.Refusal = tooLong;
            else
                change.Refusal = FWriter.WhyNotExact(change.Before, sent);
            break;
        case TChangeHistory::TKind::ckDelete:
            // The row goes whole: its long values are read now, or never again.
            if (!FReader.ReadLongValues(*FRows, change.Before, TChangeHistory::RowLongValuesLimit))
                change.Refusal = tooLong;
            else
                change.Refusal = FWriter.WhyNotWhole(change.Before);
            break;
        case TChangeHistory::TKind::ckInsert:
            break;
        }
    } catch (const EDatabaseError& error) {
        if (odbc::mustNotPassOver(error))
            throw;
        change.Refusal = QString::fromStdString(error.what());
        while (change.Refusal.endsWith(QLatin1Char('.')))
            change.Refusal.chop(1);
    }
    return change;
}

QString TODBCDataSet::RowByKey(const TODBCRecord& record) {
    // Enough of a long key value to know it by.
    constexpr qsizetype Shown = 40;
    const auto& columns = FBinding.Columns();
    QList<int> keys;
    try {
        keys = KeyFields();
    } catch (const EDatabaseError&) {
        // The change was saved: only its name in the history goes without the key.
        return {};
    }
    QStringList values;
    for (const int key : keys) {
        const auto index = static_cast<size_t>(key);
        const QVariant value = odbc::recordValue(record, columns[index], index);
        // A new row's key that the database gives is not known here.
        if (record.Added && value.isNull())
            return {};
        QString text = value.isNull() ? QStringLiteral("NULL") : Fields(key)->Text(value);
        if (text.size() > Shown)
            text = text.left(Shown) + QStringLiteral("...");
        values << columns[index].Name + QStringLiteral(" = ") + text;
    }
    return values.join(QStringLiteral(", "));
}

TDataSet::TUndone TODBCDataSet::InternalUndo() {
    // A copy: a lost connection closes the data set, and the history with it.
    const TChangeHistory::TChange change = FHistory.Last();
    if (!change.Refusal.isEmpty()) {
        FHistory.DropLast();
        throw EDatabaseError(TChangeHistory::Text(change).toStdString());
    }
    const auto write = [this](auto&& action) {
        try {
            action();
        } catch (const EDatabaseError& error) {
            // Refused ("No Data Found": someone else changed the row since) or failed: the
            // change is not offered again. A cancel or a lost connection may be tried again.
            if (!odbc::mustNotPassOver(error) && !FHistory.Empty())
                FHistory.DropLast();
            throw;
        }
        FHistory.DropLast();
        FCounted.reset();
    };
    switch (change.Kind) {
    case TChangeHistory::TKind::ckUpdate: {
        TODBCRecord restored = change.Before;
        TODBCRecord posted = change.After;
        // Found by its key where it was added back or its key changed since.
        const bool addedBack = FAddedBack.count(posted.Bookmark()) != 0;
        const auto shown = FPostedRows.find(posted.BookmarkKey());
        posted.KeyChanged = posted.KeyChanged || addedBack ||
                            (shown != FPostedRows.end() && shown->second.KeyChanged);
        write([&] { FWriter.Update(restored, posted, change.Sent); });
        if (addedBack)
            return ShowAddedBack(std::move(restored), change.After);
        return ShowAgain(std::move(restored), TUndone::TEffect::ueChanged);
    }
    case TChangeHistory::TKind::ckInsert: {
        TODBCRecord deleted;
        write([&] { deleted = FWriter.Withdraw(change.After, change.Sent); });
        TUndone undone;
        undone.Effect = TUndone::TEffect::ueRemoved;
        undone.IsRow = [this, inserted = change.After, deleted](const TRecordBuffer& buffer) {
            const TODBCRecord& row = odbcRecord(buffer);
            if (row.Added)
                return IsNewRow(row, inserted);
            // A cursor that added the row itself holds it (psqlODBC's, at its end): it is
            // passed over when the cursor gives it again.
            if (!SameKey(row, deleted))
                return false;
            FDeletedRows.insert(row.Bookmark());
            return true;
        };
        return undone;
    }
    case TChangeHistory::TKind::ckDelete: {
        write([&] { FWriter.Restore(change.Before); });
        TODBCRecord restored = change.Before;
        // Held as fetched rows hold them: long values only as being there or NULL.
        const auto& columns = FBinding.Columns();
        for (size_t i = 0; FCursor.UseBookmarks && i < columns.size(); ++i)
            if (columns[i].Long && restored.Indicator(i) != SQL_NULL_DATA) {
                restored.Apart[i].clear();
                restored.SetIndicator(i, 0);
            }
        if (change.LeftCursor) {
            // Not in the cursor any more: the row is this data set's own, as a new row is.
            FAddedBack.insert(restored.Bookmark());
            MakeOwnRow(restored);
            FUndoneRow = std::move(restored);
            TUndone undone;
            undone.Effect = TUndone::TEffect::ueAdded;
            undone.Row = &FUndoneRow;
            return undone;
        }
        // The cursor holds the row as it was before it was deleted here, and no other in its
        // place: it shows again there, and is found by its key from now on.
        restored.KeyChanged = true;
        FDeletedRows.erase(restored.Bookmark());
        return ShowAgain(std::move(restored), TUndone::TEffect::ueRestored);
    }
    }
    return {};
}

TDataSet::TUndone TODBCDataSet::ShowAgain(TODBCRecord record, TUndone::TEffect effect) {
    const QByteArray bookmark = record.Bookmark();
    FPostedRows[bookmark] = record;
    InternalRefreshRecord(record);
    FUndoneRow = record;
    TUndone undone;
    undone.Effect = effect;
    undone.Row = &FUndoneRow;
    undone.IsRow = [bookmark](const TRecordBuffer& row) {
        return odbcRecord(row).BookmarkKey() == bookmark;
    };
    return undone;
}

TDataSet::TUndone TODBCDataSet::ShowAddedBack(TODBCRecord record, const TODBCRecord& shown) {
    MakeOwnRow(record);
    FUndoneRow = std::move(record);
    TUndone undone;
    undone.Effect = TUndone::TEffect::ueChanged;
    undone.Row = &FUndoneRow;
    undone.IsRow = [this, shown](const TRecordBuffer& row) {
        return IsNewRow(odbcRecord(row), shown);
    };
    return undone;
}

void TODBCDataSet::MakeOwnRow(TODBCRecord& record) {
    record.Added = true;
    record.KeyChanged = false;
    record.SetBookmarkLength(0);
}

bool TODBCDataSet::SameKey(const TODBCRecord& record, const TODBCRecord& row) {
    const auto& columns = FBinding.Columns();
    const QList<int> keys = KeyFields();
    return !keys.isEmpty() && std::all_of(keys.begin(), keys.end(), [&](int key) {
        const auto i = static_cast<size_t>(key);
        return sameValue(record, row, columns[i], i);
    });
}

bool TODBCDataSet::IsNewRow(const TODBCRecord& record, const TODBCRecord& inserted) const {
    if (!record.Added)
        return false;
    const auto& columns = FBinding.Columns();
    for (size_t i = 0; i < columns.size(); ++i)
        if (!sameValue(record, inserted, columns[i], i))
            return false;
    return true;
}
