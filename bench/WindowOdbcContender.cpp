// The floor of a table read in windows by its key: hand-written ODBC calls running the very
// statements the data set's key windows run, on forward-only cursors.
#include "Contender.h"

#include "DriverInfo.h"
#include "OdbcHandle.h"
#include "TDriverTraits.h"
#include "THdbc.h"
#include "TKeyWindows.h"
#include "TableView.h"

#include <sqlext.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

/// The data set's first window, and its largest.
constexpr qint64 FirstWindow = TKeyWindows::FirstWindow;
constexpr qint64 LargestWindow = TKeyWindows::LargestWindow;

class WindowOdbcContender : public Contender {
public:
    /// The walk in key windows, as one forward-only statement of the whole table in its own
    /// order, or as one in the key's order: what the windows' order costs by itself.
    enum class Walk { windows, oneStatement, oneStatementByKey };

    explicit WindowOdbcContender(Walk walk) : FWalk(walk) {}

    QString Name() const override {
        if (FWalk == Walk::oneStatementByKey)
            return QStringLiteral("plain ODBC, forward-only walk in the key's order");
        return FWalk == Walk::windows ? QStringLiteral("plain ODBC, key windows")
                                      : QStringLiteral("plain ODBC, forward-only walk");
    }

    void Connect(const Target& target) override {
        target.ApplyTo(FConnection);
        FConnection.Connect();
        FTable = target.Table;
        if (!TableView::Of(target.View, target.Rows).IsTable())
            throw std::invalid_argument("plain ODBC's key windows read the whole table only");
        FTraits = FConnection.Profile().Measured;
    }

    Checksum OpenFirstRows(int rows) override {
        FScreenRows = rows;
        AskKey();
        Run(false, false, FirstWindow);
        Checksum sum;
        FScreen.clear();
        while (sum.Rows() < quint64(rows) && Fetch()) {
            ReadRow(sum);
            FScreen.push_back(FLastKey);
        }
        Opened(Way::forward, 0);
        return sum;
    }

    bool Steps() const override { return FWalk == Walk::windows; }

    Checksum Step(Move move) override {
        switch (move) {
        case Move::next:
            MoveBy(1);
            break;
        case Move::prior:
            MoveBy(-1);
            break;
        case Move::pageDown:
            MoveBy(FScreenRows);
            break;
        case Move::pageUp:
            MoveBy(-FScreenRows);
            break;
        case Move::first:
            FromEnd(Way::forward);
            break;
        case Move::last:
            FromEnd(Way::backward);
            break;
        }
        Checksum sum;
        sum.AddValue(FScreen[std::size_t(FActive)]);
        sum.EndRow();
        return sum;
    }

    void Skip(qint64 rows) override { MoveBy(rows); }

    Checksum GoToLast() override {
        Run(true, false, FirstWindow);
        Checksum sum;
        while (sum.Rows() < quint64(FScreenRows) && Fetch())
            ReadRow(sum);
        return sum;
    }

    Checksum WalkAll() override {
        Checksum sum;
        if (FWalk != Walk::windows) {
            RunWhole();
            while (Fetch())
                ReadRow(sum);
            return sum;
        }
        qint64 limit = FirstWindow;
        Run(false, false, limit);
        for (;;) {
            qint64 fetched = 0;
            while (Fetch()) {
                ReadRow(sum);
                ++fetched;
            }
            if (fetched < limit)
                return sum;
            limit = std::min(limit * 4, LargestWindow);
            Run(false, true, limit);
        }
    }

    void Close() override {
        FStatement.Reset();
        FColumns.clear();
    }

    QString Notes() const override {
        if (FWalk != Walk::windows)
            return QStringLiteral("open and last row as plain ODBC's key windows; the walk one "
                                  "forward-only SELECT * of the whole table%1, every row fetched "
                                  "whole, only the key put in the checksum")
                .arg(FWalk == Walk::oneStatementByKey ? QStringLiteral(" ORDER BY its key")
                                                      : QString());
        return QStringLiteral("the data set's key windows by hand: the key asked of the "
                              "catalog at each open (SQLPrimaryKeys), forward-only statements in "
                              "the key's order, %1 rows first, then up to %2 a window from the "
                              "last key read; every row fetched whole, of the long text only "
                              "whether it is NULL, only the key put in the checksum")
            .arg(FirstWindow)
            .arg(LargestWindow);
    }

private:
    struct Column {
        SQLUSMALLINT Number = 0;
        SQLSMALLINT CType = SQL_C_CHAR;
        bool Long = false;
        std::vector<char> Buffer;
        SQLLEN Indicator = 0;
    };

    /// The way the running window reads; none where a move is to run a new one.
    enum class Way { none, forward, backward };

