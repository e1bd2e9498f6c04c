#include "TCursorSearch.h"

#include "AnsiText.h"
#include "ColumnKinds.h"
#include "FieldKinds.h"
#include "OdbcStatement.h"
#include "TCursorReader.h"
#include "TCursorTraits.h"
#include "THdbc.h"
#include "TResultBinding.h"

#include <QScopeGuard>
#include <QStringList>

#include <cstring>
#include <memory>
#include <vector>

namespace {

/// A searched column as the walk reads it.
struct TSearched {
    int Field = 0;
    SQLUSMALLINT Number = 0;
    SQLSMALLINT CType = 0;
    SQLLEN Size = 0;
    const TColumnKind* Kind = nullptr;
    TFieldType FieldType = TFieldType::ftString;
    /// Where a text value's first piece goes: as large as its bound buffer, since a driver may
    /// fill the whole buffer it is given (SQLite ODBC pads it with zeros).
    QByteArray Piece;
};

/// A value as the grid shows it: NULL empty.
QString shownText(TFieldType type, const QVariant& value) {
    return value.isNull() ? QString() : dataset::fieldKind(type).Text(value);
}

bool isAscii(QByteArrayView bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

/// Where the walk ended, told back from the thread it runs on.
struct TWalked {
    int Field = -1;
    bool Stopped = false;
    QByteArray Bookmark;
};

/// The walk itself: owns everything it reads, since a walk given up goes on alone.
struct TWalk {
    std::vector<TSearched> Columns;
    TRowSearch Search;
    /// The text sought, where it is ASCII: compared with ASCII values as bytes, without making
    /// text of them (without regard to case, ASCII letters fold as Unicode folds them).
    QByteArray AsciiText;
    bool Forward = true;
    bool NumbersRows = false;
    SQLLEN RowNumber = 0;
    SQLLEN BookmarkLength = 0;
    /// The searched values, as shown, of the rows posted here; and the rows deleted here.
    std::map<QByteArray, QStringList> Posted;
    std::set<QByteArray> Deleted;
    std::shared_ptr<TFetchBuffers> Fetch;
    std::shared_ptr<TWalked> Out = std::make_shared<TWalked>();

    SQLRETURN operator()(SQLHSTMT handle, const std::atomic<bool>& stop) {
        const bool needsBookmark = !Posted.empty() || !Deleted.empty();
        QByteArray bookmark;
        QByteArray value;
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) {
                Out->Stopped = true;
                return SQL_NO_DATA;
            }
            Fetch->Status[0] = TFetchBuffers::NoStatus;
            SQLRETURN status =
                Forward ? SQLFetch(handle) : SQLFetchScroll(handle, SQL_FETCH_PRIOR, SQLLEN(0));
            if (!SQL_SUCCEEDED(status))
                return status;
            RowNumber += Forward ? 1 : -1;
            const SQLUSMALLINT row = Fetch->Status[0];
            if (row == SQL_ROW_DELETED || row == SQL_ROW_NOROW || row == SQL_ROW_ERROR)
                continue;
            const QStringList* postedTexts = nullptr;
            if (needsBookmark) {
                if (status = ReadBookmark(handle, bookmark); !SQL_SUCCEEDED(status))
                    return status;
                if (Deleted.count(bookmark) != 0)
                    continue;
                const auto posted = Posted.find(bookmark);
                if (posted != Posted.end())
                    postedTexts = &posted->second;
            }
            for (size_t i = 0; i < Columns.size(); ++i) {
                bool matched = false;
                if (postedTexts)
                    matched = Search.Matches(postedTexts->at(static_cast<qsizetype>(i)));
                else if (status = Matches(handle, Columns[i], value, matched);
                         !SQL_SUCCEEDED(status))
                    return status;
                if (!matched)
                    continue;
                status = needsBookmark ? SQL_SUCCESS : ReadBookmark(handle, bookmark);
                if (SQL_SUCCEEDED(status)) {
                    Out->Field = Columns[i].Field;
                    Out->Bookmark = bookmark;
                }
                return status;
            }
        }
    }

    /// The current row's bookmark, as the data set's reader keeps it.
    SQLRETURN ReadBookmark(SQLHSTMT handle, QByteArray& bookmark) const {
        if (NumbersRows) {
            bookmark.resize(sizeof RowNumber);
            std::memcpy(bookmark.data(), &RowNumber, sizeof RowNumber);
            return SQL_SUCCESS;
        }
        SQLRETURN status =
            SQLSetPos(handle, SQLSETPOSIROW(1), SQL_POSITION, SQLUSMALLINT(SQL_LOCK_NO_CHANGE));
        if (!SQL_SUCCEEDED(status))
            return status;
        bookmark.resize(BookmarkLength);
        SQLLEN length = 0;
        status = SQLGetData(handle, SQLUSMALLINT(0), SQL_C_VARBOOKMARK,
                            static_cast<SQLPOINTER>(bookmark.data()), BookmarkLength, &length);
        if (SQL_SUCCEEDED(status))
            bookmark.resize(length > 0 ? std::min(length, BookmarkLength) : BookmarkLength);
        return status;
    }

