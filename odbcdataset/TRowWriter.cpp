#include "TRowWriter.h"

#include "AnsiText.h"
#include "EODBC.h"
#include "NameQuoting.h"
#include "TCursorReader.h"
#include "TCursorTraits.h"
#include "THdbc.h"
#include "TResultBinding.h"
#include "TStatementText.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const QString UpdateActivity = TRowStatements::Activity(TRowStatements::TKind::skUpdate);
const QString InsertActivity = TRowStatements::Activity(TRowStatements::TKind::skInsert);
const QString DeleteActivity = TRowStatements::Activity(TRowStatements::TKind::skDelete);
const QString RefreshActivity = TRowStatements::Activity(TRowStatements::TKind::skRefresh);

[[noreturn]] void noDataFound() {
    throw EODBCPack("No Data Found");
}

} // namespace

TRowWriter::TRowWriter(odbc::Statement& cursor, TResultBinding& binding, TCursorTraits& traits,
                       TCursorReader& reader)
    : FCursor(cursor), FBinding(binding), FTraits(traits), FReader(reader) {}

void TRowWriter::SetConnection(THdbc* connection) {
    FStatements.SetConnection(connection);
}

void TRowWriter::Forget() {
    FStatements.Target().Forget();
}

void TRowWriter::Opened(const QString& table, const QString& statementText) {
    FTable = table;
    FStatementText = statementText;
    FStatements.Target().ForgetKeys();
}

void TRowWriter::MarkColumnsOfOtherTables() {
    FStatements.Target().MarkColumnsOfOtherTables(FCursor, FBinding.Columns(), FTable,
                                                  FStatementText);
}

QString TRowWriter::Quoted(const QString& name) const {
    THdbc* connection = FCursor.Connection();
    if (!connection)
        throw EODBCPack("No connection assigned.");
    return odbc::quoteIdentifier(name, connection->Profile().IdentifierQuote);
}

QString TRowWriter::TargetTable() {
    return FStatements.Target().Table(FCursor, FTable, FStatementText);
}

bool TRowWriter::FindsRowsByKey() {
    try {
        TargetTable();
        KeyColumns();
        return true;
    } catch (const EDatabaseError& error) {
        // A lost connection is never passed over: it ends the operation and the connection. Nor
        // is the user's cancel.
        if (odbc::mustNotPassOver(error))
            throw;
        return false;
    }
}

const std::vector<size_t>& TRowWriter::KeyColumns() {
    return FStatements.Target().KeyColumns(FCursor.Connection(), FBinding.Columns());
}

bool TRowWriter::CursorWrites(SQLUINTEGER capability, const TODBCRecord* row) {
    if (!FTraits.Offers(capability) || (row && FindsByKey(*row)))
        return false;
    if (!FTraits.Driver.Measured.MisquotesColumnNames || capability == SQL_CA1_POS_DELETE)
        return true;
    const QString& quote = FCursor.Connection()->Profile().IdentifierQuote;
    const auto& columns = FBinding.Columns();
    return quote.isEmpty() ||
           std::none_of(columns.begin(), columns.end(), [&quote](const TODBCColumn& column) {
               return column.Name.contains(quote);
           });
}

bool TRowWriter::FindsByKey(const TODBCRecord& row) {
    return row.KeyChanged && FindsRowsByKey();
}

bool TRowWriter::SendsKey(const std::vector<bool>& send) {
    if (!FindsRowsByKey())
        return false;
    const auto& keys = KeyColumns();
    return std::any_of(keys.begin(), keys.end(), [&send](size_t key) { return send[key]; });
}

// ---------------------------------------------------------------------------------------------
// Writing

void TRowWriter::Update(TODBCRecord& record, const TODBCRecord& original,
                        const std::vector<bool>& send) {
    const bool keyChanges = SendsKey(send);
    if (CursorWrites(SQL_CA1_POS_UPDATE, &original)) {
        const SQLRETURN status = PositionedOperation(record, send, SQL_UPDATE);
        // SQLite ODBC and psqlODBC report success for a row gone meanwhile, and tell it only by
        // not marking the row updated (SQLite leaves the status alone, psqlODBC marks it
        // SQL_ROW_SUCCESS_WITH_INFO, with 01001 for a row someone else changed).
        const SQLUSMALLINT rowStatus = FBinding.Fetch().Status[0];
        if (status == SQL_NO_DATA || RowConflict(status) ||
            (rowStatus == TFetchBuffers::NoStatus ? FTraits.MarksRows
                                                  : rowStatus != SQL_ROW_UPDATED))
            noDataFound();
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
        if (FStatements.Execute(TRowStatements::TKind::skUpdate,
                                odbc::sql::updateText(table, names, condition.Text()),
                                std::move(parameters)) == 0)
            noDataFound();
    }
    record.KeyChanged = original.KeyChanged || keyChanges;
}

