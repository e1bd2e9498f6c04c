// The floor: hand-written ODBC calls with the statement attributes of the viewer's data set.
#include "Contender.h"

#include "DriverInfo.h"
#include "EODBC.h"
#include "OdbcHandle.h"
#include "TDriverTraits.h"
#include "THdbc.h"
#include "TableView.h"

#include <sqlext.h>

#include <array>
#include <cstring>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace bench {

namespace {

/// Long text goes through SQLGetData in pieces of this size, plus the terminating zero.
constexpr SQLLEN LongPieceSize = 32768;

// Each value outside the named cases, SQL_CURSOR_STATIC among them, is reported as static.
QString cursorTypeName(SQLULEN cursorType) {
    switch (cursorType) {
    case SQL_CURSOR_KEYSET_DRIVEN:
        return QStringLiteral("keyset-driven");
    case SQL_CURSOR_DYNAMIC:
        return QStringLiteral("dynamic");
    case SQL_CURSOR_FORWARD_ONLY:
        return QStringLiteral("forward-only");
    default:
        return QStringLiteral("static");
    }
}

/// One result column: bound to a buffer of its C type, or read with SQLGetData.
struct Column {
    SQLUSMALLINT Number = 0;
    SQLSMALLINT CType = SQL_C_CHAR;
    bool Bound = false;
    /// A long value: only whether it is NULL is asked after each fetch, as the data set asks.
    bool Long = false;
    std::vector<char> Buffer;
    SQLLEN Indicator = 0;
};

class PlainOdbcContender : public Contender {
public:
    enum class Bookmarks { read, skip };
    /// Every value goes into the checksum, or only the key: rows are fetched whole either way.
    enum class Values { all, keyOnly };

    /// Whether a second thread waits in the process from the start, as in every Qt widgets
    /// program (the program's own window has its worker, Qt its D-Bus and pool threads): glibc
    /// then no longer takes its shortcuts for a process of one thread (malloc without the
    /// arena's lock, a mutex without atomic instructions), which a driver that builds a result
    /// of a million rows calls millions of times.
    enum class Threads { one, two };

    PlainOdbcContender(Bookmarks bookmarks, Values values, Threads threads = Threads::one)
        : FBookmarks(bookmarks), FValues(values), FThreads(threads) {}
    ~PlainOdbcContender() override {
        if (!FIdle.joinable())
            return;
        FStopIdle.set_value();
        FIdle.join();
    }
    PlainOdbcContender(const PlainOdbcContender&) = delete;
    PlainOdbcContender& operator=(const PlainOdbcContender&) = delete;

    QString Name() const override {
        if (FThreads == Threads::two)
            return QStringLiteral("plain ODBC, a second thread");
        if (FBookmarks == Bookmarks::skip)
            return QStringLiteral("plain ODBC, fetch only");
        return FValues == Values::all ? QStringLiteral("plain ODBC")
                                      : QStringLiteral("plain ODBC, key only");
    }

    void Connect(const Target& target) override {
        if (FThreads == Threads::two)
            FIdle = std::thread([stop = FStopIdle.get_future()] { stop.wait(); });
        target.ApplyTo(FConnection);
        FConnection.Connect();
        FTable = target.Table;
        FView = TableView::Of(target.View, target.Rows);
        FRows = target.Rows;
        FPostgres =
            odbc::infoText(FConnection.Handle(), SQL_DBMS_NAME) == QLatin1String("PostgreSQL");
    }

    Checksum OpenFirstRows(int rows) override {
        FScreenRows = rows;
        Execute();
        Checksum sum;
        // A fresh cursor's first row is its next, as the data set fetches it: the same calls,
        // so that the jump to the last row finds the same driver code warm in both.
        for (bool found = rows > 0 && Fetch(SQL_FETCH_NEXT); found;
             found = sum.Rows() < quint64(rows) && Fetch(SQL_FETCH_NEXT))
            ReadRow(sum);
        return sum;
    }

    Checksum GoToLast() override {
        Checksum sum;
        for (bool found = FScreenRows > 0 && Fetch(SQL_FETCH_LAST); found;
             found = sum.Rows() < quint64(FScreenRows) && Fetch(SQL_FETCH_PRIOR))
            ReadRow(sum);
        return sum;
    }

