// The floor: hand-written ODBC calls with the statement attributes of the viewer's data set.
#include "Contender.h"

#include "DriverInfo.h"
#include "DriverTraits.h"
#include "EODBC.h"
#include "OdbcHandle.h"
#include "THdbc.h"

#include <sqlext.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

/// Long text goes through SQLGetData in pieces of this size, plus the terminating zero.
constexpr SQLLEN longPieceSize = 32768;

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
    SQLUSMALLINT number = 0;
    SQLSMALLINT cType = SQL_C_CHAR;
    bool bound = false;
    // Stays empty for a column that is not bound. Once bound, it must keep its size, because the
    // driver writes to its address on every fetch.
    std::vector<char> buffer;
    // Filled by the driver on each fetch of a bound column: the length in bytes, or SQL_NULL_DATA.
    // Its address is bound as well, so a Column must not move in memory after bindColumns().
    SQLLEN indicator = 0;
};

// Holds one connection and at most one open cursor. openFirstRows() has to come first: it opens
// the cursor on which goToLast() and walkAll() then move about, and it sets the row count
// goToLast() reads. Every measurement goes through fetch() and readRow(), so the variants differ
// only in what readRow() does with a row.
class PlainOdbcContender : public Contender {
public:
    enum class Bookmarks { Read, Skip };
    /// Every value goes into the checksum, or only the key: rows are fetched whole either way.
    enum class Values { All, KeyOnly };

    PlainOdbcContender(Bookmarks bookmarks, Values values)
        : bookmarks_(bookmarks), values_(values) {}

    QString name() const override {
        if (bookmarks_ == Bookmarks::Skip)
            return QStringLiteral("plain ODBC, fetch only");
        return values_ == Values::All ? QStringLiteral("plain ODBC")
                                      : QStringLiteral("plain ODBC, key only");
    }

    void connect(const Target& target) override {
        target.applyTo(connection_);
        connection_.Connect();
        table_ = target.table;
    }

    // Runs the query anew on each call, as execute() drops any earlier cursor. With rows at 0 the
    // query still runs, but nothing is fetched. The count is tested before the next fetch, so for
    // 30 rows the cursor stops on row 30 and not on row 31.
    Checksum openFirstRows(int rows) override {
        screenRows_ = rows;
        execute();
        Checksum sum;
        // A fresh cursor's first row is its next, as the data set fetches it: the same calls,
        // so that the jump to the last row finds the same driver code warm in both.
        for (bool found = rows > 0 && fetch(SQL_FETCH_NEXT); found;
             found = sum.rows() < quint64(rows) && fetch(SQL_FETCH_NEXT))
            readRow(sum);
        return sum;
    }

    // Reads a screenful backwards from the end, so the rows enter the checksum in descending
    // order. With 100 rows in the table and 30 on the screen these are rows 100 down to 71. A
    // shorter table ends the loop when SQL_FETCH_PRIOR runs off its start.
    Checksum goToLast() override {
        Checksum sum;
        for (bool found = screenRows_ > 0 && fetch(SQL_FETCH_LAST); found;
             found = sum.rows() < quint64(screenRows_) && fetch(SQL_FETCH_PRIOR))
            readRow(sum);
        return sum;
    }

    // SQL_FETCH_FIRST rewinds the cursor, so the walk covers the whole table wherever the earlier
    // calls left it. An empty table gives a checksum of no rows.
    Checksum walkAll() override {
        Checksum sum;
        for (bool found = fetch(SQL_FETCH_FIRST); found; found = fetch(SQL_FETCH_NEXT))
            readRow(sum);
        return sum;
    }

    void close() override {
        // The statement goes before the buffers, since the driver holds their addresses for as
        // long as the columns are bound.
        statement_.reset();
        columns_.clear();
    }

    // Describes what execute() found out about the driver, so the text is meaningful only after
    // openFirstRows(). The flags survive close(), which lets the notes be asked for after the
    // cursor is gone.
    QString notes() const override {
        QString text = QStringLiteral("%1 cursor (keyset-driven asked for), one row a fetch")
                           .arg(cursorTypeName(cursorType_));
        if (!bookmarksOn_)
            return text + QStringLiteral("; the driver offers no bookmarks on it");
        if (bookmarks_ == Bookmarks::Skip)
            return text + QStringLiteral("; variable bookmarks on, but not read: for "
                                         "information only");
        text += numbersRows_ ? QStringLiteral("; rows numbered, the driver's bookmarks may repeat")
                             : QStringLiteral("; every row's variable bookmark read");
        if (values_ == Values::KeyOnly)
            text += QStringLiteral("; every row fetched whole, its long text read, only the key "
                                   "put in the checksum");
        return text;
    }

private:
    SQLHSTMT handle() const { return statement_.get(); }