    /// The screen as the data set's window of records holds it after an open or a jump: the
    /// cursor on the row fetched last, its window read `way`.
    void Opened(Way way, int active) {
        FActive = active;
        FCursorAt = way == Way::forward ? int(FScreen.size()) - 1 : 0;
        FWay = way;
        FLimit = FirstWindow;
        FFetched = qint64(FScreen.size());
    }

    /// The screen of rows from one end, as the data set's First and Last fill it.
    void FromEnd(Way way) {
        const bool backward = way == Way::backward;
        Run(backward, false, FirstWindow);
        FScreen.clear();
        Checksum sum;
        while (FScreen.size() < std::size_t(FScreenRows) && Fetch()) {
            ReadRow(sum);
            if (backward)
                FScreen.push_front(FLastKey);
            else
                FScreen.push_back(FLastKey);
        }
        Opened(way, backward ? int(FScreen.size()) - 1 : 0);
    }

    /// The data set's MoveBy over its window of records: a move within the screen fetches
    /// nothing, one past its edge fetches a row from the cursor standing on that edge's row.
    void MoveBy(qint64 distance) {
        Checksum sum;
        for (; distance > 0; --distance) {
            if (FActive < int(FScreen.size()) - 1) {
                ++FActive;
                continue;
            }
            if (!FetchRow(Way::forward, FScreen.back(), FCursorAt == int(FScreen.size()) - 1, sum))
                return;
            FScreen.push_back(FLastKey);
            if (FScreen.size() > std::size_t(FScreenRows))
                FScreen.pop_front();
            FActive = FCursorAt = int(FScreen.size()) - 1;
        }
        for (; distance < 0; ++distance) {
            if (FActive > 0) {
                --FActive;
                continue;
            }
            if (!FetchRow(Way::backward, FScreen.front(), FCursorAt == 0, sum))
                return;
            FScreen.push_front(FLastKey);
            if (FScreen.size() > std::size_t(FScreenRows))
                FScreen.pop_back();
            FActive = FCursorAt = 0;
        }
    }

    /// The row beyond `from` in `way`, as the key windows fetch it: the running window goes on
    /// where the cursor stands on `from` and reads that way; else a window of the first size
    /// runs from `from`, and a full window is followed by one four times larger.
    bool FetchRow(Way way, SQLBIGINT from, bool cursorOnFrom, Checksum& sum) {
        const bool backward = way == Way::backward;
        if (!cursorOnFrom || FWay != way) {
            FLastKey = from;
            FLimit = FirstWindow;
            Run(backward, true, FLimit);
            FWay = way;
            FFetched = 0;
        }
        for (;;) {
            if (Fetch()) {
                ++FFetched;
                ReadRow(sum);
                return true;
            }
            if (FFetched < FLimit) {
                FWay = Way::none;
                return false;
            }
            FLimit = std::min(FLimit * 4, LargestWindow);
            Run(backward, true, FLimit);
            FFetched = 0;
        }
    }

    SQLHSTMT Handle() const { return FStatement.Get(); }
    void Check(SQLRETURN returnCode) { FConnection.Check(returnCode, SQL_HANDLE_STMT, Handle()); }

    /// The table's key, asked of the catalog as the data set asks at each open.
    void AskKey() {
        odbc::StmtHandle catalog = FConnection.AllocateStatement();
        QByteArray table = FTable.toLatin1();
        FConnection.Check(SQLPrimaryKeys(catalog.Get(), nullptr, 0, nullptr, 0,
                                         reinterpret_cast<SQLCHAR*>(table.data()), SQL_NTS),
                          SQL_HANDLE_STMT, catalog.Get());
        std::array<SQLCHAR, 256> name{};
        SQLLEN length = 0;
        int columns = 0;
        while (SQL_SUCCEEDED(SQLFetch(catalog.Get()))) {
            FConnection.Check(
                SQLGetData(catalog.Get(), 4, SQL_C_CHAR, name.data(), SQLLEN(name.size()), &length),
                SQL_HANDLE_STMT, catalog.Get());
            ++columns;
        }
        if (columns != 1)
            throw std::runtime_error("the benchmark table's key is not its one column");
        if (FTraits.KeysMayHoldNull && !KeyDeclaredNotNull(table, name.data()) && FTraits.HasRowid)
            AskRowid();
    }

