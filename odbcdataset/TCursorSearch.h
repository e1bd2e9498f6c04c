#pragma once

#include "TRowSearch.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <set>

struct TCursorTraits;
class TCursorReader;
class TODBCRecord;
class TResultBinding;

namespace odbc {
class Statement;
}

/// Finds a row on a data set's scrollable cursor by walking on from the row it stands on, as one
/// long call that the user may stop. Meanwhile the result's columns are unbound and only the
/// searched values of each row are read, with SQLGetData, into the text the grid shows for them:
/// a walk through a million rows costs what a plain walk of those columns does, and holds one
/// row. Rows the data set posted are matched by their posted values, rows it deleted passed over.
class TCursorSearch {
public:
    TCursorSearch(odbc::Statement& statement, TResultBinding& binding, TCursorTraits& cursor,
                  TCursorReader& reader);

    /// What a find of `search` is, for the one who waits.
    static QString Activity(const TRowSearch& search);

    /// Walks on (back, not `forward`) from the row of `from`, which the cursor stands on, and
    /// reads the row found into `found`, the cursor on it. Long and binary values are not
    /// searched. `posted` and `deleted` are the data set's, by bookmark.
    TSearchResult Find(const TRowSearch& search, bool forward, const TODBCRecord& from,
                       TODBCRecord& found, const std::map<QByteArray, TODBCRecord>& posted,
                       const std::set<QByteArray>& deleted);

private:
    odbc::Statement& FStatement;
    TResultBinding& FBinding;
    TCursorTraits& FCursor;
    TCursorReader& FReader;
};
