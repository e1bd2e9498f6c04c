#include "ElfVersionNote.h"

#include "FileBytes.h"

#include <elf.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace fileversion {

namespace {

// The notes and section names of a module take a few hundred bytes; a larger area is damage.
constexpr std::uint64_t MaxAreaSize = std::uint64_t{1} << 20;

constexpr unsigned char HostByteOrder =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

struct Elf32 {
    using Ehdr = Elf32_Ehdr;
    using Shdr = Elf32_Shdr;
    using Phdr = Elf32_Phdr;
};

struct Elf64 {
    using Ehdr = Elf64_Ehdr;
    using Shdr = Elf64_Shdr;
    using Phdr = Elf64_Phdr;
};

template <class T> std::optional<T> readStruct(const FileBytes& file, std::uint64_t offset) {
    T value;
    if (!file.ReadAt(offset, std::as_writable_bytes(std::span(&value, 1))))
        return std::nullopt;
    return value;
}

std::optional<std::vector<std::byte>> readArea(const FileBytes& file, std::uint64_t offset,
                                               std::uint64_t size) {
    if (size > MaxAreaSize)
        return std::nullopt;
    std::vector<std::byte> bytes(size);
    if (!file.ReadAt(offset, bytes))
        return std::nullopt;
    return bytes;
}

/// Whether a table of `count` entries at `offset` can lie within the file at all.
bool tableFits(const FileBytes& file, std::uint64_t offset, std::uint64_t count,
               std::uint64_t entrySize) {
    return offset != 0 && offset <= file.Size() && count <= (file.Size() - offset) / entrySize;
}

/// The entry at `index` of a header table that tableFits.
template <class Entry>
std::optional<Entry> tableEntry(const FileBytes& file, std::uint64_t tableOffset,
                                std::uint64_t entrySize, std::uint64_t index) {
    // tableFits bounds index * entrySize by the file size, so nothing here overflows.
    return readStruct<Entry>(file, tableOffset + index * entrySize);
}

std::string_view nameAt(std::span<const std::byte> strings, std::uint64_t offset) {
    if (offset >= strings.size())
        return {};
    const char* begin = reinterpret_cast<const char*>(strings.data()) + offset;
    const void* end = std::memchr(begin, 0, strings.size() - offset);
    if (end == nullptr)
        return {};
    return {begin, static_cast<std::size_t>(static_cast<const char*>(end) - begin)};
}

/// Walks the note records of a note section or segment. Records are padded to 4 bytes, or to 8
/// in an area aligned to 8 (as the GNU property notes are). An area may be aligned further, to
/// any power of two (AddressSanitizer aligns the note's object to 32 and pads it); its records
/// keep their 4 bytes then.
std::optional<VersionNote> findInNotes(std::span<const std::byte> area, std::uint64_t alignment) {
    if ((alignment & (alignment - 1)) != 0)
        return std::nullopt;
    const std::uint64_t align = alignment == 8 ? 8 : 4;
    const auto padded = [align](std::uint64_t size) { return (size + align - 1) / align * align; };
    constexpr std::uint64_t HeaderSize = 3 * sizeof(std::uint32_t);
    std::uint64_t at = 0;
    while (area.size() - at >= HeaderSize) {
        std::array<std::uint32_t, 3> header{}; // name size, description size, type
        std::memcpy(header.data(), area.data() + at, HeaderSize);
        const std::uint64_t descriptionAt = at + padded(HeaderSize + header[0]);
        const std::uint64_t end = descriptionAt + header[1];
        if (end > area.size())
            return std::nullopt;
        if (const auto note = decodeVersionNote(area.subspan(at, end - at)))
            return note;
        at = std::min<std::uint64_t>(area.size(), descriptionAt + padded(header[1]));
    }
    return std::nullopt;
}

template <class Elf>
std::optional<VersionNote> fromSections(const FileBytes& file, const typename Elf::Ehdr& header) {
    using Shdr = typename Elf::Shdr;
    const std::uint64_t entrySize = header.e_shentsize;
    if (entrySize < sizeof(Shdr))
        return std::nullopt;
    const auto entry = [&](std::uint64_t index) {
        return tableEntry<Shdr>(file, header.e_shoff, entrySize, index);
    };

    std::uint64_t count = header.e_shnum;
    std::uint64_t namesIndex = header.e_shstrndx;
    if (!tableFits(file, header.e_shoff, std::max<std::uint64_t>(count, 1), entrySize))
        return std::nullopt;
    // Files with very many sections keep the real count and index in the first entry.
    if (count == 0 || namesIndex == SHN_XINDEX) {
        const auto first = entry(0);
        if (!first)
            return std::nullopt;
        if (count == 0)
            count = first->sh_size;
        if (namesIndex == SHN_XINDEX)
            namesIndex = first->sh_link;
    }
    if (!tableFits(file, header.e_shoff, count, entrySize) || namesIndex >= count)
        return std::nullopt;

    const auto namesSection = entry(namesIndex);
    if (!namesSection)
        return std::nullopt;
    const auto names = readArea(file, namesSection->sh_offset, namesSection->sh_size);
    if (!names)
        return std::nullopt;

    for (std::uint64_t index = 0; index < count; ++index) {
        const auto section = entry(index);
        if (!section)
            return std::nullopt;
        if (section->sh_type != SHT_NOTE ||
            nameAt(*names, section->sh_name) != FILEVERSION_NOTE_SECTION)
            continue;
        const auto notes = readArea(file, section->sh_offset, section->sh_size);
        if (!notes)
            return std::nullopt;
        return findInNotes(*notes, section->sh_addralign);
    }
    return std::nullopt;
}

// For files whose section headers are stripped or damaged: the stamp is loaded, so the linker
// put it in a note segment.
template <class Elf>
std::optional<VersionNote> fromSegments(const FileBytes& file, const typename Elf::Ehdr& header) {
    using Phdr = typename Elf::Phdr;
    const std::uint64_t entrySize = header.e_phentsize;
    if (entrySize < sizeof(Phdr) || !tableFits(file, header.e_phoff, header.e_phnum, entrySize))
        return std::nullopt;
    for (std::uint64_t index = 0; index < header.e_phnum; ++index) {
        const auto segment = tableEntry<Phdr>(file, header.e_phoff, entrySize, index);
        if (!segment)
            return std::nullopt;
        if (segment->p_type != PT_NOTE)
            continue;
        const auto notes = readArea(file, segment->p_offset, segment->p_filesz);
        if (!notes)
            continue;
        if (const auto note = findInNotes(*notes, segment->p_align))
            return note;
    }
    return std::nullopt;
}

template <class Elf> std::optional<VersionNote> fromElf(const FileBytes& file) {
    const auto header = readStruct<typename Elf::Ehdr>(file, 0);
    if (!header)
        return std::nullopt;
    if (const auto note = fromSections<Elf>(file, *header))
        return note;
    return fromSegments<Elf>(file, *header);
}

} // namespace

std::optional<VersionNote> readElfVersionNote(std::string_view fileName) {
    const FileBytes file(fileName);
    std::array<unsigned char, EI_NIDENT> ident{};
    if (!file.ReadAt(0, std::as_writable_bytes(std::span(ident))))
        return std::nullopt;
    if (std::memcmp(ident.data(), ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != HostByteOrder ||
        ident[EI_VERSION] != EV_CURRENT)
        return std::nullopt;
    switch (ident[EI_CLASS]) {
    case ELFCLASS32:
        return fromElf<Elf32>(file);
    case ELFCLASS64:
        return fromElf<Elf64>(file);
    default:
        return std::nullopt;
    }
}

} // namespace fileversion
