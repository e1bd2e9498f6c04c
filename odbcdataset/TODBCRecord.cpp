/*
 * Lays out and copies a record's single block; offsets are computed from the row size and column
 * count, so both are set before the block is sized or addressed.
 */
#include "TODBCRecord.h"

#include <algorithm>
#include <cstring>

void TODBCRecord::Shape(qsizetype rowSize, size_t count, SQLLEN bookmarkRoom) {
    FIndicatorsAt = static_cast<size_t>(rowSize);
    FCount = count;
    // With 8-byte SQLLEN, a 16-byte row, 2 columns and 4 bytes of bookmark room put the marks at
    // 40, the bookmark at 44 and the end at 48.
    FBlock.assign(MarksAt() + 2 * count + static_cast<size_t>(std::max<SQLLEN>(bookmarkRoom, 0)),
                  0);
    for (size_t i = 0; i < count; ++i)
        SetIndicator(i, SQL_NULL_DATA);
    SetBookmarkLength(0);
}

std::unique_ptr<TODBCRecord> TODBCRecord::LaidOutLike(const TODBCRecord& layout) {
    std::unique_ptr<TODBCRecord> record(new TODBCRecord(NoBlock{}));
    record->ShapeLike(layout);
    return record;
}

void TODBCRecord::ShapeLike(const TODBCRecord& other) {
    Shape(static_cast<qsizetype>(other.FIndicatorsAt), other.FCount, other.BookmarkRoom());
}

void TODBCRecord::SetBookmark(const QByteArray& bookmark) {
    const qsizetype length = std::min(bookmark.size(), BookmarkRoom());
    if (length > 0)
        std::memcpy(BookmarkAt(), bookmark.constData(), static_cast<size_t>(length));
    SetBookmarkLength(length);
}

void TODBCRecord::CopyBlock(const TODBCRecord& fetched) {
    FIndicatorsAt = fetched.FIndicatorsAt;
    FCount = fetched.FCount;
    // Apart, Added and KeyChanged lie outside the block and stay as they were.
    if (FBlock.size() != fetched.FBlock.size())
        FBlock.resize(fetched.FBlock.size());
    if (!FBlock.empty())
        std::memcpy(FBlock.data(), fetched.FBlock.data(), FBlock.size());
}