    int screenRows_ = 0;

    void check(SQLRETURN returnCode) { connection_.Check(returnCode, SQL_HANDLE_STMT, handle()); }

    // For integer attributes, ODBC takes the value itself in the pointer argument. Attributes that
    // are real addresses, such as the row status array, do not go through here.
    void setAttribute(SQLINTEGER attribute, SQLULEN value) {
        check(SQLSetStmtAttr(handle(), attribute, reinterpret_cast<SQLPOINTER>(value),
                             SQL_IS_UINTEGER));
    }

    // The order matters: concurrency, cursor type and bookmarks must be set before the statement
    // is executed, while the row count and the columns are asked for once there is a result.
    void execute() {
        close();
        statement_ = connection_.AllocateStatement();
        setAttribute(SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY);
        // Drivers without keyset-driven cursors substitute one they have (with 01S02).
        setAttribute(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN);
        cursorType_ = SQL_CURSOR_KEYSET_DRIVEN;
        // Reads back the type really in force, because the capabilities asked for below and the
        // notes depend on it and not on the type requested.
        check(SQLGetStmtAttr(handle(), SQL_ATTR_CURSOR_TYPE, &cursorType_, 0, nullptr));
        setAttribute(SQL_ATTR_ROW_ARRAY_SIZE, 1);
        // The data set's row status array, which the driver fills on every fetch.
        check(SQLSetStmtAttr(handle(), SQL_ATTR_ROW_STATUS_PTR, rowStatus_.data(), 0));
        SQLUINTEGER capabilities = 0;
        connection_.Check(SQLGetInfo(connection_.Handle(), odbc::cursorAttributesItem(cursorType_),
                                     &capabilities, sizeof capabilities, nullptr),
                          SQL_HANDLE_DBC, connection_.Handle());
        // Bookmarks are switched on for Bookmarks::Skip too. That variant thus runs on the same
        // kind of cursor, and only the reading of the bookmark is left out.
        bookmarksOn_ = (capabilities & SQL_CA1_BOOKMARK) != 0;
        if (bookmarksOn_)
            setAttribute(SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE);
        // As the data set does where the driver's bookmarks may repeat: rows are numbered
        // instead, from the cursor's row count, and no bookmark is read.
        traits_ = TDriverTraits::OfConnection(connection_.Handle());
        // Provisional: numbering also needs the cursor's row count, which is checked after the
        // execution.
        numbersRows_ =
            bookmarksOn_ && traits_.BookmarksMayRepeat && (capabilities & SQL_CA1_ABSOLUTE) != 0;

        QByteArray sql = QStringLiteral("SELECT * FROM %1").arg(table_).toLocal8Bit();
        check(SQLPrepare(handle(), reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS));
        check(SQLExecute(handle()));
        if (numbersRows_) {
            // Starts at -1 so that a driver which reports success without giving a count does not
            // pass for one with a known count. A count of 0 is valid; a negative one turns
            // numbering off, and the bookmarks are read after all.
            SQLLEN rows = -1;
            numbersRows_ =
                SQL_SUCCEEDED(SQLGetDiagField(SQL_HANDLE_STMT, handle(), 0,
                                              SQL_DIAG_CURSOR_ROW_COUNT, &rows, 0, nullptr)) &&
                rows >= 0;
        }
        bindColumns();
    }