    Checksum WalkAll() override {
        Checksum sum;
        for (bool found = Fetch(SQL_FETCH_FIRST); found; found = Fetch(SQL_FETCH_NEXT))
            ReadRow(sum);
        return sum;
    }

    /// The find bar's walk done by hand: the columns unbound, of each row only the name read,
    /// as text, and compared without regard to case.
    Checksum FindLast() override {
        Check(SQLFreeStmt(Handle(), SQL_UNBIND));
        const QByteArray sought = TableView::SoughtName(FRows).toUtf8();
        std::array<char, 256> name{};
        Checksum sum;
        while (Fetch(SQL_FETCH_NEXT)) {
            SQLLEN length = 0;
            Check(SQLGetData(Handle(), 2, SQL_C_CHAR, name.data(), SQLLEN(name.size()), &length));
            if (length != SQL_NULL_DATA && strcasestr(name.data(), sought.constData()) != nullptr) {
                sum.Add(name.data(), std::size_t(length));
                sum.EndRow();
                break;
            }
        }
        return sum;
    }

    void Close() override {
        FStatement.Reset();
        FColumns.clear();
    }

    QString Notes() const override {
        QString text = QStringLiteral("%1 cursor (keyset-driven asked for), one row a fetch")
                           .arg(cursorTypeName(FCursorType));
        if (!FBookmarksOn)
            return text + QStringLiteral("; the driver offers no bookmarks on it");
        if (FBookmarks == Bookmarks::skip)
            return text + QStringLiteral("; variable bookmarks on, but not read: for "
                                         "information only");
        text += FNumbersRows ? QStringLiteral("; rows numbered, the driver's bookmarks may repeat")
                             : QStringLiteral("; every row's variable bookmark read");
        text += QStringLiteral("; of the long text only whether it is NULL");
        if (FValues == Values::keyOnly)
            text += QStringLiteral("; every row fetched whole, only the key put in the checksum");
        if (FThreads == Threads::two)
            text += QStringLiteral("; a second thread waits in the process, as in every Qt "
                                   "widgets program");
        return text;
    }

private:
    SQLHSTMT Handle() const { return FStatement.Get(); }

    int FScreenRows = 0;

    void Check(SQLRETURN returnCode) { FConnection.Check(returnCode, SQL_HANDLE_STMT, Handle()); }

    void SetAttribute(SQLINTEGER attribute, SQLULEN value) {
        Check(SQLSetStmtAttr(Handle(), attribute, reinterpret_cast<SQLPOINTER>(value),
                             SQL_IS_UINTEGER));
    }