void TRowWriter::WriteLongValue(const TODBCRecord& row, size_t column,
                                const std::shared_ptr<TValueStream>& value) {
    const TODBCColumn& described = FBinding.Columns().at(column);
    if (!described.Varies())
        throw EODBCPack("Only text and binary values are written in pieces.");
    std::vector<TRowParameter> parameters;
    if (value) {
        TRowParameter streamed{&described, {}, 0, value};
        parameters.push_back(std::move(streamed));
    } else {
        TRowParameter null{&described, {QByteArray(1, '\0'), SQL_NULL_DATA}, 0, nullptr};
        parameters.push_back(std::move(null));
    }
    const odbc::sql::RowCondition condition = KeyCondition(row, parameters);
    if (FStatements.Execute(TRowStatements::TKind::skUpdate,
                            odbc::sql::updateText(TargetTable(),
                                                  {Quoted(described.TableColumnName())},
                                                  condition.Text()),
                            std::move(parameters)) == 0)
        noDataFound();
}

void TRowWriter::Insert(TODBCRecord& record, const std::vector<bool>& send) {
    // Fields left out go as SQL_COLUMN_IGNORE and get the column's default. A driver that
    // writes ignored columns all the same is never trusted with SQL_ADD (TCursorTraits).
    if (CursorWrites(SQL_CA1_BULK_ADD, nullptr)) {
        PositionedOperation(record, send, SQL_ADD);
        return;
    }
    QStringList names;
    std::vector<TRowParameter> parameters;
    SentColumns(record, send, names, parameters);
    // Reaching no row is no error for a new row.
    FStatements.Execute(TRowStatements::TKind::skInsert,
                        odbc::sql::insertText(TargetTable(), names), std::move(parameters));
}

bool TRowWriter::Delete(const TODBCRecord& record) {
    if (CursorWrites(SQL_CA1_POS_DELETE, &record)) {
        FReader.SetTo(record);
        const SQLRETURN status =
            FCursor.RunLong(DeleteActivity, FBinding.FetchShared(), SQLSetPos, SQLSETPOSIROW(1),
                            SQLUSMALLINT(SQL_DELETE), SQLUSMALLINT(SQL_LOCK_NO_CHANGE));
        if (status != SQL_NO_DATA)
            FCursor.Check(status);
        if (status == SQL_NO_DATA || RowConflict(status))
            noDataFound();
        return true;
    }
    std::vector<TRowParameter> parameters;
    const QString table = TargetTable();
    const odbc::sql::RowCondition condition =
        FindRow(SQL_CA1_POSITIONED_DELETE, record, parameters);
    if (FStatements.Execute(TRowStatements::TKind::skDelete,
                            odbc::sql::deleteText(table, condition.Text()),
                            std::move(parameters)) == 0)
        noDataFound();
    return false;
}

void TRowWriter::ReadAgain(TODBCRecord& record, bool byKey) {
    if (!byKey) {
        FReader.SetTo(record);
        FCursor.CallLong(RefreshActivity, FBinding.FetchShared(), SQLSetPos, SQLSETPOSIROW(1),
                         SQLUSMALLINT(SQL_REFRESH), SQLUSMALLINT(SQL_LOCK_NO_CHANGE));
        // psqlODBC leaves its buffers on the next row after a refresh: the row is fetched
        // again by its bookmark.
        FReader.SetTo(record);
        FReader.ReadRow(record);
        return;
    }
    std::vector<TRowParameter> parameters;
    QStringList names;
    for (const TODBCColumn& column : FBinding.Columns())
        names << Quoted(column.TableColumnName());
    const QString table = TargetTable();
    const odbc::sql::RowCondition condition = FindRow(0, record, parameters);
    const bool keyChanged = record.KeyChanged;
    FStatements.Execute(TRowStatements::TKind::skRefresh,
                        odbc::sql::selectText(names, table, condition.Text()), parameters);
    odbc::Statement& statement = FStatements.Statement(TRowStatements::TKind::skRefresh);
    // No row found is no error: the row keeps what it showed.
    if (statement.CallDataLong(RefreshActivity, nullptr, SQLFetch))
        FReader.ReadByGetData(statement, record);
    statement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE));
    record.KeyChanged = keyChanged;
}

