#include "TCursorTraits.h"

#include "OdbcStatement.h"
#include "THdbc.h"

namespace {

/// Room for a bookmark whose length the driver does not describe.
constexpr SQLLEN FallbackBookmarkLength = 64;

/// What the driver offers on the cursor type the statement has now.
SQLUINTEGER attributesOf(odbc::Statement& statement, SQLULEN& cursorType) {
    cursorType = statement.AttributeOr(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN);
    return statement.Connection()->CursorAttributes(cursorType);
}

} // namespace

void TCursorTraits::Prepare(odbc::Statement& statement, SQLULEN concurrency) {
    *this = TCursorTraits();
    Driver = statement.Connection()->Profile();
    Concurrency = concurrency;
    statement.SetAttributeIfDiffers(SQL_ATTR_CONCURRENCY, concurrency);
    statement.SetAttributeIfDiffers(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN);
    statement.SetAttributeIfDiffers(SQL_ATTR_ROW_ARRAY_SIZE, 1);
    // Bookmarks are switched on before the statement runs, by what the cursor asked for (or
    // the one put in its place before execution) offers.
    Attributes = attributesOf(statement, CursorType);
    UseBookmarks = (Attributes & SQL_CA1_BOOKMARK) != 0;
    if (UseBookmarks)
        statement.SetAttribute(SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE);
}

void TCursorTraits::Probe(odbc::Statement& statement) {
    // psqlODBC changes the cursor only at execution: what it offers is read for that one.
    Attributes = attributesOf(statement, CursorType);
    UseBookmarks = UseBookmarks && (Attributes & SQL_CA1_BOOKMARK) != 0;
    Distrusted = 0;
    Concurrency = statement.AttributeOr(SQL_ATTR_CONCURRENCY, Concurrency);
    if (Concurrency == SQL_CONCUR_READ_ONLY) {
        Distrusted |= SQL_CA1_POS_UPDATE | SQL_CA1_POS_DELETE | SQL_CA1_BULK_ADD |
                      SQL_CA1_POSITIONED_UPDATE | SQL_CA1_POSITIONED_DELETE;
        // Where the driver's cursors write by the row identity (and offer to), a read-only one
        // has none to read a row again by either (psqlODBC: HY107, "the target keys are out of
        // the rowset").
        if (Driver.Measured.SelectsRowIdentity && (Attributes & SQL_CA1_POS_UPDATE) != 0)
            Distrusted |= SQL_CA1_POS_REFRESH;
    }
    if (Driver.Measured.WritesIgnoredColumns)
        Distrusted |= SQL_CA1_POS_UPDATE | SQL_CA1_BULK_ADD;
    if (Driver.Measured.ReachesOtherRows)
        Distrusted |= SQL_CA1_POS_UPDATE | SQL_CA1_POS_DELETE | SQL_CA1_POSITIONED_UPDATE |
                      SQL_CA1_POSITIONED_DELETE;
    MarksRows = false;

    NumbersRows =
        UseBookmarks && Driver.Measured.BookmarksMayRepeat && (Attributes & SQL_CA1_ABSOLUTE) != 0;
    if (NumbersRows) {
        // A static cursor's rows, counted by the driver as it made them: a driver that cannot
        // count keeps its bookmarks.
        RowCount = statement.DiagnosticFieldOr(SQL_DIAG_CURSOR_ROW_COUNT, -1);
        if (RowCount < 0)
            NumbersRows = false;
    }
    if (NumbersRows)
        BookmarkLength = sizeof(SQLLEN);
    else if (UseBookmarks)
        BookmarkLength =
            std::max(statement.NumericColumnAttributeOr(0, SQL_DESC_OCTET_LENGTH, 0), SQLLEN(0));
    else
        BookmarkLength = 0;
    if (UseBookmarks && BookmarkLength == 0)
        BookmarkLength = FallbackBookmarkLength;
}