    void Execute() {
        Close();
        FStatement = FConnection.AllocateStatement();
        SetAttribute(SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY);
        // Drivers without keyset-driven cursors substitute one they have (with 01S02).
        SetAttribute(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN);
        FCursorType = SQL_CURSOR_KEYSET_DRIVEN;
        Check(SQLGetStmtAttr(Handle(), SQL_ATTR_CURSOR_TYPE, &FCursorType, 0, nullptr));
        SetAttribute(SQL_ATTR_ROW_ARRAY_SIZE, 1);
        // The data set's row status array, which the driver fills on every fetch.
        Check(SQLSetStmtAttr(Handle(), SQL_ATTR_ROW_STATUS_PTR, FRowStatus.data(), 0));
        SQLUINTEGER capabilities = 0;
        FConnection.Check(SQLGetInfo(FConnection.Handle(), odbc::cursorAttributesItem(FCursorType),
                                     &capabilities, sizeof capabilities, nullptr),
                          SQL_HANDLE_DBC, FConnection.Handle());
        FBookmarksOn = (capabilities & SQL_CA1_BOOKMARK) != 0;
        if (FBookmarksOn)
            SetAttribute(SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE);
        // As the data set does where the driver's bookmarks may repeat: rows are numbered
        // instead, from the cursor's row count, and no bookmark is read.
        FTraits = FConnection.Profile().Measured;
        FNumbersRows =
            FBookmarksOn && FTraits.BookmarksMayRepeat && (capabilities & SQL_CA1_ABSOLUTE) != 0;

        QByteArray sql = (FView.IsTable() ? QStringLiteral("SELECT * FROM %1").arg(FTable)
                                          : FView.StatementText(FTable, FPostgres))
                             .toLocal8Bit();
        Check(SQLPrepare(Handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
        BindParameter();
        Check(SQLExecute(Handle()));
        if (FNumbersRows) {
            SQLLEN rows = -1;
            FNumbersRows =
                SQL_SUCCEEDED(SQLGetDiagField(SQL_HANDLE_STMT, Handle(), 0,
                                              SQL_DIAG_CURSOR_ROW_COUNT, &rows, 0, nullptr)) &&
                rows >= 0;
        }
        BindColumns();
    }

    /// The view's one parameter, of the type the data set binds it as: the key as the integer
    /// the driver reads it as, a LIKE pattern as text of the column's type.
    void BindParameter() {
        const QString value = FView.Parameter();
        if (value.isEmpty())
            return;
        if (FView.IntegerParameter()) {
            FIntegerParameter = value.toLongLong();
            FParameterLength = 0;
            const bool wide = FTraits.DescribesIntegersNarrow;
            FNarrowParameter = SQLINTEGER(FIntegerParameter);
            Check(SQLBindParameter(Handle(), 1, SQL_PARAM_INPUT, wide ? SQL_C_SBIGINT : SQL_C_SLONG,
                                   SQL_INTEGER, 10, 0,
                                   wide ? static_cast<SQLPOINTER>(&FIntegerParameter)
                                        : static_cast<SQLPOINTER>(&FNarrowParameter),
                                   0, &FParameterLength));
            return;
        }
        FTextParameter = value.toUtf8();
        FParameterLength = FTextParameter.size();
        Check(SQLBindParameter(Handle(), 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                               SQLULEN(std::max<qsizetype>(40, FTextParameter.size())), 0,
                               FTextParameter.data(), FParameterLength, &FParameterLength));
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
            case SQL_TINYINT:
                // 64 bits where the driver describes wider integers so (as the data set reads
                // them).
                column.CType = FTraits.DescribesIntegersNarrow ? SQL_C_SBIGINT : SQL_C_SLONG;
                column.Buffer.resize(FTraits.DescribesIntegersNarrow ? sizeof(SQLBIGINT)
                                                                     : sizeof(SQLINTEGER));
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
                column.CType = SQL_C_CHAR;
                column.Long = true;
                break;
            default:
                column.CType = SQL_C_CHAR;
                if (octetLength > 0 && octetLength <= LongPieceSize)
                    column.Buffer.resize(std::size_t(octetLength) + 1);
                break;
            }
            column.Bound = !column.Buffer.empty();
            if (column.Bound)
                Check(SQLBindCol(Handle(), number, column.CType, column.Buffer.data(),
                                 SQLLEN(column.Buffer.size()), &column.Indicator));
        }
    }

    /// SQLFetch for the next row, SQLFetchScroll for the others; false past the end. Rows
    /// gone from the keyset are passed over in the same direction, as the data set does.
    bool Fetch(SQLSMALLINT orientation) {
        while (true) {
            FRowStatus[0] = SQL_ROW_SUCCESS;
            const SQLRETURN status = orientation == SQL_FETCH_NEXT
                                         ? SQLFetch(Handle())
                                         : SQLFetchScroll(Handle(), orientation, 0);
            if (status == SQL_NO_DATA)
                return false;
            Check(status);
            const SQLUSMALLINT row = FRowStatus[0];
            if (row != SQL_ROW_DELETED && row != SQL_ROW_NOROW && row != SQL_ROW_ERROR)
                return true;
            orientation = orientation == SQL_FETCH_FIRST  ? SQL_FETCH_NEXT
                          : orientation == SQL_FETCH_LAST ? SQL_FETCH_PRIOR
                                                          : orientation;
        }
    }

    /// The long values, then the bookmark: the data set's calls, in its order.
    void ReadRow(Checksum& sum) {
        for (Column& column : FColumns) {
            const bool counted = FValues == Values::all || column.Number == 1;
            if (column.Bound) {
                if (counted)
                    AddBound(sum, column);
            } else if (column.Long) {
                ReadWhetherNull(counted ? &sum : nullptr, column);
            } else {
                ReadLong(counted ? &sum : nullptr, column);
            }
        }
        if (FBookmarksOn && !FNumbersRows && FBookmarks == Bookmarks::read)
            ReadBookmark(sum);
        sum.EndRow();
    }