// ---------------------------------------------------------------------------------------------
// Taking a change back

QString TRowWriter::WhyNotExact(const TODBCRecord& row, const std::vector<bool>& columns) {
    const auto& described = FBinding.Columns();
    std::vector<size_t> doubtful;
    for (size_t i = 0; i < described.size(); ++i) {
        if (!columns[i] || row.Indicator(i) == SQL_NULL_DATA || described[i].Long)
            continue;
        if (row.CutShort(i))
            return QStringLiteral("the value of %1 was not read whole").arg(described[i].Name);
        if (!ReadExactly(row, i))
            doubtful.push_back(i);
    }
    if (doubtful.empty())
        return {};
    // Where the database finds the row by the values as read, they are the values it keeps.
    const bool byKey = FindsRowsByKey();
    const auto holds = [&](const std::vector<size_t>& checked) {
        std::vector<TRowParameter> parameters;
        const QString table = TargetTable();
        odbc::sql::RowCondition condition = FindRow(0, row, parameters);
        for (const size_t i : checked)
            AddMatch(row, i, condition.Matches, parameters);
        QStringList keys;
        for (const size_t key : KeyColumns())
            keys << Quoted(described[key].TableColumnName());
        return SelectRows(odbc::sql::selectText(keys, table, condition.Text()),
                          std::move(parameters), nullptr) > 0;
    };
    if (byKey && holds(doubtful))
        return {};
    QStringList names;
    for (const size_t i : doubtful)
        if (!byKey || !holds({i}))
            names << described[i].Name;
    return QStringLiteral("the driver does not hand the value of %1 over exactly as the "
                          "database keeps it")
        .arg(names.join(QStringLiteral(", ")));
}

QString TRowWriter::WhyNotWhole(const TODBCRecord& row) {
    const auto& columns = FBinding.Columns();
    SQLSMALLINT described = 0;
    FCursor.Call(SQLNumResultCols, &described);
    const bool ownColumns = std::none_of(columns.begin(), columns.end(),
                                         [](const TODBCColumn& column) { return column.ReadOnly; });
    // Typed SQL and a view may leave columns of the table out, which would get their defaults.
    if (FTable.isEmpty() || TargetTable() != Quoted(FTable) || !ownColumns ||
        static_cast<size_t>(described) != columns.size())
        return QStringLiteral("the rows shown do not hold every column of the table");
    return WhyNotExact(row, std::vector<bool>(columns.size(), true));
}

TODBCRecord TRowWriter::Withdraw(const TODBCRecord& inserted, const std::vector<bool>& sent) {
    const QString table = TargetTable();
    const auto& keys = KeyColumns();
    const auto& columns = FBinding.Columns();
    const auto isKey = [&keys](size_t column) {
        return std::find(keys.begin(), keys.end(), column) != keys.end();
    };
    // The values typed that the database compares as they were sent.
    const auto matchTyped = [&](bool keysToo, QStringList& conditions,
                                std::vector<TRowParameter>& parameters) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (sent[i] && (keysToo || !isKey(i)) && ReadExactly(inserted, i))
                AddMatch(inserted, i, conditions, parameters);
    };
    TODBCRecord row = inserted;
    if (!std::all_of(keys.begin(), keys.end(), [&sent](size_t key) { return sent[key]; })) {
        // The database gave the key: the row is the one that holds the values typed, where no
        // other row holds them too.
        QStringList conditions;
        std::vector<TRowParameter> parameters;
        matchTyped(true, conditions, parameters);
        if (conditions.isEmpty())
            throw EODBCPack("None of the values typed into the new row can be compared as "
                            "the database keeps it: the row cannot be told apart from others.");
        QStringList names;
        for (const TODBCColumn& column : columns)
            names << Quoted(column.TableColumnName());
        const int found =
            SelectRows(odbc::sql::selectText(names, table, odbc::sql::whereText(conditions)),
                       std::move(parameters), &row);
        if (found == 0)
            noDataFound();
        if (found > 1)
            throw EODBCPack("Other rows hold the values typed into the new row too, and its "
                            "key was given by the database: the row cannot be told apart from "
                            "them.");
    }
    std::vector<TRowParameter> parameters;
    odbc::sql::RowCondition condition = FindRow(0, row, parameters);
    matchTyped(false, condition.Matches, parameters);
    if (FStatements.Execute(TRowStatements::TKind::skDelete,
                            odbc::sql::deleteText(table, condition.Text()),
                            std::move(parameters)) == 0)
        noDataFound();
    return row;
}