    // Chooses a C type and a buffer size for each result column and binds those that have a
    // buffer. The others are left to readLong().
    void bindColumns() {
        SQLSMALLINT count = 0;
        check(SQLNumResultCols(handle(), &count));
        // Sized once, before any binding: growing the vector later would move the indicators whose
        // addresses the driver has been given.
        columns_.resize(std::size_t(count));
        // Result columns count from 1, as column 0 is the bookmark; hence the index of number - 1.
        for (SQLUSMALLINT number = 1; number <= count; ++number) {
            Column& column = columns_[number - 1];
            column.number = number;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            check(SQLDescribeCol(handle(), number, nullptr, 0, nullptr, &type, &size, &digits,
                                 &nullable));
            SQLLEN octetLength = 0;
            check(SQLColAttribute(handle(), number, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr,
                                  &octetLength));
            switch (type) {
            case SQL_INTEGER:
            case SQL_SMALLINT:
            case SQL_TINYINT:
                // 64 bits where the driver describes wider integers so (as the data set reads
                // them).
                column.cType = traits_.DescribesIntegersNarrow ? SQL_C_SBIGINT : SQL_C_SLONG;
                column.buffer.resize(traits_.DescribesIntegersNarrow ? sizeof(SQLBIGINT)
                                                                     : sizeof(SQLINTEGER));
                break;
            case SQL_DOUBLE:
            case SQL_FLOAT:
            case SQL_REAL:
                column.cType = SQL_C_DOUBLE;
                column.buffer.resize(sizeof(SQLDOUBLE));
                break;
            case SQL_TYPE_TIMESTAMP:
            case SQL_TIMESTAMP:
                column.cType = SQL_C_TYPE_TIMESTAMP;
                column.buffer.resize(sizeof(SQL_TIMESTAMP_STRUCT));
                break;
            // The buffer stays empty, which leaves the column unbound and sends it to SQLGetData.
            // ODBC turns binary data into hexadecimal digits when it is read as SQL_C_CHAR.
            case SQL_LONGVARCHAR:
            case SQL_WLONGVARCHAR:
            case SQL_LONGVARBINARY:
                column.cType = SQL_C_CHAR;
                break;
            default:
                column.cType = SQL_C_CHAR;
                // A length of 50 gives a buffer of 51 bytes, the last for the terminating zero. A
                // length of 0, or one above 32768 such as 40000, gives none, and the column is
                // read in pieces like long text.
                if (octetLength > 0 && octetLength <= longPieceSize)
                    column.buffer.resize(std::size_t(octetLength) + 1);
                break;
            }
            column.bound = !column.buffer.empty();
            if (column.bound)
                check(SQLBindCol(handle(), number, column.cType, column.buffer.data(),
                                 SQLLEN(column.buffer.size()), &column.indicator));
        }
    }

    /// SQLFetch for the next row, SQLFetchScroll for the others; false past the end. Rows
    /// gone from the keyset are passed over in the same direction, as the data set does.
    bool fetch(SQLSMALLINT orientation) {
        while (true) {
            // Reset before each fetch, so that the status of a row passed over cannot be taken for
            // that of the next one if the driver leaves the array untouched.
            rowStatus_[0] = SQL_ROW_SUCCESS;
            const SQLRETURN status = orientation == SQL_FETCH_NEXT
                                         ? SQLFetch(handle())
                                         : SQLFetchScroll(handle(), orientation, 0);
            if (status == SQL_NO_DATA)
                return false;
            check(status);
            const SQLUSMALLINT row = rowStatus_[0];
            if (row != SQL_ROW_DELETED && row != SQL_ROW_NOROW && row != SQL_ROW_ERROR)
                return true;
            // Repeating SQL_FETCH_LAST would return the same deleted row for ever. If row 100 of
            // 100 is gone, the next turn asks for SQL_FETCH_PRIOR and gets row 99. SQL_FETCH_NEXT
            // and SQL_FETCH_PRIOR already move on and stay as they are.
            orientation = orientation == SQL_FETCH_FIRST  ? SQL_FETCH_NEXT
                          : orientation == SQL_FETCH_LAST ? SQL_FETCH_PRIOR
                                                          : orientation;
        }
    }

    /// The long values, then the bookmark: the data set's calls, in its order.
    void readRow(Checksum& sum) {
        for (Column& column : columns_) {
            // Column 1 is taken as the key. An uncounted long column is still read below, so that
            // Values::KeyOnly saves the work on the checksum but not the calls to the driver.
            const bool counted = values_ == Values::All || column.number == 1;
            if (column.bound) {
                if (counted)
                    addBound(sum, column);
            } else {
                readLong(counted ? &sum : nullptr, column);
            }
        }
        if (bookmarksOn_ && !numbersRows_ && bookmarks_ == Bookmarks::Read)
            readBookmark(sum);
        sum.endRow();
    }

