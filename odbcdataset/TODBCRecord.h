#pragma once

#include "TDataSet.h"

#include <QByteArray>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

/// One row: the bound values as the driver wrote them (or as the user changed them), each
/// column's indicator and marks, the values held apart from the bound row, and the row's
/// bookmark.
class TODBCRecord : public TRecordBuffer {
public:
    /// Values held apart from the bound row, whole: long values, text or bytes that did not fit
    /// their bound buffer, and changed text or bytes.
    std::vector<QByteArray> Apart;
    /// Added by this data set since it opened: the cursor does not hold it.
    bool Added = false;
    /// Its key was changed through this data set: a cursor that finds rows by what it fetched
    /// would find another row, so it is found by its key from then on.
    bool KeyChanged = false;

    TODBCRecord() { Shape(0, 0, 0); }
    /// A record laid out as `layout` is, empty as ShapeLike leaves it: its block is allocated
    /// once, at its final size.
    static std::unique_ptr<TODBCRecord> LaidOutLike(const TODBCRecord& layout);

    /// Lays the block out for `count` columns whose bound values take `rowSize` bytes, with room
    /// for a bookmark of `bookmarkRoom` bytes: every value NULL, no marks, no bookmark.
    void Shape(qsizetype rowSize, size_t count, SQLLEN bookmarkRoom);
    /// Lays the block out as `other`'s, empty as Shape leaves it.
    void ShapeLike(const TODBCRecord& other);
    /// Takes the row in `fetched`, laid out alike, into this record's block.
    void CopyBlock(const TODBCRecord& fetched);

    size_t ColumnCount() const { return FCount; }
    char* Row() { return FBlock.data(); }
    const char* Row() const { return FBlock.data(); }
    /// Where the driver writes a bound column's indicator.
    SQLLEN* IndicatorPointer(size_t index) {
        // The row size is a multiple of 8 and the block's storage is aligned for any type.
        return reinterpret_cast<SQLLEN*>(FBlock.data() + FIndicatorsAt) + index;
    }
    SQLLEN Indicator(size_t index) const {
        SQLLEN indicator;
        std::memcpy(&indicator, FBlock.data() + FIndicatorsAt + index * sizeof(SQLLEN),
                    sizeof indicator);
        return indicator;
    }
    void SetIndicator(size_t index, SQLLEN indicator) { *IndicatorPointer(index) = indicator; }
    /// The value is in Apart, not in the bound row.
    bool HeldApart(size_t index) const { return FBlock[MarksAt() + index] != 0; }
    void SetHeldApart(size_t index, bool has) { FBlock[MarksAt() + index] = has ? 1 : 0; }
    /// A bound value cut short that could not be read whole: shown with a mark.
    bool CutShort(size_t index) const { return FBlock[MarksAt() + FCount + index] != 0; }
    void SetCutShort(size_t index, bool cut) { FBlock[MarksAt() + FCount + index] = cut ? 1 : 0; }

    /// The row's bookmark as the cursor gave it; empty for a row the cursor does not hold.
    QByteArray Bookmark() const { return QByteArray(BookmarkAt(), BookmarkLength()); }
    /// The same bytes without a copy, to look the row up by while the record stays as it is.
    QByteArray BookmarkKey() const {
        return QByteArray::fromRawData(BookmarkAt(), BookmarkLength());
    }
    qsizetype BookmarkLength() const { return Indicator(FCount); }
    /// Where the driver writes the bookmark, and the room there.
    char* BookmarkAt() { return FBlock.data() + MarksAt() + 2 * FCount; }
    const char* BookmarkAt() const { return FBlock.data() + MarksAt() + 2 * FCount; }
    qsizetype BookmarkRoom() const {
        return static_cast<qsizetype>(FBlock.size() - MarksAt() - 2 * FCount);
    }
    void SetBookmarkLength(qsizetype length) { SetIndicator(FCount, length); }
    /// Keeps a bookmark read before; it fits, having been read into a block laid out alike.
    void SetBookmark(const QByteArray& bookmark);

private:
    struct NoBlock {};
    explicit TODBCRecord(NoBlock) {}

    size_t MarksAt() const { return FIndicatorsAt + (FCount + 1) * sizeof(SQLLEN); }

    /// The bound values at their columns' offsets, then each column's indicator and the
    /// bookmark's length, then each column's two marks (held apart, cut short), then the bookmark.
    /// One block: a fetched row comes into it with one copy, which also clears the marks.
    std::vector<char> FBlock;
    size_t FIndicatorsAt = 0;
    size_t FCount = 0;
};
