#pragma once

#include "TDriverProfile.h"

#include <sql.h>
#include <sqlext.h>

namespace odbc {
class Statement;
}

/// Everything the data set learns about the cursor the driver made for a statement, in one
/// place: set up before the statement runs (the cursor asked for) and read once it has run (what
/// the driver made of it), beside the driver's profile as its connection probed it. Each field
/// says which driver needs it.
struct TCursorTraits {
    /// The cursor type the driver set: SQLite ODBC puts a static one in the place of the
    /// keyset-driven one asked for (01S02), psqlODBC too, at execution. MDB Tools keeps
    /// forward-only whatever is asked, but answers for the type without writing it: the type
    /// asked for stands, on which it offers nothing.
    SQLULEN CursorType = SQL_CURSOR_KEYSET_DRIVEN;
    /// What the driver offers on that cursor type (SQL_CA1_...), read for the type it set: SQLite
    /// ODBC offers nothing on keyset cursors and much on static ones.
    SQLUINTEGER Attributes = 0;
    /// Of those, what the driver was measured to get wrong, never used (see TDriverTraits).
    SQLUINTEGER Distrusted = 0;
    /// Rows are found again by bookmark (SQL_CA1_BOOKMARK; MDB Tools offers none).
    bool UseBookmarks = false;
    /// ... or by their number in the result, where the driver's bookmarks may repeat (SQLite
    /// ODBC); needs SQL_FETCH_ABSOLUTE and the result's row count.
    bool NumbersRows = false;
    /// Rows in the result, for numbering rows from the last one (SQL_DIAG_CURSOR_ROW_COUNT).
    SQLLEN RowCount = 0;
    /// Bytes of a bookmark, SQLColAttribute(0, SQL_DESC_OCTET_LENGTH); SQLite ODBC describes no
    /// column 0 (07009), so a size any driver's fits; a row's number where rows are numbered.
    SQLLEN BookmarkLength = 0;
    /// The driver fills the row status array, as seen on a fetch; MDB Tools refuses the array
    /// (HY092), and its rows are all taken as usable.
    bool MarksRows = false;
    /// The concurrency asked for, then the one the driver set: psqlODBC makes a join's cursor,
    /// and one with UpdatableCursors=0, read-only. A read-only cursor is trusted with no
    /// write (psqlODBC refuses positioned updates on it, HYC00, and with UpdatableCursors=1
    /// crashes adding a row).
    SQLULEN Concurrency = SQL_CONCUR_READ_ONLY;
    /// What the driver tells of itself and was measured to get wrong, as the connection probed it
    /// when it was made: nothing of it is asked again for a statement.
    TDriverProfile Driver;

    /// What the cursor offers, less what the driver was measured to get wrong.
    bool Offers(SQLUINTEGER capability) const {
        return (Attributes & ~Distrusted & capability) != 0;
    }

    /// Before the statement runs: the concurrency, the keyset-driven cursor and one row a fetch,
    /// each set only where the driver reports another; bookmarks on where the cursor offers
    /// them.
    void Prepare(odbc::Statement& statement, SQLULEN concurrency);
    /// Once the statement has run: the cursor the driver made and what it offers.
    void Probe(odbc::Statement& statement);
};
