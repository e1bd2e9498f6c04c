/*
 * Builds small ELF files and their note records in memory. A caller joins records from note and
 * versionNote into Notes, and bytes picks the 32-bit or 64-bit structures for one shared template.
 * That template computes the offsets of all areas, fills the header from them and then appends the
 * areas in the same order, so offsets and appends must change together.
 */
#include "ElfImage.h"

#include "VersionNote.h"

#include <bit>
#include <cstring>

namespace {

template <class T> void put(QByteArray& image, const T& value) {
    image.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void padTo4(QByteArray& bytes) {
    while (bytes.size() % 4 != 0)
        bytes.append('\0');
}

template <class Ehdr, class Phdr, class Shdr>
QByteArray build(const ElfImage& layout, unsigned char fileClass) {
    // The length is given because the text starts with a zero, where a plain C string would end.
    // The name .shstrtab is then at 1 and the note section's name at 11.
    QByteArray names("\0.shstrtab\0", 11);
    const auto noteName = static_cast<std::uint32_t>(names.size());
    names.append(layout.SectionName).append('\0');

    const std::size_t phoff = sizeof(Ehdr);
    const std::size_t notesAt = phoff + (layout.WithSegment ? sizeof(Phdr) : 0);
    const std::size_t namesAt = notesAt + static_cast<std::size_t>(layout.Notes.size());
    // Rounds up to a multiple of 8 for the table's 8-byte fields: 209 becomes 216.
    const std::size_t shoff = (namesAt + static_cast<std::size_t>(names.size()) + 7) / 8 * 8;

    Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = fileClass;
    header.e_ident[EI_DATA] =
        std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof(Ehdr);
    header.e_phentsize = sizeof(Phdr);
    header.e_shentsize = sizeof(Shdr);
    if (layout.WithSegment) {
        header.e_phoff = phoff;
        header.e_phnum = 1;
    }
    if (layout.WithSections) {
        header.e_shoff = shoff;
        // An empty entry, the names and the notes, in the order they are appended below; ELF
        // reserves entry 0, and e_shstrndx counts on the names being entry 1.
        header.e_shnum = 3;
        header.e_shstrndx = 1;
    }

    QByteArray image;
    put(image, header);
    if (layout.WithSegment) {
        Phdr segment{};
        segment.p_type = PT_NOTE;
        segment.p_offset = notesAt;
        segment.p_filesz = static_cast<decltype(segment.p_filesz)>(layout.Notes.size());
        segment.p_memsz = segment.p_filesz;
        segment.p_align = layout.Alignment;
        put(image, segment);
    }
    image.append(layout.Notes).append(names);
    if (!layout.WithSections)
        return image;

    image.append(QByteArray(static_cast<qsizetype>(shoff) - image.size(), '\0'));
    put(image, Shdr{});
    Shdr strings{};
    strings.sh_name = 1;
    strings.sh_type = SHT_STRTAB;
    strings.sh_offset = namesAt;
    strings.sh_size = static_cast<decltype(strings.sh_size)>(names.size());
    strings.sh_addralign = 1;
    put(image, strings);
    Shdr notes{};
    notes.sh_name = noteName;
    notes.sh_type = layout.SectionType;
    notes.sh_flags = SHF_ALLOC;
    notes.sh_offset = notesAt;
    notes.sh_size = static_cast<decltype(notes.sh_size)>(layout.Notes.size());
    notes.sh_addralign = layout.Alignment;
    put(image, notes);
    return image;
}

} // namespace

QByteArray ElfImage::bytes() const {
    return Is64 ? build<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(*this, ELFCLASS64)
                : build<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(*this, ELFCLASS32);
}

QByteArray ElfImage::note(const QByteArray& owner, std::uint32_t type, const QByteArray& desc) {
    QByteArray record;
    // The sizes count the name's ending zero but no padding: "GNU" gives 4, and a description of 6
    // bytes gives 6 though it takes up 8.
    put(record, static_cast<std::uint32_t>(owner.size() + 1));
    put(record, static_cast<std::uint32_t>(desc.size()));
    put(record, type);
    record.append(owner).append('\0');
    padTo4(record);
    record.append(desc);
    padTo4(record);
    return record;
}

QByteArray ElfImage::versionNote(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                                 std::uint16_t build) {
    const auto note = fileversion::makeVersionNote(major, minor, release, build);
    return {reinterpret_cast<const char*>(&note), sizeof note};
}
