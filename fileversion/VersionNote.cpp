/*
 * Accepts a byte record as a version note only when its size, header fields and owner match those
 * of a note from makeVersionNote; the version parts are not compared, so zeros serve there.
 */
#include "VersionNote.h"

#include <cstring>

namespace fileversion {

std::optional<VersionNote> decodeVersionNote(std::span<const std::byte> record) {
    if (record.size() != sizeof(VersionNote))
        return std::nullopt;
    VersionNote note;
    std::memcpy(&note, record.data(), sizeof note);
    const VersionNote expected = makeVersionNote(0, 0, 0, 0);
    if (note.nameSize != expected.nameSize || note.descSize != expected.descSize ||
        note.type != expected.type || std::memcmp(note.name, expected.name, sizeof note.name) != 0)
        return std::nullopt;
    return note;
}

} // namespace fileversion