void TRowWriter::Restore(const TODBCRecord& row) {
    const auto& columns = FBinding.Columns();
    std::vector<bool> send(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        send[i] = !columns[i].ReadOnly;
    QStringList names;
    std::vector<TRowParameter> parameters;
    SentColumns(row, send, names, parameters);
    FStatements.Execute(TRowStatements::TKind::skInsert,
                        odbc::sql::insertText(TargetTable(), names), std::move(parameters));
}

int TRowWriter::SelectRows(const QString& select, std::vector<TRowParameter> parameters,
                           TODBCRecord* row) {
    FStatements.Execute(TRowStatements::TKind::skRefresh, select, std::move(parameters));
    odbc::Statement& statement = FStatements.Statement(TRowStatements::TKind::skRefresh);
    const auto close =
        qScopeGuard([&statement] { statement.Run(SQLFreeStmt, SQLUSMALLINT(SQL_CLOSE)); });
    int found = 0;
    while (found < 2 && statement.CallDataLong(RefreshActivity, nullptr, SQLFetch)) {
        if (found == 0 && row)
            FReader.ReadByGetData(statement, *row);
        ++found;
    }
    return found;
}

bool TRowWriter::RowConflict(SQLRETURN status) const {
    // 01001: the operation reached no row, or more than one (psqlODBC, for a row changed or
    // deleted by someone else since it was read; its status then says otherwise).
    return status == SQL_SUCCESS_WITH_INFO && FCursor.Reported("01001");
}

SQLRETURN TRowWriter::PositionedOperation(TODBCRecord& record, const std::vector<bool>& send,
                                          SQLUSMALLINT operation) {
    const auto& columns = FBinding.Columns();
    const size_t count = columns.size();
    // What the driver reads (and, refreshing the row afterwards, writes) while it writes the row.
    struct TRowBuffers {
        std::vector<odbc::TValueToSend> Values;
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
    row->Fetch = FBinding.FetchShared();
    auto& values = row->Values;
    auto& buffers = row->Buffers;
    auto& lengths = row->Lengths;
    // The fetch buffers are bound again however the operation ends.
    const auto restore = qScopeGuard([this]() noexcept { FBinding.Rebind(FCursor); });
    // Every column is bound to a buffer holding the row's exact value, long ones whole. Some
    // drivers take new bindings only from the next positioning on: the buffers are bound
    // first, the cursor is put on the row, then the values go in.
    for (size_t i = 0; i < count; ++i) {
        const TODBCColumn& column = columns[i];
        values[i] = odbc::valueToSend(record, column, i);
        // A character buffer keeps its terminating zero.
        buffers[i] = QByteArray(values[i].Data.size() + 1, '\0');
        FCursor.Call(SQLBindCol, column.Number, column.CType,
                     static_cast<SQLPOINTER>(buffers[i].data()),
                     static_cast<SQLLEN>(buffers[i].size()), &lengths[i]);
    }
    if (operation == SQL_ADD)
        // Any row will do, and none is there in an empty result: a raw call, its answer of no
        // account (a row is added all the same).
        FCursor.Run(SQLSetPos, SQLSETPOSIROW(1), SQLUSMALLINT(SQL_POSITION),
                    SQLUSMALLINT(SQL_LOCK_NO_CHANGE));
    else
        FReader.SetTo(record);
    for (size_t i = 0; i < count; ++i) {
        const TODBCColumn& column = columns[i];
        std::memcpy(buffers[i].data(), values[i].Data.constData(),
                    static_cast<size_t>(values[i].Data.size()));
        buffers[i][values[i].Data.size()] = '\0';
        const bool atExecution = send[i] && column.Long && FTraits.Driver.NeedLongDataLen &&
                                 values[i].Length != SQL_NULL_DATA;
        lengths[i] = atExecution ? SQLLEN(SQL_LEN_DATA_AT_EXEC(values[i].Length))
                     : send[i]   ? values[i].Length
                                 : SQLLEN(SQL_COLUMN_IGNORE);
    }
    // Left as it is by a driver that does not fill the row status array.
    FBinding.Fetch().Status[0] = TFetchBuffers::NoStatus;
    const QString what = operation == SQL_ADD ? InsertActivity : UpdateActivity;
    SQLRETURN status = operation == SQL_ADD
                           ? FCursor.RunLong(what, row, SQLBulkOperations, SQLUSMALLINT(SQL_ADD))
                           : FCursor.RunLong(what, row, SQLSetPos, SQLSETPOSIROW(1), operation,
                                             SQLUSMALLINT(SQL_LOCK_NO_CHANGE));
    while (status == SQL_NEED_DATA) {
        status = FCursor.RunLong(what, row, SQLParamData, &row->Token);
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
            const qsizetype piece = std::min<qsizetype>(odbc::BlobSize, data.size() - sent);
            FCursor.CallLong(what, row, SQLPutData,
                             static_cast<SQLPOINTER>(const_cast<char*>(data.constData() + sent)),
                             static_cast<SQLLEN>(piece));
            sent += piece;
        } while (sent < data.size());
    }
    if (status != SQL_NO_DATA)
        FCursor.Check(status);
    return status;
}

// ---------------------------------------------------------------------------------------------
// Generated statements

void TRowWriter::SentColumns(const TODBCRecord& record, const std::vector<bool>& send,
                             QStringList& names, std::vector<TRowParameter>& parameters) const {
    const auto& columns = FBinding.Columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!send[i])
            continue;
        names << Quoted(columns[i].TableColumnName());
        parameters.push_back(Parameter(record, i));
    }
}