    /// Whether the text the grid shows for a text value (its bytes) matches.
    bool MatchesText(QByteArrayView bytes) const {
        // Trailing blanks and control characters are the padding of fixed-width text: the grid
        // leaves them out (no byte of them is part of a longer UTF-8 character).
        while (!bytes.isEmpty() && static_cast<unsigned char>(bytes.back()) <= ' ')
            bytes.chop(1);
        if (!AsciiText.isEmpty() && isAscii(bytes)) {
            const QLatin1StringView shown(bytes);
            const QLatin1StringView text(AsciiText);
            return Search.WholeValue ? shown.compare(text, Qt::CaseInsensitive) == 0
                                     : shown.contains(text, Qt::CaseInsensitive);
        }
        return Search.Matches(odbc::fromAnsi(bytes.data(), bytes.size()));
    }

    /// Whether a column's value in the current row, as the grid shows it, matches.
    SQLRETURN Matches(SQLHSTMT handle, TSearched& column, QByteArray& value, bool& matched) const {
        SQLLEN indicator = 0;
        if (column.CType != SQL_C_CHAR) {
            alignas(8) char fixed[64] = {};
            const SQLRETURN status =
                SQLGetData(handle, column.Number, column.CType, static_cast<SQLPOINTER>(fixed),
                           std::min<SQLLEN>(column.Size, sizeof fixed), &indicator);
            if (SQL_SUCCEEDED(status))
                matched = Search.Matches(
                    indicator == SQL_NULL_DATA
                        ? QString()
                        : shownText(column.FieldType, column.Kind->FromBuffer(fixed)));
            return status;
        }
        // Text in pieces, each but the last filling the buffer less its terminating zero; most
        // values come whole in the first.
        QByteArray& piece = column.Piece;
        const qsizetype room = piece.size() - 1;
        value.resize(0);
        for (bool first = true;; first = false) {
            const SQLRETURN status =
                SQLGetData(handle, column.Number, SQL_C_CHAR, static_cast<SQLPOINTER>(piece.data()),
                           static_cast<SQLLEN>(piece.size()), &indicator);
            if (status == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(status))
                return status;
            if (indicator == SQL_NULL_DATA) {
                matched = Search.Matches(QString());
                return SQL_SUCCESS;
            }
            const bool more =
                status == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
            const qsizetype taken =
                more ? room : std::min<qsizetype>(static_cast<qsizetype>(indicator), room);
            if (first && !more) {
                matched = MatchesText(QByteArrayView(piece.constData(), taken));
                return SQL_SUCCESS;
            }
            value.append(piece.constData(), taken);
            if (!more)
                break;
        }
        matched = MatchesText(value);
        return SQL_SUCCESS;
    }
};

} // namespace

TCursorSearch::TCursorSearch(odbc::Statement& statement, TResultBinding& binding,
                             TCursorTraits& cursor, TCursorReader& reader)
    : FStatement(statement), FBinding(binding), FCursor(cursor), FReader(reader) {}

QString TCursorSearch::Activity(const TRowSearch& search) {
    return QStringLiteral("Finding \"%1\"").arg(search.Text);
}

TSearchResult TCursorSearch::Find(const TRowSearch& search, bool forward, const TODBCRecord& from,
                                  TODBCRecord& found,
                                  const std::map<QByteArray, TODBCRecord>& posted,
                                  const std::set<QByteArray>& deleted) {
    const auto& columns = FBinding.Columns();
    TWalk walk;
    for (const int field : search.Fields) {
        if (field < 0 || static_cast<size_t>(field) >= columns.size())
            continue;
        const TODBCColumn& column = columns[static_cast<size_t>(field)];
        // Shown as placeholders, never as their values.
        if (column.Long || column.CType == SQL_C_BINARY)
            continue;
        walk.Columns.push_back({field, column.Number, column.CType,
                                static_cast<SQLLEN>(column.Size), column.Kind, column.FieldType,
                                QByteArray(std::max<qsizetype>(column.Size, 2), '\0')});
    }
    if (walk.Columns.empty())
        return {};
    walk.Search = search;
    if (isAscii(QByteArrayView(search.Text.toUtf8())))
        walk.AsciiText = search.Text.toLatin1();
    walk.Forward = forward;
    walk.NumbersRows = FCursor.NumbersRows;
    if (walk.NumbersRows && from.BookmarkLength() == sizeof walk.RowNumber)
        std::memcpy(&walk.RowNumber, from.BookmarkAt(), sizeof walk.RowNumber);
    walk.BookmarkLength = FCursor.BookmarkLength;
    for (const auto& [bookmark, record] : posted) {
        QStringList& texts = walk.Posted[bookmark];
        for (const TSearched& column : walk.Columns) {
            const auto index = static_cast<size_t>(column.Field);
            texts << shownText(column.FieldType, odbc::recordValue(record, columns[index], index));
        }
    }
    walk.Deleted = deleted;
    walk.Fetch = FBinding.FetchShared();
    const std::shared_ptr<TWalked> out = walk.Out;

    // Bound columns would be converted at every fetch; only the searched ones are read.
    FStatement.Call(SQLFreeStmt, SQLUSMALLINT(SQL_UNBIND));
    SQLRETURN status = SQL_ERROR;
    {
        const auto rebind = qScopeGuard([this]() noexcept { FBinding.Rebind(FStatement); });
        status = FStatement.RunStoppable(Activity(search), walk);
    }
    if (status != SQL_NO_DATA)
        FStatement.Check(status);
    if (out->Field < 0)
        return {-1, out->Stopped};
    found.SetBookmark(out->Bookmark);
    FReader.SetTo(found);
    FReader.ReadRow(found);
    return {out->Field, false};
}