    void readBookmark(Checksum& sum) {
        // Makes the fetched row current for SQLGetData. The rowset holds a single row, so its
        // number is 1 wherever the cursor stands in the table.
        check(SQLSetPos(handle(), 1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
        std::array<unsigned char, 64> bookmark{};
        SQLLEN length = 0;
        check(SQLGetData(handle(), 0, SQL_C_VARBOOKMARK, bookmark.data(), SQLLEN(bookmark.size()),
                         &length));
        // Negative values are SQL_NULL_DATA or SQL_NO_TOTAL. A length above 64 means the bookmark
        // was cut off, and adding that many bytes would read past the array.
        if (length < 0 || std::size_t(length) > bookmark.size())
            throw std::runtime_error("the driver gave a bookmark of an unexpected length");
        sum.add(bookmark.data(), std::size_t(length));
    }

    static void addBound(Checksum& sum, const Column& column) {
        // The indicator goes in first, which keeps NULL apart from an empty text: both add no
        // bytes, but their indicators are -1 and 0.
        sum.addValue(column.indicator);
        if (column.indicator == SQL_NULL_DATA)
            return;
        // Numbers and timestamps fill their buffer, so all of it counts. Text counts only up to
        // its length, as bytes of an earlier, longer value may follow it. Text that was cut off
        // reports its full length: with a 51-byte buffer and an indicator of 60, 50 bytes are
        // added.
        std::size_t size = column.buffer.size();
        if (column.cType == SQL_C_CHAR && column.indicator >= 0)
            size = std::min(size - 1, std::size_t(column.indicator));
        sum.add(column.buffer.data(), size);
    }

    /// Reads a long value in pieces; into the checksum unless that is null.
    void readLong(Checksum* sum, const Column& column) {
        // Each call reports the length still left before it. A text of 70000 bytes gives the
        // indicators 70000, 37232 and 4464, and the pieces added are 32768, 32768 and 4464 bytes
        // long.
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN status =
                SQLGetData(handle(), column.number, column.cType, longPiece_.data(),
                           SQLLEN(longPiece_.size()), &indicator);
            // The previous piece was the last one, or nothing is left to read in this column.
            if (status == SQL_NO_DATA)
                return;
            check(status);
            if (sum != nullptr)
                sum->addValue(indicator);
            if (indicator == SQL_NULL_DATA)
                return;
            // The rest fits into this piece. Exactly 32768 bytes still fit, because the buffer has
            // one more byte for the zero. With SQL_NO_TOTAL the length is unknown, so the piece
            // counts as full and the loop goes on until the driver reports plain success or no
            // more data.
            const bool whole = indicator != SQL_NO_TOTAL && indicator <= longPieceSize;
            if (sum != nullptr)
                sum->add(longPiece_.data(),
                         whole ? std::size_t(indicator) : std::size_t(longPieceSize));
            if (status == SQL_SUCCESS || whole)
                return;
        }
    }

    Bookmarks bookmarks_;
    Values values_;
    THdbc connection_;
    QString table_;
    // Declared after connection_ and therefore destroyed before it, as a statement must not
    // outlive its connection.
    odbc::StmtHandle statement_;
    std::vector<Column> columns_;
    SQLULEN cursorType_ = SQL_CURSOR_KEYSET_DRIVEN;
    bool bookmarksOn_ = false;
    TDriverTraits traits_;
    /// Rows found again by their number, not by the driver's bookmarks.
    bool numbersRows_ = false;
    // Shared by all long columns; each piece overwrites the one before, so it has to be added to
    // the checksum at once.
    std::array<char, longPieceSize + 1> longPiece_{};
    // One entry, to match SQL_ATTR_ROW_ARRAY_SIZE; a larger row array would need as many entries
    // here.
    std::array<SQLUSMALLINT, 1> rowStatus_{};
};

const ContenderRegistration withBookmarks(10, "odbc", [] {
    return std::make_unique<PlainOdbcContender>(PlainOdbcContender::Bookmarks::Read,
                                                PlainOdbcContender::Values::All);
});
// Makes the same driver calls as the contender above, so the difference between the two is the
// cost of the checksum.
const ContenderRegistration keyOnly(
    13, "odbc-key",
    [] {
        return std::make_unique<PlainOdbcContender>(PlainOdbcContender::Bookmarks::Read,
                                                    PlainOdbcContender::Values::KeyOnly);
    },
    "odbc-key");
// Against the first contender, this shows what reading the bookmarks costs, where the driver has
// them and they are read at all.
const ContenderRegistration fetchOnly(15, "odbc-fetch", [] {
    return std::make_unique<PlainOdbcContender>(PlainOdbcContender::Bookmarks::Skip,
                                                PlainOdbcContender::Values::All);
});

} // namespace

} // namespace bench