TRowParameter TRowWriter::Parameter(const TODBCRecord& row, size_t column) const {
    const TODBCColumn& described = FBinding.Columns()[column];
    TRowParameter parameter{&described, odbc::valueToSend(row, described, column), 0, nullptr};
    odbc::sendAsDriverKeeps(parameter, FTraits.Driver.Measured);
    return parameter;
}

odbc::sql::RowCondition TRowWriter::FindRow(SQLUINTEGER positionedCapability,
                                            const TODBCRecord& row,
                                            std::vector<TRowParameter>& parameters) {
    odbc::sql::RowCondition condition;
    if (FTraits.Offers(positionedCapability) && !FindsByKey(row)) {
        FReader.SetTo(row);
        SQLCHAR name[256] = {};
        SQLSMALLINT length = 0;
        FCursor.Call(SQLGetCursorName, name, SQLSMALLINT(sizeof name), &length);
        condition.CursorName = odbc::fromAnsi(name, sizeof name);
        return condition;
    }
    return KeyCondition(row, parameters);
}

odbc::sql::RowCondition TRowWriter::KeyCondition(const TODBCRecord& row,
                                                 std::vector<TRowParameter>& parameters) {
    odbc::sql::RowCondition condition;
    // The key as the database holds it now: as posted here, else as fetched. A key not held
    // exactly could find another row.
    const auto& columns = FBinding.Columns();
    for (size_t key : KeyColumns()) {
        if (!ReadExactly(row, key))
            throw EODBCPack(QStringLiteral("The row cannot be found by its key: the value of the "
                                           "key column %1 is not read exactly.")
                                .arg(columns[key].Name)
                                .toStdString());
        AddMatch(row, key, condition.Matches, parameters);
    }
    return condition;
}

void TRowWriter::AddMatch(const TODBCRecord& row, size_t column, QStringList& conditions,
                          std::vector<TRowParameter>& parameters) const {
    const bool isNull = row.Indicator(column) == SQL_NULL_DATA;
    conditions << odbc::sql::matchCondition(Quoted(FBinding.Columns()[column].TableColumnName()),
                                            isNull);
    if (!isNull)
        parameters.push_back(Parameter(row, column));
}

void TRowWriter::AddValueChecks(const TODBCRecord& original, const std::vector<bool>& send,
                                QStringList& conditions,
                                std::vector<TRowParameter>& parameters) const {
    for (size_t i = 0; i < FBinding.Columns().size(); ++i)
        if (send[i] && ReadExactly(original, i))
            AddMatch(original, i, conditions, parameters);
}

bool TRowWriter::ReadExactly(const TODBCRecord& row, size_t column) const {
    // A value that is not held as the database keeps it would never compare equal, and the row
    // could not be changed at all: such a column is left out of the check.
    return !row.CutShort(column) &&
           odbc::readExactly(FBinding.Columns()[column], FTraits.Driver.Measured);
}
