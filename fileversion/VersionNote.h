#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The section that holds the stamp; a macro so that it can stand in a section attribute.
#define FILEVERSION_NOTE_SECTION ".note.fileversion"

// Keeps the stamp in the object file and through the linker's garbage collection. The alignment
// stands on the variable: GCC would align a 24-byte object to 16, and a note area is aligned to 4.
#if defined(__has_cpp_attribute) && __has_cpp_attribute(gnu::retain)
#define FILEVERSION_NOTE_ATTRIBUTES                                                                \
    [[gnu::used, gnu::retain, gnu::section(FILEVERSION_NOTE_SECTION)]] alignas(4)
#else
#define FILEVERSION_NOTE_ATTRIBUTES [[gnu::used, gnu::section(FILEVERSION_NOTE_SECTION)]] alignas(4)
#endif

namespace fileversion {

/// The ELF note that the build stamps into a module: owner "OZM" and the four 16-bit parts of
/// the file version. It is also the version info block that a module's file yields.
struct alignas(4) VersionNote {
    std::uint32_t NameSize;
    std::uint32_t DescSize;
    std::uint32_t Type;
    char Name[4];
    std::uint16_t Major;
    std::uint16_t Minor;
    std::uint16_t Release;
    std::uint16_t Build;
};

inline constexpr char VersionNoteOwner[] = "OZM";
inline constexpr std::uint32_t VersionNoteType = 1;

static_assert(sizeof(VersionNote) == 24, "a note record without padding");
static_assert(sizeof(VersionNoteOwner) == sizeof(VersionNote::Name));

constexpr VersionNote makeVersionNote(std::uint16_t major, std::uint16_t minor,
                                      std::uint16_t release, std::uint16_t build) {
    return VersionNote{
        sizeof(VersionNoteOwner),
        sizeof(VersionNote) - offsetof(VersionNote, Major),
        VersionNoteType,
        {VersionNoteOwner[0], VersionNoteOwner[1], VersionNoteOwner[2], VersionNoteOwner[3]},
        major,
        minor,
        release,
        build};
}

/// The version note held by one note record, or nothing when the record is another note or
/// not a whole one.
std::optional<VersionNote> decodeVersionNote(std::span<const std::byte> record);

} // namespace fileversion