    /// Whether the catalog tells the key column `key` holds no NULL, as the data set asks where
    /// a key may hold one.
    bool KeyDeclaredNotNull(QByteArray& table, const SQLCHAR* key) {
        odbc::StmtHandle catalog = FConnection.AllocateStatement();
        FConnection.Check(SQLColumns(catalog.Get(), nullptr, 0, nullptr, 0,
                                     reinterpret_cast<SQLCHAR*>(table.data()), SQL_NTS, nullptr, 0),
                          SQL_HANDLE_STMT, catalog.Get());
        bool notNull = false;
        std::array<SQLCHAR, 256> text{};
        SQLLEN length = 0;
        while (SQL_SUCCEEDED(SQLFetch(catalog.Get()))) {
            SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
            SQLGetData(catalog.Get(), 3, SQL_C_CHAR, text.data(), SQLLEN(text.size()), &length);
            SQLGetData(catalog.Get(), 4, SQL_C_CHAR, text.data(), SQLLEN(text.size()), &length);
            SQLGetData(catalog.Get(), 11, SQL_C_SSHORT, &nullable, 0, &length);
            if (std::strcmp(reinterpret_cast<const char*>(text.data()),
                            reinterpret_cast<const char*>(key)) == 0)
                notNull = nullable == SQL_NO_NULLS;
        }
        return notNull;
    }

