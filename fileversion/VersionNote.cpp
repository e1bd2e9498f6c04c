/*
 * Turns raw bytes into a version note after checking that its header is the one makeVersionNote
 * writes.
 */
#include "VersionNote.h"

#include <cstring>

namespace fileversion {

std::optional<VersionNote> decodeVersionNote(std::span<const std::byte> record) {
    if (record.size() != sizeof(VersionNote))
        return std::nullopt;
    VersionNote note;
    // Copying lets the record start at an address not aligned for the struct.
    std::memcpy(&note, record.data(), sizeof note);
    // Only the header of this note is compared, so its zero version parts do not matter: name size
    // 4, description size 8, the type and the owner with its terminator.
    const VersionNote expected = makeVersionNote(0, 0, 0, 0);
    if (note.NameSize != expected.NameSize || note.DescSize != expected.DescSize ||
        note.Type != expected.Type || std::memcmp(note.Name, expected.Name, sizeof note.Name) != 0)
        return std::nullopt;
    return note;
}

} // namespace fileversion