    void ReadBookmark(Checksum& sum) {
        Check(SQLSetPos(Handle(), 1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
        std::array<unsigned char, 64> bookmark{};
        SQLLEN length = 0;
        Check(SQLGetData(Handle(), 0, SQL_C_VARBOOKMARK, bookmark.data(), SQLLEN(bookmark.size()),
                         &length));
        if (length < 0 || std::size_t(length) > bookmark.size())
            throw std::runtime_error("the driver gave a bookmark of an unexpected length");
        sum.Add(bookmark.data(), std::size_t(length));
    }

    static void AddBound(Checksum& sum, const Column& column) {
        sum.AddValue(column.Indicator);
        if (column.Indicator == SQL_NULL_DATA)
            return;
        std::size_t size = column.Buffer.size();
        if (column.CType == SQL_C_CHAR && column.Indicator >= 0)
            size = std::min(size - 1, std::size_t(column.Indicator));
        sum.Add(column.Buffer.data(), size);
    }

    /// Asks whether a long value is NULL, into a buffer of no room: the driver hands over only
    /// its length.
    void ReadWhetherNull(Checksum* sum, const Column& column) {
        SQLLEN indicator = 0;
        const SQLRETURN status =
            SQLGetData(Handle(), column.Number, column.CType, FLongPiece.data(), 0, &indicator);
        if (status != SQL_NO_DATA)
            Check(status);
        if (sum != nullptr)
            sum->AddValue(status != SQL_NO_DATA && indicator == SQL_NULL_DATA);
    }

    /// Reads a value longer than a bound buffer in pieces; into the checksum unless that is
    /// null.
    void ReadLong(Checksum* sum, const Column& column) {
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN status =
                SQLGetData(Handle(), column.Number, column.CType, FLongPiece.data(),
                           SQLLEN(FLongPiece.size()), &indicator);
            if (status == SQL_NO_DATA)
                return;
            Check(status);
            if (sum != nullptr)
                sum->AddValue(indicator);
            if (indicator == SQL_NULL_DATA)
                return;
            const bool whole = indicator != SQL_NO_TOTAL && indicator <= LongPieceSize;
            if (sum != nullptr)
                sum->Add(FLongPiece.data(),
                         whole ? std::size_t(indicator) : std::size_t(LongPieceSize));
            if (status == SQL_SUCCESS || whole)
                return;
        }
    }

    Bookmarks FBookmarks;
    Values FValues;
    Threads FThreads;
    std::promise<void> FStopIdle;
    std::thread FIdle;
    THdbc FConnection;
    QString FTable;
    TableView FView;
    qint64 FRows = 0;
    bool FPostgres = false;
    SQLBIGINT FIntegerParameter = 0;
    SQLINTEGER FNarrowParameter = 0;
    QByteArray FTextParameter;
    SQLLEN FParameterLength = 0;
    odbc::StmtHandle FStatement;
    std::vector<Column> FColumns;
    SQLULEN FCursorType = SQL_CURSOR_KEYSET_DRIVEN;
    bool FBookmarksOn = false;
    TDriverTraits FTraits;
    /// Rows found again by their number, not by the driver's bookmarks.
    bool FNumbersRows = false;
    std::array<char, LongPieceSize + 1> FLongPiece{};
    std::array<SQLUSMALLINT, 1> FRowStatus{};
};

const ContenderRegistration WithBookmarks(
    10, "odbc",
    [] {
        return std::make_unique<PlainOdbcContender>(PlainOdbcContender::Bookmarks::read,
                                                    PlainOdbcContender::Values::all);
    },
    FloorContenderKey, true);
const ContenderRegistration KeyOnly(
    13, "odbc-key",
    [] {
        return std::make_unique<PlainOdbcContender>(PlainOdbcContender::Bookmarks::read,
                                                    PlainOdbcContender::Values::keyOnly);
    },
    "odbc-key", true);
const ContenderRegistration SecondThread(16, "odbc-thread", [] {
    return std::make_unique<PlainOdbcContender>(PlainOdbcContender::Bookmarks::read,
                                                PlainOdbcContender::Values::all,
                                                PlainOdbcContender::Threads::two);
});
const ContenderRegistration FetchOnly(15, "odbc-fetch", [] {
    return std::make_unique<PlainOdbcContender>(PlainOdbcContender::Bookmarks::skip,
                                                PlainOdbcContender::Values::all);
});

} // namespace

} // namespace bench