    /// The name SQLite gives the rowid, as the data set asks of a key that is not NOT NULL.
    void AskRowid() {
        odbc::StmtHandle rowid = FConnection.AllocateStatement();
        QByteArray sql = QStringLiteral("SELECT rowid FROM \"%1\"").arg(FTable).toLatin1();
        FConnection.Check(SQLPrepare(rowid.Get(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS),
                          SQL_HANDLE_STMT, rowid.Get());
        std::array<SQLCHAR, 256> name{};
        SQLSMALLINT length = 0;
        FConnection.Check(SQLColAttribute(rowid.Get(), 1, SQL_DESC_NAME, name.data(),
                                          SQLSMALLINT(name.size()), &length, nullptr),
                          SQL_HANDLE_STMT, rowid.Get());
    }

    /// The whole table in one forward-only statement, without a limit.
    void RunWhole() {
        Check(SQLFreeStmt(Handle(), SQL_CLOSE));
        if (TKeyWindows::LimitsByMaxRows(FTraits))
            Check(SQLSetStmtAttr(Handle(), SQL_ATTR_MAX_ROWS, nullptr, SQL_IS_UINTEGER));
        QString text = QStringLiteral("SELECT * FROM \"%1\"").arg(FTable);
        if (FWalk == Walk::oneStatementByKey)
            text += QStringLiteral(" ORDER BY \"id\"");
        QByteArray sql = text.toLatin1();
        Check(SQLExecDirect(Handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
        for (Column& column : FColumns)
            if (!column.Long)
                Check(SQLBindCol(Handle(), column.Number, column.CType, column.Buffer.data(),
                                 SQLLEN(column.Buffer.size()), &column.Indicator));
    }

    /// The data set's statement for a window: from the start (the end where `backward`), or
    /// beyond the last key read where `seek`.
    void Run(bool backward, bool seek, qint64 limit) {
        if (!FStatement) {
            FStatement = FConnection.AllocateStatement();
            Check(SQLSetStmtAttr(Handle(), SQL_ATTR_ROW_STATUS_PTR, FRowStatus.data(), 0));
        }
        Check(SQLFreeStmt(Handle(), SQL_CLOSE));
        const bool maxRows = TKeyWindows::LimitsByMaxRows(FTraits);
        if (maxRows)
            Check(SQLSetStmtAttr(Handle(), SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(limit),
                                 SQL_IS_UINTEGER));
        QString text = QStringLiteral("SELECT * FROM \"%1\"").arg(FTable);
        if (seek)
            text += backward ? QStringLiteral(" WHERE ((\"id\" < ?))")
                             : QStringLiteral(" WHERE ((\"id\" > ?))");
        text +=
            backward ? QStringLiteral(" ORDER BY \"id\" DESC") : QStringLiteral(" ORDER BY \"id\"");
        if (!maxRows)
            text += QStringLiteral(" LIMIT ") + QString::number(limit);
        QByteArray sql = text.toLatin1();
        Check(SQLPrepare(Handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
        Check(SQLFreeStmt(Handle(), SQL_RESET_PARAMS));
        if (seek) {
            FParameterLength = 0;
            const bool wide = FTraits.DescribesIntegersNarrow;
            FNarrowKey = SQLINTEGER(FLastKey);
            Check(SQLBindParameter(
                Handle(), 1, SQL_PARAM_INPUT, wide ? SQL_C_SBIGINT : SQL_C_SLONG, SQL_INTEGER, 10,
                0, wide ? static_cast<SQLPOINTER>(&FLastKey) : static_cast<SQLPOINTER>(&FNarrowKey),
                0, &FParameterLength));
        }
        Check(SQLExecute(Handle()));
        if (FColumns.empty())
            BindColumns();
        else
            for (Column& column : FColumns)
                if (!column.Long)
                    Check(SQLBindCol(Handle(), column.Number, column.CType, column.Buffer.data(),
                                     SQLLEN(column.Buffer.size()), &column.Indicator));
    }

    void BindColumns() {
        SQLSMALLINT count = 0;
        Check(SQLNumResultCols(Handle(), &count));
        FColumns.resize(std::size_t(count));
        for (SQLUSMALLINT number = 1; number <= count; ++number) {
            Column& column = FColumns[number - 1];
            column.Number = number;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            Check(SQLDescribeCol(Handle(), number, nullptr, 0, nullptr, &type, &size, &digits,
                                 &nullable));
            SQLLEN octetLength = 0;
            Check(SQLColAttribute(Handle(), number, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr,
                                  &octetLength));
            switch (type) {
            case SQL_INTEGER:
            case SQL_SMALLINT:
                column.CType = FTraits.DescribesIntegersNarrow ? SQL_C_SBIGINT : SQL_C_SLONG;
                column.Buffer.resize(sizeof(SQLBIGINT));
                break;
            case SQL_DOUBLE:
            case SQL_FLOAT:
            case SQL_REAL:
                column.CType = SQL_C_DOUBLE;
                column.Buffer.resize(sizeof(SQLDOUBLE));
                break;
            case SQL_TYPE_TIMESTAMP:
            case SQL_TIMESTAMP:
                column.CType = SQL_C_TYPE_TIMESTAMP;
                column.Buffer.resize(sizeof(SQL_TIMESTAMP_STRUCT));
                break;
            case SQL_LONGVARCHAR:
            case SQL_WLONGVARCHAR:
            case SQL_LONGVARBINARY:
                column.Long = true;
                break;
            default:
                column.Buffer.resize(std::size_t(std::max<SQLLEN>(octetLength, 1)) + 1);
                break;
            }
            if (!column.Long)
                Check(SQLBindCol(Handle(), number, column.CType, column.Buffer.data(),
                                 SQLLEN(column.Buffer.size()), &column.Indicator));
        }
    }

    bool Fetch() {
        const SQLRETURN status = SQLFetch(Handle());
        if (status == SQL_NO_DATA)
            return false;
        Check(status);
        return true;
    }

    /// The key into the checksum and kept for the next window; of a long value only whether it
    /// is NULL, as the data set asks.
    void ReadRow(Checksum& sum) {
        for (Column& column : FColumns) {
            if (column.Long) {
                SQLLEN indicator = 0;
                const SQLRETURN status =
                    SQLGetData(Handle(), column.Number, SQL_C_CHAR, FNoRoom.data(), 0, &indicator);
                if (status != SQL_NO_DATA)
                    Check(status);
            }
        }
        const Column& key = FColumns.front();
        FLastKey = key.CType == SQL_C_SBIGINT
                       ? *reinterpret_cast<const SQLBIGINT*>(key.Buffer.data())
                       : *reinterpret_cast<const SQLINTEGER*>(key.Buffer.data());
        sum.AddValue(key.Indicator);
        sum.AddValue(FLastKey);
        sum.EndRow();
    }

    Walk FWalk;
    THdbc FConnection;
    QString FTable;
    TDriverTraits FTraits;
    odbc::StmtHandle FStatement;
    std::vector<Column> FColumns;
    int FScreenRows = 0;
    /// The keys of the rows on screen, the current one, and the one the cursor stands on.
    std::deque<SQLBIGINT> FScreen;
    int FActive = 0;
    int FCursorAt = 0;
    Way FWay = Way::none;
    qint64 FLimit = FirstWindow;
    qint64 FFetched = 0;
    SQLBIGINT FLastKey = 0;
    SQLINTEGER FNarrowKey = 0;
    SQLLEN FParameterLength = 0;
    std::array<char, 8> FNoRoom{};
    std::array<SQLUSMALLINT, 1> FRowStatus{};
};

const ContenderRegistration Registration(
    17, "odbc-windows",
    [] { return std::make_unique<WindowOdbcContender>(WindowOdbcContender::Walk::windows); },
    "odbc-windows");
const ContenderRegistration ForwardRegistration(
    20, "odbc-forward",
    [] { return std::make_unique<WindowOdbcContender>(WindowOdbcContender::Walk::oneStatement); },
    "odbc-windows");
const ContenderRegistration ForwardByKeyRegistration(
    21, "odbc-forward-key",
    [] {
        return std::make_unique<WindowOdbcContender>(WindowOdbcContender::Walk::oneStatementByKey);
    },
    "odbc-windows");

} // namespace

} // namespace bench
